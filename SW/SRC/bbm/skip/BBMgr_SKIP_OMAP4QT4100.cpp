#include "bbm/skip/BBMgr_SKIP_OMAP4QT4100.h"

#include "bbm/skip/BBMgr_Skip_with_Check_image_ECC.h"
#include "ose.h"

BBMgr_SKIP_OMAP4QT4100::~BBMgr_SKIP_OMAP4QT4100() { ose::dbgprintf("BBMgr_SKIP_OMAP4QT4100: dtor\n"); }

BadBlockMgr* BBMgr_SKIP_OMAP4QT4100::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_SKIP_OMAP4QT4100>(params);
}

int BBMgr_SKIP_OMAP4QT4100::BlockNumTranslate(u32 blk, u32* phys, u32 start) {
  return BBMgr_Skip_with_Check_image_ECC::Block0FixedTranslate(this, blk, phys, start);
}

BBM_REGISTER_SCHEME("SKIP OMAP4QT4100", 0xE4, "..\\BBMgr_SKIP_OMAP4QT4100", &BBMgr_SKIP_OMAP4QT4100::Construct)
