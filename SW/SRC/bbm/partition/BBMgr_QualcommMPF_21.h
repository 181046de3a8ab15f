// The version 2.1 partition model itself; composite schemes build it by its identifier.
#pragma once
#include "bbm/partition/PartitionModelV21.h"

class BBMgr_QualcommMPF_21 : public PartitionModelV21 {
 public:
  using PartitionModelV21::PartitionModelV21;
  ~BBMgr_QualcommMPF_21() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
