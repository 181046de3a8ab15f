#include "bbm/skip/BBMgr_Skip_MLC.h"

#include "ose.h"

namespace {
const u32 kSkipPages[] = {2, 3, 4, 5, 126, 127};
}

BBMgr_Skip_MLC::~BBMgr_Skip_MLC() { ose::dbgprintf("BBMgr_Skip_MLC: dtor\n"); }

BadBlockMgr* BBMgr_Skip_MLC::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MLC>(params); }

int BBMgr_Skip_MLC::FixedPageSkip(BadBlockMgr* m, u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                  ImagePageInfo& info, const u32* pages, u32 n) {
  const int result = m->BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (blk != 0) return result;
  for (u32 k = 0; k < n; ++k) {
    if (pages[k] != page) continue;
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = nullptr;
    break;
  }
  return result;
}

int BBMgr_Skip_MLC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  return FixedPageSkip(this, blk, page, mode, data, info, kSkipPages, sizeof kSkipPages / sizeof kSkipPages[0]);
}

BBM_REGISTER_SCHEME("Skip Bad Blocks for MLC", 0x62, "..\\BBMgr_Skip_MLC", &BBMgr_Skip_MLC::Construct)
