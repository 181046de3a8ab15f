// 1000 logical blocks per zone of 1024; a zone with more bad blocks than its
// 24 reserve blocks would overlap the next one, so such a socket is failed.
#pragma once
#include "bbm/skip/ZoneSkip.h"

class BBMgr_2_1000_LogBlock_Skip : public ZoneSkip {
 public:
  using ZoneSkip::ZoneSkip;
  ~BBMgr_2_1000_LogBlock_Skip() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  u32 NumBlocksProgGet() override;

 protected:
  const char* File() const override;
  u32 ZoneStart(u32 blk, u32* zone) const override;
  u32 ZoneLimit() const override { return 24; }
};
