// The partition model with a special-mark list sized by the main area.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_Skip_MPF_OMAP : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_Skip_MPF_OMAP() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
  void BuildSpecialBBmark() override;
};
