// A boot part of four image blocks in a boot partition of eight blocks, then a
// file-system part from block 8 to the device end; each partition skips its
// own bad blocks.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_PyrelleSkipType : public BBMgr_Skip {
 public:
  BBMgr_PyrelleSkipType(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                        u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start,
                        u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                        u32 bad_blk_mark_offset);
  ~BBMgr_PyrelleSkipType() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  int BadBlocksReadNotify() override;

  u32 m_dwDevicePartitionStartBlock[2];
  u32 m_dwDevicePartitionEndBlock[2];
  u32 m_dwPartitionLength[2];
  u32 m_dwPartitionMaxBad[2];
  u32 m_BadBlksInPartition[4][2];
  u32* m_dwBlockMap[4];

 private:
  void Refuse(u32 code, int line, const char* reason);
  const char* m_refusal;
};
