#include "bbm/skip/BBMgr_Oskary_Nav_Skip.h"

#include "LM_Phapi.h"
#include "bbm/skip/SkipCommon.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Oskary_Nav_Skip";
}

BBMgr_Oskary_Nav_Skip::~BBMgr_Oskary_Nav_Skip() { ose::dbgprintf("BBMgr_Oskary_Nav_Skip: dtor\n"); }

BadBlockMgr* BBMgr_Oskary_Nav_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Oskary_Nav_Skip>(params);
}

int BBMgr_Oskary_Nav_Skip::BlockNumTranslate(u32 blk, u32* phys) {
  u64 walked[4];
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) walked[i] = SkipWalk(i, blk, 0);
  return skip_common::StoreWalks(walked, phys, m_dev_blocks, kFile, __LINE__);
}

u32 BBMgr_Oskary_Nav_Skip::NumBlocksProgGet() { return skip_common::ProgBlocks(*this); }

BBM_REGISTER_SCHEME("Oskary Navigation Skip", 0x17, "..\\BBMgr_Oskary_Nav_Skip", &BBMgr_Oskary_Nav_Skip::Construct)
