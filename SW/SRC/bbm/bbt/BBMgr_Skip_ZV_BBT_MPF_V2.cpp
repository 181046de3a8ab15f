#include "bbm/bbt/BBMgr_Skip_ZV_BBT_MPF_V2.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip ZV BBT MPF V2", 0x110, "..\\BBMgr_Skip_ZV_BBT_MPF_V2",
                    &BBMgr_Skip_ZV_BBT_MPF_V2::Construct)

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
    4,      // table pages served
    true,   // read back
};
}  // namespace

BBMgr_Skip_ZV_BBT_MPF_V2::~BBMgr_Skip_ZV_BBT_MPF_V2() {
  ose::dbgprintf("BBMgr_Skip_ZV_BBT_MPF_V2: dtor\n");
}

BadBlockMgr* BBMgr_Skip_ZV_BBT_MPF_V2::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_ZV_BBT_MPF_V2>(params);
}

const ZVVariant& BBMgr_Skip_ZV_BBT_MPF_V2::ZVVar() const { return kVariant; }
