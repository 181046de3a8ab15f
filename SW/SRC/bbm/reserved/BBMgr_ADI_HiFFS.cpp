/*
 * Lays out a device for the HiFFS map and produces the map pages on demand. Initialize reads the
 * settings, sizes the areas and allocates the buffers; a layout that does not hold leaves a reason
 * in m_refusal, and BadBlocksReadNotify then refuses the sockets with it. Once the bad blocks are
 * read, BadBlocksReadNotify builds the boot map, the replacements and the map table of each
 * socket. BlockNumTranslate and PageDataGet rely on those tables, so they give useful results only
 * after that step.
 */
#include "bbm/reserved/BBMgr_ADI_HiFFS.h"

#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/replacement/AdiXsrGetECC.h"
#include "bbm/reserved/HiffsMapSector.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("ADI With HiFFS System", 0xA3, "..\\BBMgr_HiFFS_ADI", &BBMgr_ADI_HiFFS::Construct)

using namespace AlgorithmTypes;

namespace {
const char kShortImage[] = "Parameter out of range: image blocks ";
const char kBootSize[] = "Parameter out of range: BootCode SizeBlock ";
const char kVersion[] = "Parameter out of range: HiFFS Version ";
const char kNoMemory[] = "Unable to allocate map memory";
// Spare bytes a map page sets: 0 to 7 erased, 8 to 10 the code, then the
// code of the six erased bytes 2 to 7 (FF FF 00 at 11, 12, 14).
constexpr u32 kSpareBytes = 16;
}  // namespace

BadBlockMgr* BBMgr_ADI_HiFFS::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_ADI_HiFFS>(params); }

void BBMgr_ADI_HiFFS::AfterPlacement() {
  BadBlockMgr::AfterPlacement();
  ose::dbgprintf("BBMgr_ADI_HiFFS::ctor\n");
}

BBMgr_ADI_HiFFS::~BBMgr_ADI_HiFFS() { ose::dbgprintf("BBMgr_ADI_HiFFS: dtor\n"); }

// Each call raises its error, but only the first reason is kept for the sockets.
void BBMgr_ADI_HiFFS::Refuse(int line, const char* text) {
  SchemeRaise(bbm_err::kParameter, line, text);
  if (!m_refusal) m_refusal = text;
}

// Rounds up: 130 entries at 120 a page need (130 + 119) / 120 = 2 pages.
u32 BBMgr_ADI_HiFFS::MapPages() const { return (m_TableEntries + hiffs::kEntries - 1) / hiffs::kEntries; }

void BBMgr_ADI_HiFFS::Initialize() {
  m_refusal = nullptr;
  // Both counts start at zero so that an early return leaves no blocks to program or read.
  m_DataBlocks = 0;
  MAP_TABLE_NUM_BLOCKS = 0;
  ose::dbgprintf("BBMgr_ADI_HiFFS::Initialize\n");
  BadBlockMgr::Initialize();
  u32 version = 0;
  if (!SFValueGetPrivate("HiFFS Version", &version, __LINE__, kSchemeFile) && !m_refusal)
    m_refusal = "Missing parameter: HiFFS Version";
  if (!SFValueGetPrivate("BootCode SizeBlock", &m_BootCodeSize, __LINE__, kSchemeFile) && !m_refusal)
    m_refusal = "Missing parameter: BootCode SizeBlock";
  m_BootBlocks = kBootBlocks;
  if (version == 0) version = 2;
  // Past 8 the boot-area padding would wrap and its check never fire.
  if (m_BootCodeSize > kBootBlocks) Refuse(__LINE__, kBootSize);
  // K = M + C blocks at the device end, their entries in pages of one block.
  const u64 k = u64{m_blk_bad_max} + version;
  // The sum is 64-bit so that a huge version setting cannot wrap and pass. A copy has to fit one
  // block because each copy is given a single physical block.
  if (k > m_dev_blocks || (k + hiffs::kEntries - 1) / hiffs::kEntries > m_pages_per_blk) Refuse(__LINE__, kVersion);
  if (m_refusal) return;
  MAP_TABLE_NUM_BLOCKS = version;
  m_TableEntries = static_cast<u32>(k);
  m_RawPageBytes = m_page_sz_bytes;

  bool ok = true;
  const auto take = [&](auto& mem, u32 n) {
    if (!mem) mem.Alloc(m_flashapi_p, n);
    if (mem)
      std::memset(mem, 0xFF, n * sizeof(*mem.get()));
    else
      ok = false;
  };
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    take(m_pMapTable[s], m_TableEntries);
    take(m_pBootMap[s], kBootBlocks);
    take(m_pPageBuf[s], m_RawPageBytes);
    take(m_pMapBlk[s], MAP_TABLE_NUM_BLOCKS);
  }
  // The 0xFF fill makes this the erased page that PageDataGet hands out behind the map pages.
  take(m_pBlankPage, m_RawPageBytes);
  if (!ok) Refuse(__LINE__, kNoMemory);

  // With 1024 blocks, a limit of 20 bad blocks and 2 copies, K is 22 and the area starts at block
  // 1002.
  m_RBAStart = m_dev_blocks - m_TableEntries;
  m_RBASize = m_TableEntries;
  if (m_img_blocks > m_dev_blocks) Refuse(__LINE__, "Image blks exceed device blks");
  // The map copies follow the data area, which follows the boot area.
  if (u64{m_img_blocks} < u64{m_TableEntries} + kBootBlocks) Refuse(__LINE__, kShortImage);
  if (m_refusal) {
    MAP_TABLE_NUM_BLOCKS = 0;  // nothing is programmed
    return;
  }
  // Logical numbering: a 1024-block image with K = 22 has data up to block 1001, and its two map
  // copies are logical blocks 1002 and 1003. Their physical places are chosen per socket in
  // BuildMap.
  m_DataBlocks = m_img_blocks - m_TableEntries;

  if (m_BootCodeSize < kBootBlocks) {
    // Boot blocks behind the boot code are padding that absorbs skipped bad blocks, so they are
    // not programmed.
    for (u32 b = m_BootCodeSize; b < kBootBlocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
    m_flashapi_p->SectorSelectUpdate();
  }
  // The copies are generated here rather than taken from the image, so they are selected for both
  // erase and program.
  for (u32 b = m_DataBlocks; b < m_DataBlocks + MAP_TABLE_NUM_BLOCKS; ++b) {
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
    m_flashapi_p->SectorSelectSet(ERASE_SECTOR_OP, b, true);
    ose::dbgprintf("%d block of Map Blocks sets enabled for program\n", static_cast<int>(b));
  }
  m_flashapi_p->SectorSelectUpdate();
}

u32 BBMgr_ADI_HiFFS::NumWordsProgPerPageGet(u32 blk, u32) {
  // Map pages include the spare area even when spare programming is off, because their code is
  // stored there.
  if (!m_prog_spare_area && blk < m_DataBlocks) return m_page_size;
  return m_page_size + m_spare_sz;
}

int BBMgr_ADI_HiFFS::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_refusal)
      phys[s] = blk;
    else if (blk < kBootBlocks)
      phys[s] = m_pBootMap[s][blk];
    else if (blk >= m_DataBlocks && blk - m_DataBlocks < MAP_TABLE_NUM_BLOCKS) {
      // Each socket can have its copies on different physical blocks, depending on its own bad
      // blocks.
      phys[s] = m_pMapBlk[s][blk - m_DataBlocks];
      ose::dbgprintf("map blk = %d, translated_block_nums = %d\n", static_cast<int>(blk), static_cast<int>(phys[s]));
    } else {
      phys[s] = ListedReplacement(s, blk, blk);
      if (phys[s] != blk)
        ose::dbgprintf("skt : %d bad blk = %d, translated_block_nums = %d\n", s, static_cast<int>(blk),
                       static_cast<int>(phys[s]));
    }
  }
  return 0;
}

void BBMgr_ADI_HiFFS::MakeECC(const u8* data, u8* code) { adi_xsr::GetECC(data, code, m_dev_word_size); }

void BBMgr_ADI_HiFFS::SetSpareAreaValues(const u8* page, u8* spare) {
  u8 v[kSpareBytes];
  std::memset(v, 0xFF, sizeof v);
  MakeECC(page, v + 8);
  v[14] = 0x00;
  // A spare area shorter than 16 bytes takes only the leading bytes.
  std::memcpy(spare, v, m_spare_sz_bytes < kSpareBytes ? m_spare_sz_bytes : kSpareBytes);
}

void BBMgr_ADI_HiFFS::BuildMapPage(int s, u32 c, u32 p) {
  u8* buf = m_pPageBuf[s];
  std::memset(buf, 0xFF, m_RawPageBytes);
  const u32 first = p * hiffs::kEntries;
  // Page numbers run on through the copies: with 2 pages a copy, page 0 of copy 1 is number 2. For
  // K = 130, page 1 starts at entry 120 and has 10 entries left.
  hiffs::WriteSector(buf, p + c * MapPages(), p, m_pMapTable[s] + first, m_TableEntries - first);
  SetSpareAreaValues(buf, buf + m_mainarea_sz_bytes);
  // The exchange comes last, since the spare code is computed over the page in its unswapped
  // order.
  if (m_dev_word_size == 2 && !m_flashapi_p->OptionFlagGet(8)) BBMgr_SwapEndian(buf, m_RawPageBytes, buf, 16);
}

int BBMgr_ADI_HiFFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                 ImagePageInfo& info) {
  if (m_refusal || blk < m_DataBlocks) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const u32 copy = blk - m_DataBlocks;
  if (copy >= MAP_TABLE_NUM_BLOCKS) {
    SchemeRaise(bbm_err::kAssert, __LINE__, "assert failed: bmp_copy < MAP_TABLE_NUM_BLOCKS && bmp_copy >= 0");
    return 0;
  }
  if (page < MapPages()) {
    // The table differs per socket, so each one gets its own buffer, which the next map page
    // overwrites.
    mode = DATA_MODE_PER_DUT;
    ose::dbgprintf("map blk = %d, dwSequence = %d\n", static_cast<int>(blk), static_cast<int>(page + copy * MapPages()));
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      BuildMapPage(s, copy, page);
      data[s] = m_pPageBuf[s];
    }
    if (pseudo_window::Is(info)) pseudo_window::Fill(info, m_pPageBuf, m_RawPageBytes);
  } else {
    mode = DATA_MODE_COMMON;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pBlankPage;
  }
  return 0;
}

// Checks the counts before building anything. A failing socket does not stop the others; the early
// returns are taken only when a nonzero result comes back.
int BBMgr_ADI_HiFFS::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // The messages use the translated socket number, while the tables stay indexed by s.
    const int n = static_cast<int>(SocketNumChange(static_cast<u32>(s + 1)));
    char msg[128];
    if (m_bad_blk_cnt[s] > m_blk_bad_max)
      std::snprintf(msg, sizeof msg, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                    static_cast<int>(m_bad_blk_cnt[s]), n, static_cast<int>(m_blk_bad_max));
    else if (ListedIn(s, 1, kBootBlocks) > kBootBlocks - m_BootCodeSize)
      std::snprintf(msg, sizeof msg,
                    "There are too many bad blocks in boot partition on the device need:%d blocks of padding on "
                    "DUT%d \n",
                    static_cast<int>(kBootBlocks - m_BootCodeSize), n);
    else
      continue;
    result |= FailSocket(s, msg);
  }
  if (result) return result;
  BootLoaderBlockMapGenerate();
  return BMPBufferGenerate() ? 1 : 0;
}

void BBMgr_ADI_HiFFS::BootLoaderBlockMapGenerate() {
  ose::dbgprintf("BBMgr_ADI_HiFFS::BootLoaderBlockMapGenerate()\n");
  if (m_dev_blocks == 0) {
    SchemeRaise(bbm_err::kAssert, __LINE__, "assert failed: endPart<m_dev_blocks");
    return;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 i = 0; i < kBootBlocks; ++i) {
      const u64 p = SkipWalk(s, i, 0);
      // The walk answers in 64 bits; a result at or above kNoBlock is stored as kNoBlock.
      m_pBootMap[s][i] = p < kNoBlock ? static_cast<u32>(p) : kNoBlock;
    }
}

// Entry e of the table describes block m_RBAStart + e. The area holds M + C blocks, and a listed
// block either lies in it or needs one replacement from it, so up to M listed blocks still leave C
// good ones for the copies.
bool BBMgr_ADI_HiFFS::BuildMap(int s) {
  const u32 a = m_RBAStart;
  u32* table = m_pMapTable[s];
  for (u32 e = 0; e < m_TableEntries; ++e) table[e] = hiffs::kFree;
  u32 found = 0;
  // The copies are claimed before the replacements, so that the search from the top can detect
  // running into them.
  for (u32 b = a; b < m_dev_blocks && found < MAP_TABLE_NUM_BLOCKS; ++b)
    if (!IsListedBad(s, b)) {
      m_pMapBlk[s][found++] = b;
      table[b - a] = hiffs::kMapBlock;
    }
  if (found < MAP_TABLE_NUM_BLOCKS) return false;
  bool fits = true;
  bool first = true;
  u32 candidate = m_dev_blocks - 1;
  for (u32 k = 0; k < ListedCount(s); ++k) {
    BadBlkTable& e = m_bad_blk_table[s][k];
    // Starting from the identity leaves boot blocks, reserved blocks and blocks without a
    // replacement mapped to themselves.
    e.replace_blk = e.bad_blk;
    if (e.bad_blk >= a) {
      if (e.bad_blk < m_dev_blocks) table[e.bad_blk - a] = hiffs::kBad;
      continue;
    }
    if (e.bad_blk < kBootBlocks || !fits) continue;
    // The first candidate, the last device block, has not been used yet, so the step down begins
    // with the second replacement.
    if (!first) --candidate;
    first = false;
    candidate = hiffs::SkipListedDown(*this, s, candidate);
    // Below the area or on a map copy the replacement would destroy the map.
    if (candidate < a || table[candidate - a] == hiffs::kMapBlock) {
      // The loop goes on after a failure so that later bad blocks inside the area are still
      // marked.
      fits = false;
      continue;
    }
    e.replace_blk = candidate;
    // With the area at 1002 and block 1023 bad, bad data block 50 goes to 1022 and entry 20 holds
    // 50.
    table[candidate - a] = e.bad_blk & 0x00FFFFFF;
  }
  return fits;
}

// Checks the limit before BuildMap runs, and answers true when a failed socket made FailSocket
// return nonzero.
bool BBMgr_ADI_HiFFS::BMPBufferGenerate() {
  ose::dbgprintf("BBMgr_ADI_HiFFS::BMPBufferGenerate()\n");
  bool gone = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    char msg[80];
    if (ListedCount(s) > m_blk_bad_max) {
      std::snprintf(msg, sizeof msg, "Reserved block array too small, need:%d blocks on DUT%d \n",
                    static_cast<int>(ListedCount(s)), s + 1);
    } else if (!BuildMap(s)) {
      std::snprintf(msg, sizeof msg, "Reserved area too small for the replacements on DUT%d\n", s + 1);
    } else {
      continue;
    }
    gone |= FailSocket(s, msg) != 0;
  }
  return gone;
}
