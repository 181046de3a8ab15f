// Partition template member for the i.MX25 NAND flash controller: the table
// page in 528-byte sectors with the Reed-Solomon parity of sector 0 (and 1 on
// a large device), always built; four fixed table blocks at the top; the other
// pages of the two table blocks erased; traces on the debug console.
#pragma once
#include "bbm/controller/PartitionTemplate.h"

class BBMgr_GMPF_NFC_IMX25_BBT : public PartitionTemplate {
 public:
  static constexpr u32 kTableBlocks = 4;
  // A table block may lie this many blocks below its logical block at most.
  static constexpr u32 kMaxDisplacement = 4;

  using PartitionTemplate::PartitionTemplate;
  ~BBMgr_GMPF_NFC_IMX25_BBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  u32 GetPreProgBlock(u32 n, u32* phys) override;
  bool IspartUsed(u32 n) const { return IsPartitionUsed(n); }

 protected:
  const TemplateVariant& Var() const override;
  // No settings of its own before the partitions and no banner: the table is always built.
  void ReadSettingsAndBanner() override {}
  const char* LengthPastSizeText() const override { return "Partition length exceeds part size."; }
  const char* EndAssertText() const override { return "assert failed: endPart < m_dev_blocks"; }
  u32 TableAreaBlocks(u32) const override { return kTableBlocks; }
  const char* ShortOfBlocks(int dut, u32 n) const override;
  void MapTablePartition(int dut, u32 n) override;
  void BuildMarkTable() override;
  void PrintMapping() override {}
  u32 TableCopies() const override { return HasTablePartition() ? 2u : 0u; }

 private:
  void BuildTable(int dut, u32 blk);
  void FailTableArea(int dut, u32 n);
};
