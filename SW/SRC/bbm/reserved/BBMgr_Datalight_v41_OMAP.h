// FlashFX Pro 4.1 on OMAP: the 3.0 map pages with 0x00 at spare byte 3, and
// the device's on-chip code asked for from a settable block on.
#pragma once
#include "bbm/reserved/BBMgr_Datalight_v3.h"

class BBMgrDatalight_v41_OMAP : public BBMgrDatalight_v3 {
 public:
  using BBMgrDatalight_v3::BBMgrDatalight_v3;
  ~BBMgrDatalight_v41_OMAP() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int QueryExpOnChipECCState(int blk) override;

  u16 m_ECCOffset = 2;
  u32 m_OMAPECCBlkCnt = 4;
};
