// The 24-bit software Hamming code of the Broadcom BCM5892 NAND driver, and
// the three complemented bytes the FlashFX header pages store of it.
#pragma once
#include "lm_types.h"

// Bits 0-2: column parities of bits 1,3,5,7 / 2,3,6,7 / 4-7; bits 12-14: of
// bits 0,2,4,6 / 0,1,4,5 / 0-3; bits 3-11: line parities of the bytes whose
// index has bit k set, bits 15-23: of those with it clear (k = 0 to 8).
u32 NANDCalcSwEcc(const unsigned char* data, unsigned int count);

namespace ffx {
// ~bits 0-7, ~bits 8-15, ~bits 16-23.
void SwEccBytes(u32 code, unsigned char out[3]);
}  // namespace ffx
