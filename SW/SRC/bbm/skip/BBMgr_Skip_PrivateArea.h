// Plain skipping limited to a private area of "Blocks of Private Area" blocks.
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_Skip_PRA : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_Skip_PRA() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override { return BlockNumTranslate(blk, phys, 0); }
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  virtual int BlockNumTranslate(u32 blk, u32* phys, u32 start);

  u32 m_private_area_blocks = 33;
};
