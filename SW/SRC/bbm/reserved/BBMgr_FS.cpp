#include "bbm/reserved/BBMgr_FS.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("File System style", 0xB, "..\\BBMgr_FS", &BBMgrFS::Construct)

namespace {
const char kMapAllocFailed[] = "Allocation of FS map Failed.";
const char kPage0AllocFailed[] = "Allocation of FS map page 0 Failed.";
// Map pairs start after the image's first eight bytes.
constexpr u32 kPairsAt = 8;
}  // namespace

BBMgrFS::~BBMgrFS() { ose::dbgprintf("BBMgrFS: dtor\n"); }

BadBlockMgr* BBMgrFS::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgrFS>(params); }

void BBMgrFS::Initialize() {
  m_flashapi_p->EvtLogWrite("No image page get.\n");
  m_usRBABlkAmount = m_blk_bad_max;
  BadBlockMgr::Initialize();
  m_map_page_bytes = m_page_sz_bytes;
  m_refusal = nullptr;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_map_page[s]) {
      if (m_map_page[s].Alloc(m_flashapi_p, m_map_page_bytes)) {
        std::memset(m_map_page[s], 0xFF, m_map_page_bytes);
      } else {
        SchemeRaise(bbm_err::kParameter, __LINE__, kMapAllocFailed);
        m_refusal = kMapAllocFailed;
      }
    }
    if (!m_page0_buf[s] && !m_page0_buf[s].Alloc(m_flashapi_p, m_map_page_bytes)) {
      SchemeRaise(bbm_err::kParameter, __LINE__, kPage0AllocFailed);
      m_refusal = kPage0AllocFailed;
    }
  }
  // Block 0 carries the map whatever the required good area says.
  m_needed_good_blk_start = 0;
  m_needed_good_blk_size = 1;
  for (u32& c : m_bad_blk_cnt) c = 0;

  m_usRBAStartNo = m_dev_blocks - m_usRBABlkAmount;
  char line[96];
  std::snprintf(line, sizeof line, "m_usRBAStartNo=%d, m_usRBABlkAmount=%d", static_cast<int>(m_usRBAStartNo),
                static_cast<int>(m_usRBABlkAmount));
  m_flashapi_p->EvtLogWrite(line);
  std::snprintf(line, sizeof line, "m_usUBAStartNo=%d", 0);
  m_flashapi_p->EvtLogWrite(line);

  if (m_img_blocks > m_dev_blocks) SchemeRaise(bbm_err::kParameter, __LINE__, "Image blks exceed device blks");
  if (m_dev_blocks == 0) SchemeRaise(bbm_err::kParameter, __LINE__, "UBA area exceeds device size.");
  if (static_cast<u64>(m_usRBAStartNo) + m_usRBABlkAmount > m_dev_blocks)
    SchemeRaise(bbm_err::kParameter, __LINE__, "RBA area exceeds device size.");
  if (m_usRBAStartNo == 0) SchemeRaise(bbm_err::kParameter, __LINE__, "UBA start block is in RBA area.");

  const u64 max = static_cast<u64>(m_map_page_bytes) * (m_dev_blocks - m_usRBABlkAmount) * m_pages_per_blk;
  const u32 max32 = max > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(max);
  std::snprintf(line, sizeof line, "Max user data size = %d bytes", static_cast<int>(max32));
  m_flashapi_p->EvtLogWrite(line);
  UserDataSizeCheck(max32);
}

u32 BBMgrFS::NumBlocksProgGet() {
  const u32 below = m_dev_blocks - m_usRBABlkAmount;
  return m_img_blocks < below ? m_img_blocks : below;
}

int BBMgrFS::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = ListedReplacement(s, blk, blk < m_usRBAStartNo ? blk : blk + m_usRBABlkAmount);
  return 0;
}

int BBMgrFS::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  return BMPBufferGenerate() ? 1 : 0;
}

void BBMgrFS::Put16(u8* p, u32 v) const {
  if (m_dev_word_size == 2 && !m_flashapi_p->OptionFlagGet(8))
    bo::PutBE16(p, static_cast<u16>(v));
  else
    bo::PutLE16(p, static_cast<u16>(v));
}

bool BBMgrFS::BMPBufferGenerate() {
  bool none_left = false;
  const u32 pairs_fit = m_map_page_bytes > kPairsAt ? (m_map_page_bytes - kPairsAt) / 4 : 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = ListedCount(s);
    char msg[112];
    std::snprintf(msg, sizeof msg, "Reserved block array too small, too many bad blocks, need:%d blocks on DUT%d \n",
                  static_cast<int>(n), s + 1);
    for (u32 k = 0; k < n; ++k) m_bad_blk_table[s][k].replace_blk = kNoBlock;
    // A list longer than the area, or than the map page holds, gets no map.
    if (n > m_blk_bad_max || n > pairs_fit) {
      none_left |= FailSocket(s, msg) != 0;
      continue;
    }
    for (u32 k = 0; k < n; ++k)
      if (ListedBlock(s, k) == 0) {
        char b0[64];
        std::snprintf(b0, sizeof b0, "Block 0 for map table is bad on DUT%d.", s + 1);
        none_left |= FailSockets(static_cast<u8>(1u << s), b0, 0, 0) != 0;
        break;
      }
    // Reserved blocks upward in list order, passing over listed ones.
    u32 c = 0;
    bool beyond = false;
    for (u32 k = 0; k < n; ++k) {
      const u64 cand = static_cast<u64>(m_usRBAStartNo) + k;
      for (u32 e = 0; e < n; ++e)
        if (ListedBlock(s, e) == cand + c) ++c;
      const u64 r = cand + c;
      if (r >= m_dev_blocks) {
        beyond = true;
        break;
      }
      m_bad_blk_table[s][k].replace_blk = static_cast<u32>(r);
    }
    if (beyond) {
      for (u32 k = 0; k < n; ++k) m_bad_blk_table[s][k].replace_blk = kNoBlock;
      none_left |= FailSocket(s, msg) != 0;
      continue;
    }
    u8* page = m_map_page[s];
    std::memset(page + kPairsAt, 0xFF, m_map_page_bytes - kPairsAt);
    for (u32 k = 0; k < n; ++k) {
      Put16(page + kPairsAt + 4 * k, ListedBlock(s, k));
      Put16(page + kPairsAt + 4 * k + 2, m_bad_blk_table[s][k].replace_blk);
    }
  }
  return none_left;
}

int BBMgrFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != 0 || page != 0) return result;
  mode = DATA_MODE_PER_DUT;
  if (pseudo_window::Is(info)) {
    pseudo_window::Fill(info, m_page0_buf, m_map_page_bytes);
    return result;
  }
  const u8* src = data[0];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    data[s] = nullptr;
    if (!src || !m_page0_buf[s] || !m_map_page[s]) continue;
    std::memcpy(m_page0_buf[s], src, m_map_page_bytes);
    std::memcpy(m_page0_buf[s] + kPairsAt, m_map_page[s] + kPairsAt, m_map_page_bytes - kPairsAt);
    data[s] = m_page0_buf[s];
  }
  return result;
}

int BBMgrFS::PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) {
  return BadBlockMgr::PageDataGetRead(blk, page, data, info);
}
