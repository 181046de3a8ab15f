// Up to sixteen partitions from "ALG_MBBS: ..." settings in three groups, each
// placed by its own strategy: group 1 block for block (a bad block is simply
// not programmed on that socket), group 2 the same by pairs of blocks, group 3
// skipping bad blocks inside each partition as the partition model does.
#pragma once
#include "bbm/BBMgr_Qualcomm.h"
#include "bbm/HostMem.h"
#include "bbm/partition/MbbsPartitions.h"
#include "bbm/PseudoWindow.h"

class BBMgr_MBBS_MPF : public BBMgr_Qualcomm {
 public:
  static constexpr u32 kParts = mbbs::kParts;
  static constexpr u32 kUnused = mbbs::kUnused;

  using BBMgr_Qualcomm::BBMgr_Qualcomm;
  ~BBMgr_MBBS_MPF() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BlockNumTranslate(u32 blk, u32* phys) override;
  using BBMgr_Qualcomm::BlockNumTranslate;
  u32 NumBlocksProgGet() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  // Whether blk has no block on DUT dut (kept in place on a bad block).
  static bool Unplaced(const BadBlockMgr& s, u32 blk, int dut);
  bool HasSpecialBBmark() override { return m_pSpecialBBmark != nullptr; }
  u16* GetSpecialBBmark() override { return m_pSpecialBBmark; }
  int BBMDisturbBlankCheck() override { return 1; }

  void MapBlocks();
  void MapBlocks_Branch1(int dut, u32 first, u32 last);
  void MapBlocks_Branch2(int dut, u32 first, u32 last);
  void MapBlocks_Branch3(int dut, u32 first);
  bool IsPartitionUsed(u32 n) const { return n < kParts && m_dwDevicePartitionStartBlock[n] != kUnused; }

  // ---- data, in declaration order -------------------------------------------
  u32 m_dwDevicePartitionStartBlock[kParts] = {};
  u32 m_dwDevicePartitionEndBlock[kParts] = {};
  u32 m_dwPartitionLength[kParts] = {};
  u32 m_dwPartitionSize[kParts] = {};
  u32 m_dwBBSPartition[2] = {0, 1};
  HostMem<unsigned char> m_pBadBlockFlags[4];
  HostMem<u16> m_pSpecialBBmark;
  u32 m_dwPartitionGapBlocks[kParts] = {};
  HostMem<u32> m_dwBlockMap[4];

 protected:
  const char* File() const override;

 private:
  mbbs::Table Partitions() {
    return {.start = m_dwDevicePartitionStartBlock,
            .end = m_dwDevicePartitionEndBlock,
            .length = m_dwPartitionLength,
            .size = m_dwPartitionSize};
  }
  void ReadGroups();
  pseudo_window::LastServed m_served;
  partition_refusal::Refusal m_refusal;
};
