// Skip with partitions from the settings, sixteen of them; the first
// partition is a boot area whose good blocks all receive copies of the
// image's first block.
#pragma once
#include "bbm/skip/SkipMPFModel.h"

class BBMgr_SkipMPF_OMAP : public SkipMPFModel {
 public:
  BBMgr_SkipMPF_OMAP(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                     u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start,
                     u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                     u32 bad_blk_mark_offset);
  ~BBMgr_SkipMPF_OMAP() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  unsigned char* m_pBootBlockData;  // the host's work space

 protected:
  const Variant& Var() const override;
  void AfterPartitions() override;
  void AfterMaps() override;
};
