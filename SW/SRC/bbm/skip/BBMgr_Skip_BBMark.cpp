#include "bbm/skip/BBMgr_Skip_BBMark.h"

#include "bbm/BadBlockMarkList.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip with Specail Bad Block Mark", 0x3C, "..\\BBMgr_Skip_BBMark", &BBMgr_Skip_BBMark::Construct)

namespace {
using namespace mark_list;
// Words 0, 5 and the user's offset; on a 16-bit bus the mask picks the code and
// words 1 to 4 never carry one. An absent offset names word 0.
const MarkAt kByteMarks[] = {{0, SPECIAL_BBMARK_LOW_GOOD, kAlways},
                             {5, SPECIAL_BBMARK_LOW_GOOD, kAlways},
                             {kUserEntry, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkAt kWordMarks[] = {{0, kMaskCode, kAlways},
                             {5, kMaskCode, kAlways},
                             {kUserEntry, kMaskCode, kAlways},
                             {1, SPECIAL_BBMARK_SKIP, kAlways},
                             {2, SPECIAL_BBMARK_SKIP, kAlways},
                             {3, SPECIAL_BBMARK_SKIP, kAlways},
                             {4, SPECIAL_BBMARK_SKIP, kAlways}};
const MarkLayout kMarks = {.length = kFixedLength,
                           .entries = BBMgr_Skip_BBMark::kEntries,
                           .byte_bus = {.marks = kByteMarks, .n = 3},
                           .word_bus = {.marks = kWordMarks, .n = 7},
                           .user = kOffsetMasks};
}  // namespace

BBMgr_Skip_BBMark::~BBMgr_Skip_BBMark() { ose::dbgprintf("BBMgr_Skip_BBMark: dtor\n"); }

BadBlockMgr* BBMgr_Skip_BBMark::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_BBMark>(params); }

const char* BBMgr_Skip_BBMark::File() const { return kSchemeFile; }

void BBMgr_Skip_BBMark::Initialize() {
  BadBlockMgr::Initialize();
  // A repeated Initialize keeps the first list and reads no settings.
  if (!m_pSpecialBBmark) m_pSpecialBBmark = BuildMarkList(*this, kMarks, kSchemeFile);
}
