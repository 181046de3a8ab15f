// No bad-block handling: every logical block is its own physical block and no
// socket fails for its bad blocks.
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_None : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_None() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The mark-offset rule (word 48).
  void AfterPlacement();

  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  int BadBlocksReadNotify() override;
};
