// Marvell multiple partitions: the MMP partition settings, the Qualcomm
// announcement, a special-mark list for a 224-byte spare area.
#pragma once
#include "bbm/MPFModel.h"

class MarvellMPF : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~MarvellMPF() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
