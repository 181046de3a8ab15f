// Protection of a 512-byte region of the Wrenfold information pages: a 24-bit
// bit-address code and the low byte of a CRC-16/MCRF4XX.
#pragma once
#include "lm_types.h"

namespace wrenfold {

// CRC-16/MCRF4XX: reflected polynomial 0x8408, initial 0xFFFF, no final XOR.
u16 Crc16Mcrf4xx(const u8* data, u32 len);

// The bit-address code of 512 bytes: E1 (bits 0-11) is the XOR of the bit
// addresses (8 x byte index + bit number) of all 1 bits, E0 (bits 16-27) is
// E1 inverted when their number is odd.
u32 BitAddressCode512(const u8* data);

// Both of the above over 512 bytes; `crc` gets the CRC's low byte.
void GenerateECCandCRC_512(const u8* data, u32* ecc, u8* crc);

// The 16 code bytes of a 512-byte region whose every 4-byte group is reversed
// before coding: 0x00, the CRC byte three times, the code word little-endian
// three times.
void CodeGroup512(const u8* region, u8* out16);

}  // namespace wrenfold
