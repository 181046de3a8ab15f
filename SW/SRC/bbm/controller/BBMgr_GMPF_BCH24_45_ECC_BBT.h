// Partition template member for a controller that computes its BCH code
// itself: the table page carries no code bytes.
#pragma once
#include "bbm/controller/PartitionTemplate.h"

class BBMgr_GMPF_BCH24_45_ECC_BBT : public PartitionTemplate {
 public:
  using PartitionTemplate::PartitionTemplate;
  ~BBMgr_GMPF_BCH24_45_ECC_BBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const TemplateVariant& Var() const override;
};
