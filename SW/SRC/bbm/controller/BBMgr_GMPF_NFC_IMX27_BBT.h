// i.MX27 NFC table member: both table copies built per socket in the
// controller's Hamming layout, kept outside every partition in the top four
// blocks, each on the first good block from the top; the read-back takes the
// mirror too.
#pragma once
#include "bbm/controller/ImxNfcTemplate.h"

class BBMgr_GMPF_NFC_IMX27_BBT : public ImxNfcTemplate {
 public:
  static constexpr u32 kReserved = 4;  // top blocks of the table copies
  static constexpr u16 kReservedFail = 0x5555;

  using ImxNfcTemplate::ImxNfcTemplate;
  ~BBMgr_GMPF_NFC_IMX27_BBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  u32 NumBlocksReadGet() override { return m_dev_blocks; }
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  int BB_TableAnalyzeResult(int i, u16** words) override;

 protected:
  const TemplateVariant& Var() const override;
  u32& AlgDebug() const override;
  s32& MaxPartitions() const override;
  void AfterMapping(int dut) override;
  void PrintMapping() override;
  u32 TableCopies() const override { return 2; }
};
