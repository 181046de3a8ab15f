// 14-byte BCH code (8-bit correction over GF(2^13)) of a 524-byte unit of the
// i.MX51 boot structure: parity inverted behind 16 zero and 8 one bits, laid
// out as four words from the last one down, each word's halves exchanged.
#pragma once
#include "lm_types.h"

constexpr u32 kMx51UnitData = 524;
constexpr u32 kMx51UnitCode = 14;

// Code of unit[0..523] into code[0..13].
void ECC_Skip_MX51_14BYTE(const unsigned char* unit, unsigned char* code);
