// CRC-32 with the reflected polynomial 0xEDB88320, table-driven, without a
// final inversion: callers pass the start value (0xFFFFFFFF for UBI headers)
// and get the register as it stands.
#pragma once
#include <cstddef>

#include "lm_types.h"

namespace crc {

u32 Crc32(u32 crc, const u8* data, size_t len);

}  // namespace crc
