// Plain skipping for the Oskary navigation target, built on BadBlockMgr.
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_Oskary_Nav_Skip : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_Oskary_Nav_Skip() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override { return PlainSkipBlocks(); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
};
