// Zones of 1024 physical blocks that each take 1000 logical blocks of the
// image, skipping bad blocks inside the zone only; a socket with more bad
// blocks in a zone than the carrier allows is failed at power-up.
#pragma once
#include "bbm/BadBlockMgr.h"

class ZoneSkip : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  ~ZoneSkip() override;

  static constexpr u32 kZoneBlocks = 1024;
  static constexpr u32 kZoneLogical = 1000;

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;

  u16 m_zone_cnt = 0;

 protected:
  void CountZones() { m_zone_cnt = static_cast<u16>(m_dev_blocks / kZoneBlocks); }
  virtual const char* File() const = 0;
  // Zone of logical block blk and the physical block its walk starts from.
  virtual u32 ZoneStart(u32 blk, u32* zone) const = 0;
  // Most bad blocks a zone may hold.
  virtual u32 ZoneLimit() const = 0;
};
