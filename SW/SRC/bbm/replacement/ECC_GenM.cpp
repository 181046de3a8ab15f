#include "bbm/replacement/ECC_GenM.h"

#include "bbm/Hamming.h"

namespace xsr {

void ECC_GenM(const u8* sector, u8 code[3]) {
  const ecc::HammingSums s = ecc::HammingSum(sector, 512);
  const auto a = [&](u32 k) { return ecc::LinePair(s, k); };
  const auto i = [&](u32 m) { return ecc::ColumnPair(s, m); };
  // The pair of byte-address bit 0 comes zero half first.
  const u32 a0 = (a(0) & 1u) << 1 | a(0) >> 1;
  const u32 bytes[3] = {a(4) << 6 | a(3) << 4 | a(2) << 2 | a(1), a(8) << 6 | a(7) << 4 | a(6) << 2 | a(5),
                        a0 << 6 | i(2) << 4 | i(1) << 2 | i(0)};
  for (int k = 0; k < 3; ++k) code[k] = static_cast<u8>(~bytes[k]);
}

}  // namespace xsr
