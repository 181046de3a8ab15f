// The 512-byte Hamming code of the FlashFX drivers (the SmartMedia column and
// line parities, complemented) in one 32-bit word, and the three bytes the
// 4.1 driver stores of it.
#pragma once
#include "lm_types.h"

// Bits 0-5: the six column parities; bits 6 up: the line parities in pairs
// (bytes whose index has bit k clear, then set) for k = 0, 1, ...; all
// complemented, so an erased or zero sector gives 0xFFFFFFFF.
u32 DclEccGenerate(const unsigned char* data, unsigned int count);

namespace ffx {
// Bits 14-21, bits 6-13, then the column parities above two one bits.
void DclEccBytes(u32 code, unsigned char out[3]);
}  // namespace ffx
