// First-generation i.MX NFC table member whose table page comes from the image:
// page 0 of the last block gets each socket's own bit map and the controller's
// two Hamming codes; the last used partition holds the table block.
#pragma once
#include "bbm/controller/ImxNfcTemplate.h"

class BBMgr_GMPF_NFC_IMX_ECC_BBT : public ImxNfcTemplate {
 public:
  using ImxNfcTemplate::ImxNfcTemplate;
  ~BBMgr_GMPF_NFC_IMX_ECC_BBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

  void Initialize() override;
  int PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) override;
  // An image without its table page (the signature at page 0 of the last
  // block) fails every socket: no socket would get its table.
  int BadBlocksReadNotify() override;

 protected:
  const TemplateVariant& Var() const override;
  u32& AlgDebug() const override;
  s32& MaxPartitions() const override;
  void AfterMapping(int dut) override;
  void PrintMapping() override;
  // The event-log line and error 552 of an image page without the signature.
  void ReportUnsigned(u32 page);
  u32 TableCopies() const override { return 1; }

 private:
  bool m_built = false;  // the pages of the last table page call
};
