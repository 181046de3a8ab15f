// The three-byte spare-area code of the ADI XSR scheme (also the ADI HiFFS
// scheme's): a Hamming code over 512 bytes read as little-endian bus words,
// 32-bit words on an 8-bit bus and 16-bit words on a 16-bit bus.
#pragma once
#include "lm_types.h"

namespace adi_xsr {

// `word_size`: bytes per bus word (1 or 2). The data are not changed.
void GetECC(const u8* data, u8* ecc, u32 word_size);

}  // namespace adi_xsr
