#include "bbm/Hamming.h"

#include <cstring>

namespace ecc {

HammingSums HammingSum(const u8* data, u32 len) {
  // The XOR of the indices of all odd-parity bytes holds every odd line parity
  // at once. Eight bytes are taken per word; their XOR gives the column sum.
  u32 odd = 0, total = 0;
  u64 cols = 0;
  u32 i = 0;
  for (; i + 8 <= len; i += 8) {
    u64 w;
    std::memcpy(&w, data + i, 8);
    cols ^= w;
    for (u32 j = 0; j < 8; ++j) {
      const u32 p = Parity8(data[i + j]);
      odd ^= (i + j) & (0u - p);
      total ^= p;
    }
  }
  u8 c[8];
  std::memcpy(c, &cols, 8);
  u8 x = c[0] ^ c[1] ^ c[2] ^ c[3] ^ c[4] ^ c[5] ^ c[6] ^ c[7];
  for (; i < len; ++i) {
    const u32 p = Parity8(data[i]);
    odd ^= i & (0u - p);
    total ^= p;
    x ^= data[i];
  }
  return HammingSums{odd, total, x};
}

}  // namespace ecc
