// YOR boot area without a map, with a user limit on the bad blocks inside
// the boot area ("# of Allowable Bad Blocks in Boot Area", R by default).
#pragma once
#include "bbm/skip/YorBootArea.h"

class BBMgrYOR_No_Map_Config : public YorBootArea {
 public:
  using YorBootArea::YorBootArea;
  ~BBMgrYOR_No_Map_Config() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The area, then its reserve as the default limit.
  void AfterPlacement();

  u32 m_allowed_bad_blocks = 0;

 protected:
  const char* File() const override;
  void ReadSettings() override;
  bool OverLimit(int d, char* msg, u32 len) override;
};
