// The partition model programming the blocks below the second partition's
// Start without and the rest with the device's on-chip error correction.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_Skip_MixedECC : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_Skip_MixedECC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The list is built but the engine's default mark test applies.
  bool HasSpecialBBmark() override { return false; }
  u16* GetSpecialBBmark() override { return nullptr; }
  int QueryExpOnChipECCState(int blk) override;

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
  void PartitionSettingsRead(u32 n) override;

 private:
  // "QMP Partition 2 Start" as set: the correction boundary even where the
  // partition itself is refused.
  u32 m_dwEccStartBlock = kUnused;
};
