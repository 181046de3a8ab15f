#include "bbm/skip/BBMgr_Skip_MLC2.h"

#include "bbm/skip/BBMgr_Skip_MLC.h"
#include "ose.h"

namespace {
const u32 kSkipPages[] = {4, 5, 6, 7, 8, 9, 126, 127};
}

BBMgr_Skip_MLC2::~BBMgr_Skip_MLC2() { ose::dbgprintf("BBMgr_Skip_MLC2: dtor\n"); }

BadBlockMgr* BBMgr_Skip_MLC2::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MLC2>(params); }

int BBMgr_Skip_MLC2::PageRule(BadBlockMgr* m, u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                              ImagePageInfo& info) {
  return BBMgr_Skip_MLC::FixedPageSkip(m, blk, page, mode, data, info, kSkipPages,
                                       sizeof kSkipPages / sizeof kSkipPages[0]);
}

int BBMgr_Skip_MLC2::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  return PageRule(this, blk, page, mode, data, info);
}

BBM_REGISTER_SCHEME("Skip bad blocks MLC2", 0x8A, "..\\BBMgr_Skip_MLC2", &BBMgr_Skip_MLC2::Construct)
