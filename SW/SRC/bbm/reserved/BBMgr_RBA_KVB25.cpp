#include "bbm/reserved/BBMgr_RBA_KVB25.h"

#include "bbm/bbt/nand_calculate_ecc_BRCM_bch.h"
#include "ose.h"

BBM_REGISTER_SCHEME("RBAKVB25", 0x113, "..\\BBMgr_RBA_KVB25", &BBMgrRBAKVB25::Construct)

namespace {
const RbaRules kRules = {.file = kSchemeFile, .copy_file = kSchemeFile, .range_lines = {306, 309, 312, 315}};
}  // namespace

BBMgrRBAKVB25::~BBMgrRBAKVB25() { ose::dbgprintf("BBMgrRBAKVB25: dtor\n"); }
BadBlockMgr* BBMgrRBAKVB25::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgrRBAKVB25>(p); }
const RbaRules& BBMgrRBAKVB25::Rules() const { return kRules; }

void BBMgrRBAKVB25::SetPositions(u32 scale) {
  m_usUBAStart = 0;
  m_usBBTBlock = 1976 * scale;
  m_usRBAStart = 1984 * scale;
  m_usBBTDupBlock = m_usBBTBlock + 1;
  m_usUBABlocks = 1976 * scale;
  m_usRBABlocks = m_dev_blocks - m_usRBAStart;
}

void BBMgrRBAKVB25::Initialize() {
  SetPositions(1);
  InitializeArea();
}

void BBMgrRBAKVB25::DeselectedRange(u32& from, u32& to) const {
  from = m_usBBTBlock;
  to = m_dev_blocks;
}

void BBMgrRBAKVB25::SpareCode(unsigned char* page) { GenEccReConstruct(page, m_mainarea_sz_bytes); }
