// Code of one 528-byte unit of the file system's system block: Reed-Solomon
// over GF(2^10) (x^10 + x^3 + 1) with six parity symbols, generator roots
// 1, alpha, .., alpha^5.
#pragma once
#include "lm_types.h"

namespace quindel {

constexpr u32 kUnitDataBytes = 520;
constexpr u32 kUnitCodeBytes = 8;

// Each of the 520 bytes b is the symbol whose bit 9 - j is bit j of b; the
// six remainder symbols R0 (highest order) .. R5 go out as four 0 bits, then
// bit 0 .. bit 9 of each, most significant bit of each byte first. False when
// the field's code is not available (code left untouched).
bool shm_gen_ecc520(const u8* data, u8* code);

}  // namespace quindel
