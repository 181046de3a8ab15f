// The partition model for a system that addresses the flash through an
// exclusive-or remapping of byte addresses: partitions and image are in the
// remapped numbering, so each socket's bad blocks are converted into it, the
// partitions are walked there, and each chosen block is converted back.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_ZK310_Broadcom : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_ZK310_Broadcom() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int BadBlocksReadNotify() override;
  // No special-mark list: the engine's default mark test applies.
  bool HasSpecialBBmark() override { return false; }
  u16* GetSpecialBBmark() override { return nullptr; }

  static const Variant kVariant;
  static constexpr u32 kXor = 0x1FC00000u;

  // Device block to remapped block and back (0xFFFFFFFF where the geometry
  // gives no block).
  u32 ToRemapped(u32 device_blk) const;
  u32 ToDeviceBlock(u32 remapped_blk) const;

  // Per DUT the listed bad blocks in remapped numbering, ascending.
  HostMem<u32> m_dwRemappedBadBlk[4];
  u32 m_dwStartOffset = 0;  // window base in bytes

 protected:
  const Variant& Var() const override { return kVariant; }
  void AfterPartitionsRead() override;
  Walk PartitionWalk(u32 n) const override;
  u32 WalkListCount(int dut) const override { return m_dwRemappedBadBlk[dut] ? m_remapped_cnt[dut] : 0; }
  u32 WalkListBlock(int dut, u32 k) const override { return m_dwRemappedBadBlk[dut][k]; }
  u64 ToDevice(u32 walked) const override { return ToDeviceBlock(walked); }

 private:
  u64 BlockBytes() const;
  u32 WindowBase() const;
  u32 m_remapped_len = 0;       // entries of each converted list
  u32 m_remapped_cnt[4] = {0, 0, 0, 0};
};
