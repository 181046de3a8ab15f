// Skip with partitions from the settings, sixteen of them; the first
// partition keeps its gap blocks selected and blocks outside all partitions
// keep the host's selection.
#pragma once
#include "bbm/skip/SkipMPFModel.h"

class BBMgr_SkipMPF_No_OMAP : public SkipMPFModel {
 public:
  using SkipMPFModel::SkipMPFModel;
  ~BBMgr_SkipMPF_No_OMAP() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const Variant& Var() const override;
};
