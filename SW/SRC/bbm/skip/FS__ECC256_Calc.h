// The storage layer's single-error code of 256 bytes: line parities over the
// byte index (counted from the low byte of each big-endian 32-bit word) and
// column parities over the bit number, every used bit inverted.
#pragma once
#include "lm_types.h"

namespace segger {

constexpr u32 kEcc256Bytes = 256;

// Code of data[0 .. 256): bits 0..15 line pairs, 18..23 column pairs.
u32 FS__ECC256_Calc(const u8* data);

// The three stored bytes of one code.
inline u8 EccHi(u32 ecc) { return static_cast<u8>(ecc >> 8); }
inline u8 EccLo(u32 ecc) { return static_cast<u8>(ecc); }
inline u8 EccTop(u32 ecc) { return static_cast<u8>((ecc >> 16) | 0x03u); }

}  // namespace segger
