// Qualcomm version 2.1 partitions whose last partition, from its start block
// F to the device end, is a FlashFX Pro 4.1 region of its own; both schemes
// are built through the registry and driven as sub-schemes.
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_QualcommMPF_21_FX4 : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_QualcommMPF_21_FX4() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params, int id);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int ReportBadBlock(u16 dut_mask, u32 blk) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  int QueryExpOnChipECCState(int) override { return 0; }

  BadBlockMgr* m_pQMP21BBM = nullptr;
  BadBlockMgr* m_pFX41BBM = nullptr;
  u32 m_FXstartBlock = 0;
  u32 m_data_offset = 0;
  u32 m_data_offset_blocks = 0;

 private:
  // The FlashFX region's program count (N), 0 without it.
  u32 RegionBlocks();
  bool IsMapBlock(u32 blk);
  // Set when F leaves no FlashFX region: every socket is failed with it.
  const char* m_refusal = nullptr;
  char m_refusal_text[64] = {};
};
