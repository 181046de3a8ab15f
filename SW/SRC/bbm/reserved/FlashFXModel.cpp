/*
 * Sets up the reserved area and the two map blocks, then answers where each logical block lies and
 * what its pages contain. Initialize fixes the sizes and E; once the bad-block lists are read,
 * BadBlocksReadNotify checks them and lets the scheme's BMPBufferGenerate build the pages.
 * BlockNumTranslate and PageDataGet work from the replacements, m_BMPPhysBlk and m_pBMPBuf, so
 * their answers count only after that step. A set-up error is kept in m_refusal and fails every
 * socket at the notification.
 */
#include "bbm/reserved/FlashFXModel.h"

#include <cstdio>
#include <cstring>

#include "bbm/BadBlockMarkList.h"
#include "bbm/reserved/FlashFXParity.h"
#include "bbm/PseudoWindow.h"

namespace {

const char kNoMemory[] = "Malloc is not successful.";
const char kShortImage[] = "Parameter out of range: image blocks ";

// 16-bit buses: the low bytes of spare words 0 and 2 carry the mark.
const mark_list::MarkAt kWordMarks[] = {{0, SPECIAL_BBMARK_LOW_GOOD, mark_list::kAlways},
                                        {2, SPECIAL_BBMARK_LOW_GOOD, mark_list::kAlways}};
const mark_list::MarkLayout kMarks = {.length = mark_list::kFixedLength,
                                      .entries = 9,
                                      .byte_bus = {.supported = false},
                                      .word_bus = {.marks = kWordMarks, .n = 2, .end_entry = 6}};

}  // namespace

// s counts from 0 while the text counts DUTs from 1, so s = 0 prints DUT1. snprintf cuts the line
// at size.
void FlashFXTooSmallText(char* out, unsigned size, u32 n, int s) {
  std::snprintf(out, size, "Reserved block array too small, need:%d blocks on DUT%d \n", static_cast<int>(n), s + 1);
}

// Only the pointer is kept, so the text must outlive the model; a later refusal replaces an
// earlier one. The caller runs on, and the sockets are failed later in BadBlocksReadNotify.
void FlashFXModel::Refuse(const char* text) {
  bbm_err::Raise(m_file, bbm_err::kParameter, __LINE__, text);
  m_refusal = text;
}

void FlashFXModel::InsertParityBit(u16& value, int kind, int position) {
  ffx::InsertParityBit(value, kind, position, m_file);
}
void FlashFXModel::InsertParityBit(u32& value, int kind, int position) {
  ffx::InsertParityBit(value, kind, position, m_file);
}

void FlashFXModel::Initialize() {
  // Multiplied in 64 bits before dividing, so the product cannot overflow: 4096 blocks give 4096 x
  // 24 / 1024 = 96 reserved blocks, and fewer than 43 blocks give 0.
  m_blk_bad_max = static_cast<u32>(static_cast<u64>(m_dev_blocks) * 24 / 1024);
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  for (u32& c : m_bad_blk_cnt) c = 0;
  SetUpMapArea(1);
  BuildSpecialMarkList();
  LogMaxUserData();
}

void FlashFXModel::SetUpMapArea(u32 min_e) {
  // Raw page size in bytes, since page and spare sizes count bus words: (1024 + 32) words on a
  // 16-bit bus make 2112 bytes.
  m_BMPBufSize = (m_page_size + m_spare_sz) * m_dev_word_size;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (int c = 0; c < 2; ++c) {
      // Buffers from an earlier Initialize are kept and only refilled. A failed allocation skips
      // the fill, which would otherwise write through a null pointer.
      if (!m_pBMPBuf[s][c] && !m_pBMPBuf[s][c].Alloc(m_flashapi_p, m_BMPBufSize)) {
        Refuse(kNoMemory);
        continue;
      }
      // Each buffer gets its own fill value until a map is written: socket 1, copy 1 holds 0x50 +
      // 2 + 1 = 0x53.
      std::memset(m_pBMPBuf[s][c], 0x50 + 2 * s + c, m_BMPBufSize);
    }
  if (!m_pBlankPageBuf && !m_pBlankPageBuf.Alloc(m_flashapi_p, m_BMPBufSize))
    Refuse(kNoMemory);
  else
    std::memset(m_pBlankPageBuf, 0xFF, m_BMPBufSize);

  m_RBAStartBlk = m_dev_blocks - m_blk_bad_max;
  m_RBABlkCnt = m_blk_bad_max;
  m_UBAStartBlk = 0;
  if (m_img_blocks > m_dev_blocks) bbm_err::Raise(m_file, bbm_err::kParameter, __LINE__, "Image blks exceed device blks");
  // E counts the image blocks in front of the reserved area: an image no longer
  // than that area (or a reserved area as large as the device) leaves none.
  const u64 reserved = static_cast<u64>(m_RBABlkCnt) + m_UBAStartBlk;
  // With 4096 image blocks and 96 reserved ones, E becomes 4000. The test comes before the
  // subtraction below, which would wrap for a shorter image; a min_e of 0 still demands one block.
  m_map_blocks_ok = m_blk_bad_max < m_dev_blocks && m_img_blocks >= reserved + (min_e ? min_e : 1);
  if (!m_map_blocks_ok) {
    // E = 0 is no valid map position here: m_map_blocks_ok stays false, so the block counts are 0
    // and BlockNumTranslate does not take blocks 0 and 1 for the pair.
    m_BMPStartBlk = 0;
    Refuse(kShortImage);
    return;
  }
  m_BMPStartBlk = m_RBAStartBlk > m_UBAStartBlk ? m_img_blocks - static_cast<u32>(reserved) : m_img_blocks - m_UBAStartBlk;
  // E and E + 1 hold generated pages, so both are selected for programming whatever the selection
  // was before.
  m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, m_BMPStartBlk, true);
  m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, m_BMPStartBlk + 1, true);
  m_flashapi_p->SectorSelectUpdate();
}

void FlashFXModel::BuildSpecialMarkList() {
  // Built once, and for 16-bit buses only; a repeated Initialize keeps the existing list.
  if (!m_pSpecialBBmark && HasSpecialBBmark()) m_pSpecialBBmark = mark_list::BuildMarkList(*this, kMarks, m_file);
}

void FlashFXModel::LogMaxUserData() {
  const u64 page = static_cast<u64>(m_page_size) + (m_prog_spare_area == 1 ? m_spare_sz : 0);
  // The product runs in 64 bits and is capped because the line prints an int. For 2048-byte pages
  // without spare, 64 pages per block and E = 4000 it is 524288000; a refused E gives 0.
  u64 max = page * m_dev_word_size * m_BMPStartBlk * m_pages_per_blk;
  if (max > 0x7FFFFFFFu) max = 0x7FFFFFFFu;
  char line[64];
  std::snprintf(line, sizeof line, "Max user data size = %d bytes", static_cast<int>(max));
  m_flashapi_p->EvtLogWrite(line);
}

// The map pair counts for programming but not for reading, hence E + 2 here and E below.
u32 FlashFXModel::NumBlocksProgGet() { return m_map_blocks_ok ? m_BMPStartBlk + 2 : 0; }
u32 FlashFXModel::NumBlocksReadGet() { return m_map_blocks_ok ? m_BMPStartBlk : 0; }

u32 FlashFXModel::NumWordsProgPerPageGet(u32 blk, u32) {
  // The map pages are built as full raw pages, so their blocks take the spare area even when the
  // image is programmed without it.
  if (m_prog_spare_area == 0 && blk < m_BMPStartBlk) return m_page_size;
  return m_page_size + m_spare_sz;
}

u32 FlashFXModel::NumWordsReadPerPageGet(u32, u32) { return m_page_size + (m_prog_spare_area ? m_spare_sz : 0); }

int FlashFXModel::BlockNumTranslate(u32 blk, u32* phys) {
  const u32 e = m_BMPStartBlk;
  if (m_map_blocks_ok && (blk == e || blk == e + 1)) {
    // The pair is contiguous on the device: m_BMPPhysBlk is the lower block, which carries E, and
    // E + 1 lies directly above it.
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_BMPPhysBlk[s] + (blk - e);
    return 0;
  }
  u64 a = static_cast<u64>(blk) + m_UBAStartBlk;
  // An address at or past the reserved area's start is moved behind the area: with start 4000 and
  // 96 blocks, 4005 becomes 4101. The sum is kept in 64 bits and capped at kNoBlock before
  // narrowing.
  if (m_UBAStartBlk <= m_RBAStartBlk && m_RBAStartBlk <= a) a += m_RBABlkCnt;
  const u32 at = a > kNoBlock ? kNoBlock : static_cast<u32>(a);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = ListedReplacement(s, at, at);
  return 0;
}

int FlashFXModel::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (blk < m_BMPStartBlk) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // Only page 0 of a map block carries the map; the other pages are 0xFF and the same for every
  // socket.
  if (page != 0) {
    mode = DATA_MODE_COMMON;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pBlankPageBuf;
    return 0;
  }
  // blk is at least E here, so the unsigned difference cannot wrap; it selects the copy.
  const u32 c = blk - m_BMPStartBlk;
  if (c > 1) {
    bbm_err::Raise(m_file, bbm_err::kAssert, __LINE__, "assert failed: bmp_copy<2 && bmp_copy>=0");
    return 0;
  }
  mode = DATA_MODE_PER_DUT;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pBMPBuf[s][c];
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_BMPBufSize);
  return 0;
}

int FlashFXModel::BadBlocksReadNotify() {
  // Tested first, because after a refusal buffers may be missing and E may be 0.
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int r = CheckBadBlockLists(!m_in_region);
  if (r) return r;
  return BMPBufferGenerate() ? 1 : 0;
}

void FlashFXModel::ResetSocket(int s) {
  for (int c = 0; c < 2; ++c)
    if (m_pBMPBuf[s][c]) std::memset(m_pBMPBuf[s][c], 0x50 + 2 * s + c, m_BMPBufSize);
  const u32 n = ListedCount(s);
  // Clears replacements left from an earlier walk, so a socket that fails now does not translate
  // through them.
  for (u32 k = 0; k < n; ++k) m_bad_blk_table[s][k].replace_blk = kNoBlock;
}

bool FlashFXModel::CheckCount(int s, u32 n) {
  bool none_left = false;
  char line[96];
  // Two reserved blocks go to the map pair, so 96 reserved blocks cover at most 94 listed ones.
  if (m_blk_bad_max < n || static_cast<u64>(n) + 2 > m_RBABlkCnt) {
    FlashFXTooSmallText(line, sizeof line, n, s);
    none_left |= FailSocket(s, line) != 0;
  }
  // The page holds its entries less the two of the map blocks (118, 502 and
  // 1014 for 512, 2048 and 4096 main bytes).
  if (static_cast<u64>(n) + 2 > ffx_map::MapEntries(m_mainarea_sz_bytes)) {
    std::snprintf(line, sizeof line, "Map table is too small for %d blocks on DUT%d \n", static_cast<int>(n), s + 1);
    none_left |= FailSocket(s, line) != 0;
  }
  return none_left;
}

bool FlashFXModel::CheckPair(int s, const u32* map, u32 entries, u32 upper) {
  const u32 top = m_dev_blocks - 1;
  const u32 i = top - upper;
  // Entry i describes block top - i, so the lower map block is at i + 1; with 4096 blocks and
  // upper = 4094, entries 1 and 2 must be marked. Testing upper <= top first keeps a wrapped i
  // from indexing the map.
  const bool marked = upper <= top && i + 1 < entries && map[i] == ffx_map::kMapBlock && map[i + 1] == ffx_map::kMapBlock;
  // Strictly above the area's start, so that the lower block, upper - 1, is still inside the
  // reserved area.
  if (marked && upper > m_RBAStartBlk) return false;
  char line[96];
  FlashFXTooSmallText(line, sizeof line, ListedCount(s), s);
  return FailSocket(s, line) != 0;
}

ffx_map::Header FlashFXModel::V3Header() {
  return ffx_map::V3Header(m_dev_blocks - m_blk_bad_max, m_page_size * m_pages_per_blk * m_dev_word_size,
                           m_blk_bad_max, m_file);
}

void FlashFXModel::WriteCopies(int s, const u32* map, u32 entries, const ffx_map::Header& h) {
  for (int c = 0; c < 2; ++c)
    if (m_pBMPBuf[s][c])
      ffx_map::WritePage(m_pBMPBuf[s][c], m_BMPBufSize, m_mainarea_sz_bytes, m_dev_word_size, h, map, entries, c);
}
