// Skip with partitions from the settings, as BBMgr_SkipMPF, plus a special
// block range whose logical blocks are placed on physical pairs that hold no
// bad block.
#pragma once
#include "bbm/skip/SkipMPFModel.h"

class BBMgr_SkipMPF_V21 : public SkipMPFModel {
 public:
  using SkipMPFModel::SkipMPFModel;
  ~BBMgr_SkipMPF_V21() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  u32 m_dwSpecialRangeStart = 509;
  u32 m_dwSpecialRangeEnd = 3708;

 protected:
  const Variant& Var() const override;
  void BeforePartitions() override;
  bool PairRange(u32& lo, u32& hi) const override;
};
