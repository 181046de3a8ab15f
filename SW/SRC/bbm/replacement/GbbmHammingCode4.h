// The four-byte spare-area code of the ZEB file scheme's large pages: the 18
// line and 6 column parities of 512 bytes, complemented, then a byte of
// overall parity (F0 even, A0 odd).
#pragma once
#include "lm_types.h"

namespace gbbm {

void HammingCode4(const u8* data, u8 ecc[4]);

}  // namespace gbbm
