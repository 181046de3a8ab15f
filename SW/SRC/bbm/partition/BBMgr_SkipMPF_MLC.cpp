#include "bbm/partition/BBMgr_SkipMPF_MLC.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Multiple Parition Skip for MLC", 0x99, "..\\BBMgr_SkipMPF_MLC", &BBMgr_SkipMPF_MLC::Construct)

const MPFModel::Variant BBMgr_SkipMPF_MLC::kVariant = {.file = kSchemeFile, .marks = &mark_list::kPartitionMarks64};

BBMgr_SkipMPF_MLC::~BBMgr_SkipMPF_MLC() {
  ose::dbgprintf("BBMgr_SkipMPF_MLC: dtor\n");
  blank_page::DeleteBlank(m_blank_page, m_page_sz_bytes);
}

BadBlockMgr* BBMgr_SkipMPF_MLC::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_SkipMPF_MLC>(params); }

int BBMgr_SkipMPF_MLC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                   ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  blank_page::SkipWhileProgramming(m_flashapi_p, m_blank_page, m_page_sz_bytes, data, blk, page);
  return result;
}
