#include "bbm/reserved/BBMgr_EMP_SDKR2A.h"

#include <cstdio>

#include "bbm/BadBlockMarkList.h"
#include "ose.h"

BBM_REGISTER_SCHEME("EMP File System for SDKR2A", 0x92, "..\\BBMgr_EMP_SDKR2A", &BBMgr_EMP_SDKR2A::Construct)

using namespace AlgorithmTypes;

namespace {
using namespace mark_list;
// Words 0, 1 and 5 on either bus; words 2 to 4 are not examined.
const MarkAt kMarks[] = {
    {0, SPECIAL_BBMARK_LOW_GOOD, kAlways}, {1, SPECIAL_BBMARK_LOW_GOOD, kAlways}, {5, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkLayout kLayout = {.length = kFixedLength,
                            .entries = BBMgr_EMP_SDKR2A::kMarkEntries,
                            .byte_bus = {.marks = kMarks, .n = 3},
                            .word_bus = {.marks = kMarks, .n = 3}};
}  // namespace

BadBlockMgr* BBMgr_EMP_SDKR2A::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_EMP_SDKR2A>(params); }

BBMgr_EMP_SDKR2A::~BBMgr_EMP_SDKR2A() { ose::dbgprintf("BBMgr_EMP_SDKR2A:\tdtor\n"); }

void BBMgr_EMP_SDKR2A::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_pSpecialBBmark) m_pSpecialBBmark = BuildMarkList(*this, kLayout, kSchemeFile);
}

int BBMgr_EMP_SDKR2A::BlockNumTranslate(u32 blk, u32* phys) {
  return SkipTranslate(blk, phys, 0, kAllDuts, kSchemeFile, __LINE__);
}

int BBMgr_EMP_SDKR2A::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                  ImagePageInfo& info) {
  mode = DATA_MODE_COMMON;
  return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
}

int BBMgr_EMP_SDKR2A::BadBlocksReadNotify() {
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  int gone = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 k = 0; k < ListedCount(s); ++k) {
      const u32 b = ListedBlock(s, k);
      if (b > 1) continue;
      char msg[48];
      std::snprintf(msg, sizeof msg, b == 0 ? "\tMBBS block of DUT%d\tis bad\n" : "\tIFBS block of DUT%d\tis bad\n",
                    s + 1);
      if (FailSockets(static_cast<u8>(1u << s), msg, 0, 0)) gone = 1;
    }
  }
  return gone;
}
