// No bad-block handling: every logical block is its own physical block and no
// socket fails for its bad blocks.
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_None : public BadBlockMgr {
 public:
  BBMgr_None(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size, u32 spare_sz,
             FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
             u32 die_avail_end, u32 die_data_end, u32 whole_avail_size, u32 bad_blk_mark_offset);
  ~BBMgr_None() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // "Bad Block Marker Offset" = 1 moves the mark to word 48 of a 2048-word page.
  static void MarkOffsetRule(BadBlockMgr* mgr, const char* file);

  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int BadBlocksReadNotify() override;
};
