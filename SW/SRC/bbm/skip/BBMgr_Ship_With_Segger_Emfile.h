// Plain skipping for the Segger emFile target: translation errors for active
// sockets only, on-chip error correction on every logical block but block 0.
#pragma once
#include "bbm/BBMgr_Skip.h"

class BBMgr_Ship_With_Segger_Emfile : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Ship_With_Segger_Emfile() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The constructor's debug line.
  void AfterPlacement();

  int BlockNumTranslate(u32 blk, u32* phys) override;
  int QueryExpOnChipECCState(int blk) override { return blk == 0 ? 0 : 15; }
};
