#include "bbm/skip/BBMgr_SKIP_OMAP4QT4100.h"

#include "bbm/skip/Block0Fixed.h"
#include "ose.h"

BBM_REGISTER_SCHEME("SKIP OMAP4QT4100", 0xE4, "..\\BBMgr_SKIP_OMAP4QT4100", &BBMgr_SKIP_OMAP4QT4100::Construct)

BBMgr_SKIP_OMAP4QT4100::~BBMgr_SKIP_OMAP4QT4100() { ose::dbgprintf("BBMgr_SKIP_OMAP4QT4100: dtor\n"); }

BadBlockMgr* BBMgr_SKIP_OMAP4QT4100::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_SKIP_OMAP4QT4100>(params);
}

int BBMgr_SKIP_OMAP4QT4100::BlockNumTranslate(u32 blk, u32* phys, u32 start) {
  return Block0FixedTranslate(*this, blk, phys, start);
}
