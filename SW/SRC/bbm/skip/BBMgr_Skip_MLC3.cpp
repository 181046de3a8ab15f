#include "bbm/skip/BBMgr_Skip_MLC3.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip bad blocks MLC3", 0x8B, "..\\BBMgr_Skip_MLC3", &BBMgr_Skip_MLC3::Construct)

BBMgr_Skip_MLC3::~BBMgr_Skip_MLC3() {
  ose::dbgprintf("BBMgr_Skip_MLC3: dtor\n");
  blank_page::DeleteBlank(m_blank_page, m_page_sz_bytes);
}

BadBlockMgr* BBMgr_Skip_MLC3::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MLC3>(params); }

const char* BBMgr_Skip_MLC3::File() const { return kSchemeFile; }

int BBMgr_Skip_MLC3::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  blank_page::SkipWhileProgramming(m_flashapi_p, m_blank_page, m_page_sz_bytes, data, blk, page);
  return result;
}
