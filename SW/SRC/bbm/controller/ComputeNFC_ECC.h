// Reed-Solomon sector code of the i.MX25/i.MX35 NAND flash controller: GF(2^9)
// (x^9 + x^4 + 1), eight parity symbols from alpha^1, t = 4. A 528-byte sector
// holds 512 data bytes, 7 free spare bytes and at 519..527 the 9 parity bytes
// over bytes 0..518. Symbols are 9-bit pieces of the complemented bytes read as
// one little-endian bit stream, symbol 0 highest order; the parity bytes are
// complemented too, so an erased sector is a codeword.
#pragma once
#include "lm_types.h"

// Parity of the sector at page + offset into ecc[0..8]. Symbol 461 keeps the
// low six bits of sector byte 519 (the callers keep that byte 0xFF). Returns 0.
int ComputeNFC_ECC_IMX35(const unsigned char* page, unsigned char* ecc, int offset);
// As ComputeNFC_ECC_IMX35 with sector byte 519 left out of the code, and the
// parity printed on the debug console. Returns 0.
int ComputeNFC_ECC_IMX25(const unsigned char* page, unsigned char* ecc, int offset);

// Code of data519 (a 512-byte sector and spare bytes 0..6) into code16[7..15];
// code16[0..6] untouched.
void calc_ecc(const unsigned char* data519, unsigned char* code16);

// Packs the 2t parity symbols parity[2t-1] (highest order) .. parity[0], nine
// bits each, least significant bit first, into 9t/4 (rounded down)
// complemented bytes at sector[519] onward. Returns 0.
int calc_spare(int t, const unsigned int* parity, unsigned char* sector);
// The same packing of 2n symbols into sector528[519..]; nothing is stored when
// no_store is nonzero.
void calc_spare(char no_store, int n, const unsigned int* symbols, unsigned char* sector528);
