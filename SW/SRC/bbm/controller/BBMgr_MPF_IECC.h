// Partition template member without a table: every page is image data, and the
// device's own error correction is on for every block from a configured block up.
#pragma once
#include "bbm/controller/PartitionTemplate.h"

class BBMgr_MPF_IECC : public PartitionTemplate {
 public:
  using PartitionTemplate::PartitionTemplate;
  ~BBMgr_MPF_IECC() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int BB_TableGetNumPages() override { return 0; }
  int BB_TableAnalyzeResult(int, u16**) override { return 0; }
  int BB_InitialHandleBBMark() override { return 1; }
  bool BB_GetBadBlockInfo(unsigned char*) override { return false; }
  int QueryExpOnChipECCState(int blk) override;

  // First block programmed with the device's internal ECC.
  u32 m_dwIntEccStartBlock = 0;

 protected:
  const TemplateVariant& Var() const override;
  void ReadSettingsAndBanner() override;
  SelfMapLine SelfMappedLine() const override { return kSelfTarget; }
};
