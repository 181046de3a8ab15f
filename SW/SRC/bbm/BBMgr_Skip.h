// Plain skipping: logical blocks go to the good blocks of each socket in
// ascending order. Base of most skip-style and partition schemes.
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_Skip : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_Skip() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  // First operation after BadBlockMgr's: the skip walk from block `start` on.
  virtual int BlockNumTranslate(u32 blk, u32* phys, u32 start);
};
