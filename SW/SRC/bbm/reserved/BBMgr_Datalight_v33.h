// FlashFX Pro 3.3: the top blocks replace bad image blocks, and logical
// block I - 2 carries each socket's "dBBM5.00" header page on the lower of
// its two highest good blocks.
#pragma once
#include "bbm/reserved/FlashFXHeaderModel.h"

class BBMgrDatalight_v33 : public FlashFXHeaderModel {
 public:
  using FlashFXHeaderModel::FlashFXHeaderModel;
  ~BBMgrDatalight_v33() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void AfterPlacement();
};
