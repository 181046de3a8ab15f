// The control pages of the GBBM replacement family, byte by byte: PCB header
// pages, replacement-map sectors, their spare-area values, the 16-bit
// exchange into the image's byte order, and the pieces of the pages that are
// assembled sector by sector for large main areas. Numbers in these pages are
// little-endian.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace gbbm {

// Page kinds (the spare-area operations' `special_block`).
enum PageKind : unsigned char {
  kUnlockedHeader = 0,  // "ULOCKPCH"
  kPartInfo = 1,
  kLockedHeader = 2,  // "LOCKPCHD"
  kUnlockedMap = 3,
  kLockedMap = 4,
  kUnlockedHeader2 = 5,
  kInfoPage = 6,
};

constexpr u32 kSectorBytes = 512;
constexpr u32 kSparePieceBytes = 16;
constexpr u32 kMapEntriesPerSector = 127;
extern const unsigned char kMapTag[4];  // FE FC 01 00

// Header page: the 8-character signature, version 1, the low 16 bits of
// `block` and eight zero bytes over bytes 0-19 of `main`.
void PutHeader(unsigned char* main, const char* signature, u32 block);

// Replacement map over `sectors` 512-byte sectors of `main` (as many as
// `main_bytes` holds): each sector used starts with `tag` and holds up to 127
// entries {bad block, replacement - rba_start}, low 16 bits each, taken from
// the socket's list in order where from <= bad block < to. Answers the entries
// written.
u32 PutMap(const BadBlockMgr& m, int dut, unsigned char* main, u32 main_bytes, u32 sectors, const unsigned char* tag,
           u64 from, u64 to, u32 rba_start);

// Spare bytes of a 512-word page of kinds 0, 2 and 3 (with the 24-bit nominal
// page address) and 4 to 6 (without): FE FF FF, the EccGen3 bytes of the
// page's first 512 bytes, 00 00 and FF; kind 1 writes nothing. At most
// `spare_bytes` bytes are written.
void PutSpare512(const unsigned char* page, unsigned char* spare, u32 spare_bytes, unsigned char kind, u32 rba_start,
                 u32 dev_blocks, u32 pages_per_blk);
// Spare bytes 0-7 of a 1024- or 2048-word page: FF FF FF FF FF FE FF FF.
void PutSpareLarge(unsigned char* spare, u32 spare_bytes);

// Exchanges the two bytes of every 16-bit word of `buf` on a 16-bit device
// when the host's option 8 says the image's words are swapped.
bool ImageWordsSwapped(const BadBlockMgr& m);
void ToImageOrder(BadBlockMgr& m, unsigned char* buf, u32 bytes);

// A page of 2048 main and 64 spare bytes or more, built sector by sector:
// sector k (0-3) takes 512 main bytes and its 16-byte spare piece. A null
// source leaves those bytes as the page holds them.
struct PageShape {
  u32 main_bytes;
  u32 buf_bytes;
  // Whether the page holds four sectors and their spare pieces.
  bool HoldsSectors() const { return main_bytes >= 4 * kSectorBytes && buf_bytes >= main_bytes + 4 * kSparePieceBytes; }
};
void PutSector(unsigned char* page, const PageShape& g, u32 k, const unsigned char* main512,
               const unsigned char* spare16);

// The two assembled pages of GBBM2: a header page (sectors and pieces 0 and 1
// from the header buffer over the page as it stands) and a map page (sectors 0
// and 1 from the map, sectors 2 and 3 erased with the map's tag, all four
// pieces from the map's spare, over an erased page).
void PutHeaderSectors(unsigned char* page, const PageShape& g, const unsigned char* header);
void PutMapSectors(unsigned char* page, const PageShape& g, const unsigned char* map);

}  // namespace gbbm

namespace gbbm {
// The kind check of the large-page spare values: a kind above `last` writes
// "special_block = %d\n" to the debug console and raises 552 "Not a special block.".
void CheckKind(unsigned char kind, unsigned char last, const char* file, int line);
}  // namespace gbbm
