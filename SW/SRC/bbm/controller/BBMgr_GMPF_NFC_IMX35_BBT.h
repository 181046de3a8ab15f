// Partition template member for the i.MX35 NAND flash controller: the table
// page in 528-byte sectors with the Reed-Solomon parity of sectors 0..3, read
// back from programmed devices, the main table block programmed first.
#pragma once
#include "bbm/controller/PartitionTemplate.h"

class BBMgr_GMPF_NFC_IMX35_BBT : public PartitionTemplate {
 public:
  using PartitionTemplate::PartitionTemplate;
  ~BBMgr_GMPF_NFC_IMX35_BBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const TemplateVariant& Var() const override;
  // The level-1 lines are always written.
  u32 MinDebugLevel() const override { return 1; }
  void TablePageLine(u32, u32) override {}
};
