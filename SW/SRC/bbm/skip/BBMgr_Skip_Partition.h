// Skip with partitions from the settings: every block that carries no image
// data (partition gaps, blocks outside all partitions) is deselected, and the
// scan tests the special bad-block-mark list.
#pragma once
#include "bbm/skip/SkipMPFModel.h"

class BBMgr_SkipMPF : public SkipMPFModel {
 public:
  using SkipMPFModel::SkipMPFModel;
  ~BBMgr_SkipMPF() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const Variant& Var() const override;
};
