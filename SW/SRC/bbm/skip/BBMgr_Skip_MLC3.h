// Plain skipping that, while the host programs, leaves out every page whose
// raw data is all 0xFF, so blank image pages stay erased.
#pragma once
#include "bbm/skip/SkipOnMgr.h"

namespace skipfiles {
inline constexpr char kMLC3[] = "..\\BBMgr_Skip_MLC3";
}

class BBMgr_Skip_MLC3 : public SkipOnMgr<skipfiles::kMLC3> {
 public:
  BBMgr_Skip_MLC3(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size, u32 spare_sz,
                  FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
                  u32 die_avail_end, u32 die_data_end, u32 whole_avail_size, u32 bad_blk_mark_offset);
  ~BBMgr_Skip_MLC3() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  // One raw page of 0xFF (m_page_sz_bytes); null when the module heap had no room.
  unsigned char* m_blank_page;
};
