#include "bbm/reserved/BBMgr_SamMS.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/EccGen3.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Samsung Windows CE style", 0x10, "..\\BBMgr_SamMS", &BBMgr_SamMS::Construct)

namespace {
const char kAllocFailed[] = "Unable to allocate BBFI memory";
const char kPage0Short[] = "ImageBufGet Failed";
const char kImageShort[] = "Parameter out of range: image blocks ";
const char kTableTooLarge[] = "Parameter out of range: device blocks ";
constexpr u16 kGood = 0xFFFF;
// make_ecc_512's three bytes sit at these bytes of a page's spare gap.
constexpr u32 kGapEccAt = 8;
}  // namespace

BBMgr_SamMS::~BBMgr_SamMS() { ose::dbgprintf("BBMgr_SamMS: dtor\n"); }

BadBlockMgr* BBMgr_SamMS::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_SamMS>(params, 2); }

void BBMgr_SamMS::AfterPlacement() {
  BadBlockMgr::AfterPlacement();
  m_spare_bytes = m_spare_sz * m_dev_word_size;
}

u64 BBMgr_SamMS::EntryAt(u64 e) const {
  const u64 per_page = m_page_size ? m_page_size : 1;
  return 2 * e + 2 * u64{m_spare_sz} * (e / per_page);
}

u8* BBMgr_SamMS::GetPointerToBlockInBBFI(u8* table, u32 j) const {
  return table + EntryAt(u64{j} + 1);
}

void BBMgr_SamMS::Initialize() {
  m_refusal = nullptr;
  const u32 main_bytes = m_page_size * m_dev_word_size;
  bool have = (m_pImagePage0 || m_pImagePage0.Alloc(m_flashapi_p, m_page_sz_bytes)) &&
              (m_pNextBlkPage0 || m_pNextBlkPage0.Alloc(m_flashapi_p, m_page_sz_bytes)) &&
              (m_pSpare0 || m_pSpare0.Alloc(m_flashapi_p, m_spare_bytes ? m_spare_bytes : 1));
  m_BBFISize = m_pages_per_blk > 1 ? (m_pages_per_blk - 1) * m_page_sz_bytes : 0;
  for (BBFI_INFO& b : m_BBFIInfo)
    have = have && (b.pBBFI || b.pBBFI.Alloc(m_flashapi_p, m_BBFISize ? m_BBFISize : 1));
  if (!have) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kAllocFailed);
    m_refusal = kAllocFailed;
  } else {
    if (!Fetch(0)) {
      SchemeRaise(bbm_err::kParameter, __LINE__, kPage0Short);
      m_refusal = kPage0Short;
    }
    std::memcpy(m_pImagePage0, m_pNextBlkPage0, m_page_sz_bytes);
    std::memcpy(m_pSpare0, m_pImagePage0.get() + main_bytes, m_spare_bytes);
  }
  // Image block T carries the table and image page 0: an image short of it
  // would lose both while the job passes.
  if (!m_refusal && m_dev_blocks > m_blk_bad_max && m_img_blocks < m_dev_blocks - m_blk_bad_max) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kImageShort);
    m_refusal = kImageShort;
  }
  // The last entry and a gap's code must lie inside the table buffer.
  if (!m_refusal && (m_dev_blocks <= m_blk_bad_max + 1 || m_dev_blocks > 0xFFFF ||
                     EntryAt(m_dev_blocks) + 2 > m_BBFISize || main_bytes < 512 ||
                     m_spare_bytes < kGapEccAt + 3)) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kTableTooLarge);
    m_refusal = kTableTooLarge;
  }
  BadBlockMgr::Initialize();
}

u32 BBMgr_SamMS::NumBlocksProgGet() { return PlainSkipBlocks(); }

int BBMgr_SamMS::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    phys[s] = blk;
    if (blk == TableBlock()) {
      phys[s] = m_BBFIInfo[s].table_blk;
    } else if (blk < m_dev_blocks && m_BBFIInfo[s].pBBFI) {
      const u16 e = bo::GetLE16(GetPointerToBlockInBBFI(m_BBFIInfo[s].pBBFI, blk));
      if (e != kGood) phys[s] = e;
    }
  }
  return 0;
}

int BBMgr_SamMS::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  int none_left = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) none_left |= BuildTable(s);
  return none_left;
}

void BBMgr_SamMS::PutWord(u8* at, u16 v) const {
  if (m_dev_word_size == 2 && !m_flashapi_p->OptionFlagGet(8))
    bo::PutBE16(at, v);
  else
    bo::PutLE16(at, v);
}

void BBMgr_SamMS::PutEntry(int s, u32 e, u16 v) {
  u8* table = m_BBFIInfo[s].pBBFI;
  const u64 at = EntryAt(e);
  PutWord(table + at, v);
  if (e % m_page_size != m_page_size - 1) return;
  // The entry ends a page's main part: its spare gap gets image page 0's spare
  // bytes and the code of the 512 bytes before the gap.
  const u64 gap = at + 2;
  const u32 main_bytes = m_page_size * m_dev_word_size;
  if (gap + m_spare_bytes > m_BBFISize || gap < main_bytes) return;
  std::memcpy(table + gap, m_pSpare0, m_spare_bytes);
  make_ecc_512(table + gap - main_bytes);
  std::memcpy(table + gap + kGapEccAt, ecc_gen, 3);
}

int BBMgr_SamMS::BuildTable(int s) {
  const u32 D = m_dev_blocks;
  const u32 M = m_blk_bad_max;
  BBFI_INFO& info = m_BBFIInfo[s];
  info.table_blk = D - 1;
  info.used_cnt = 0;
  info.next_repl = 0;
  std::memset(info.pBBFI, 0xFF, m_BBFISize);
  char msg[64];
  std::snprintf(msg, sizeof msg, "Number of bad blocks exceeds maximum on dut%d",
                static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));

  while (info.table_blk > D - M - 2 && IsListedBad(s, info.table_blk)) {
    ++info.used_cnt;
    --info.table_blk;
  }
  if (info.used_cnt >= M) return FailSocket(s, msg);
  info.next_repl = info.table_blk - 1;
  u16 c = static_cast<u16>(info.next_repl);
  for (u32 j = 0; j < D; ++j) {
    if (IsListedBad(s, j)) {
      ++info.used_cnt;
      while (IsListedBad(s, c) && info.used_cnt <= M) {
        --c;
        ++info.used_cnt;
      }
      PutEntry(s, j + 1, c);
      --c;
    } else {
      PutEntry(s, j + 1, kGood);
    }
  }
  PutWord(info.pBBFI, static_cast<u16>(info.used_cnt));
  if (info.used_cnt >= M) return FailSocket(s, msg);
  return 0;
}

bool BBMgr_SamMS::Fetch(u64 offset) {
  u8* buf = m_pNextBlkPage0;
  std::memset(buf, 0xFF, m_page_sz_bytes);
  const u64 image = u64{m_img_blocks} * m_pages_per_blk * m_page_sz_bytes;
  if (offset >= image) return true;
  if (offset + m_page_sz_bytes > 0x100000000ull) return false;
  u32 got = 0;
  while (got < m_page_sz_bytes) {
    void* dest = buf + got;
    const u32 n = m_flashapi_p->ImageBufGet(static_cast<u32>(offset) + got, &dest, m_page_sz_bytes - got);
    if (n == 0 || n > m_page_sz_bytes - got) break;
    got += n;
  }
  if (got == m_page_sz_bytes) return true;
  std::memset(buf + got, 0xFF, m_page_sz_bytes - got);
  return false;
}

int BBMgr_SamMS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  mode = DATA_MODE_COMMON;
  const u32 ppb = m_pages_per_blk;
  if (blk == TableBlock()) {
    mode = DATA_MODE_PER_DUT;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      data[s] = m_pImagePage0;
      if (page == 0) continue;
      const u64 end = u64{page} * m_page_sz_bytes;
      if (end > m_BBFISize || !m_BBFIInfo[s].pBBFI) {
        SchemeRaise(bbm_err::kParameter, 534, "Bad pBFFI");
        data[s] = nullptr;
        continue;
      }
      data[s] = m_BBFIInfo[s].pBBFI.get() + (page - 1) * m_page_sz_bytes;
    }
    if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_page_sz_bytes);
    return 0;
  }
  if (page + 1 < ppb) return BadBlockMgr::PageDataGet(blk, page + 1, mode, data, info);
  if (blk + 1 == info.first_sector + info.num_sectors) {
    if (!m_pNextBlkPage0) {
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
      return 0;
    }
    if (!Fetch((u64{blk} + 1) * ppb * m_page_sz_bytes)) SchemeRaise(bbm_err::kNoBlock, __LINE__);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pNextBlkPage0;
    return 0;
  }
  return BadBlockMgr::PageDataGet(blk + 1, 0, mode, data, info);
}
