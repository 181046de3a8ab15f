#include "bbm/partition/BBMgr_JV_R710_04.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Orlumatic R710 0.4", 0xB6, "..\\BBMgr_JV_R710_04", &BBMgr_JV_R710_04::Construct)

const PartitionModelV21::Variant BBMgr_JV_R710_04::kVariant = {.file = kSchemeFile,
                                                               .first_in_place = true,
                                                               .skip_test = partition_walk::kWholeList,
                                                               .marks = &mark_list::kV21MarksUnhalved};

BBMgr_JV_R710_04::~BBMgr_JV_R710_04() { ose::dbgprintf("BBMgr_JV_R710_04: dtor\n"); }

BadBlockMgr* BBMgr_JV_R710_04::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_JV_R710_04>(params); }
