// MediaTek MTD multi-partition: up to 32 partitions packed one after the other
// in the image, each placed at its own physical start on the device and
// skipped past bad blocks counted from block 0.
#pragma once
#include "bbm/BadBlockMgr.h"

class BBMgr_MTK_MTD_MP : public BadBlockMgr {
 public:
  static constexpr u32 kParts = 32;
  static constexpr u32 kUnused = 0xFFFFFFFFu;

  using BadBlockMgr::BadBlockMgr;
  ~BBMgr_MTK_MTD_MP() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;

  bool IsPartitionUsed(u32 i) const { return m_PhyStartBlock[i] != kUnused; }

  u32 m_PhyStartBlock[kParts] = {};
  u32 m_DataStartBlock[kParts] = {};
  u32 m_DataBlocks[kParts] = {};

 private:
  // The first used partition holding image block b, or kParts.
  u32 PartitionOf(u32 b) const;
};
