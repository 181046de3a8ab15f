#include "bbm/skip/BBMgr_Durmaven_Nav_Skip.h"

#include "bbm/BadBlockMarkList.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Durmaven Navigation large blocks", 0x96, "..\\BBMgr_Durmaven_Nav_Skip",
                    &BBMgr_Durmaven_Nav_Skip::Construct)

namespace {
using namespace mark_list;
// Spare byte 5 on an 8-bit bus; no other bus width is served.
const MarkAt kByteMarks[] = {{5, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkLayout kMarks = {.length = kFixedLength,
                           .entries = BBMgr_Durmaven_Nav_Skip::kEntries,
                           .byte_bus = {.marks = kByteMarks, .n = 1},
                           .word_bus = {.supported = false}};
}  // namespace

BBMgr_Durmaven_Nav_Skip::~BBMgr_Durmaven_Nav_Skip() { ose::dbgprintf("BBMgr_Durmaven_Nav_Skip: dtor\n"); }

BadBlockMgr* BBMgr_Durmaven_Nav_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Durmaven_Nav_Skip>(params);
}

void BBMgr_Durmaven_Nav_Skip::Initialize() {
  if (!m_pSpecialBBmark) m_pSpecialBBmark = BuildMarkList(*this, kMarks, kSchemeFile);
  BadBlockMgr::Initialize();
}

int BBMgr_Durmaven_Nav_Skip::BlockNumTranslate(u32 blk, u32* phys) {
  return SkipTranslate(blk, phys, 0, kAllDuts, kSchemeFile, __LINE__);
}
