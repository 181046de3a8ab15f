/*
 * Codes 256 bytes at a time from the shared Hamming parities; a sector becomes two byte-swapped
 * halves whose codes lie back to back.
 */
#include "bbm/reserved/ECC_Monahans_2_3BByte.h"

#include "bbm/Hamming.h"

void Compute256(const unsigned char* data, unsigned char* code) {
  const ecc::HammingSums s = ecc::HammingSum(data, 256);
  u32 lines = 0;  // bit n: LPn
  for (u32 b = 0; b < 8; ++b) lines |= ecc::LineEven(s, b) << (2 * b) | ecc::LineOdd(s, b) << (2 * b + 1);
  code[0] = static_cast<unsigned char>(~(lines >> 8));
  code[1] = static_cast<unsigned char>(~lines);
  code[2] = static_cast<unsigned char>(~(ecc::ColumnParities(s.columns) << 2));
}

void ECC_Monahans_2_3BByte(const unsigned char* data, unsigned char* code) {
  unsigned char half[256];
  for (unsigned h = 0; h < 2; ++h) {
    // The swap goes through a copy, so the caller's data stays untouched; in the second half,
    // half[0] is data[257].
    for (unsigned i = 0; i < 256; i += 2) {
      half[i] = data[256 * h + i + 1];
      half[i + 1] = data[256 * h + i];
    }
    Compute256(half, code + 3 * h);
  }
}
