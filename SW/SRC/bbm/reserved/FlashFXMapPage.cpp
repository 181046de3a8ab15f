/*
 * Composes a map page in a caller's buffer: signature, two copies of the header fields, then the
 * block map. V3Header prepares the fields with their parity bits, and WritePage stores them as
 * given, so a caller can also supply a Header of its own.
 */
#include "bbm/reserved/FlashFXMapPage.h"

#include <cstring>

#include "ByteOrder.h"
#include "bbm/reserved/FlashFXParity.h"

namespace ffx_map {

namespace {
const unsigned char kSignature[8] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};
}  // namespace

// Sizes from 32 KiB to 2 MiB that are powers of two become their exponent, 131072 giving 17; other
// values come back unchanged.
u32 BlockSizeCode(u32 block_bytes) {
  for (u32 code = 15; code <= 21; ++code)
    if (block_bytes == (1u << code)) return code;
  return block_bytes;
}

Header V3Header(u32 reserved_start, u32 block_bytes, u32 reserved_count, const char* file) {
  u32 start = reserved_start;
  ffx::InsertParityBit(start, ffx::kOddParity, 31, file);
  u32 size = BlockSizeCode(block_bytes);
  ffx::InsertParityBit(size, ffx::kOddParity, 15, file);
  u16 count = static_cast<u16>(reserved_count);
  ffx::InsertParityBit(count, ffx::kOddParity, 15, file);
  return Header{start, static_cast<u16>(size), count};
}

void WritePage(unsigned char* page, u32 raw_bytes, u32 main_bytes, u32 word_bytes, const Header& h,
               const u32* map, u32 entries, int copy) {
  std::memset(page, 0xFF, raw_bytes);
  // With sizes that cannot hold the header, the page stays all 0xFF.
  if (main_bytes > raw_bytes || main_bytes < kHeaderBytes) return;
  std::memcpy(page, kSignature, sizeof kSignature);
  bo::PutLE32(page + 8, h.reserved_start);
  bo::PutLE16(page + 12, h.block_size);
  bo::PutLE16(page + 14, copy == 0 ? 0x0000 : 0xFFFF);
  bo::PutLE32(page + 16, h.reserved_start);
  bo::PutLE16(page + 20, h.block_size);
  bo::PutLE16(page + 22, main_bytes <= 512 ? 512 : 2048);
  bo::PutLE16(page + 26, h.reserved_count);
  bo::PutLE16(page + 28, h.reserved_count);
  const u32 fit = MapEntries(main_bytes);
  // Map entries that do not fit the main area are dropped.
  const u32 n = entries < fit ? entries : fit;
  for (u32 i = 0; i < n; ++i) bo::PutLE32(page + kHeaderBytes + 4 * i, map[i]);
  // The swap comes last and covers main and spare alike, since everything above is laid out in
  // byte order.
  if (word_bytes != 2) return;
  for (u32 i = 0; i + 1 < raw_bytes; i += 2) {
    const unsigned char t = page[i];
    page[i] = page[i + 1];
    page[i + 1] = t;
  }
}

}  // namespace ffx_map
