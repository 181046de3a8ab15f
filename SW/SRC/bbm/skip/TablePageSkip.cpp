#include "bbm/skip/TablePageSkip.h"

#include <cstring>

#include "ByteOrder.h"
#include "ModHeap.h"
#include "bbm/BBMErrors.h"
#include "bbm/PseudoWindow.h"

using namespace AlgorithmTypes;

namespace {
const char kOffsetSetting[] = "device blocks offset";
const char kOffsetRefusal[] = "Parameter out of range: device blocks offset ";
const char kNoMemory[] = "No Enough Memory!";
constexpr u32 kSignatureBytes = 13;
}  // namespace

TablePageSkip::~TablePageSkip() {
  for (auto& p : m_table_page) {
    modheap::DeleteArray(p, m_rawpage_sz_bytes);
    p = nullptr;
  }
}

void TablePageSkip::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  for (auto& p : m_table_page) {
    if (!p) p = modheap::NewArray<unsigned char>(m_rawpage_sz_bytes);
    if (!p && !m_refusal) {
      bbm_err::Raise(TableFormat().file, bbm_err::kParameter, __LINE__, kNoMemory);
      m_refusal = kNoMemory;
    }
  }
  u32 v = 0;
  m_flashapi_p->SFValueGet(kOffsetSetting, &v);
  m_dev_blocks_offset = v;
  // Image block L lands on good block L + off + 1: the offset, the table and
  // the worst case of bad blocks must leave at least one good block over.
  if (static_cast<u64>(m_dev_blocks_offset) + m_blk_bad_max + 1 >= m_dev_blocks) {
    bbm_err::Raise(TableFormat().file, bbm_err::kParameter, __LINE__, kOffsetRefusal);
    m_dev_blocks_offset = 0;
    if (!m_refusal) m_refusal = kOffsetRefusal;
  }
  if (TableFormat().table_in_last_image_block) {
    const u32 table = NumBlocksProgGet() - 1;
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, table, true);
    m_flashapi_p->SectorSelectSet(ERASE_SECTOR_OP, table, true);
    m_flashapi_p->SectorSelectUpdate();
  }
}

u32 TablePageSkip::Limit() const {
  const u64 reserved = static_cast<u64>(m_dev_blocks_offset) + m_blk_bad_max + 1;
  return reserved < m_dev_blocks ? static_cast<u32>(m_dev_blocks - reserved) : 0;
}

u32 TablePageSkip::NumBlocksProgGet() { return ProgCount(); }

u32 TablePageSkip::ProgCount() const {
  const u32 limit = Limit();
  const u32 table = m_dev_blocks_offset == 0 ? 1 : 0;
  if (TableFormat().table_in_last_image_block) return m_img_blocks < limit ? m_img_blocks : limit + table;
  return (m_img_blocks < limit ? m_img_blocks : limit) + table;
}

bool TablePageSkip::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  const u32 n = ProgCount();
  if (k != 0 || m_dev_blocks_offset != 0 || !n) return false;
  *out = {n - 1, 1, 0, m_pages_per_blk, "the last block the scheme programs is the socket's table block"};
  return true;
}

u32 TablePageSkip::NumBlocksReadGet() {
  const u32 limit = Limit();
  return m_img_blocks < limit ? m_img_blocks : limit;
}

int TablePageSkip::BlockNumTranslate(u32 blk, u32* phys) {
  // The table block is each socket's first good block; image block L its good block L + off + 1.
  const u32 index = TableBlock(blk) ? 0 : blk + m_dev_blocks_offset + 1;
  return BBMgr_Skip::BlockNumTranslate(index, phys, 0);
}

int TablePageSkip::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (NumBlocksProgGet() < blk || m_pages_per_blk < page) bbm_err::Raise(TableFormat().file, bbm_err::kNoBlock, __LINE__);
  if (!TableBlock(blk)) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // Every page of the table block carries the same table page.
  mode = DATA_MODE_PER_DUT;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = m_refusal ? nullptr : m_table_page[i];
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_rawpage_sz_bytes);
  return 0;
}

int TablePageSkip::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  int none_left = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    // A list the page cannot hold is a socket with too many bad blocks.
    const u32 n = ListedCount(i);
    if (static_cast<u64>(TableFormat().list_at) + 2ull * n > m_rawpage_sz_bytes) {
      none_left |= FailTooManyBadBlocks(i, n);
      continue;
    }
    BuildTable(i);
  }
  return none_left;
}


void TablePageSkip::BuildTable(int dut) {
  unsigned char* p = m_table_page[dut];
  if (!p) return;
  const Format& f = TableFormat();
  const u32 n = ListedCount(dut);
  std::memset(p, 0xFF, m_rawpage_sz_bytes);
  std::memcpy(p, f.signature, kSignatureBytes);
  p[13] = 0x00;
  p[16] = static_cast<unsigned char>(n + 1);
  p[17] = f.wide_count ? static_cast<unsigned char>((n + 1) >> 8) : 0x00;
  for (u32 k = 18; k < f.list_at; ++k) p[k] = 0x00;
  for (u32 k = 0; k < n && f.list_at + 2 * k + 2 <= m_rawpage_sz_bytes; ++k)
    bo::PutLE16(p + f.list_at + 2 * k, static_cast<u16>(ListedBlock(dut, k)));
}
