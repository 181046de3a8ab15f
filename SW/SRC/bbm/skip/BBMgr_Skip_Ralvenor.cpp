#include "bbm/skip/BBMgr_Skip_Ralvenor.h"

#include "bbm/BadBlockMarkList.h"
#include "bbm/skip/ProtectedArea.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip_Ralvenor", 0x58, "..\\BBMgr_Skip_Ralvenor", &BBMgr_Skip_Ralvenor::Construct)

namespace {
using namespace mark_list;
// One entry per spare word; the low byte of byte 5 of each 16-byte group.
const MarkAt kByteMarks[] = {{5, SPECIAL_BBMARK_LOW_BAD, kAlways},
                             {21, SPECIAL_BBMARK_LOW_BAD, kAlways},
                             {37, SPECIAL_BBMARK_LOW_BAD, kAlways},
                             {53, SPECIAL_BBMARK_LOW_BAD, kAlways}};
const MarkAt kWordMarks[] = {{0, SPECIAL_BBMARK_WORD_GOOD, kAlways}};
const MarkLayout kMarks = {
    .length = kSpareWords, .byte_bus = {.marks = kByteMarks, .n = 4}, .word_bus = {.marks = kWordMarks, .n = 1}};
}  // namespace

BBMgr_Skip_Ralvenor::~BBMgr_Skip_Ralvenor() { ose::dbgprintf("BBMgr_Skip_Ralvenor: dtor\n"); }

BadBlockMgr* BBMgr_Skip_Ralvenor::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_Ralvenor>(params);
}

const char* BBMgr_Skip_Ralvenor::File() const { return kSchemeFile; }

void BBMgr_Skip_Ralvenor::Initialize() {
  ose::dbgprintf("BBMgr_Skip_Ralvenor::Initialize ()\n");
  BadBlockMgr::Initialize();
  protected_area::LargePageCheck(*this, kSchemeFile);
  m_protected_blk_start = 0;
  m_protected_blk_size = 10;
  if (!m_pSpecialBBmark) m_pSpecialBBmark = BuildMarkList(*this, kMarks, kSchemeFile);
}

int BBMgr_Skip_Ralvenor::ReportBadBlock(u16 dut_mask, u32 blk) {
  return protected_area::ProtectedReport(*this, dut_mask, blk, m_protected_blk_start, m_protected_blk_size,
                                         "BBMgr_Skip_Ralvenor");
}
