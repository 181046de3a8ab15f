// Plain skipping that refuses a device with a bad block in the user's
// required-good area: such a socket fails as the block is reported. Gives the
// scan a mark-code list that tests spare byte 5 of a large page.
#pragma once
#include "bbm/skip/SkipOnMgr.h"

namespace skipfiles {
inline constexpr char kRGB[] = "..\\BBMgr_Skip_RGB";
}

class BBMgr_Skip_RGB : public SkipOnMgr<skipfiles::kRGB> {
 public:
  BBMgr_Skip_RGB(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size, u32 spare_sz,
                 FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
                 u32 die_avail_end, u32 die_data_end, u32 whole_avail_size, u32 bad_blk_mark_offset);
  ~BBMgr_Skip_RGB() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int ReportBadBlock(u16 dut_mask, u32 blk) override;
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  u32 m_protected_blk_start;
  u32 m_protected_blk_size;
  u16* m_pSpecialBBmark;
};
