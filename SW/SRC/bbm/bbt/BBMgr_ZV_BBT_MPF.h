// The ZV table over 16 partitions: every block left out, then the partitions'
// image blocks and the two table blocks selected; Hamming-coded table pages
// unless "Hardware ECC" is set.
#pragma once
#include "bbm/bbt/ZVPartitionModel.h"

class BBMgr_ZV_BBT_MPF : public ZVPartitionModel {
 public:
  using ZVPartitionModel::ZVPartitionModel;
  ~BBMgr_ZV_BBT_MPF() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);
  void NAND_m_Ecc1Calculate(u32* data, u16* code, u32 length);

 protected:
  const ZVVariant& ZVVar() const override;
};
