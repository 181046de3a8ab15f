// The plain skip operations, once for every skip-style scheme: logical blocks
// go to each socket's good blocks in ascending order (the shared walk,
// BadBlockMgr::SkipTranslate), error 40 under the carrier's file for every
// socket that runs past the device end, active or not; the answer keeps the
// walked value (see the translation contract in BadBlockMgr.h). A scheme that
// reports active sockets only calls BadBlockMgr::BlockNumTranslate_Skip.
// The three-argument translation is the first operation after BadBlockMgr's.
#pragma once
#include "bbm/BadBlockMgr.h"

class SkipScheme : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;

  int BlockNumTranslate(u32 blk, u32* phys) override { return BlockNumTranslate(blk, phys, 0); }
  u32 NumBlocksProgGet() override { return PlainSkipBlocks(); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }

  // The walk from block `start` on: blk is already offset by start.
  virtual int BlockNumTranslate(u32 blk, u32* phys, u32 start) {
    return SkipTranslate(blk, phys, start, kAllDuts, File(), __LINE__);
  }

 protected:
  // File text of the walk's error 40: the carrier returns its kSchemeFile.
  virtual const char* File() const = 0;
};
