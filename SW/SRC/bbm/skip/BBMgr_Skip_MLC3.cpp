#include "bbm/skip/BBMgr_Skip_MLC3.h"

#include <cstring>

#include "ModHeap.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip bad blocks MLC3", 0x8B, "..\\BBMgr_Skip_MLC3", &BBMgr_Skip_MLC3::Construct)

unsigned char* BBMgr_Skip_MLC3::BlankPage(u32 bytes) {
  unsigned char* p = modheap::NewArray<unsigned char>(bytes);
  if (p) std::memset(p, 0xFF, bytes);
  return p;
}

BBMgr_Skip_MLC3::~BBMgr_Skip_MLC3() {
  ose::dbgprintf("BBMgr_Skip_MLC3: dtor\n");
  modheap::DeleteArray(m_blank_page, m_page_sz_bytes);
}

BadBlockMgr* BBMgr_Skip_MLC3::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_MLC3>(params); }

const char* BBMgr_Skip_MLC3::File() const { return kSchemeFile; }

int BBMgr_Skip_MLC3::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  const u32* op = m_flashapi_p->CurrentOpGet();
  // Only a program leaves a blank page out; a verify compares it with the 0xFF it holds.
  if (!op || *op != AlgorithmTypes::DEV_OP_PROGRAM || !data[0] || !m_blank_page) return result;
  if (std::memcmp(data[0], m_blank_page, m_page_sz_bytes) != 0) return result;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = nullptr;
  ose::dbgprintf("Page Skip on Blk = %d, Page = %d\n", static_cast<int>(blk), static_cast<int>(page));
  return result;
}
