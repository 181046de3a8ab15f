// The binary BCH codes over GF(2^13) (x^13 + x^4 + x^3 + x + 1) that the skip
// schemes with partition tables, headers and two-bit tables store in their
// spare areas. Each is a thin adapter over the shared engine (bbm/BchEncoder.h);
// the adapters differ only in bit order, inversion and packing.
#pragma once
#include "lm_types.h"

// t = 8 over 515 bytes: a 512-byte sector with each 16-bit pair swapped, then
// its three spare bytes reversed, every byte least significant bit first;
// 13 code bytes, code byte j bit k = remainder coefficient of x^(8j + k).
// len must be 3 plus an even count; another len leaves code untouched.
void Ecc_13B_BCH(const unsigned char* data, unsigned char* code, int len);

// Natural order: bytes as given, most significant bit first; code_len bytes
// (at most the remainder's 13 for t = 8) of the remainder from its highest
// coefficient down. A t the engine does not offer leaves code untouched.
void bch_ecc(const unsigned char* data, int len, unsigned char* code, int code_len, int t);

// t = 4 over 520 bytes, inverted and taken in 16-bit-swapped byte order, most
// significant bit first; the 52 parity bits inverted, padded with twelve 1
// bits and stored as 8 bytes with each byte pair swapped.
void ECC_Skip_iMX51_8BYTE(const unsigned char* data, unsigned char* code);

// t = 8 over a 524-byte unit of the i.MX51 boot structure, inverted and taken
// in 16-bit-swapped byte order, most significant bit first; 14 code bytes: the
// inverted parity behind 16 zero and 8 one bits, laid out as four 32-bit words
// from the last one down, each word's halves exchanged.
constexpr u32 kMx51UnitData = 524;
constexpr u32 kMx51UnitCode = 14;
void ECC_Skip_MX51_14BYTE(const unsigned char* unit, unsigned char* code);
