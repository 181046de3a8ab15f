/*
 * Rearranges the shared Hamming sums into the driver's bit order and complements the result for
 * storage.
 */
#include "bbm/reserved/NANDCalcSwEcc.h"

#include "bbm/Hamming.h"

u32 NANDCalcSwEcc(const unsigned char* data, unsigned int count) {
  const ecc::HammingSums s = ecc::HammingSum(data, count);
  const u32 cp = ecc::ColumnParities(s.columns);  // CP0 .. CP5 in bits 0 .. 5
  // The odd-numbered parities CP1, CP3 and CP5 go to bits 0-2, the even-numbered ones to bits
  // 12-14.
  u32 e = ((cp >> 1) & 1u) | ((cp >> 3) & 1u) << 1 | ((cp >> 5) & 1u) << 2;
  e |= (cp & 1u) << 12 | ((cp >> 2) & 1u) << 13 | ((cp >> 4) & 1u) << 14;
  for (u32 k = 0; k < 9; ++k) e |= ecc::LineOdd(s, k) << (3 + k) | ecc::LineEven(s, k) << (15 + k);
  return e;
}

namespace ffx {
void SwEccBytes(u32 code, unsigned char out[3]) {
  // Complementing makes 512 bytes of 0xFF, whose code is 0, store FF FF FF like erased flash.
  out[0] = static_cast<unsigned char>(~code);
  out[1] = static_cast<unsigned char>(~(code >> 8));
  out[2] = static_cast<unsigned char>(~(code >> 16));
}
}  // namespace ffx
