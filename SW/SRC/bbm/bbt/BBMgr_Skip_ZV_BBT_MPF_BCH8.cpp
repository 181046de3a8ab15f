#include "bbm/bbt/BBMgr_Skip_ZV_BBT_MPF_BCH8.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip ZV BBT MPF BCH8", 0x13A, "..\\BBMgr_Skip_ZV_BBT_MPF_BCH8",
                    &BBMgr_Skip_ZV_BBT_MPF_BCH8::Construct)

namespace {
const ZVVariant kVariant = {.mpf = {.file = kSchemeFile},
                            .geometry_check = false,
                            .table_blocks = false,
                            .selects_tables = false,
                            .work_space = false,
                            .pages_served = 0,
                            .reads_back = false};
}  // namespace

BBMgr_Skip_ZV_BBT_MPF_BCH8::~BBMgr_Skip_ZV_BBT_MPF_BCH8() {
  ose::dbgprintf("BBMgr_Skip_ZV_BBT_MPF_BCH8: dtor\n");
}

BadBlockMgr* BBMgr_Skip_ZV_BBT_MPF_BCH8::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_ZV_BBT_MPF_BCH8>(params);
}

const ZVVariant& BBMgr_Skip_ZV_BBT_MPF_BCH8::ZVVar() const { return kVariant; }
