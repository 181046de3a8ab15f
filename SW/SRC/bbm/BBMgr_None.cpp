#include "bbm/BBMgr_None.h"

#include "bbm/MarkOffsetRule.h"
#include "ose.h"

BBM_REGISTER_SCHEME("None", 0x0, "..\\BBMgr_None", &BBMgr_None::Construct)

BBMgr_None::~BBMgr_None() { ose::dbgprintf("BBMgr_None: dtor\n"); }

BadBlockMgr* BBMgr_None::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_None>(params); }

void BBMgr_None::AfterPlacement() { ApplyMarkOffsetRule(*this, 48, kSchemeFile); }

int BBMgr_None::BlockNumTranslate(u32 blk, u32* phys) {
  // A read-back count beyond the device names a block past its end: kept, the
  // engine addresses no such block.
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) phys[i] = blk;
  return blk >= m_dev_blocks;
}

u32 BBMgr_None::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }
u32 BBMgr_None::NumBlocksReadGet() { return m_img_blocks; }
int BBMgr_None::BadBlocksReadNotify() { return 0; }
