// Reads a master device into the image: logical block L is physical block L,
// or L + the start block when the read range is moved to image block 0. Only
// the chosen range is read and, unless told otherwise, a block bad on any
// socket is left out on all. No socket fails for its bad blocks.
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_ReadBack : public BadBlockMgr {
 public:
  BBMgr_ReadBack(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size, u32 spare_sz,
                 FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
                 u32 die_avail_end, u32 die_data_end, u32 whole_avail_size, u32 bad_blk_mark_offset);
  ~BBMgr_ReadBack() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override { return 0; }
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }

  bool m_read_bad_blocks;
  bool m_move_read_blocks;
  u32 m_read_from;
  u32 m_read_total;
  bool m_no_special_mark;
  u16* m_pSpecialBBmark;

 private:
  u32 PhysBlock(u32 blk) const { return m_move_read_blocks ? blk + m_read_from : blk; }
  bool IsListedBad(int dut, u32 blk) const;
  void ReadSettings();
  void MarkListBuild(u32 style);
  void Log(const char* text) { m_flashapi_p->EvtLogWrite(text); }
};
