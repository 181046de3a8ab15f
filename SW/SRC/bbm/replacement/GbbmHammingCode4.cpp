#include "bbm/replacement/GbbmHammingCode4.h"

#include "bbm/Hamming.h"

namespace gbbm {

void HammingCode4(const u8* data, u8 ecc[4]) {
  const ecc::HammingSums s = ecc::HammingSum(data, 512);
  u32 lines = 0;  // LP0 in bit 0 .. LP17 in bit 17
  for (u32 k = 0; k < 9; ++k) lines |= ecc::LineEven(s, k) << (2 * k) | ecc::LineOdd(s, k) << (2 * k + 1);
  ecc[0] = static_cast<u8>(~lines);
  ecc[1] = static_cast<u8>(~(lines >> 8));
  ecc[2] = static_cast<u8>(~((lines >> 16) | ecc::ColumnParities(s.columns) << 2));
  ecc[3] = s.total ? 0xA0 : 0xF0;
}

}  // namespace gbbm
