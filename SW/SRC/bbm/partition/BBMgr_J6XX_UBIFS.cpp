#include "bbm/partition/BBMgr_J6XX_UBIFS.h"

#include "ose.h"

BBM_REGISTER_SCHEME("J6XX UBIFS Style", 0x104, "..\\BBMgr_J6XX_UBIFS", &BBMgr_J6XX_UBIFS::Construct)

const UbiPartitionScheme::Variant BBMgr_J6XX_UBIFS::kVariant = {.class_name = "BBMgr_J6XX_UBIFS", .file = kSchemeFile};

BBMgr_J6XX_UBIFS::~BBMgr_J6XX_UBIFS() { ose::dbgprintf("BBMgr_J6XX_UBIFS: dtor\n"); }

BadBlockMgr* BBMgr_J6XX_UBIFS::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_J6XX_UBIFS>(params); }

bool BBMgr_J6XX_UBIFS::LoadHeaderPage(u32 p, unsigned char* page) { return ReadHeaderPage(u64{p + 1} * kHeaderStride, page); }
