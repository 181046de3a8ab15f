#include "bbm/bbt/BBMgr_Skip_ZV_BBT_MPF_V2.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip ZV BBT MPF V2", 0x110, "..\\BBMgr_Skip_ZV_BBT_MPF_V2",
                    &BBMgr_Skip_ZV_BBT_MPF_V2::Construct)

namespace {
// The ZV defaults are this member's record.
const ZVVariant kVariant = {.mpf = {.file = kSchemeFile}};
}  // namespace

BBMgr_Skip_ZV_BBT_MPF_V2::~BBMgr_Skip_ZV_BBT_MPF_V2() {
  ose::dbgprintf("BBMgr_Skip_ZV_BBT_MPF_V2: dtor\n");
}

BadBlockMgr* BBMgr_Skip_ZV_BBT_MPF_V2::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_ZV_BBT_MPF_V2>(params);
}

const ZVVariant& BBMgr_Skip_ZV_BBT_MPF_V2::ZVVar() const { return kVariant; }
