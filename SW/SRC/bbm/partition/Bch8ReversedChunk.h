// Spare code of a controller that protects each 512-byte chunk of the main
// area with the 8-bit-correcting BCH code over GF(2^13): the chunk enters the
// division byte-reversed and least significant bit first, and the 104 parity
// bits are stored least significant bit first, 13 bytes per chunk from spare
// byte 12 on.
#pragma once
#include "lm_types.h"

namespace bch8rc {

constexpr u32 kChunkBytes = 512;
constexpr u32 kCodeBytes = 13;
constexpr u32 kSpareOffset = 12;

// The 13 code bytes of one 512-byte chunk.
void ChunkCode(const u8* chunk, u8* code);

// Codes of every 512-byte chunk of the main area (a last partial chunk is
// padded with 0xFF) into spare; chunks whose code would not fit in
// spare_bytes are left out. Other spare bytes are untouched.
void SpareCode(const u8* main, u32 main_bytes, u8* spare, u32 spare_bytes);

}  // namespace bch8rc
