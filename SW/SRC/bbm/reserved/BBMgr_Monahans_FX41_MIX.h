// The Monahans reserved-block scheme on the first F blocks and a FlashFX Pro
// 4.1 region from F up to the N blocks kept at the device end, both built
// through the registry and driven as sub-schemes.
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_Monahans_FX41_MIX : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_Monahans_FX41_MIX() override;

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
  int QueryExpOnChipECCState(int blk) override { return static_cast<u32>(blk) < m_MonahansBlkCnt ? 0 : 0xF; }

  BadBlockMgr* m_pMonahansBBM = nullptr;
  BadBlockMgr* m_pFX41BBM = nullptr;
  u32 m_MonahansBlkCnt = 6;
  u32 m_ReservedBlkCnt = 5;

 private:
  // The FlashFX region's program count (n), 0 without it.
  u32 RegionBlocks();
  // Fails each socket on which a front block's replacement lies below D - N.
  int CheckFrontReplacements();
  // Set when F and N leave no FlashFX region: every socket is failed with it.
  const char* m_refusal = nullptr;
};
