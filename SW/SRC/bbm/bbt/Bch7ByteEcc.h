// The 7-byte spare code of the table-block and boot pages: BCH correcting 4
// bits over GF(2^13) (x^13 + x^4 + x^3 + x + 1), message bytes most significant
// bit first, the 52 remainder bits left-aligned in 7 bytes (low half of the
// last byte 0).
#pragma once
#include "lm_types.h"

constexpr u32 kBch7CodeBytes = 7;
constexpr u32 kBch7MaxData = 520;

// 0 and the code of len bytes into code; -1 (code untouched) for more than 520 bytes.
int ecc_caculator(const unsigned char* data, u32 len, unsigned char* code);
