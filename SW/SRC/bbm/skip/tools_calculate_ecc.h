// Check code of the region schemes' management pages and address tables: the
// line and column parities of len bytes as a 24-bit value (high: column
// parities, middle: line pairs of index bits 4-6, low: line pairs of index
// bits 0-3). Index bits 2 and up count only when len is above 4.
#pragma once
#include "lm_types.h"

u32 tools_calculate_ecc(const unsigned char* data, u32 len);
// The code as stored: 0x00, then its high, middle and low byte.
void tools_store_ecc(unsigned char* out, u32 code);
