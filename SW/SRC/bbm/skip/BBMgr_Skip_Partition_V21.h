// Skip with partitions from the settings, as BBMgr_SkipMPF, plus a special
// block range whose logical blocks are placed on physical pairs that hold no
// bad block.
#pragma once
#include "bbm/skip/SkipMPFModel.h"

class BBMgr_SkipMPF_V21 : public SkipMPFModel {
 public:
  BBMgr_SkipMPF_V21(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size, u32 spare_sz,
                    FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
                    u32 die_avail_end, u32 die_data_end, u32 whole_avail_size, u32 bad_blk_mark_offset);
  ~BBMgr_SkipMPF_V21() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  u32 m_dwSpecialRangeStart;
  u32 m_dwSpecialRangeEnd;

 protected:
  const Variant& Var() const override;
  void BeforePartitions() override;
  bool PairRange(u32& lo, u32& hi) const override;
};
