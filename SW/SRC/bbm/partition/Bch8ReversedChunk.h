// Spare code of a controller that protects each 512-byte chunk of the main
// area with the 8-bit-correcting BCH code over GF(2^13): the chunk enters the
// division byte-reversed and least significant bit first, and the 104 parity
// bits are stored least significant bit first, 13 bytes per chunk from spare
// byte 12 on (a chunk layout {512, 12, 13, 13, ChunkCode}).
#pragma once
#include "lm_types.h"

namespace bch8rc {

constexpr u32 kChunkBytes = 512;
constexpr u32 kCodeBytes = 13;
constexpr u32 kSpareOffset = 12;

// The 13 code bytes of one chunk of len bytes (512).
void ChunkCode(const u8* chunk, u32 len, u8* code);

}  // namespace bch8rc
