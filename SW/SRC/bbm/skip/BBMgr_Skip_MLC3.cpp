#include "bbm/skip/BBMgr_Skip_MLC3.h"

#include <cstring>

#include "ModHeap.h"
#include "ose.h"

BBMgr_Skip_MLC3::BBMgr_Skip_MLC3(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                                 u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits,
                                 u32 die_avail_start, u32 die_data_start, u32 die_avail_end, u32 die_data_end,
                                 u32 whole_avail_size, u32 bad_blk_mark_offset)
    : SkipOnMgr(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p, dev_word_bits,
                die_avail_start, die_data_start, die_avail_end, die_data_end, whole_avail_size, bad_blk_mark_offset),
      m_blank_page(modheap::NewArray<unsigned char>(m_page_sz_bytes)) {
  if (m_blank_page) std::memset(m_blank_page, 0xFF, m_page_sz_bytes);
}

BBMgr_Skip_MLC3::~BBMgr_Skip_MLC3() {
  ose::dbgprintf("BBMgr_Skip_MLC3: dtor\n");
  modheap::DeleteArray(m_blank_page, m_page_sz_bytes);
  m_blank_page = nullptr;
}

BadBlockMgr* BBMgr_Skip_MLC3::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MLC3>(params); }

int BBMgr_Skip_MLC3::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  const u32* op = m_flashapi_p->CurrentOpGet();
  // Only a program leaves a blank page out; a verify compares it with the 0xFF it holds.
  if (!op || *op != AlgorithmTypes::DEV_OP_PROGRAM || !data[0] || !m_blank_page) return result;
  if (std::memcmp(data[0], m_blank_page, m_page_sz_bytes) != 0) return result;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = nullptr;
  ose::dbgprintf("Page Skip on Blk = %d, Page = %d\n", static_cast<int>(blk), static_cast<int>(page));
  return result;
}

BBM_REGISTER_SCHEME("Skip bad blocks MLC3", 0x8B, "..\\BBMgr_Skip_MLC3", &BBMgr_Skip_MLC3::Construct)
