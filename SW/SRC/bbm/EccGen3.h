// Three-byte Hamming code of a 512-byte sector, as several schemes store it in
// spare areas. Byte 0: LP7..LP0, byte 1: LP15..LP8, byte 2: CP5..CP0, LP17,
// LP16 (bit 7 first), where LP(2m) / LP(2m + 1) are the parities of the bytes
// whose address bit m is 0 / 1 and CP0..CP5 the column parities.
#pragma once
#include "lm_types.h"

// Result of the last EccGen3 or make_ecc_512 call; callers copy it out at once.
extern unsigned char ecc_gen[3];

// Code of data[0..511] into ecc_gen, every byte complemented when invert.
void EccGen3(const unsigned char* data, bool invert);
// Code of data[0..511], complemented, into ecc[0..2]; ecc_gen untouched.
void EccGen_S(const unsigned char* data, unsigned char* ecc);
// Code of data[0..511] with byte k taken at address k XOR 3 (the sector read as
// 32-bit words numbered from their least significant byte), into ecc_gen.
void make_ecc_512(const unsigned char* data);
