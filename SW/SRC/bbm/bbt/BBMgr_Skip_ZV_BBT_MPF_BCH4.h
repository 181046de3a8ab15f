// The two-page version-2 ZV scheme with its table switched off: the last two
// logical blocks still go to the two highest good blocks, but every page
// carries the image and the engine scans marks.
#pragma once
#include "bbm/bbt/ZVPartitionModel.h"

class BBMgr_Skip_ZV_BBT_MPF_BCH4 : public ZVPartitionModel {
 public:
  using ZVPartitionModel::ZVPartitionModel;
  ~BBMgr_Skip_ZV_BBT_MPF_BCH4() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  static void nand_calculate_ecc_BRCM_bch(const unsigned char* data, unsigned char* parity, int m, int n, int k,
                                          int t, int len, int count);
  void GenEccReConstruct(unsigned char* page);

 protected:
  const ZVVariant& ZVVar() const override;
};
