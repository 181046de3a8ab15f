// Marvell file-system partitions: the QMP partition settings, gaps announced
// without the tail after partition 16 and without updates, the fixed 7-entry
// special-mark list.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_Marvell : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_Marvell() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
