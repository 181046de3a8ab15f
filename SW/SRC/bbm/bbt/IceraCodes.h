// Codes of the ICERA boot-area pages: the header checksum, the 16-bit
// per-fragment code and the 4-bit BCH code over GF(2^13) of the 4-bit
// controller, each over bytes in their on-device order.
#pragma once
#include "lm_types.h"

namespace icera {

// Sum of b0 * 256 + b1 * 65536 + b2 over the whole 4-byte groups of the first
// `length` bytes (b3 does not take part), folded to 16 bits by OR-ing the
// halves, complemented: 56 zero bytes give 0xFFFFFFFF.
u32 CalculateChecksumI4(const u8* data, int length);

// 16-bit code of a fragment (length a multiple of 4): four parities of the
// column XOR in bits 0 .. 3, the XOR of the positions of the odd-parity bytes
// from bit 4 on.
u16 mphalnand_ECCCalculate(const u8* data, u32 length);

// 52-bit parity of one fragment for the 4-bit code: bytes taken in order, least
// significant bit first (the fragment read as little-endian 32-bit words);
// fragments of 8139 bits or more take only their first 8139 bits. out[0] = low
// 32 bits, out[1] = upper 20 bits of the bit-reflected register.
void CalculateParity(const u8* data, u32 length, u32 out[2]);

}  // namespace icera
