#include "bbm/Hamming.h"

#include <cstring>

namespace ecc {

namespace {

inline u32 Parity64(u64 w) { return static_cast<u32>(__builtin_parityll(w)); }

}  // namespace

HammingSums HammingSum(const u8* data, u32 len) {
  // Row and column parities a word at a time (the row/column method): the
  // line parity of an address bit is the parity of the XOR of every 8-byte
  // word whose index has that bit. Within a 64-byte block the word-index bits
  // are fixed, so three running XORs serve them and their parities are taken
  // once at the end; each block whose XOR has odd parity adds its own index
  // for the bits above. The XOR of all words gives the columns and, lane by
  // lane, the three byte bits.
  u64 in_block[3] = {};  // word-index bits 0..2: address bits 3..5
  u64 cols = 0;
  u32 odd = 0;
  u32 i = 0;
  for (; i + 64 <= len; i += 64) {
    u64 w[8];
    std::memcpy(w, data + i, 64);
    const u64 odd1 = w[1] ^ w[3] ^ w[5] ^ w[7];
    const u64 hi2 = w[2] ^ w[3] ^ w[6] ^ w[7];
    const u64 hi4 = w[4] ^ w[5] ^ w[6] ^ w[7];
    const u64 all = odd1 ^ w[0] ^ w[2] ^ w[4] ^ w[6];
    in_block[0] ^= odd1;
    in_block[1] ^= hi2;
    in_block[2] ^= hi4;
    cols ^= all;
    odd ^= i & (0u - Parity64(all));
  }
  for (u32 k = 0; k < 3; ++k) odd ^= Parity64(in_block[k]) << (3 + k);
  // Words after the last whole block add their own index when odd.
  for (; i + 8 <= len; i += 8) {
    u64 w;
    std::memcpy(&w, data + i, 8);
    cols ^= w;
    odd ^= i & (0u - Parity64(w));
  }
  u8 lane[8];
  std::memcpy(lane, &cols, 8);  // lane j: XOR of the bytes at index 8k + j, whatever the host order
  u8 x = 0;
  for (u32 j = 0; j < 8; ++j) {
    x ^= lane[j];
    odd ^= j & (0u - Parity8(lane[j]));
  }
  for (; i < len; ++i) {
    x ^= data[i];
    odd ^= i & (0u - Parity8(data[i]));
  }
  return HammingSums{odd, Parity8(x), x};
}

}  // namespace ecc
