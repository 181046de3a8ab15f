// TI boot chain in front of a FlashFX 3.0 file system: below the file-system
// start F two boot images, each skipping bad blocks inside its own area and
// followed by slack that is never programmed; from F on the 3.0 reserved area
// and map pages, the map built by the Marvell walk over the file system's
// bad blocks only.
#pragma once
#include "bbm/reserved/FlashFXModel.h"

class BBMgr_TI_XL_FFX3 : public FlashFXModel {
 public:
  using FlashFXModel::FlashFXModel;
  ~BBMgr_TI_XL_FFX3() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  int BadBlocksReadNotify() override;
  bool HasSpecialBBmark() override { return false; }
  bool BMPBufferGenerate() override;

  // Each socket's boot-area map; true when no socket is left.
  bool MapBlocks();

  HostMem<u32> m_dwBlockMap[4];
  u32 m_Image1Slack = 0;
  u32 m_Image2Slack = 0;
  u32 m_Image1Start = 0;
  u32 m_Image2Start = 53;
  u32 m_FSStart = 165;
  u32 m_Image1Size = 52;
  u32 m_Image2Size = 56;
};
