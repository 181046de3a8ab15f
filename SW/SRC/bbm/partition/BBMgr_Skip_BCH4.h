// The partition model alone, 16 partitions, no special-mark list (the engine's
// default mark test applies). Pages are programmed as the image holds them.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_Skip_BCH4 : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_Skip_BCH4() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
