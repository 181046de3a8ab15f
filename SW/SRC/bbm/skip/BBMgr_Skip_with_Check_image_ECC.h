// Plain skipping with logical block 0 always in physical block 0. A bad block
// 0 fails nothing; erasing goes block by block through the translation. The
// image carries its own codes (kChunks).
#pragma once
#include "bbm/BBMgr_Skip.h"
#include "bbm/ChunkLayout.h"

class BBMgr_Skip_with_Check_image_ECC : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  ~BBMgr_Skip_with_Check_image_ECC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  static const chunk_layout::ChunkLayout kChunks;

  void Initialize() override;
  using BBMgr_Skip::BlockNumTranslate;
  int BlockNumTranslate(u32 blk, u32* phys, u32 start) override;
  int BadBlocksReadNotify() override;
  int NeedBBMStyleErase() override { return 1; }
};
