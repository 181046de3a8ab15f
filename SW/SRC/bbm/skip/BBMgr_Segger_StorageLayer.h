// Plain skipping for images of the storage layer on 2048-byte pages: every
// page of logical block 0 carries the layer's own 256-byte codes in its spare
// area; the other blocks are programmed with on-chip error correction.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Segger_StorageLayer : public BBMgr_Skip {
 public:
  BBMgr_Segger_StorageLayer(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                            u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits,
                            u32 die_avail_start, u32 die_data_start, u32 die_avail_end, u32 die_data_end,
                            u32 whole_avail_size, u32 bad_blk_mark_offset);
  ~BBMgr_Segger_StorageLayer() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int QueryExpOnChipECCState(int blk) override { return blk == 0 ? 0 : 0xF; }

  unsigned char* m_pPageBuf[4] = {nullptr, nullptr, nullptr, nullptr};

 private:
  const char* m_refusal = nullptr;
};
