// The 64-byte UBI erase-counter header of a freshly formatted block (erase
// counter 0), in the flash file system's big-endian form or with each 32-bit
// word stored least significant byte first. The CRC always covers the
// big-endian form of bytes 0..59.
#pragma once
#include "lm_types.h"

namespace ubi {

constexpr u32 kEcHeaderBytes = 64;
constexpr u32 kEcMagic = 0x55424923u;  // "UBI#"

enum class WordOrder : u8 { kBigEndian, kWordsReversed };

// out receives the 64 header bytes in the given form. seq holds the four
// image-sequence bytes exactly as they are to appear at bytes 24..27 of that
// form.
void BuildEcHeader(u8* out, WordOrder order, u32 vid_hdr_offset, u32 data_offset, const u8 seq[4]);

// Reverses every 4-byte group of len bytes in place (len a multiple of 4).
void ReverseWords(u8* p, u32 len);

}  // namespace ubi
