#include "bbm/bbt/BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip ZV BBT MPF V2 2PBBT", 0x12F, "..\\BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT",
                    &BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT::Construct)

namespace {
// Skip ZV BBT MPF V2 with the table in two pages of each table block.
const ZVVariant kVariant = {.mpf = {.file = kSchemeFile}, .pages_served = 2};
}  // namespace

BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT::~BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT() {
  ose::dbgprintf("BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT: dtor\n");
}

BadBlockMgr* BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT>(params);
}

const ZVVariant& BBMgr_Skip_ZV_BBT_MPF_V2_2PBBT::ZVVar() const { return kVariant; }
