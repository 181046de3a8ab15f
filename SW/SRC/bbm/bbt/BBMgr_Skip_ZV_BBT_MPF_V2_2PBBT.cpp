#include "bbm/bbt/BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip ZV BBT MPF V2 2PBBT", 0x12F, "..\\BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT",
                    &BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT::Construct)

namespace {
const ZVVariant kVariant = {
    {kSchemeFile, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 16,
     "Not enough blocks in partition %d on DUT%d \n", MPFVariant::ANNOUNCE_GAPS, nullptr},
    true,   // geometry check
    false,  // "Hardware ECC"
    zv::kFormatV2,
    true,   // page-size check
    true,   // map memory text
    true,   // table blocks
    true,   // selected
    true,   // work space
    2,      // table pages served
    true,   // read back
};
}  // namespace

BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT::~BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT() {
  ose::dbgprintf("BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT: dtor\n");
}

BadBlockMgr* BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT>(params);
}

const ZVVariant& BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT::ZVVar() const { return kVariant; }
