// Identity placement that leaves a block unprogrammed on the sockets where it
// is bad; block 0 is programmed everywhere.
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_None_IgnoreBB : public BadBlockMgr {
 public:
  BBMgr_None_IgnoreBB(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                      u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start,
                      u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                      u32 bad_blk_mark_offset);
  ~BBMgr_None_IgnoreBB() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BadBlocksReadNotify() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;

  // Per DUT, m_dev_blocks entries: b when block b is usable there, 0 when listed bad.
  u32* m_pBlockMap[4];
};
