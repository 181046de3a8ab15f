// Multiple partitions from the "QMP Partition N ..." settings, gap blocks
// announced as carrying no image data, a spare-sized special-mark list.
#pragma once
#include "bbm/MPFModel.h"

class BBMgr_QualcommMPF : public MPFModel {
 public:
  using MPFModel::MPFModel;
  ~BBMgr_QualcommMPF() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  // The model's variant: "QMP Partition N ..." names, 16 partitions, gaps.
  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
  void BuildSpecialBBmark() override;
};
