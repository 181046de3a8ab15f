// The Qualcomm partition scheme with trace lines only; it computes no code.
#pragma once
#include "bbm/BBMgr_QualcommMPF.h"

class BBMgr_QMP_BRCM_ECC : public BBMgr_QualcommMPF {
 public:
  BBMgr_QMP_BRCM_ECC(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                     u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start,
                     u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                     u32 bad_blk_mark_offset);
  ~BBMgr_QMP_BRCM_ECC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
};
