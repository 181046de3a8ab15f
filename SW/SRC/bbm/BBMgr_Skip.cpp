#include "bbm/BBMgr_Skip.h"

#include "LM_Phapi.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Skip";
}

BBMgr_Skip::~BBMgr_Skip() { ose::dbgprintf("BBMgr_Skip: dtor\n"); }

BadBlockMgr* BBMgr_Skip::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip>(params); }

int BBMgr_Skip::BlockNumTranslate(u32 blk, u32* phys) { return BlockNumTranslate(blk, phys, 0); }

int BBMgr_Skip::BlockNumTranslate(u32 blk, u32* phys, u32 start) {
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const u64 p = SkipWalk(i, blk, start);
    if (p < m_dev_blocks) {
      phys[i] = static_cast<u32>(p);
      continue;
    }
    // Past the device end there is no block to give, on any socket.
    LM_Phapi::ExcErrorMsg(40, __LINE__, kFile, nullptr);
    phys[i] = kNoBlock;
    result = 1;
  }
  return result;
}

u32 BBMgr_Skip::NumBlocksProgGet() {
  const u32 usable = m_dev_blocks - m_blk_bad_max;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

u32 BBMgr_Skip::NumBlocksReadGet() { return NumBlocksProgGet(); }

BBM_REGISTER_SCHEME("Skip Bad Blocks", 0x1, "..\\BBMgr_Skip", &BBMgr_Skip::Construct)
