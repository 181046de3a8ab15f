/*
 * Feeds the unit through a BCH encoder, views the result as a 128-bit string and writes that
 * string out in a fixed byte order.
 */
#include "bbm/skip/ECC_Skip_MX51_14BYTE.h"

#include "bbm/skip/PairSwappedBch.h"

void ECC_Skip_MX51_14BYTE(const unsigned char* unit, unsigned char* code) {
  const ecc::BchEncoder* bch = ecc::BchCode(0x201B, 8);
  // Without an encoder, code is left untouched.
  if (!bch) return;
  ecc::BchRegister r;
  ecc::FeedPairSwappedInverted(*bch, r, unit, kMx51UnitData);
  // b0..b15 = 0, b16..b23 = 1, b(24 + i) = NOT parity bit i.
  auto bit = [&](u32 n) -> u32 {
    if (n < 16) return 0;
    if (n < 24) return 1;
    return bch->Bit(r, n - 24) ? 0 : 1;
  };
  auto byte_at = [&](u32 first) {
    u32 v = 0;
    for (u32 k = 0; k < 8; ++k) v |= bit(first + k) << k;
    return static_cast<unsigned char>(v);
  };
  unsigned char out[16];
  for (u32 w = 0; w < 4; ++w) {
    // Word 0 takes bits 112 to 127, then 96 to 111. Word 3 ends with bits 0 to 15, the zero bits,
    // which is why dropping out[14] and out[15] loses nothing.
    const u32 b = 96 - 32 * w;
    out[4 * w] = byte_at(b + 16);
    out[4 * w + 1] = byte_at(b + 24);
    out[4 * w + 2] = byte_at(b);
    out[4 * w + 3] = byte_at(b + 8);
  }
  for (u32 k = 0; k < kMx51UnitCode; ++k) code[k] = out[k];
}
