// Plain skipping with one more logical block to program and read; a socket
// whose good blocks cannot hold that many is failed at power-up. The image
// carries its own codes (kChunks).
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/ChunkLayout.h"

class BBMgr_Skip_With_ReedSolomonECC : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Skip_With_ReedSolomonECC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  static const chunk_layout::ChunkLayout kChunks;

  void Initialize() override;
  u32 NumBlocksProgGet() override;
  int BadBlocksReadNotify() override;
};
