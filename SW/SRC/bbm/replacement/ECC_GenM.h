// The three-byte sector code of the Samsung GBBM2 XSR scheme's large pages:
// the line and bit parities of a 512-byte sector, complemented.
#pragma once
#include "lm_types.h"

namespace xsr {

void ECC_GenM(const u8* sector, u8 code[3]);

}  // namespace xsr
