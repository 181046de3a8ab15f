// Checksum of the bad-block list page: CRC-32 with 0x04C11DB7, most
// significant bit first, no reflection, the first four bytes loaded
// complemented and no zero bytes appended.
#pragma once
#include "lm_types.h"

namespace zarnwick {

// Entry i: i << 24 divided through eight shifts (the table crc32_init builds).
u32 crctab(u32 i);
// The page checksum of buf[0 .. len): len below 4 gives the complement of
// the bytes there are.
u32 calc_crc(const u8* buf, u32 len);

}  // namespace zarnwick
