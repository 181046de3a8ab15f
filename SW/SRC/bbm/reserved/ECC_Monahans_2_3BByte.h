// Atmel-style Hamming codes: three inverted bytes of 256 bytes, and six of a
// 512-byte sector whose halves are coded with adjacent bytes exchanged.
#pragma once

// c[0]: ~(LP8..LP15), c[1]: ~(LP0..LP7), c[2]: ~(CP0..CP5 in bits 2..7), bits 0 and 1 set.
void Compute256(const unsigned char* data, unsigned char* code);
void ECC_Monahans_2_3BByte(const unsigned char* data, unsigned char* code);
