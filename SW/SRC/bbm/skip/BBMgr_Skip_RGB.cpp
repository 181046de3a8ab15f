#include "bbm/skip/BBMgr_Skip_RGB.h"

#include "bbm/BadBlockMarkList.h"
#include "bbm/skip/ProtectedArea.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip with Required Good Blocks", 0x5E, "..\\BBMgr_Skip_RGB", &BBMgr_Skip_RGB::Construct)

namespace {
using namespace mark_list;
const MarkAt kByteMarks[] = {{5, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkAt kWordMarks[] = {{0, SPECIAL_BBMARK_WORD_GOOD, kAlways}};
const MarkLayout kMarks = {
    .length = kSpareWords, .byte_bus = {.marks = kByteMarks, .n = 1}, .word_bus = {.marks = kWordMarks, .n = 1}};

// An absent setting is reported and leaves the value as it was.
void ReadRequired(FlashProgAPI* api, const char* name, const char* missing, u32* value, int line) {
  u32 v = 0;
  if (api->SFValueGet(name, &v))
    *value = v;
  else
    SchemeRaise(bbm_err::kParameter, line, missing);
}
}  // namespace

BBMgr_Skip_RGB::~BBMgr_Skip_RGB() { ose::dbgprintf("BBMgr_Skip_RGB: dtor\n"); }

BadBlockMgr* BBMgr_Skip_RGB::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_RGB>(params); }

const char* BBMgr_Skip_RGB::File() const { return kSchemeFile; }

void BBMgr_Skip_RGB::Initialize() {
  ose::dbgprintf("BBMgr_Skip_RGB::Initialize ()\n");
  BadBlockMgr::Initialize();
  protected_area::LargePageCheck(*this, kSchemeFile);
  ReadRequired(m_flashapi_p, m_spec_func_needed_good_blk_start,
               "Missed Special Feature 'Required good block area: Start block'", &m_protected_blk_start, __LINE__);
  ReadRequired(m_flashapi_p, m_spec_func_needed_good_blk_size,
               "Missed Special Feature 'Required good block area: Number of blocks'", &m_protected_blk_size, __LINE__);
  ose::dbgprintf("RequiredGood Block start=#%d, Number of Required good block=#%d\n",
                 static_cast<int>(m_protected_blk_start), static_cast<int>(m_protected_blk_size));
  if (!m_pSpecialBBmark) m_pSpecialBBmark = BuildMarkList(*this, kMarks, kSchemeFile);
}

int BBMgr_Skip_RGB::ReportBadBlock(u16 dut_mask, u32 blk) {
  return protected_area::ProtectedReport(*this, dut_mask, blk, m_protected_blk_start, m_protected_blk_size,
                                         "BBMgr_Skip_RGB");
}
