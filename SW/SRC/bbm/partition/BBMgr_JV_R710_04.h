// The version 2.1 model with partition 0 placed block for block, a block-7 check and the
// mark position unhalved on a 16-bit bus.
#pragma once
#include "bbm/partition/PartitionModelV21.h"

class BBMgr_JV_R710_04 : public PartitionModelV21 {
 public:
  using PartitionModelV21::PartitionModelV21;
  ~BBMgr_JV_R710_04() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
