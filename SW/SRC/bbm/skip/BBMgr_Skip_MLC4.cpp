#include "bbm/skip/BBMgr_Skip_MLC4.h"

#include "bbm/skip/BBMgr_Skip_MLC2.h"
#include "ose.h"

BBMgr_Skip_MLC4::~BBMgr_Skip_MLC4() { ose::dbgprintf("BBMgr_Skip_MLC4: dtor\n"); }

BadBlockMgr* BBMgr_Skip_MLC4::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MLC4>(params); }

int BBMgr_Skip_MLC4::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  return BBMgr_Skip_MLC2::PageRule(this, blk, page, mode, data, info);
}

BBM_REGISTER_SCHEME("Skip bad blocks MLC4", 0xB0, "..\\BBMgr_Skip_MLC4", &BBMgr_Skip_MLC4::Construct)
