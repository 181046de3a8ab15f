// Partition template member whose table page carries the MPC8313 NAND
// controller's three-byte Hamming code of its first 512-byte chunk.
#pragma once
#include "bbm/controller/PartitionTemplate.h"

class BBMgr_GMPF_MPC8313_ECC_BBT : public PartitionTemplate {
 public:
  using PartitionTemplate::PartitionTemplate;
  ~BBMgr_GMPF_MPC8313_ECC_BBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const TemplateVariant& Var() const override;
};
