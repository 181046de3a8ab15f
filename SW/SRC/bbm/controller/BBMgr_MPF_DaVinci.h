// Partition template member for a DaVinci processor's NAND boot: the first two
// partitions (the boot-loader areas) keep every block in place, bad or not; the
// further ones skip bad blocks. Below the kernel block a socket's bad block is
// left unprogrammed on that socket, and the boot descriptor in block 1 of the
// image is checked for its signature. No table is written.
#pragma once
#include "bbm/controller/PartitionTemplate.h"
#include "bbm/PseudoWindow.h"

class BBMgr_MPF_DaVinci : public PartitionTemplate {
 public:
  using PartitionTemplate::PartitionTemplate;
  ~BBMgr_MPF_DaVinci() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  int BBMDisturbBlankCheck() override { return 1; }
  int BB_TableGetNumPages() override { return 0; }
  int BB_TableAnalyzeResult(int, u16**) override { return 0; }
  int BB_InitialHandleBBMark() override { return 1; }
  bool BB_GetBadBlockInfo(unsigned char*) override { return false; }
  bool Withheld(u32 blk, int dut) const override;

  static constexpr u32 kDefaultKernelBlock = 50;
  // First block at which bad blocks are no longer left in place.
  u32 m_dwKernelBlock = kDefaultKernelBlock;

 protected:
  const TemplateVariant& Var() const override;
  void ReadSettingsAndBanner() override;
  bool KeepsBadBlocksInPlace(u32 n) const override { return n < 2; }
  void CheckPartition(int dut, u32 n) override;
  SelfMapLine SelfMappedLine() const override { return m_dwDebugLevel >= 2 ? kSelfNotUsed : kSelfSilent; }

 private:
  pseudo_window::LastServed m_served;
};
