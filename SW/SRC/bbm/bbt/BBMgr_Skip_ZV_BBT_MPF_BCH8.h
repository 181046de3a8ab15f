// Only the partitions of the version-2 ZV schemes: no table, no table blocks,
// no code; every page carries the image.
#pragma once
#include "bbm/bbt/ZVPartitionModel.h"

class BBMgr_Skip_ZV_BBT_MPF_BCH8 : public ZVPartitionModel {
 public:
  using ZVPartitionModel::ZVPartitionModel;
  ~BBMgr_Skip_ZV_BBT_MPF_BCH8() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const ZVVariant& ZVVar() const override;
};
