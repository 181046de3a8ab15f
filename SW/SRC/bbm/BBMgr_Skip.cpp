#include "bbm/BBMgr_Skip.h"

#include "LM_Phapi.h"
#include "bbm/skip/SkipCommon.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Skip";
}

BBMgr_Skip::~BBMgr_Skip() { ose::dbgprintf("BBMgr_Skip: dtor\n"); }

BadBlockMgr* BBMgr_Skip::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip>(params); }

int BBMgr_Skip::BlockNumTranslate(u32 blk, u32* phys) { return BlockNumTranslate(blk, phys, 0); }

int BBMgr_Skip::BlockNumTranslate(u32 blk, u32* phys, u32 start) {
  u64 walked[MAX_SOCKET_NUM];
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) walked[i] = SkipWalk(i, blk, start);
  // Past the device end there is no block to give, on any socket.
  return skip_common::StoreWalks(walked, phys, m_dev_blocks, kFile, __LINE__);
}

u32 BBMgr_Skip::NumBlocksProgGet() { return skip_common::ProgBlocks(*this); }

u32 BBMgr_Skip::NumBlocksReadGet() { return NumBlocksProgGet(); }

BBM_REGISTER_SCHEME("Skip Bad Blocks", 0x1, "..\\BBMgr_Skip", &BBMgr_Skip::Construct)
