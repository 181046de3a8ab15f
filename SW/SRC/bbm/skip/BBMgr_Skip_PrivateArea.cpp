#include "bbm/skip/BBMgr_Skip_PrivateArea.h"

#include "bbm/skip/ProtectedArea.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip Bad Blocks within PrivateArea", 0x6B, "..\\BBMgr_Skip_PrivateArea", &BBMgr_Skip_PRA::Construct)

BBMgr_Skip_PRA::~BBMgr_Skip_PRA() { ose::dbgprintf("BBMgr_Skip_PRA: dtor\n"); }

BadBlockMgr* BBMgr_Skip_PRA::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_PRA>(params); }

const char* BBMgr_Skip_PRA::File() const { return kSchemeFile; }

void BBMgr_Skip_PRA::Initialize() {
  ose::dbgprintf("BBMgr_Skip_PRA::Initialize ()\n");
  BadBlockMgr::Initialize();
  protected_area::LargePageCheck(*this, kSchemeFile);
  m_private_area_blocks = 33;
  if (!m_flashapi_p->SFValueGet("Blocks of Private Area", &m_private_area_blocks)) {
    m_private_area_blocks = 33;
    SchemeRaise(bbm_err::kParameter, __LINE__, "Missed Special Feature 'Blocks of Private Area'");
  }
  if (m_private_area_blocks > m_dev_blocks - m_blk_bad_max)
    SchemeRaise(bbm_err::kParameter, __LINE__, "the value of 'Blocks of Private Area' is over range!");
  ose::dbgprintf("Blocks of Private Area=#%d\n", static_cast<int>(m_private_area_blocks));
}

u32 BBMgr_Skip_PRA::NumBlocksProgGet() {
  return m_img_blocks < m_private_area_blocks ? m_img_blocks : m_private_area_blocks;
}
