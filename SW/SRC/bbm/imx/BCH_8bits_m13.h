// BCH code of the i.MX28/i.MX6 boot ROM's raw pages: GF(2^13) (x^13 + x^4 +
// x^3 + x + 1), t = 8, 13 parity bytes per 512-byte chunk; chunk 0 also covers
// the 10 metadata bytes before it. Message bytes enter least significant bit
// first; the parity r(x) goes out from x^103 down, eight bits per byte from bit 0.
#pragma once
#include "lm_types.h"

constexpr u32 kImxBchMetaBytes = 10;
constexpr u32 kImxBchChunkBytes = 512;
constexpr u32 kImxBchParityBytes = 13;
constexpr u32 kImxBchChunkStride = kImxBchChunkBytes + kImxBchParityBytes;

// Parity of the chunk whose data starts at data into parity[0..12]. offset is
// the chunk's byte offset in the page's data stream: at 0 the message is the
// 10 bytes before data followed by the 512 at data.
void BCH_8bits_m13(const unsigned char* data, unsigned char* parity, u32 offset);

// Raw page layout: metadata at 0..9, chunk j at 10 + 525 j, its parity right
// after it, for the page_sz_bytes / 512 chunks that fit in the buffer; bytes
// after the last parity are left alone. With dev_word_bits 16 the two bytes of
// every 16-bit word of the page are exchanged afterwards.
void BCH_8bits_m13_EncodePage(unsigned char* page, u32 page_sz_bytes, u32 dev_word_bits);
