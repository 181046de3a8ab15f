#include "bbm/reserved/BBMgr_Sorvanix.h"

#include "bbm/EccGen3.h"
#include "ose.h"

BBM_REGISTER_SCHEME("SORVANG", 0xDA, "..\\BBMgr_Sorvanix", &BBMgrSORVANG::Construct)

namespace {
const RbaRules kRules = {.file = kSchemeFile,
                         .copy_file = kSchemeFile,
                         .range_lines = {256, 259, 262, 266},
                         .numbers = RbaRules::kLittle16,
                         .magic = 0x7E81u,
                         .fill = 0xFF,
                         .count_listed = false,
                         .count_consumed = true,
                         .zero_pages = false,
                         .block0_line = false,
                         .copies = RbaRules::kFixed};
constexpr u32 kCodeAt = 6;
}  // namespace

BBMgrSORVANG::~BBMgrSORVANG() { ose::dbgprintf("BBMgrSORVANG: dtor\n"); }
BadBlockMgr* BBMgrSORVANG::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgrSORVANG>(p); }
const RbaRules& BBMgrSORVANG::Rules() const { return kRules; }

void BBMgrSORVANG::Initialize() {
  // Below 22 blocks the positions wrap past the device end and are refused.
  m_usRBAStart = m_dev_blocks - m_dev_blocks / 1024 * 20 - 2;
  m_usRBABlocks = m_dev_blocks - m_usRBAStart - 2;
  m_usUBAStart = 0;
  m_usUBABlocks = m_usRBAStart - 1;
  // The last two blocks on every device size.
  m_usBBTBlock = m_dev_blocks - 2;
  m_usBBTDupBlock = m_dev_blocks - 1;
  InitializeArea();
}

void BBMgrSORVANG::DeselectedRange(u32& from, u32& to) const {
  from = m_usRBAStart;
  to = m_dev_blocks - 2;
}

bool BBMgrSORVANG::PageLayoutFits() const { return m_mainarea_sz_bytes >= 512 && m_spare_sz_bytes >= kCodeAt + 3; }

void BBMgrSORVANG::SpareCode(unsigned char* page) { EccGen_S(page, page + m_mainarea_sz_bytes + kCodeAt); }
