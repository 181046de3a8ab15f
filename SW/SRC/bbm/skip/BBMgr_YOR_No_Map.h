// YOR boot area without a map: at most R bad blocks per socket.
#pragma once
#include "bbm/skip/YorBootArea.h"

class BBMgrYOR_No_Map : public YorBootArea {
 public:
  using YorBootArea::YorBootArea;
  ~BBMgrYOR_No_Map() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const char* File() const override;
  bool OverLimit(int d, char* msg, u32 len) override;
};
