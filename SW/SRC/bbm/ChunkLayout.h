// Spare-area codes as data: a chunk layout says how a raw page's main area is
// cut into chunks, where each chunk's parity goes in the spare area, how long
// it is and which code computes it. A scheme names its layout as a record,
// checks it once at Initialize and fills each page it builds with FillPage.
#pragma once
#include "lm_types.h"

class BadBlockMgr;

namespace chunk_layout {

// Computes the parity of `len` data bytes into `parity` (parity_bytes long).
typedef void (*ChunkEncoder)(const unsigned char* data, u32 len, unsigned char* parity);

struct ChunkLayout {
  u32 chunk_bytes;    // main-area bytes per chunk; 0: the image carries its codes
  u32 parity_offset;  // spare byte of chunk 0's parity
  u32 parity_stride;  // spare bytes from one chunk's parity to the next one's
  u32 parity_bytes;   // parity bytes per chunk
  ChunkEncoder encode;
};

// The layout of a scheme whose image brings its codes: nothing is filled.
inline constexpr ChunkLayout kImageCodes = {
    .chunk_bytes = 0, .parity_offset = 0, .parity_stride = 0, .parity_bytes = 0, .encode = nullptr};

// Chunks of the main area (0 for kImageCodes).
u32 ChunkCount(const ChunkLayout& layout, u32 main_bytes);

// True when the chunks cut the scheme's main area evenly and every parity lies
// inside its spare area; else error 553 "Parameter out of range: spare area
// layout " (with `file`) and false: the scheme then fills nothing.
bool Check(const ChunkLayout& layout, const BadBlockMgr& s, const char* file);

// Writes every chunk's parity into the spare area of the raw page `page`
// (main_bytes + spare_bytes bytes); a layout that does not fit writes nothing.
void FillPage(const ChunkLayout& layout, unsigned char* page, u32 main_bytes, u32 spare_bytes);

}  // namespace chunk_layout
