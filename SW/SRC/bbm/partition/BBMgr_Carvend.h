// The partition model with 256 partitions (768 "QMP Partition N ..."
// settings), a special-mark list of one code per spare byte.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_Carvend : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_Carvend() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
