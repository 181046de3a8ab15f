#include "bbm/reserved/ECC_Monahans_6BYTE.h"

#include "bbm/Hamming.h"

namespace {

constexpr unsigned kWords = 256;

// Bits 0, 2, .. 14 (shift 0) or 1, 3, .. 15 (shift 1) of w, packed into a byte.
unsigned char HalfBits(unsigned w, unsigned shift) {
  unsigned v = 0;
  for (unsigned n = 0; n < 8; ++n) v |= ((w >> (2 * n + shift)) & 1u) << n;
  return static_cast<unsigned char>(v);
}

// The 22 parities of one half: bit 2b / 2b + 1 line parity of address bit b
// clear / set (b = 0..7), bits 16..21 the column parities CP0..CP5.
u32 Parities(const unsigned char* values) {
  const ecc::HammingSums s = ecc::HammingSum(values, kWords);
  u32 p = 0;
  for (u32 b = 0; b < 8; ++b) p |= ecc::LineEven(s, b) << (2 * b) | ecc::LineOdd(s, b) << (2 * b + 1);
  return p | ecc::ColumnParities(s.columns) << 16;
}

}  // namespace

void ECC_Monahans_6BYTE(const unsigned char* data, unsigned char* code, unsigned char type) {
  unsigned char even[kWords], odd[kWords];
  for (unsigned i = 0; i < kWords; ++i) {
    const unsigned lo = type == 2 ? data[2 * i + 1] : data[2 * i];
    const unsigned hi = type == 2 ? data[2 * i] : data[2 * i + 1];
    const unsigned w = lo | hi << 8;
    even[i] = HalfBits(w, 0);
    odd[i] = HalfBits(w, 1);
  }
  const u32 e = Parities(even), o = Parities(odd);
  // Parity indices (LP0..LP15 = 0..15, CP0..CP5 = 16..21) in stored order,
  // each taken from the even half and then the odd half.
  static const unsigned char kOrder[22] = {16, 18, 20, 0, 2, 4, 6, 8, 10, 12, 14, 17, 19, 21, 1, 3, 5, 7, 9, 11, 13, 15};
  u32 bits[2] = {0, 0};  // 44 code bits, bit 0 of code[0] first
  for (unsigned k = 0; k < 22; ++k) {
    const u32 pair = ((e >> kOrder[k]) & 1u) | ((o >> kOrder[k]) & 1u) << 1;
    const unsigned at = 2 * k;
    bits[at / 32] |= pair << (at % 32);
  }
  for (unsigned b = 0; b < 6; ++b) code[b] = static_cast<unsigned char>(bits[b / 4] >> (8 * (b % 4)));
}
