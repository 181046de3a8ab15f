/*
 * Packs a sector's Hamming parities, complemented, into one word, and cuts the stored bytes out of
 * such a word.
 */
#include "bbm/reserved/DclEccGenerate.h"

#include "bbm/Hamming.h"

u32 DclEccGenerate(const unsigned char* data, unsigned int count) {
  const ecc::HammingSums s = ecc::HammingSum(data, count);
  const u32 col = ~(ecc::ColumnParities(s.columns) | s.total << 6) & 0x3Fu;
  u32 lines = 0;
  for (u32 k = 0; k < 16; ++k) {
    lines |= (ecc::LineEven(s, k) ^ 1u) << (2 * k);
    lines |= (ecc::LineOdd(s, k) ^ 1u) << (2 * k + 1);
  }
  // The shift pushes out the line pairs of k = 13 to 15; 512 bytes use only k = 0 to 8.
  return (lines << 6) | col;
}

namespace ffx {
void DclEccBytes(u32 code, unsigned char out[3]) {
  out[0] = static_cast<unsigned char>(code >> 14);
  out[1] = static_cast<unsigned char>(code >> 6);
  out[2] = static_cast<unsigned char>(((code & 0x3Fu) << 2) | 0x03u);
}
}  // namespace ffx
