#include "bbm/skip/BBMgr_Skip_PrivateArea.h"

#include "LM_Phapi.h"
#include "bbm/skip/SkipCommon.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Skip_PrivateArea";
}

BBMgr_Skip_PRA::~BBMgr_Skip_PRA() { ose::dbgprintf("BBMgr_Skip_PRA: dtor\n"); }

BadBlockMgr* BBMgr_Skip_PRA::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_PRA>(params); }

void BBMgr_Skip_PRA::Initialize() {
  ose::dbgprintf("BBMgr_Skip_PRA::Initialize ()\n");
  BadBlockMgr::Initialize();
  if (m_spare_sz != 64)
    LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, "Only Large page devices supportted by this BBM now");
  m_private_area_blocks = 33;
  if (!m_flashapi_p->SFValueGet("Blocks of Private Area", &m_private_area_blocks)) {
    m_private_area_blocks = 33;
    LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, "Missed Special Feature 'Blocks of Private Area'");
  }
  if (m_private_area_blocks > m_dev_blocks - m_blk_bad_max)
    LM_Phapi::ExcErrorMsg(553, __LINE__, kFile, "the value of 'Blocks of Private Area' is over range!");
  ose::dbgprintf("Blocks of Private Area=#%d\n", static_cast<int>(m_private_area_blocks));
}

u32 BBMgr_Skip_PRA::NumBlocksProgGet() {
  return m_img_blocks < m_private_area_blocks ? m_img_blocks : m_private_area_blocks;
}

int BBMgr_Skip_PRA::BlockNumTranslate(u32 blk, u32* phys, u32 start) {
  u64 walked[4];
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) walked[i] = SkipWalk(i, blk, start);
  return skip_common::StoreWalks(walked, phys, m_dev_blocks, kFile, __LINE__);
}

BBM_REGISTER_SCHEME("Skip Bad Blocks within PrivateArea", 0x6B, "..\\BBMgr_Skip_PrivateArea", &BBMgr_Skip_PRA::Construct)
