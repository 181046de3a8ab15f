#include "bbm/skip/BBMgr_Skip_MLC.h"

#include "bbm/skip/FixedPageSkip.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip Bad Blocks for MLC", 0x62, "..\\BBMgr_Skip_MLC", &BBMgr_Skip_MLC::Construct)

namespace {
const u32 kSkipPages[] = {2, 3, 4, 5, 126, 127};
const fixed_pages::PageSet kPages = {.pages = kSkipPages, .n = sizeof kSkipPages / sizeof kSkipPages[0]};
}  // namespace

BBMgr_Skip_MLC::~BBMgr_Skip_MLC() { ose::dbgprintf("BBMgr_Skip_MLC: dtor\n"); }

BadBlockMgr* BBMgr_Skip_MLC::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MLC>(params); }

const char* BBMgr_Skip_MLC::File() const { return kSchemeFile; }

int BBMgr_Skip_MLC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  return fixed_pages::SkipFixedPages(*this, blk, page, mode, data, info, kPages);
}

bool BBMgr_Skip_MLC::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  return fixed_pages::LeftOut(*this, kPages, k, out);
}
