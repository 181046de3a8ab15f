// BCH code with 18-bit correction over GF(2^14) (x^14 + x^5 + x^3 + x + 1) on
// 1024-byte units: generator of degree 252, 32 parity bytes of which the last
// four bits are 0. Message bytes enter least significant bit first; parity bit
// u (the coefficient of x^(251 - u)) is bit u % 8 of parity byte u / 8.
#pragma once
#include "lm_types.h"

constexpr u32 kBch18UnitBytes = 1024;
constexpr u32 kBch18ParityBytes = 32;
constexpr u32 kBch18PageBytes = 2 * (kBch18UnitBytes + kBch18ParityBytes);  // 2112

// Parity of data[0..1023] into parity[0..31].
void Ecc_bch_1kIn_Out32Byte(const unsigned char* data, unsigned char* parity);

// Turns a 2112-byte page whose bytes 0..2047 are data into data 0..1023,
// their parity, data 1024..2047, their parity.
void GenEccReConstruct(unsigned char* page);
