// The version 2.1 model with sixteen special areas ("BBL Partition N ..."),
// one per partition 0 to 15, each failing a socket with more bad blocks inside
// it than its own limit; the areas change no mapping.
#pragma once
#include "bbm/partition/PartitionModelV21.h"

class BBMgr_QMP_v21_En_with_BB_Limitation : public PartitionModelV21 {
 public:
  static constexpr u32 kAreas = 16;

  using PartitionModelV21::PartitionModelV21;
  ~BBMgr_QMP_v21_En_with_BB_Limitation() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

  u32 m_dwBBLStartBlock[kAreas] = {};
  u32 m_dwBBLEndBlock[kAreas] = {};
  u32 m_dwBBLMaxBadBlks[kAreas] = {};
  u32 m_BBLBadBlks[4][kAreas] = {};

 protected:
  const Variant& Var() const override { return kVariant; }
  void BeforeSettings() override;
  void ClearCounts(int dut) override;
  void CheckAreas(int dut, u32 n) override;
};
