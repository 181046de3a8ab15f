#include "bbm/skip/BBMgr_Skip_MLC3.h"

#include "bbm/BlankPageSkip.h"
#include "ose.h"

BBMgr_Skip_MLC3::BBMgr_Skip_MLC3(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                                 u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits,
                                 u32 die_avail_start, u32 die_data_start, u32 die_avail_end, u32 die_data_end,
                                 u32 whole_avail_size, u32 bad_blk_mark_offset)
    : SkipOnMgr(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p, dev_word_bits,
                die_avail_start, die_data_start, die_avail_end, die_data_end, whole_avail_size, bad_blk_mark_offset),
      m_blank_page(blank_page::NewBlank(m_page_sz_bytes)) {}

BBMgr_Skip_MLC3::~BBMgr_Skip_MLC3() {
  ose::dbgprintf("BBMgr_Skip_MLC3: dtor\n");
  blank_page::DeleteBlank(m_blank_page, m_page_sz_bytes);
}

BadBlockMgr* BBMgr_Skip_MLC3::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MLC3>(params); }

int BBMgr_Skip_MLC3::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  blank_page::SkipWhileProgramming(m_flashapi_p, m_blank_page, m_page_sz_bytes, data, blk, page);
  return result;
}

BBM_REGISTER_SCHEME("Skip bad blocks MLC3", 0x8B, "..\\BBMgr_Skip_MLC3", &BBMgr_Skip_MLC3::Construct)
