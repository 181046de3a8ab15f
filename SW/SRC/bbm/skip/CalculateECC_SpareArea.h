// Check words of the file system's bad-block page: its CRC (start value 1,
// polynomial 0x84088000, least significant bit first, no final inversion) and
// the position-sum word.
#pragma once
#include "lm_types.h"

namespace hcc_effs {

u32 BbPageCrc(const u8* data, u32 len);
// XOR of (n + 1) * 0xFFFF over every set bit n of data read as little-endian
// 32-bit words (bit j of word w is n = 32w + j); stored little-endian at out.
void CalculateECC_SpareArea(u8* out, const u8* data, u32 len);

}  // namespace hcc_effs
