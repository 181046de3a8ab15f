// The partition model with a 64-entry special-mark list whatever the spare size.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_VeltrinMPF : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_VeltrinMPF() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
