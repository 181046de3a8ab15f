// Spare-area code of the PocketMory file system: a BCH code over GF(2^13)
// correcting 4 bits with an extra overall-parity factor, 53 parity bits per
// message, left-aligned in 7 bytes (the low 3 bits of the last byte zero).
// g(x) = (x + 1) * m1 m3 m5 m7 = 0x3CF650C4FC8BFD.
#pragma once
#include "lm_types.h"

namespace pocketmory {

constexpr u32 kParityBits = 53;
constexpr u32 kParityBytes = 7;

// Parity of `length` bytes, each most significant bit first, byte 0 the
// highest power. False (parity left as it was) when the code is not available.
bool enc_reg(u32 length, const u8* data, u8* parity);
// The register contribution of one feedback byte f: f(x) * x^53 mod g(x),
// packed as enc_reg packs its parity.
bool enc_mult(u8 f, u8* out);

}  // namespace pocketmory
