// Partition template member for a DaVinci NAND controller that protects each
// 512-byte row with a four-symbol Reed-Solomon code: the two table pages come
// from the image, get each socket's bad blocks cleared and the parity of every
// row stored at 2054 + 16r.
#pragma once
#include "bbm/controller/PartitionTemplate.h"

class BBMgr_MPF_DaVinci_BBT : public PartitionTemplate {
 public:
  using PartitionTemplate::PartitionTemplate;
  ~BBMgr_MPF_DaVinci_BBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  static constexpr u32 kParityAt = 2054;
  static constexpr u32 kParityStep = 16;
  static constexpr u32 kParityBytes = 10;

 protected:
  const TemplateVariant& Var() const override;
  void PrintMapping() override;
  bool TableFromImage() const override { return true; }
  u32 TableLineLevel() const override { return 1; }
};
