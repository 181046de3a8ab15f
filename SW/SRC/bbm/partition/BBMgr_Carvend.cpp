#include "bbm/partition/BBMgr_Carvend.h"

#include "ose.h"

BBM_REGISTER_SCHEME("BBM_Carvend", 0x109, "..\\BBMgr_Carvend", &BBMgr_Carvend::Construct)

const MPFModel::Variant BBMgr_Carvend::kVariant = {.file = kSchemeFile,
                                                   .max_parts = 256,
                                                   .shortage_fmt = MPFVariant::kSktShortage,
                                                   .marks = &mark_list::kPartitionMarks};

BBMgr_Carvend::~BBMgr_Carvend() { ose::dbgprintf("BBMgr_Carvend: dtor\n"); }

BadBlockMgr* BBMgr_Carvend::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Carvend>(params); }

