// The version 2.1 model with the data offset one raw block less, partition lengths
// without bit 31 and the settings echoed to the event log.
#pragma once
#include "bbm/partition/PartitionModelV21.h"

class BBMgr_QualcommMultiFormat_21 : public PartitionModelV21 {
 public:
  using PartitionModelV21::PartitionModelV21;
  ~BBMgr_QualcommMultiFormat_21() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
