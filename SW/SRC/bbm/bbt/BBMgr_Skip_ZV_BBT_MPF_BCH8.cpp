#include "bbm/bbt/BBMgr_Skip_ZV_BBT_MPF_BCH8.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip ZV BBT MPF BCH8", 0x13A, "..\\BBMgr_Skip_ZV_BBT_MPF_BCH8",
                    &BBMgr_Skip_ZV_BBT_MPF_BCH8::Construct)

namespace {
const ZVVariant kVariant = {
    {kSchemeFile, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 16,
     "Not enough blocks in partition %d on DUT%d \n", MPFVariant::ANNOUNCE_GAPS, nullptr},
    false,  // geometry check
    false,  // "Hardware ECC"
    zv::kFormatV2,
    true,   // page-size check
    true,   // map memory text
    false,  // table blocks
    false,  // selected
    false,  // work space
    0,      // table pages served
    false,  // read back
};
}  // namespace

BBMgr_Skip_ZV_BBT_MPF_BCH8::~BBMgr_Skip_ZV_BBT_MPF_BCH8() {
  ose::dbgprintf("BBMgr_Skip_ZV_BBT_MPF_BCH8: dtor\n");
}

BadBlockMgr* BBMgr_Skip_ZV_BBT_MPF_BCH8::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_ZV_BBT_MPF_BCH8>(params);
}

const ZVVariant& BBMgr_Skip_ZV_BBT_MPF_BCH8::ZVVar() const { return kVariant; }
