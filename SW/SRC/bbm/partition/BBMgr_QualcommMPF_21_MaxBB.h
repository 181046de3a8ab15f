// The version 2.1 model with a per-partition limit on bad blocks ("QMP
// Partition %d Attribute"), mapping the active sockets only.
#pragma once
#include "bbm/partition/PartitionModelV21.h"

class BBMgr_QualcommMPF_21_MaxBB : public PartitionModelV21 {
 public:
  using PartitionModelV21::PartitionModelV21;
  ~BBMgr_QualcommMPF_21_MaxBB() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

  // Largest number of bad blocks partition n may hold on a socket (m_num_partitions entries).
  u32* PartitionAttributes() const { return ExtraArray(0); }

 protected:
  const Variant& Var() const override { return kVariant; }
  u32 ExtraArrays() const override { return 1; }
  void ReadPartitionMore(u32 n) override;
  bool OverLimit(int dut, u32 n, u32 bad) const override;
};
