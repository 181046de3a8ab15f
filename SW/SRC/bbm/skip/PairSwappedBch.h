// Message order of the i.MX51 boot-ROM BCH codes: the bytes of each 16-bit
// pair exchanged (1, 0, 3, 2, ...), each byte most significant bit first and
// inverted. A trailing odd byte goes last.
#pragma once
#include <cstddef>

#include "bbm/BchEncoder.h"

namespace ecc {

void FeedPairSwappedInverted(const BchEncoder& code, BchRegister& r, const u8* msg, size_t len);

}  // namespace ecc
