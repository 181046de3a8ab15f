#include "bbm/skip/BBMgr_Block0Only.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Block 0 Only", 0xD1, "..\\BBMgr_Block0Only", &BBMgr_Block0OnlyType::Construct)

using namespace AlgorithmTypes;

BBMgr_Block0OnlyType::~BBMgr_Block0OnlyType() { ose::dbgprintf("BBMgr_Block0OnlyType: dtor\n"); }

BadBlockMgr* BBMgr_Block0OnlyType::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Block0OnlyType>(params);
}

void BBMgr_Block0OnlyType::AfterPlacement() { ose::dbgprintf("BBMgr_Block0OnlyType: construct\n"); }

void BBMgr_Block0OnlyType::Initialize() {
  ose::dbgprintf("*******StdNand was built at %s*******************\n", __TIME__);
  BadBlockMgr::Initialize();
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, 0, true);
  // The last block is switched off too: skipped onward it would land past the
  // device end on any socket with a bad block.
  for (u32 b = 1; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  m_flashapi_p->SectorSelectUpdate();
}

const char* BBMgr_Block0OnlyType::File() const { return kSchemeFile; }

bool BBMgr_Block0OnlyType::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  if (k != 0 || m_img_blocks < 2) return false;
  *out = {1, m_img_blocks - 1, 0, m_pages_per_blk, "only logical block 0 is programmed"};
  return true;
}
