// Hamming code of 512 bytes taken as 256 little-endian 16-bit words: line
// pairs of the word index (bits 0-15) and of the bit position in the word
// (bits 16-23), complemented. Stored bits 0-7 first.
#pragma once
#include "lm_types.h"

u32 make_ecc_256word(const unsigned char* data);
// The three code bytes, least significant first.
void make_ecc_256word_store(const unsigned char* data, unsigned char* out);
