// Hamming codes of the first-generation i.MX NAND flash controller: 24 bits over
// a 512-byte block and 10 bits over the first three spare bytes. Every stored
// parity is the complement of the plain parity. Bits from 0 up: the line pairs
// (bytes with address bit k clear, set) of address bits 1 and up, then the
// column parities, then the pair of address bit 0.
#pragma once
#include "lm_types.h"

// 24-bit code of data[0..511] in bits 0..23.
int make_ecc_512byte(const unsigned char* data);
// 10-bit code of data[0..2] in bits 0..9.
int make_ecc_3byte(const unsigned char* data);
