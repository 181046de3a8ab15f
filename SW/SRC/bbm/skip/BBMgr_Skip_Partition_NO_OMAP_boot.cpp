#include "bbm/skip/BBMgr_Skip_Partition_NO_OMAP_boot.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip with Partition style", 0x95, "..\\BBMgr_Skip_Partition_NO_OMAP_boot",
                    &BBMgr_SkipMPF_No_OMAP::Construct)

namespace {
const SkipMPFModel::Variant kVariant = {.file = kSchemeFile,
                                        .parts = 16,
                                        .first_gap_kept = true,
                                        .outside_deselect = false,
                                        .mark_list = false,
                                        .first_spill_null = true};
}

BBMgr_SkipMPF_No_OMAP::~BBMgr_SkipMPF_No_OMAP() { ose::dbgprintf("BBMgr_SkipMPF_No_OMAP: dtor\n"); }

BadBlockMgr* BBMgr_SkipMPF_No_OMAP::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_SkipMPF_No_OMAP>(params);
}

const SkipMPFModel::Variant& BBMgr_SkipMPF_No_OMAP::Var() const { return kVariant; }
