// FlashFX Pro 3.0 for Marvell platforms: the 3.0 map page built by the
// Marvell map walk, with the six-byte Monahans code of each 512-byte sector.
#pragma once
#include "bbm/reserved/FlashFXModel.h"

class BBMgrDatalight_v3MVECC : public FlashFXModel {
 public:
  using FlashFXModel::FlashFXModel;
  ~BBMgrDatalight_v3MVECC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();

  void Initialize() override;
  bool BMPBufferGenerate() override;

  void ECC_Monahans_6BYTE(const unsigned char* sector, unsigned char* code, unsigned char wordSize);
};
