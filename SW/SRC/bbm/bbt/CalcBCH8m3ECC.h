// Binary BCH codes of correction t = 2, 4, .., 40 over GF(2^13) (field 0,
// x^13 + x^4 + x^3 + x + 1) and GF(2^14) (field 1, x^14 + x^5 + x^3 + x + 1),
// with the generators also as texts of '0'/'1' (character k = coefficient of
// x^k). Message bytes enter least significant bit first; remainder bit
// r_(D-1-8n-k) goes to bit k of code byte n, unused high bits of the last 0.
#pragma once
#include "lm_types.h"

// The generator of the code correcting t errors over the field as text of
// m t + 1 characters, or null for a t or field that has none.
const char* BchGeneratorText(int t, int field);

// ceil(m t / 8) code bytes of the first nbits bits of data into out. A t
// outside 2, 4, .., 40 or a field other than 0 and 1 is refused with a usage
// line on the debug console, out untouched.
void CalcBCH8m3ECC(int t, int nbits, int field, const unsigned char* data, unsigned char* out);
