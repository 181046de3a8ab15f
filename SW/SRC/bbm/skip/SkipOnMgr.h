// The plain skip operations for schemes built directly on BadBlockMgr: the
// results of BBMgr_Skip, with error 40 reported under the scheme's own file.
// The three-argument translation is the first operation after BadBlockMgr's.
#pragma once
#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"
#include "bbm/skip/SkipCommon.h"

template <const char* File>
class SkipOnMgr : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;

  int BlockNumTranslate(u32 blk, u32* phys) override { return BlockNumTranslate(blk, phys, 0); }
  u32 NumBlocksProgGet() override { return skip_common::ProgBlocks(*this); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

  virtual int BlockNumTranslate(u32 blk, u32* phys, u32 start) {
    u64 walked[4];
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) walked[i] = SkipWalk(i, blk, start);
    return skip_common::StoreWalks(walked, phys, m_dev_blocks, File, __LINE__);
  }
};
