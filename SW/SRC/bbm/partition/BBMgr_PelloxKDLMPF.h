// The partition model alone: "QMP Partition N ..." settings, 16 partitions,
// a special-mark list of one code per spare byte.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_PelloxKDLMPF : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_PelloxKDLMPF() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
