#include "bbm/partition/BBMgr_Skip_BCH4.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip BCH4", 0x137, "..\\BBMgr_Skip_BCH4", &BBMgr_Skip_BCH4::Construct)

const MPFModel::Variant BBMgr_Skip_BCH4::kVariant = {.file = kSchemeFile, .shortage_fmt = MPFVariant::kSktShortage};

BBMgr_Skip_BCH4::~BBMgr_Skip_BCH4() { ose::dbgprintf("BBMgr_Skip_BCH4: dtor\n"); }

BadBlockMgr* BBMgr_Skip_BCH4::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_BCH4>(params); }
