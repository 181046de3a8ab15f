#include "bbm/reserved/BBMgr_Kelvane_NAND.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/BadBlockMarkList.h"
#include "bbm/Hamming.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Kelvane NAND", 0xAE, "..\\BBMgr_Kelvane_NAND", &BBMgr_Kelvane_NAND::Construct)

using namespace AlgorithmTypes;

namespace {
using namespace mark_list;
constexpr u32 kMarkEntries = 64;  // the length of kValidUserMark64
const char kOffsetRange[] = "Parameter out of range: Bad Block Marker Offset ";
const char kShortImage[] = "Parameter out of range: image blocks ";
const char kSpareLayout[] = "Parameter out of range: spare area layout ";
const char* const kMarkers[BBMgr_Kelvane_NAND::kTables] = {
    BBMgr_Kelvane_NAND::NFI_MARKER, BBMgr_Kelvane_NAND::BBT0_MARKER, BBMgr_Kelvane_NAND::BBT1_MARKER,
    BBMgr_Kelvane_NAND::BBM0_MARKER, BBMgr_Kelvane_NAND::BBM1_MARKER};
}  // namespace

BadBlockMgr* BBMgr_Kelvane_NAND::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Kelvane_NAND>(params);
}

void BBMgr_Kelvane_NAND::AfterPlacement() { BadBlockMgr::AfterPlacement(); }

BBMgr_Kelvane_NAND::~BBMgr_Kelvane_NAND() { ose::dbgprintf("BBMgr_Kelvane_NAND: dtor\n"); }

void BBMgr_Kelvane_NAND::Refuse(int line, const char* text) {
  SchemeRaise(bbm_err::kParameter, line, text);
  if (!m_refusal) m_refusal = text;
}

u32 BBMgr_Kelvane_NAND::NumBlocksProgGet() {
  if (m_refusal) return 0;
  const u32 top = m_dev_blocks - m_blk_bad_max;
  return m_img_blocks < top ? m_img_blocks : top;
}

void BBMgr_Kelvane_NAND::Initialize() {
  m_refusal = nullptr;
  BadBlockMgr::Initialize();
  const u32 main = Main();
  const u32 raw = m_page_sz_bytes;
  m_BBTPages = (m_dev_blocks + 4 * main - 1) / (4 * main);
  // The map needs 2D bytes; the plain quotient can fall one page short.
  const u32 quotient = 2 * m_dev_blocks / main;
  const u32 listed_p = quotient + (quotient < 1024 && m_page_size > 512 ? 1 : 0);
  const u32 whole = (2 * m_dev_blocks + main - 1) / main;
  m_BBMPages = listed_p > whole ? listed_p : whole;

  if (!m_pBlankPage) m_pBlankPage.Alloc(m_flashapi_p, raw);
  if (m_pBlankPage)
    std::memset(m_pBlankPage, 0xFF, raw);
  else
    Refuse(__LINE__, "Unable to allocate Blank Page memory");
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBBM[s]) m_pBBM[s].Alloc(m_flashapi_p, m_BBMPages * raw);
    if (!m_pBBM[s]) Refuse(__LINE__, "Unable to allocate BBM table memory");
    if (!m_pBBT[s]) m_pBBT[s].Alloc(m_flashapi_p, m_BBTPages * raw);
    if (!m_pBBT[s]) Refuse(__LINE__, "Unable to allocate BBT table memory");
  }
  if (m_img_blocks > m_dev_blocks) Refuse(__LINE__, "Image blks exceed device blks");
  // I - M - 5 must not wrap: the tables need their five image blocks.
  if (u64{m_img_blocks} < u64{m_blk_bad_max} + kTables) Refuse(__LINE__, kShortImage);
  // The codes of every 512-byte piece must fit the spare area.
  const u32 pieces = main / 512;
  const u32 code_bytes = m_dev_word_size == 2 ? 6 * ((pieces + 1) / 2) : 3 * pieces;
  if (kCodeAt + code_bytes > m_spare_sz_bytes) Refuse(__LINE__, kSpareLayout);

  if (!m_pSpecialBBmark) {
    u32 valid = 0, offset = 0;
    if (!m_flashapi_p->SFValueGet("Special BB Mark Valid", &valid)) valid = 0;
    if (!m_flashapi_p->SFValueGet("Bad Block Marker Offset", &offset)) offset = 0;
    // Entry 63 is the end code; the list reader refuses offsets past it.
    if (valid && offset == kMarkEntries - 1) SchemeRaise(bbm_err::kParameter, __LINE__, kOffsetRange);
    m_pSpecialBBmark = BuildMarkList(*this, kValidUserMark64, kSchemeFile);
  }
}

void BBMgr_Kelvane_NAND::ECC_Hamming_3BYTE(const u8* data, u8* code, u32 bus_bytes) {
  // The XOR of the addresses of the set bits, address 8 x byte + bit (the
  // bytes of a bus word swapped on a 16-bit bus): bits 0-2 from the column
  // parities, bits 3 on from the byte-index line parities.
  const ecc::HammingSums h = ecc::HammingSum(data, 512);
  u32 x = 0;
  for (u32 m = 0; m < 3; ++m) x |= (ecc::ColumnPair(h, m) >> 1) << m;
  for (u32 k = 0; k < 9; ++k) {
    const u32 p = k == 0 && bus_bytes == 2 ? ecc::LineEven(h, 0) : ecc::LineOdd(h, k);
    x |= p << (3 + k);
  }
  const bool odd = ecc::Parity8(h.columns) != 0;
  const u32 hi = x >> 8;
  code[1] = static_cast<u8>(x);
  code[0] = static_cast<u8>(x ^ (odd ? 0xFF : 0));
  code[2] = static_cast<u8>(hi << 4 | (hi ^ (odd ? 0xF : 0)));
}

void BBMgr_Kelvane_NAND::PutCodes(u8* page) const {
  const u32 main = Main();
  u8* spare = page + main + kCodeAt;
  const u32 pieces = main / 512;
  for (u32 i = 0; i < pieces; ++i) {
    u8 c[3];
    ECC_Hamming_3BYTE(page + 512 * i, c, m_dev_word_size);
    if (m_dev_word_size != 2) {
      std::memcpy(spare + 3 * i, c, 3);
      continue;
    }
    // Pairs of pieces: c1 c0 d0 c2 d2 d1.
    u8* at = spare + 6 * (i / 2);
    if (i % 2 == 0) {
      at[0] = c[1];
      at[1] = c[0];
      at[3] = c[2];
    } else {
      at[2] = c[0];
      at[4] = c[2];
      at[5] = c[1];
    }
  }
}

u32 BBMgr_Kelvane_NAND::FindReplacement(u32, u32 j, int s) const {
  u32 seen = 0;
  for (u64 c = u64{m_dev_blocks} - m_blk_bad_max - kTables; c < m_dev_blocks; ++c)
    if (!IsListedBad(s, static_cast<u32>(c)) && seen++ == j) return static_cast<u32>(c);
  return kNoBlock;
}

void BBMgr_Kelvane_NAND::UPDATE_BBT(u32 blk, u8* table) {
  const u32 main = Main();
  const u32 page = blk / (4 * main);
  if (page >= m_BBTPages) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "Bad BBT table");
    return;
  }
  u8* p = table + page * m_page_sz_bytes;
  const u32 byte = (blk / 4) % main;
  if (m_dev_word_size == 2) {
    const u32 at = byte & ~1u;
    const u16 w = static_cast<u16>(bo::GetBE16(p + at) & ~(3u << (2 * (blk % 8))));
    bo::PutBE16(p + at, w);
  } else {
    p[byte] = static_cast<u8>(p[byte] & ~(3u << (2 * (blk % 4))));
  }
}

void BBMgr_Kelvane_NAND::UPDATE_BBM(u32 blk, u8* map, u32 replacement) {
  const u32 main = Main();
  const u32 page = blk / (main / 2);
  if (page >= m_BBMPages) return;
  u8* at = map + page * m_page_sz_bytes + (2 * blk) % main;
  const u16 v = static_cast<u16>(replacement - (m_dev_blocks - m_blk_bad_max - kTables));
  if (m_dev_word_size == 2)
    bo::PutBE16(at, v);
  else
    bo::PutLE16(at, v);
}

void BBMgr_Kelvane_NAND::InsertTableMarker(u32 blk, u8* page) {
  const u32 t = blk - TableStart();
  if (t >= kTables) return;
  page[Main() + 1] = 0x00;
  std::memcpy(page + m_page_sz_bytes - m_MarkerLen, kMarkers[t], m_MarkerLen);
}

bool BBMgr_Kelvane_NAND::MapTableGenerate(int s) {
  const u32 raw = m_page_sz_bytes;
  std::memset(m_pBBM[s], 0xFF, m_BBMPages * raw);
  std::memset(m_pBBT[s], 0xFF, m_BBTPages * raw);
  // The five tables on the highest good blocks.
  u32 found = 0;
  for (u32 b = m_dev_blocks; b-- > 0 && found < kTables;)
    if (!IsListedBad(s, b)) m_TableBlk[s][found++] = b;
  bool fits = found == kTables;
  for (u32 t = found; t < kTables; ++t) m_TableBlk[s][t] = kNoBlock;
  const u64 data_end = u64{m_dev_blocks} - m_blk_bad_max - kTables;  // first block past the data area
  for (u32 j = 0; j < ListedCount(s); ++j) {
    BadBlkTable& e = m_bad_blk_table[s][j];
    UPDATE_BBT(e.bad_blk, m_pBBT[s]);
    e.replace_blk = e.bad_blk;
    if (u64{e.bad_blk} + 1 > data_end) continue;
    const u32 r = FindReplacement(e.bad_blk, j, s);
    // A replacement on a table block or past the device would lose a table.
    bool on_table = r == kNoBlock;
    for (u32 t = 0; t < kTables; ++t) on_table |= r == m_TableBlk[s][t];
    if (on_table) {
      fits = false;
      continue;
    }
    e.replace_blk = r;
    UPDATE_BBM(e.bad_blk, m_pBBM[s], r);
  }
  return fits;
}

int BBMgr_Kelvane_NAND::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int base = BadBlockMgr::BadBlocksReadNotify();
  int gone = base;
  if (!base) {
    const u32 start = TableStart();
    for (u32 b = start; b < start + kTables; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
    // Image blocks above the tables are neither translated nor programmed.
    for (u32 b = start + kTables; b < m_img_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
    for (u32 b = m_dev_blocks - m_blk_bad_max; b < m_dev_blocks; ++b) {
      m_flashapi_p->SectorSelectSet(ERASE_SECTOR_OP, b, true);
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
    }
    if (m_dev_blocks > 8192) SchemeRaise(bbm_err::kParameter, __LINE__, "BBM table is larger than one block");
    for (int s = 0; s < MAX_SOCKET_NUM && !gone; ++s) {
      if (MapTableGenerate(s)) continue;
      char msg[80];
      std::snprintf(msg, sizeof msg, "Reserved area too small for the replacements on DUT%d\n", s + 1);
      gone |= FailSocket(s, msg);
    }
  }
  m_flashapi_p->SectorSelectUpdate();
  return base;
}

int BBMgr_Kelvane_NAND::BlockNumTranslate(u32 blk, u32* phys) {
  const u32 start = TableStart();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_refusal || blk >= start + kTables)
      phys[s] = blk;
    else if (blk >= start)
      phys[s] = m_TableBlk[s][blk - start];
    else
      phys[s] = ListedReplacement(s, blk, blk);
  }
  return 0;
}

int BBMgr_Kelvane_NAND::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                    ImagePageInfo& info) {
  const u32 start = TableStart();
  if (m_refusal || blk < start || blk >= start + kTables) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const u32 t = blk - start;
  const bool map = t >= 3;
  const u32 pages = map ? m_BBMPages : m_BBTPages;
  mode = DATA_MODE_PER_DUT;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (page >= pages) {
      data[s] = m_pBlankPage;
      continue;
    }
    u8* p = (map ? m_pBBM[s] : m_pBBT[s]) + page * m_page_sz_bytes;
    if (page == 0) InsertTableMarker(blk, p);
    PutCodes(p);
    data[s] = p;
  }
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_page_sz_bytes);
  return 0;
}
