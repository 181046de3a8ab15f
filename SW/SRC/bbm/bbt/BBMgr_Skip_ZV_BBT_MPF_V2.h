// The version-2 ZV table over 16 partitions with the gap announcements: BCH-18
// coded table pages, repeated in pages 2 and 3 of each table block, read back
// from programmed devices.
#pragma once
#include "bbm/bbt/ZVPartitionModel.h"

class BBMgr_Skip_ZV_BBT_MPF_V2 : public ZVPartitionModel {
 public:
  using ZVPartitionModel::ZVPartitionModel;
  ~BBMgr_Skip_ZV_BBT_MPF_V2() override;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* params);

 protected:
  const ZVVariant& ZVVar() const override;
};
