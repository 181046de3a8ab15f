// 1000 logical blocks per zone of 1024, with one extra logical block ahead of
// the first zone; at most 22 bad blocks per zone.
#pragma once
#include "bbm/skip/ZoneSkip.h"

class BBMgr_1000_Logical_Block_Skip : public ZoneSkip {
 public:
  using ZoneSkip::ZoneSkip;
  ~BBMgr_1000_Logical_Block_Skip() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  // The zone count and the mark-offset rule (word 53).
  void AfterPlacement();

  u32 NumBlocksProgGet() override;

 protected:
  const char* File() const override;
  u32 ZoneStart(u32 blk, u32* zone) const override;
  u32 ZoneLimit() const override { return 22; }
};
