// The partition model alone, 16 partitions, a special-mark list of one code
// per spare byte. Pages are programmed as the image holds them: any spare-area
// code must already be in the image.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_Skip_With_3ByteSAMECC : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_Skip_With_3ByteSAMECC() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
