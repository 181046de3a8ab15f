// Line and column parities shared by the spare-area Hamming codes (the
// three-byte sector code and the i.MX NFC codes): every code of that family is
// a packing of these sums.
#pragma once
#include "lm_types.h"

namespace ecc {

struct HammingSums {
  u32 odd_lines;  // bit k: parity of all bytes whose index has bit k set
  u32 total;      // parity of all bytes (0 or 1)
  u8 columns;     // XOR of all bytes
};

HammingSums HammingSum(const u8* data, u32 len);

// Parity of the bits of v selected by mask.
inline u32 Parity8(u32 v) {
  v ^= v >> 4;
  return (0x6996u >> (v & 15u)) & 1u;
}

// The six column parities of a column XOR, CP0 in bit 0 .. CP5 in bit 5:
// bits 0,2,4,6 / 1,3,5,7 / 0,1,4,5 / 2,3,6,7 / 0..3 / 4..7.
inline u32 ColumnParities(u8 x) {
  return Parity8(x & 0x55u) | Parity8(x & 0xAAu) << 1 | Parity8(x & 0x33u) << 2 |
         Parity8(x & 0xCCu) << 3 | Parity8(x & 0x0Fu) << 4 | Parity8(x & 0xF0u) << 5;
}

// Line parity pair of address bit k: (bytes with bit k clear, bytes with it set).
inline u32 LineEven(const HammingSums& s, u32 k) { return ((s.odd_lines >> k) & 1u) ^ s.total; }
inline u32 LineOdd(const HammingSums& s, u32 k) { return (s.odd_lines >> k) & 1u; }

// Parity pairs of one address bit of the data bits, (P(bit = 1) << 1 | P(bit
// = 0)): bit k of the byte index, and bit m (0 to 2) of the bit within a byte.
inline u32 LinePair(const HammingSums& s, u32 k) { return LineOdd(s, k) << 1 | LineEven(s, k); }
inline u32 ColumnPair(const HammingSums& s, u32 m) {
  static constexpr u8 kSet[3] = {0xAA, 0xCC, 0xF0};
  return Parity8(s.columns & kSet[m]) << 1 | Parity8(s.columns & static_cast<u8>(~kSet[m]));
}

// Three-byte codes of the 512 bytes at data + offset, as the MPC8313 and the
// Xilinx NAND controllers pack the parities (bit 7 first).
void Compute512_MPC8313(const u8* data, u8* code, u32 offset);
void Compute512_Xil(const u8* data, u8* code, u32 offset);

}  // namespace ecc
