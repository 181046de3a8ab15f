// BCH code of one 1056-byte chunk of an update-area page: GF(2^14) with
// x^14 + x^10 + x^6 + x + 1, 12 correctable bits, degree 168.
#pragma once
#include "lm_types.h"

namespace vrl {

constexpr u32 kChunkDataBytes = 1024;
constexpr u32 kChunkSpareBytes = 32;
constexpr u32 kChunkBytes = kChunkDataBytes + kChunkSpareBytes;
constexpr u32 kMsgSpareBytes = 9;   // spare bytes 0..8 are coded with the data
constexpr u32 kCodeBytes = 21;      // at spare bytes 9..29

// Codes data[0 .. 1024) and spare[0 .. 9) (each byte least significant bit
// first, the first bit the highest power) into spare[9 .. 30): code byte j holds
// x^(8(20 - j)) in its top bit down to x^(8(20 - j) + 7). False (spare left
// untouched) when the code is not available.
bool iGenBch(const u8* data, u8* spare);

}  // namespace vrl
