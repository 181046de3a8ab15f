#include "bbm/skip/BBMgr_Skip_Zarnwick.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/PseudoWindow.h"
#include "bbm/skip/calc_crc.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip Zarnwick", 0x27, "..\\BBMgr_Skip_Zarnwick", &BBMgr_Skip_Zarnwick::Construct)

namespace {
const char kNoMemory[] = "No Enough Memory!";
constexpr u32 kListBlock = 0;
constexpr u32 kListPage = 15;
constexpr u32 kEarlyBlocks = 4;
constexpr u32 kEarlyBadAllowed = 2;
}  // namespace

BBMgr_Skip_Zarnwick::~BBMgr_Skip_Zarnwick() { ose::dbgprintf("BBMgr_Skip_Zarnwick: dtor\n"); }

BadBlockMgr* BBMgr_Skip_Zarnwick::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_Zarnwick>(params);
}

const char* BBMgr_Skip_Zarnwick::File() const { return kSchemeFile; }

void BBMgr_Skip_Zarnwick::Initialize() {
  m_magic_head = 0xBAADFACE;
  m_magic_tail = 0xCAFEDEAF;
  m_refusal = nullptr;
  const u32 list_bytes = 4 * (ListCapacity() ? ListCapacity() : 1);
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    m_bb_list_cnt[i] = 0;
    if (!m_bb_hi[i]) m_bb_hi[i].Alloc(m_flashapi_p, m_dev_blocks);
    if (!m_bb_lo[i]) m_bb_lo[i].Alloc(m_flashapi_p, m_dev_blocks);
    if (!m_bb_list[i]) m_bb_list[i].Alloc(m_flashapi_p, list_bytes / 4);
    if (!m_table_page[i]) m_table_page[i].Alloc(m_flashapi_p, m_rawpage_sz_bytes);
    if (!m_bb_hi[i] || !m_bb_lo[i] || !m_bb_list[i] || !m_table_page[i]) {
      if (!m_refusal) SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
      m_refusal = kNoMemory;
      continue;
    }
    std::memset(m_table_page[i], 0xFF, m_rawpage_sz_bytes);
    std::memset(m_bb_list[i], 0xFF, list_bytes);
  }
  // Only the checksum's place follows from it: the engine has read the mark
  // offset before Initialize.
  m_bad_blk_mark_offset = m_mainarea_sz_bytes == 2048 ? 0 : 5;
  BadBlockMgr::Initialize();
}

int BBMgr_Skip_Zarnwick::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int result = BadBlockMgr::BadBlocksReadNotify();
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) result |= MapBlocks(i);
  return result;
}

int BBMgr_Skip_Zarnwick::MapBlocks(int dut) {
  const u32 cnt = ListedCount(dut);
  int none_left = 0;
  // A list the page cannot hold is a socket with too many bad blocks.
  if (cnt > ListCapacity()) none_left |= FailTooManyBadBlocks(dut, cnt);
  const u32 kept = cnt < ListCapacity() ? cnt : ListCapacity();
  u8 early_bad = 0;
  u32 e = 0;  // next unconsumed list entry
  u64 k = 0;  // physical candidate
  for (u32 j = 0; j < m_dev_blocks && e < cnt; ++j, ++k) {
    while (e < cnt && ListedBlock(dut, e) == k) {
      if (k < kEarlyBlocks && ++early_bad > kEarlyBadAllowed) {
        char msg[48];
        std::snprintf(msg, sizeof msg, "Too many early bad blocks on Skt%d", dut);
        none_left |= FailSocket(dut, msg);
      }
      if (e < kept) {
        m_bb_lo[dut][e] = static_cast<unsigned char>(k);
        m_bb_hi[dut][e] = static_cast<unsigned char>(k >> 8);
      }
      ++e;
      ++k;
    }
  }
  for (u32 i = 0; i < kept; ++i) m_bb_list[dut][i] = (static_cast<u32>(m_bb_hi[dut][i]) << 8) | m_bb_lo[dut][i];
  m_bb_list_cnt[dut] = kept;
  return none_left;
}

void BBMgr_Skip_Zarnwick::BuildListPage(int dut) {
  unsigned char* p = m_table_page[dut];
  const u32 n = m_bb_list_cnt[dut];
  std::memset(p, 0xFF, m_rawpage_sz_bytes);
  bo::PutLE32(p, m_magic_head);
  bo::PutLE32(p + 4, n);
  for (u32 i = 0; i < n; ++i) bo::PutLE32(p + 8 + 4 * i, m_bb_list[dut][i]);
  bo::PutLE32(p + 8 + 4 * n, m_magic_tail);
  const u32 at = m_mainarea_sz_bytes + (m_mainarea_sz_bytes == 2048 ? 1 : 0);
  if (at + 4 <= m_rawpage_sz_bytes) bo::PutLE32(p + at, zarnwick::calc_crc(p, m_mainarea_sz_bytes));
}

bool BBMgr_Skip_Zarnwick::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  if (k != 0) return false;
  *out = {kListBlock, 1, kListPage, 1, "page 15 of logical block 0 is the socket's list page"};
  return true;
}

int BBMgr_Skip_Zarnwick::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                     ImagePageInfo& info) {
  if (blk != kListBlock || page != kListPage) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_PER_DUT;
  const bool again = pseudo_window::Is(info);  // the pages built on the first call stay
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    data[i] = nullptr;
    if (m_refusal || !m_table_page[i]) continue;
    if (!again) BuildListPage(i);
    data[i] = m_table_page[i];
  }
  if (again) pseudo_window::Fill(info, data, m_page_sz_bytes);
  return 0;
}
