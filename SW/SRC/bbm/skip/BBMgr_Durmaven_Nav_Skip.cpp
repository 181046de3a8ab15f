#include "bbm/skip/BBMgr_Durmaven_Nav_Skip.h"

#include "LM_Phapi.h"
#include "bbm/BadBlockMarkList.h"
#include "bbm/skip/SkipCommon.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Durmaven_Nav_Skip";
}

BBMgr_Durmaven_Nav_Skip::~BBMgr_Durmaven_Nav_Skip() {
  ose::dbgprintf("BBMgr_Durmaven_Nav_Skip: dtor\n");
  if (m_pSpecialBBmark) m_flashapi_p->MemFree(m_pSpecialBBmark);
  m_pSpecialBBmark = nullptr;
}

BadBlockMgr* BBMgr_Durmaven_Nav_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Durmaven_Nav_Skip>(params);
}

void BBMgr_Durmaven_Nav_Skip::Initialize() {
  if (!m_pSpecialBBmark) {
    m_pSpecialBBmark = mark_list::AllocList(m_flashapi_p, kEntries);
    if (m_dev_word_size != 1) mark_list::RaiseWidthError(kFile, __LINE__);
    else if (m_pSpecialBBmark) m_pSpecialBBmark[5] = SPECIAL_BBMARK_LOW_GOOD;
  }
  BadBlockMgr::Initialize();
}

int BBMgr_Durmaven_Nav_Skip::BlockNumTranslate(u32 blk, u32* phys) {
  u64 walked[4];
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) walked[i] = SkipWalk(i, blk, 0);
  return skip_common::StoreWalks(walked, phys, m_dev_blocks, kFile, __LINE__);
}

u32 BBMgr_Durmaven_Nav_Skip::NumBlocksProgGet() { return skip_common::ProgBlocks(*this); }

BBM_REGISTER_SCHEME("Durmaven Navigation large blocks", 0x96, "..\\BBMgr_Durmaven_Nav_Skip",
                    &BBMgr_Durmaven_Nav_Skip::Construct)
