// Skip with partitions from the settings, sixteen of them; the first
// partition is a boot area whose good blocks all receive copies of the
// image's first block.
#pragma once
#include "bbm/skip/SkipMPFModel.h"

class BBMgr_SkipMPF_OMAP : public SkipMPFModel {
 public:
  using SkipMPFModel::SkipMPFModel;
  ~BBMgr_SkipMPF_OMAP() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  bool ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const override;

  unsigned char* m_pBootBlockData = nullptr;  // the host's work space

 protected:
  const Variant& Var() const override;
  void AfterPartitions() override;
  void AfterMaps() override;
};
