// The version-2 ZV table in pages 0 and 1 of each table block only (pages 2 and
// up carry the image), read back from programmed devices.
#pragma once
#include "bbm/bbt/ZVPartitionModel.h"

class BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT : public ZVPartitionModel {
 public:
  using ZVPartitionModel::ZVPartitionModel;
  ~BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const ZVVariant& ZVVar() const override;
};
