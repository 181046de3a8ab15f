// The FlashFX Pro 3.0 block-map page: signature, three parity-protected header
// fields (each twice), the copy marker and the map, entry i describing block
// D - 1 - i. Little-endian fields; on a 16-bit bus every word is exchanged
// once the page is built.
#pragma once
#include "lm_types.h"

namespace ffx_map {

// Map entry values.
constexpr u32 kFree = 0xFFFFFFFFu;
constexpr u32 kBadReserved = 0x7FFFFFFEu;
constexpr u32 kMapBlock = 0x7FFFFFFFu;
constexpr u32 kReplaces = 0x80000000u;  // OR the bad block it stands in for

// Header bytes before the map.
constexpr u32 kHeaderBytes = 32;

// Map entries one page holds: (main bytes - 32) / 4.
inline u32 MapEntries(u32 main_bytes) { return main_bytes > kHeaderBytes ? (main_bytes - kHeaderBytes) / 4 : 0; }

// The header fields as stored, parity bits included.
struct Header {
  u32 reserved_start;  // offsets 8 and 16
  u16 block_size;      // offsets 12 and 20
  u16 reserved_count;  // offsets 26 and 28
};

// The base-2 logarithm of a block's main bytes for 0x8000 .. 0x200000, the
// value itself otherwise.
u32 BlockSizeCode(u32 block_bytes);

// Header of the 3.0 scheme: reserved start (parity at bit 31), block-size code
// (parity at bit 15, counted over 32 bits) and reserved count (parity at 15).
Header V3Header(u32 reserved_start, u32 block_bytes, u32 reserved_count, const char* file);

// Writes copy `copy` (0 or 1) of the map page into the raw page `page` of
// `raw_bytes` (main area first): header, `entries` map entries (at most the
// page's own count), 0xFF elsewhere; exchanged per 16-bit word when
// word_bytes is 2.
void WritePage(unsigned char* page, u32 raw_bytes, u32 main_bytes, u32 word_bytes, const Header& h,
               const u32* map, u32 entries, int copy);

}  // namespace ffx_map
