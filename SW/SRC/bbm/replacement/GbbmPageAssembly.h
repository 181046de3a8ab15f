// Special pages of the GBBM v2.2 and XSR members assembled per socket from
// their page buffers: the 512-word page of a 16-bit bus (its first sector
// twice), and pages of four 512-byte sectors and four 16-byte spare pieces
// (2048 main and 64 spare bytes) in two forms: coded pairs, and the header and
// map pages of the ZEB file scheme.
#pragma once
#include "bbm/replacement/GbbmPcbPages.h"

namespace gbbm {

// The whole source buffer, then its first 512 main bytes again at byte 512.
void Doubled512(u8* out, const u8* src, u32 buf_bytes);

// Whether a page holds exactly four sectors and their spare pieces.
inline bool FourSectorPage(const PageShape& g) {
  return g.main_bytes == 4 * kSectorBytes && g.buf_bytes >= g.main_bytes + 4 * kSparePieceBytes;
}

// Sectors 2 * pair and 2 * pair + 1 both take `sector`, their pieces the first
// 16 spare bytes of `buf` with bytes 8 to 10 the inverted EccGen3 of those 512
// bytes; a null sector leaves the pair erased.
void PutCodedPair(u8* page, const PageShape& g, u32 pair, const u8* sector, const u8* buf);

// Header page: sectors and pieces 0 and 1 from `header`, 2 and 3 from
// `second` or erased.
void ZebHeaderPage(u8* page, const PageShape& g, const u8* header, const u8* second);

// Map page: sectors 0 and 1 from `map` and all four pieces from its spare,
// sectors 2 and 3 erased with the map's tag; with `empty`, sectors and pieces 2
// and 3 come from that buffer instead.
void ZebMapPage(u8* page, const PageShape& g, const u8* map, const u8* empty);

}  // namespace gbbm
