#include "bbm/partition/BBMgr_NewKLA.h"

#include <cstdio>
#include <cstring>

#include "bbm/Hamming.h"
#include "bbm/controller/TwoBitTable.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("NewKLA MP With BBT", 0x139, "..\\BBMgr_NewKLA", &BBMgr_NewKLA::Construct)

using namespace AlgorithmTypes;

const MPFModel::Variant BBMgr_NewKLA::kVariant = {.file = kSchemeFile,
                                                  .shortage_fmt = MPFVariant::kSktShortage,
                                                  .marks = &mark_list::kPartitionMarks,
                                                  .attribute_fmt = "QMP Partition %d Attribute"};

// Either signature at spare bytes 8 to 11, any version; the tables of all the
// top blocks read are merged. Every pair but 11 is bad: the writers of this
// format mark bad blocks with 10 or 00.
const two_bit_table::ReadLayout BBMgr_NewKLA::kReadLayout = {
    .sig_pos = 0,
    .check_version = false,
    .ff_after_version = 0,
    .mirror = two_bit_table::ReadLayout::kMirrorAlways,
    .positions = two_bit_table::kStraight,
    .bad_pairs = two_bit_table::kBadUnlessUsable,
    .own_block = two_bit_table::kOwnNothing,
    .prefix = nullptr,
    .found_level = ~0u,
};

namespace {
const char kNoWidth[] = "16 bit width is not supported!";
const char kNoWidthTrace[] = "16 bit width is not supported in BBMgr_NewKLA at this version!!!\n";
}  // namespace

BBMgr_NewKLA::~BBMgr_NewKLA() { ose::dbgprintf("BBMgr_NewKLA: dtor\n"); }

BadBlockMgr* BBMgr_NewKLA::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_NewKLA>(params); }

// ---- code ----------------------------------------------------------------------

void BBMgr_NewKLA::ECC_Dunmore_3BYTE(const u8* words, u32 len, u8 code[3]) {
  code[0] = code[1] = code[2] = 0xFF;
  if (len != 512 && len != 256) return;
  ecc::HammingSums s = ecc::HammingSum(words, len);
  // Page byte i is byte i ^ 3 of the reversed groups: index bits 0 and 1 swap
  // their two line sums.
  if (s.total) s.odd_lines ^= 3u;
  const auto lp = [&](u32 k, u32 v) { return 1u ^ (v ? ecc::LineOdd(s, k) : ecc::LineEven(s, k)); };
  u32 c0 = 0, c1 = 0;
  for (u32 k = 0; k < 4; ++k) {
    c0 |= (lp(k + 4, 1) << 1 | lp(k + 4, 0)) << (2 * k);
    c1 |= (lp(k, 1) << 1 | lp(k, 0)) << (2 * k);
  }
  // CP(0xF0) .. CP(0x55) in bits 7..2 are the six column parities inverted.
  u32 c2 = (ecc::ColumnParities(s.columns) ^ 0x3Fu) << 2;
  c2 |= len == 512 ? (lp(8, 1) << 1 | lp(8, 0)) : 3u;
  code[0] = static_cast<u8>(c0);
  code[1] = static_cast<u8>(c1);
  code[2] = static_cast<u8>(c2);
}

// ---- settings ------------------------------------------------------------------

void BBMgr_NewKLA::AfterPartitionsRead() {
  u32 v = m_dwVersion;
  if (SFValueGetPrivate("Version Number", &v, __LINE__, kSchemeFile)) m_dwVersion = v;
  // The table pages go wherever the partitions put logical blocks
  // m_dev_blocks - 1 and - 2: without a partition there, no table is written.
  if (!Programmed(m_dev_blocks - 1) || !Programmed(m_dev_blocks - 2))
    Refuse(__LINE__, "Parameter out of range: QMP Partition End ");
}

bool BBMgr_NewKLA::Programmed(u32 blk) const {
  for (u32 n = 0; n < MaxPartitions(); ++n)
    if (IsPartitionUsed(n) && blk >= m_dwPartitionDataStart[n] &&
        u64{blk} < u64{m_dwPartitionDataStart[n]} + m_dwPartitionLength[n])
      return true;
  return false;
}

void BBMgr_NewKLA::BuildSpecialBBmark() {
  if (PageSizeSupported()) MPFModel::BuildSpecialBBmark();
}

MPFModel::WalkChecks BBMgr_NewKLA::WalkCheckTexts(u32 n) const {
  if (IsReversePartition(n)) return {"assert failed: logBlock < m_dev_blocks", "assert failed: startBlock >= 0"};
  return {"assert failed: endBlock < m_dev_blocks", "assert failed: logBlock >= 0"};
}

void BBMgr_NewKLA::Initialize() {
  MPFModel::Initialize();
  // No table can be written on a 16-bit bus.
  if (m_dev_word_size != 1) {
    ose::dbgprintf(kNoWidthTrace);
    Refuse(__LINE__, kNoWidth);
  }
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!m_pBBTPageBuf[d] && !m_pBBTPageBuf[d].Alloc(m_flashapi_p, m_page_sz_bytes)) RaiseNoMemory(__LINE__);
    if (!m_pReadPage[d] && !m_pReadPage[d].Alloc(m_flashapi_p, m_page_sz_bytes)) RaiseNoMemory(__LINE__);
  }
  if (!m_reader.m_pBadBlkFlags && !m_reader.AllocFlags(m_flashapi_p, m_dev_blocks))
    SchemeRaise(bbm_err::kAssert, __LINE__, "assert failed: m_BadBlockInfo_p");
}

// ---- read-back -----------------------------------------------------------------

int BBMgr_NewKLA::BB_InitialHandleBBMark() {
  m_reader.Begin(m_dev_blocks);
  return 1;
}

int BBMgr_NewKLA::BB_TableQueryPage(int q, int& blk, int& page) {
  return two_bit_table::QueryTopBlock(m_dev_blocks, m_blk_bad_max, true, q, blk, page) ? 1 : 0;
}

int BBMgr_NewKLA::BB_TableAnalyzeResult(int q, u16** pages) {
  int blk = 0, page = 0;
  if (!two_bit_table::QueryTopBlock(m_dev_blocks, m_blk_bad_max, true, q, blk, page)) return 0;
  two_bit_table::ReadLayout layout = kReadLayout;
  layout.sig_pos = m_mainarea_sz_bytes + kSignatureAt;
  u8* const bufs[4] = {m_pReadPage[0], m_pReadPage[1], m_pReadPage[2], m_pReadPage[3]};
  m_reader.AnalyzePage(*this, layout, q, static_cast<u32>(blk), pages, bufs, 0);
  return 1;
}

bool BBMgr_NewKLA::BB_GetBadBlockInfo(unsigned char* info) { return m_reader.GetBadBlockInfo(*this, info); }

// ---- table pages ---------------------------------------------------------------

void BBMgr_NewKLA::CreateBBT() {
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    m_table_built[d] = false;
    u8* p = m_pBBTPageBuf[d];
    if (!p) continue;
    std::memset(p, 0xFF, m_page_sz_bytes);
    if (m_dev_word_size != 1) {
      for (u32 k = 0; k < ListedCount(d); ++k) {
        ose::dbgprintf(kNoWidthTrace);
        SchemeRaise(bbm_err::kParameter, __LINE__, kNoWidth);
      }
      continue;
    }
    // Only the low bit of a bad block's pair is cleared.
    for (u32 k = 0; k < ListedCount(d); ++k) {
      const u32 b = ListedBlock(d, k);
      if (two_bit_table::ByteOf(b) < m_mainarea_sz_bytes)
        p[two_bit_table::ByteOf(b)] &= static_cast<u8>(~(1u << (2 * (b % 4))));
    }
    m_table_built[d] = true;
  }
}

u8* BBMgr_NewKLA::CompleteTablePage(int d, u32 blk) {
  u8* p = m_pBBTPageBuf[d];
  if (!p) return nullptr;
  if (m_dev_word_size != 1) {
    ose::dbgprintf(kNoWidthTrace);
    SchemeRaise(bbm_err::kParameter, __LINE__, kNoWidth);
    return nullptr;
  }
  if (!m_table_built[d] || m_spare_sz_bytes < kSignatureAt + two_bit_table::kSignatureBytes + 1) return nullptr;
  u8* spare = p + m_mainarea_sz_bytes;
  two_bit_table::PutSignature(spare + kSignatureAt, blk == m_dev_blocks - 1 ? two_bit_table::kMain : two_bit_table::kMirror,
                              static_cast<u8>(m_dwVersion));
  const u32 units = m_mainarea_sz_bytes / kUnitBytes;
  for (u32 j = 0; j < units && kSliceBytes * j + kCodeAt + 3 <= m_spare_sz_bytes; ++j) {
    u8 words[kUnitBytes];
    BBMgr_SwapEndian(p + j * kUnitBytes, kUnitBytes, words, 32);
    u8 c[3];
    ECC_Dunmore_3BYTE(words, kUnitBytes, c);
    u8* at = spare + kSliceBytes * j + kCodeAt;
    at[0] = c[1];
    at[1] = c[0];
    at[2] = c[2];
  }
  return p;
}

int BBMgr_NewKLA::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result == 0) {
    result = MapBlocks();
    if (!Refused()) CreateBBT();
  }
  return result;
}

int BBMgr_NewKLA::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  mode = DATA_MODE_COMMON;
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) {
    // No page to give after the range error.
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = nullptr;
    return 0;
  }
  if (blk != m_dev_blocks - 1 && blk != m_dev_blocks - 2) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = nullptr;
  if (page != 0) return 0;
  mode = DATA_MODE_PER_DUT;
  const u16 active = ActiveDUTMask();
  for (int d = 0; d < MAX_SOCKET_NUM; ++d)
    if (active >> d & 1u) data[d] = CompleteTablePage(d, blk);
  // The streaming path's second look: the same pages, one of them in its window.
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_page_sz_bytes);
  return 0;
}

u32 BBMgr_NewKLA::GetPreProgBlock(u32 i, u32* phys) {
  const u32 logical = m_dev_blocks - 1 - i;
  BlockNumTranslate(logical, phys);
  char line[64];
  std::snprintf(line, sizeof line, "PreProgram (BB-table) Block # %d ", static_cast<int>(logical));
  m_flashapi_p->EvtLogWrite(line);
  return logical;
}
