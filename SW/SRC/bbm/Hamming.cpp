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

namespace {
// Bits listed from bit 7 down.
u8 Pack(const u32 (&bits)[8]) {
  u32 v = 0;
  for (u32 b : bits) v = v << 1 | (b & 1u);
  return static_cast<u8>(v);
}
}  // namespace

void Compute512_MPC8313(const u8* data, u8* code, u32 offset) {
  const HammingSums h = HammingSum(data + offset, 512);
  const u8 x = h.columns;
  const u32 p[8] = {LineOdd(h, 3), LineEven(h, 3), LineOdd(h, 2), LineEven(h, 2),
                    LineOdd(h, 1), LineEven(h, 1), LineOdd(h, 0), LineEven(h, 0)};
  const u32 q[8] = {LineOdd(h, 7), LineEven(h, 7), LineOdd(h, 6), LineEven(h, 6),
                    LineOdd(h, 5), LineEven(h, 5), LineOdd(h, 4), LineEven(h, 4)};
  const u32 r[8] = {Parity8(x & 0xF0u), Parity8(x & 0x0Fu), Parity8(x & 0xCCu), Parity8(x & 0x33u),
                    Parity8(x & 0xAAu), Parity8(x & 0x55u), LineOdd(h, 8), LineEven(h, 8)};
  code[0] = static_cast<u8>(~Pack(p));
  code[1] = static_cast<u8>(~Pack(q));
  code[2] = static_cast<u8>(~Pack(r));
}

void Compute512_Xil(const u8* data, u8* code, u32 offset) {
  const HammingSums h = HammingSum(data + offset, 512);
  const u8 x = h.columns;
  const u32 p[8] = {LineEven(h, 4), LineEven(h, 3), LineEven(h, 2), LineEven(h, 1),
                    LineEven(h, 0), Parity8(x & 0x0Fu), Parity8(x & 0x33u), Parity8(x & 0x55u)};
  const u32 q[8] = {LineOdd(h, 0), Parity8(x & 0xF0u), Parity8(x & 0xCCu), Parity8(x & 0xAAu),
                    LineEven(h, 8), LineEven(h, 7), LineEven(h, 6), LineEven(h, 5)};
  const u32 r[8] = {LineOdd(h, 8), LineOdd(h, 7), LineOdd(h, 6), LineOdd(h, 5),
                    LineOdd(h, 4), LineOdd(h, 3), LineOdd(h, 2), LineOdd(h, 1)};
  // An even bit count is stored complemented, an odd one as computed.
  const u8 flip = h.total ? 0x00 : 0xFF;
  code[0] = static_cast<u8>(Pack(p) ^ flip);
  code[1] = static_cast<u8>(Pack(q) ^ flip);
  code[2] = static_cast<u8>(Pack(r) ^ flip);
}

}  // namespace ecc
