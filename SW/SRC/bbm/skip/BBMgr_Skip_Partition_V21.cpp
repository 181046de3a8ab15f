#include "bbm/skip/BBMgr_Skip_Partition_V21.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip with Partition V21 style", 0xD7, "..\\BBMgr_Skip_Partition_V21",
                    &BBMgr_SkipMPF_V21::Construct)

namespace {
const SkipMPFModel::Variant kVariant = {.file = kSchemeFile};
}

BBMgr_SkipMPF_V21::~BBMgr_SkipMPF_V21() { ose::dbgprintf("BBMgr_SkipMPF_V21: dtor\n"); }

BadBlockMgr* BBMgr_SkipMPF_V21::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_SkipMPF_V21>(params);
}

const SkipMPFModel::Variant& BBMgr_SkipMPF_V21::Var() const { return kVariant; }

void BBMgr_SkipMPF_V21::BeforePartitions() {
  u32 v = 0;
  if (m_flashapi_p->SFValueGet("SWP: Special Range Start Block", &v)) m_dwSpecialRangeStart = v;
  if (m_flashapi_p->SFValueGet("SWP: Special Range End Block", &v)) m_dwSpecialRangeEnd = v;
  if (((m_dwSpecialRangeEnd - m_dwSpecialRangeStart + 1) & 1u) != 0)
    SchemeRaise(bbm_err::kParameter, __LINE__, "The special Range must have even number of blocks!");
}

bool BBMgr_SkipMPF_V21::PairRange(u32& lo, u32& hi) const {
  lo = m_dwSpecialRangeStart;
  hi = m_dwSpecialRangeEnd;
  return true;
}
