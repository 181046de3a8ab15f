#include "bbm/skip/BBMgr_Skip_MLC5.h"

#include "bbm/skip/FixedPageSkip.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip bad blocks MLC5", 0xBA, "..\\BBMgr_Skip_MLC5", &BBMgr_Skip_MLC5::Construct)

BBMgr_Skip_MLC5::~BBMgr_Skip_MLC5() { ose::dbgprintf("BBMgr_Skip_MLC5: dtor\n"); }

BadBlockMgr* BBMgr_Skip_MLC5::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MLC5>(params); }

const char* BBMgr_Skip_MLC5::File() const { return kSchemeFile; }

int BBMgr_Skip_MLC5::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  return fixed_pages::SkipFixedPages(*this, blk, page, mode, data, info, fixed_pages::kMlc2Pages);
}

bool BBMgr_Skip_MLC5::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  return fixed_pages::LeftOut(*this, fixed_pages::kMlc2Pages, k, out);
}
