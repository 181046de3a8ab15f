#include "bbm/BBMgr_None.h"

#include "LM_Phapi.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_None";
}

BBMgr_None::BBMgr_None(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                       u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits, u32 die_avail_start,
                       u32 die_data_start, u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                       u32 bad_blk_mark_offset)
    : BadBlockMgr(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p, dev_word_bits,
                  die_avail_start, die_data_start, die_avail_end, die_data_end, whole_avail_size,
                  bad_blk_mark_offset) {
  MarkOffsetRule(this, kFile);
}

BBMgr_None::~BBMgr_None() { ose::dbgprintf("BBMgr_None: dtor\n"); }

BadBlockMgr* BBMgr_None::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_None>(params); }

void BBMgr_None::MarkOffsetRule(BadBlockMgr* mgr, const char* file) {
  u32 v = 0;
  if (!mgr->m_flashapi_p->SFValueGet("Bad Block Marker Offset", &v) || v != 1) return;
  if (mgr->m_page_size == 2048)
    mgr->m_bad_blk_mark_offset = 48;
  else
    LM_Phapi::ExcErrorMsg(553, __LINE__, file, "Invalid setting for \"BB Marker Offset\"");
}

int BBMgr_None::BlockNumTranslate(u32 blk, u32* phys) {
  // A read-back count beyond the device must not name a block past its end.
  const u32 b = blk < m_dev_blocks ? blk : kNoBlock;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) phys[i] = b;
  return b == kNoBlock;
}

u32 BBMgr_None::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }
u32 BBMgr_None::NumBlocksReadGet() { return m_img_blocks; }
int BBMgr_None::BadBlocksReadNotify() { return 0; }

BBM_REGISTER_SCHEME("None", 0x0, "..\\BBMgr_None", &BBMgr_None::Construct)
