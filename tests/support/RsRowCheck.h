// The four-symbol Reed-Solomon code of the DaVinci table pages checked from its
// definition alone: GF(2^10) over x^10 + x^3 + 1, roots alpha^1 .. alpha^8, data
// byte i at x^(519 - i), the eight parity symbols packed least significant bit
// first (R_0 first) into ten bytes.
#pragma once
#include <vector>

#include "lm_types.h"

namespace rsrow {

inline u32 Mul(u32 a, u32 b) {
  u32 p = 0;
  for (int i = 0; i < 10; ++i)
    if (a & (1u << i)) p ^= b << i;
  for (int i = 19; i >= 10; --i)
    if (p & (1u << i)) p ^= 0x409u << (i - 10);
  return p;
}

// Parity symbol m (0..7) of the ten packed bytes.
inline u32 Symbol(const u8* parity, int m) {
  u32 v = 0;
  for (int k = 0; k < 10; ++k) {
    const int s = 10 * m + k;
    v |= ((parity[s / 8] >> (s % 8)) & 1u) << k;
  }
  return v;
}

// Whether the 512 data bytes with their parity form a codeword: zero at every root.
inline bool IsCodeword(const u8* data, const u8* parity) {
  u32 root = 1;
  for (int j = 1; j <= 8; ++j) {
    root = Mul(root, 2);
    u32 acc = 0;
    for (int i = 0; i < 512; ++i) acc = Mul(acc, root) ^ data[i];
    for (int m = 7; m >= 0; --m) acc = Mul(acc, root) ^ Symbol(parity, m);
    if (acc != 0) return false;
  }
  return true;
}

// A table page whose first four rows have known parity: all 0xFF, all zero,
// 0x01 then zeros, zeros then 0x01; a pattern after them.
inline std::vector<u8> KnownRowsPage(u32 bytes) {
  std::vector<u8> p(bytes);
  for (u32 i = 0; i < bytes; ++i) p[i] = static_cast<u8>(i * 7 + 3);
  for (u32 i = 0; i < 512; ++i) {
    p[i] = 0xFF;
    p[512 + i] = 0;
    p[1024 + i] = i == 0 ? 1 : 0;
    p[1536 + i] = i == 511 ? 1 : 0;
  }
  return p;
}
constexpr u32 kParityAt = 2054, kParityStep = 16;
inline const std::vector<std::vector<u8>>& KnownParity() {
  static const std::vector<std::vector<u8>> k = {
      {0x3F, 0x27, 0x56, 0xF5, 0x29, 0xD8, 0x61, 0xD9, 0x9D, 0x14},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0x5C, 0x5C, 0xD9, 0x72, 0xC7, 0x93, 0x07, 0xA1, 0xBD, 0x73},
      {0x44, 0x2F, 0xA9, 0x03, 0xE8, 0x97, 0x0E, 0x35, 0x83, 0x7F},
  };
  return k;
}

}  // namespace rsrow
