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
