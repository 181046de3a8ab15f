// UBI partitions from the image's partition table; the header page of each
// UBI partition is taken from the header block (page p + 1). An image that
// ends before the last spare block lends its logical block 0 for one more.
#pragma once
#include "bbm/partition/UbiPartitionScheme.h"

class BBMgr_UBIFSMPF : public UbiPartitionScheme {
 public:
  using UbiPartitionScheme::UbiPartitionScheme;
  ~BBMgr_UBIFSMPF() override;

  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  static const Variant kVariant;


 protected:
  const Variant& Var() const override { return kVariant; }
  bool LoadHeaderPage(u32 p, unsigned char* page) override;
  void AfterMapping(int dut) override;
  // A spare block (and block 0 standing for one) gets the header page in
  // page 0 and nothing else, whatever the image holds there.
  void PageData(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4]) override;
};
