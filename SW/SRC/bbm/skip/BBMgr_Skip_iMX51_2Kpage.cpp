#include "bbm/skip/BBMgr_Skip_iMX51_2Kpage.h"

#include <cstring>

#include "bbm/skip/SkipBchCodes.h"
#include "bbm/skip/SkipPartition.h"
#include "ose.h"

using namespace AlgorithmTypes;
namespace sp = skip_partition;

BBM_REGISTER_SCHEME("Skip_iMX51_2Kpage", 0xC5, "..\\BBMgr_Skip_iMX51_2Kpage", &BBMgr_Skip_iMX51_2Kpage::Construct)

namespace {
const char kPageSizeText[] = "BBM Skip_iMX51_2Kpage only support device with 2048 bytes page size.";
constexpr u32 kBufBytes = 4 * 2 * BBMgr_Skip_iMX51_2Kpage::kTablePageBytes;  // 16,896
constexpr u32 kTableBits = 512;
constexpr u32 kCodeAt = 520;
const unsigned char kMirrorSig[4] = {'1', 't', 'b', 'B'};
const unsigned char kMainSig[4] = {'B', 'b', 't', '0'};
}  // namespace

BBMgr_Skip_iMX51_2Kpage::~BBMgr_Skip_iMX51_2Kpage() { ose::dbgprintf("BBMgr_Skip_iMX51_2Kpage: dtor\n"); }

BadBlockMgr* BBMgr_Skip_iMX51_2Kpage::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_iMX51_2Kpage>(params);
}

void BBMgr_Skip_iMX51_2Kpage::AfterPlacement() {
  BBMgr_Skip::AfterPlacement();
  m_dwMainBytes = m_mainarea_sz_bytes;
  m_dwSpareBytes = m_spare_sz_bytes;
  m_dwRawPageBytes = m_mainarea_sz_bytes + m_spare_sz_bytes;
  m_dwRawBlockBytes = m_pages_per_blk * m_dwRawPageBytes;
  // The engine takes the mark offset from the scheme.
  u32 v = 0;
  m_bad_blk_mark_offset = m_flashapi_p->SFValueGet("Bad Block Marker Offset", &v) ? v : 0;
}

const char* BBMgr_Skip_iMX51_2Kpage::File() const { return kSchemeFile; }

void BBMgr_Skip_iMX51_2Kpage::ParseBlockNum(u32 blk, u32& index, u32& mask) {
  static const u32 kMasks[4] = {0xFC, 0xF3, 0xCF, 0x3F};
  index = blk / 4;
  mask = kMasks[blk % 4];
}

void BBMgr_Skip_iMX51_2Kpage::Refuse(u32 code, int line, const char* reason) {
  SchemeRaise(code, line, reason);
  if (!m_refusal) m_refusal = reason;
}

unsigned char* BBMgr_Skip_iMX51_2Kpage::TablePage(int dut, bool main_copy) const {
  return m_pBBTBuf + 2 * kTablePageBytes * dut + (main_copy ? kTablePageBytes : 0);
}

void BBMgr_Skip_iMX51_2Kpage::ResetTables() {
  std::memset(m_pBBTBuf, 0xFF, kBufBytes);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (int c = 0; c < 2; ++c) {
      unsigned char* p = TablePage(s, c == 1);
      std::memcpy(p + kTableBits, c ? kMainSig : kMirrorSig, 4);
      p[kTableBits + 4] = 0x01;
      ECC_Skip_iMX51_8BYTE(p, p + kCodeAt);
    }
}

void BBMgr_Skip_iMX51_2Kpage::Initialize() {
  BBMgr_Skip::Initialize();
  const sp::SmpArrays a{.start = m_dwDevicePartitionStartBlock,
                        .end = m_dwDevicePartitionEndBlock,
                        .length = m_dwPartitionLength,
                        .size = m_dwPartitionSize,
                        .capacity = kParts};
  if (const char* refused = sp::ReadSmp(*this, sp::Unit::kMainBytes, &m_dwPartitionCount, a, kSchemeFile))
    if (!m_refusal) m_refusal = refused;
  if (m_mainarea_sz_bytes != 2048) {
    ose::dbgprintf("%s", kPageSizeText);
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
    // The table pages are 2112-byte layouts: the engine would read past them.
    if (!m_refusal) m_refusal = kPageSizeText;
  }
  for (HostMem<u32>& map : m_dwBlockMap)
    if (!sp::AllocMap(map, m_flashapi_p, m_dev_blocks)) return Refuse(bbm_err::kParameter, __LINE__, "No Enough Memory!");
  u64 after = 0;
  for (u32 i = 0; i < m_dwPartitionCount; ++i) {
    const u64 start = m_dwDevicePartitionStartBlock[i], end = m_dwDevicePartitionEndBlock[i];
    const u64 data_end = start + m_dwPartitionLength[i];
    for (u64 b = start; b < data_end && b < m_dev_blocks; ++b)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), true);
    for (u64 b = data_end; b <= end && b < m_dev_blocks; ++b)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), false);
    after = end + 1;
  }
  // Behind the last partition only the two table blocks are programmed; with
  // no partition nothing is taken away, and the table blocks are still wanted.
  if (m_dwPartitionCount == 0) after = m_dev_blocks >= 2 ? m_dev_blocks - 2 : 0;
  for (u64 b = after; b < m_dev_blocks; ++b)
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), b + 2 >= m_dev_blocks);
  m_flashapi_p->SectorSelectUpdate();
  if (!m_pBBTBuf && !m_pBBTBuf.Alloc(m_flashapi_p, kBufBytes))
    return Refuse(bbm_err::kParameter, __LINE__, "No Enough Memory!");
  ResetTables();
}

int BBMgr_Skip_iMX51_2Kpage::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = blk < m_dev_blocks && m_dwBlockMap[s] ? m_dwBlockMap[s][blk] : kNoBlock;
  return 0;
}

u32 BBMgr_Skip_iMX51_2Kpage::NumBlocksProgGet() { return m_dev_blocks; }

int BBMgr_Skip_iMX51_2Kpage::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  const u32 tables = m_dev_blocks >= 2 ? m_dev_blocks - 2 : 0;
  const u32 skipped = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) sp::ClearMap(m_dwBlockMap[s], m_dev_blocks);
  for (u32 i = 0; i < skipped; ++i) {
    u32 phys[4];
    BBMgr_Skip::BlockNumTranslate(i, phys);
    // The table blocks hold the tables only.
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwBlockMap[s][i] = phys[s] < tables ? phys[s] : kNoBlock;
  }
  for (u32 b = tables; b < m_dev_blocks; ++b)
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) m_dwBlockMap[s][b] = b;
  // Each set of devices starts from an all-good table.
  ResetTables();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 n = 0; n < ListedCount(s); ++n) {
      u32 index = 0, mask = 0;
      ParseBlockNum(ListedBlock(s, n), index, mask);
      if (index >= kTableBits) continue;
      TablePage(s, false)[index] &= static_cast<unsigned char>(mask);
      TablePage(s, true)[index] &= static_cast<unsigned char>(mask);
    }
    ECC_Skip_iMX51_8BYTE(TablePage(s, false), TablePage(s, false) + kCodeAt);
    ECC_Skip_iMX51_8BYTE(TablePage(s, true), TablePage(s, true) + kCodeAt);
  }
  return 0;
}

int BBMgr_Skip_iMX51_2Kpage::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                         ImagePageInfo& info) {
  const bool table = page == 0 && m_dev_blocks >= 2 && blk + 2 >= m_dev_blocks && blk < m_dev_blocks;
  if (!table) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_PER_DUT;
  const bool main_copy = blk == m_dev_blocks - 1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // A refused scheme serves no table; a table block bad on a socket gets none.
    const bool bad = IsListedBad(s, blk);
    data[s] = m_refusal || !m_pBBTBuf || bad ? nullptr : TablePage(s, main_copy);
  }
  return 0;
}
