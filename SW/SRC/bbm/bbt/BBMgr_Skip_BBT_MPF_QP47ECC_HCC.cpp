#include "bbm/bbt/BBMgr_Skip_BBT_MPF_QP47ECC_HCC.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip BBT MPF QP47ECC HCC", 0x143, "..\\BBMgr_Skip_BBT_MPF_QP47ECC_HCC",
                    &BBMgr_Skip_BBT_MPF_QP47ECC_HCC::Construct)

const MPFVariant BBMgr_Skip_BBT_MPF_QP47ECC_HCC::kVariant = {
    .file = kSchemeFile, .attribute_fmt = "QMP Partition %d Attribute", .attribute_reverses = false};

const BBMgr_Skip_BBT_MPF_BCH18_STM::Options BBMgr_Skip_BBT_MPF_QP47ECC_HCC::kOptions = {
    .coded = false,
    .boot_check = false,
    .clean_markers = true,
    .reserve_follows = true,
    .page0_reader = true,
    .area_text = "Reject NAND as more than 2 blocks are bad, for BBT!",
};

BBMgr_Skip_BBT_MPF_QP47ECC_HCC::~BBMgr_Skip_BBT_MPF_QP47ECC_HCC() {
  ose::dbgprintf("BBMgr_Skip_BBT_MPF_QP47ECC_HCC: dtor\n");
}

BadBlockMgr* BBMgr_Skip_BBT_MPF_QP47ECC_HCC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_BBT_MPF_QP47ECC_HCC>(params);
}
