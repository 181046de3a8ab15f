#include "bbm/controller/BBMgr_MPF_IECC.h"

#include <cstdio>

#include "ose.h"

BBM_REGISTER_SCHEME("MPF IECC", 0x101, "..\\BBMgr_MPF_IECC", &BBMgr_MPF_IECC::Construct)

namespace {
const TemplateVariant kVariant = {.class_name = "BBMgr_MPF_IECC", .file = kSchemeFile};
// Without the setting no block gets the internal ECC: the engine's own
// correction stays as configured.
constexpr u32 kNoInternalEcc = 0xFFFFFFFFu;
}  // namespace

BBMgr_MPF_IECC::~BBMgr_MPF_IECC() { ose::dbgprintf("BBMgr_MPF_IECC: dtor\n"); }
BadBlockMgr* BBMgr_MPF_IECC::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_MPF_IECC>(p); }
const TemplateVariant& BBMgr_MPF_IECC::Var() const { return kVariant; }

void BBMgr_MPF_IECC::ReadSettingsAndBanner() {
  m_dwDebugLevel = 1;
  m_flashapi_p->SFValueGet("Debug Messages in Eventlog", &m_dwDebugLevel);
  m_dwIntEccStartBlock = kNoInternalEcc;
  m_flashapi_p->SFValueGet("Internal ECC Starting Block #", &m_dwIntEccStartBlock);
  // No table partition: every used partition is announced from Start and skip-mapped.
  m_dwBBTEnabled = 1;
  std::snprintf(m_szMsg, sizeof m_szMsg, "BBMgr_MPF_IECC was built on %s %s  Int. ECC Block# :%d dbg:%d", __DATE__,
                __TIME__, m_dwIntEccStartBlock, m_dwDebugLevel);
  Log();
}

int BBMgr_MPF_IECC::QueryExpOnChipECCState(int blk) {
  return static_cast<u32>(blk) < m_dwIntEccStartBlock ? 0 : 0xF;
}
