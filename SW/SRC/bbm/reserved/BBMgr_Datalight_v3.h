// FlashFX Pro 3.0: replacements for bad user blocks from the top of the
// reserved area down, and two copies of the socket's map page on the first
// two adjacent free reserved blocks.
#pragma once
#include "bbm/reserved/FlashFXModel.h"

class BBMgrDatalight_v3 : public FlashFXModel {
 public:
  using FlashFXModel::FlashFXModel;
  ~BBMgrDatalight_v3() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  bool BMPBufferGenerate() override;
  // Socket s's map and replacements; the upper of the two map blocks.
  virtual u32 BlockMapGenerate(int socket, u32* map, bool fromTop);

  u32 DclEccGenerate(const unsigned char* data, unsigned int count);
};
