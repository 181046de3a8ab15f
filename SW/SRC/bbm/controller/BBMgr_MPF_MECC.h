// Partition template member for a controller that stores a page as 528-byte
// sectors: the table page carries the Reed-Solomon parity of sectors 0 and 1,
// the table is read back from programmed devices, and the main table block is
// programmed before the image.
#pragma once
#include "bbm/controller/ComputeNFC_ECC.h"
#include "bbm/controller/NfcTableHeader.h"
#include "bbm/controller/PartitionTemplate.h"

class BBMgr_MPF_MECC : public PartitionTemplate {
 public:
  using PartitionTemplate::PartitionTemplate;
  ~BBMgr_MPF_MECC() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void PrintMappedBlocks(int dut) override;

  // The sector code; a test puts a wrong one here to see the self-test fail.
  nfc_table::SectorEncoder m_sectorCode = &ComputeNFC_ECC_IMX35;

 protected:
  const TemplateVariant& Var() const override;
  void TablePageLine(u32 blk, u32 page) override;
};
