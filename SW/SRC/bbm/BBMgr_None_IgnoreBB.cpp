#include "bbm/BBMgr_None_IgnoreBB.h"

#include <cstdio>

#include "LM_Phapi.h"
#include "bbm/BBMgr_None.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {
const char kFile[] = "..\\BBMgr_None_IgnoreBB";
const char kNoMemory[] = "No Enough memory allocated";
}  // namespace

BBMgr_None_IgnoreBB::BBMgr_None_IgnoreBB(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max,
                                         u32 page_size, u32 spare_sz, FlashProgAPI* flashapi_p,
                                         unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
                                         u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                                         u32 bad_blk_mark_offset)
    : BadBlockMgr(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p, dev_word_bits,
                  die_avail_start, die_data_start, die_avail_end, die_data_end, whole_avail_size,
                  bad_blk_mark_offset),
      m_pBlockMap{nullptr, nullptr, nullptr, nullptr} {
  BBMgr_None::MarkOffsetRule(this, kFile);
}

BBMgr_None_IgnoreBB::~BBMgr_None_IgnoreBB() {
  ose::dbgprintf("BBMgr_None_IgnoreBB: dtor\n");
  for (auto& map : m_pBlockMap) {
    if (map) m_flashapi_p->MemFree(map);
    map = nullptr;
  }
}

BadBlockMgr* BBMgr_None_IgnoreBB::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_None_IgnoreBB>(params);
}

void BBMgr_None_IgnoreBB::Initialize() {
  BadBlockMgr::Initialize();
  for (auto& map : m_pBlockMap) {
    if (map) continue;
    map = static_cast<u32*>(m_flashapi_p->MemAlloc(m_dev_blocks * 4));
    if (!map) LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, kNoMemory);
  }
}

int BBMgr_None_IgnoreBB::BadBlocksReadNotify() {
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    u32* map = m_pBlockMap[i];
    if (!map) {
      // Without its map the socket cannot be placed.
      m_flashapi_p->EvtLogWrite(kNoMemory);
      if (!m_flashapi_p->SocketFailReport(static_cast<DEV_OP_E>(6), static_cast<u8>(1u << i), 0, 1)) result = 1;
      continue;
    }
    for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = b;
    for (u32 k = 0; m_bad_blk_table[i] && k < m_bad_blk_cnt[i] && k < m_bad_blk_list_len; ++k) {
      const u32 bad = m_bad_blk_table[i][k].bad_blk;
      if (bad < m_dev_blocks) map[bad] = 0;
    }
  }
  return result;
}

int BBMgr_None_IgnoreBB::BlockNumTranslate(u32 blk, u32* phys) {
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (blk < m_dev_blocks && m_pBlockMap[i]) {
      phys[i] = m_pBlockMap[i][blk];
    } else {
      phys[i] = kNoBlock;
      result = 1;
    }
  }
  return result;
}

u32 BBMgr_None_IgnoreBB::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }
u32 BBMgr_None_IgnoreBB::NumBlocksReadGet() { return m_img_blocks; }

int BBMgr_None_IgnoreBB::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                     ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk == 0) return 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const bool dropped = blk >= m_dev_blocks || !m_pBlockMap[i] || m_pBlockMap[i][blk] == 0;
    if (!dropped) continue;
    mode = DATA_MODE_PER_DUT;
    data[i] = nullptr;
    if (page == 0) ose::dbgprintf("   Drop Block %d, Skt %d\n", static_cast<int>(blk), 4 - i);
  }
  return 0;
}

BBM_REGISTER_SCHEME("None_IgnoreBB", 0x111, "..\\BBMgr_None_IgnoreBB", &BBMgr_None_IgnoreBB::Construct)
