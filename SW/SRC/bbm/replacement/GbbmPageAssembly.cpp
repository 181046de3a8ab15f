#include "bbm/replacement/GbbmPageAssembly.h"

#include <cstring>

#include "bbm/EccGen3.h"

namespace gbbm {

void Doubled512(u8* out, const u8* src, u32 buf_bytes) {
  std::memcpy(out, src, buf_bytes);
  if (buf_bytes >= 2 * kSectorBytes) std::memcpy(out + kSectorBytes, src, kSectorBytes);
}

void PutCodedPair(u8* page, const PageShape& g, u32 pair, const u8* sector, const u8* buf) {
  u8 piece[kSparePieceBytes];
  std::memset(piece, 0xFF, sizeof piece);
  if (sector) {
    std::memcpy(piece, buf + g.main_bytes, sizeof piece);
    EccGen3(sector, true);
    std::memcpy(piece + 8, ecc_gen, 3);
  }
  for (u32 k = 2 * pair; k < 2 * pair + 2; ++k) {
    if (sector)
      PutSector(page, g, k, sector, piece);
    else {
      std::memset(page + k * kSectorBytes, 0xFF, kSectorBytes);
      PutSector(page, g, k, nullptr, piece);
    }
  }
}

void ZebHeaderPage(u8* page, const PageShape& g, const u8* header, const u8* second) {
  std::memset(page, 0xFF, g.buf_bytes);
  PutHeaderSectors(page, g, header);
  if (second)
    for (u32 k = 2; k < 4; ++k) PutSector(page, g, k, second, second + g.main_bytes);
}

void ZebMapPage(u8* page, const PageShape& g, const u8* map, const u8* empty) {
  PutMapSectors(page, g, map);
  if (empty)
    for (u32 k = 2; k < 4; ++k) PutSector(page, g, k, empty, empty + g.main_bytes);
}

}  // namespace gbbm
