// General binary BCH encoder over GF(2^13) (x^13 + x^4 + x^3 + x + 1) and
// GF(2^14) (x^14 + x^12 + x^11 + x + 1) for t = 1 .. 40, most significant bit
// first, and the sector code built on it: 4-bit correction over GF(2^14) on
// each 512-byte sector followed by nine 0xFF bytes, 7 parity bytes at spare
// bytes 9..15 of the sector's 16-byte spare chunk.
#pragma once
#include "lm_types.h"

// The message is the first k bits of data (len bytes, most significant bit
// first), followed by zeros when k exceeds 8 len. The n - k = m t parity bits
// of M(x) x^(n-k) mod g(x) are written highest first into count bytes, right
// aligned (leading pad bits 0). An unsupported m or t is reported on the
// standard error stream; then, as for inconsistent lengths, parity is left as
// it was.
void nand_calculate_ecc_BRCM_bch(const unsigned char* data, unsigned char* parity, int m, int n,
                                 int k, int t, int len, int count);

// The 7 parity bytes of one 512-byte sector followed by nine 0xFF bytes (len
// is the sector length, 512): the chunk encoder of the sector code.
void BrcmSectorParity(const unsigned char* sector, u32 len, unsigned char* parity);

// Sector code for a raw page (main area, then spare area) of
// mainarea_sz_bytes main bytes: spare bytes 16 i + 9 .. 16 i + 15 of every
// sector i; every other byte untouched.
void GenEccReConstruct(unsigned char* page, u32 mainarea_sz_bytes);
