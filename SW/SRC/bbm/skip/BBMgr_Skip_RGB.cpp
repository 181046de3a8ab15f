#include "bbm/skip/BBMgr_Skip_RGB.h"

#include "bbm/skip/BBMgr_Skip_Ralvenor.h"
#include "ose.h"

namespace {
const char* const kFile = skipfiles::kRGB;
const u32 kMarkEntries[] = {5};

// An absent setting is reported and leaves the value as it was.
void ReadRequired(FlashProgAPI* api, const char* name, const char* missing, u32* value, u16 line) {
  u32 v = 0;
  if (api->SFValueGet(name, &v))
    *value = v;
  else
    LM_Phapi::ExcErrorMsg(553, line, kFile, missing);
}
}  // namespace

BBMgr_Skip_RGB::BBMgr_Skip_RGB(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max, u32 page_size,
                               u32 spare_sz, FlashProgAPI* flashapi_p, unsigned char dev_word_bits,
                               u32 die_avail_start, u32 die_data_start, u32 die_avail_end, u32 die_data_end,
                               u32 whole_avail_size, u32 bad_blk_mark_offset)
    : SkipOnMgr(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p, dev_word_bits,
                die_avail_start, die_data_start, die_avail_end, die_data_end, whole_avail_size, bad_blk_mark_offset),
      m_protected_blk_start(0),
      m_protected_blk_size(0),
      m_pSpecialBBmark(nullptr) {}

BBMgr_Skip_RGB::~BBMgr_Skip_RGB() {
  ose::dbgprintf("BBMgr_Skip_RGB: dtor\n");
  if (m_pSpecialBBmark) m_flashapi_p->MemFree(m_pSpecialBBmark);
  m_pSpecialBBmark = nullptr;
}

BadBlockMgr* BBMgr_Skip_RGB::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_RGB>(params); }

void BBMgr_Skip_RGB::Initialize() {
  ose::dbgprintf("BBMgr_Skip_RGB::Initialize ()\n");
  BadBlockMgr::Initialize();
  BBMgr_Skip_Ralvenor::LargePageCheck(this, kFile);
  ReadRequired(m_flashapi_p, m_spec_func_needed_good_blk_start,
               "Missed Special Feature 'Required good block area: Start block'", &m_protected_blk_start, __LINE__);
  ReadRequired(m_flashapi_p, m_spec_func_needed_good_blk_size,
               "Missed Special Feature 'Required good block area: Number of blocks'", &m_protected_blk_size, __LINE__);
  ose::dbgprintf("RequiredGood Block start=#%d, Number of Required good block=#%d\n",
                 static_cast<int>(m_protected_blk_start), static_cast<int>(m_protected_blk_size));
  if (!m_pSpecialBBmark)
    m_pSpecialBBmark = BBMgr_Skip_Ralvenor::MarkListBuild(this, SPECIAL_BBMARK_LOW_GOOD, kMarkEntries,
                                                          sizeof kMarkEntries / sizeof kMarkEntries[0], kFile);
}

int BBMgr_Skip_RGB::ReportBadBlock(u16 dut_mask, u32 blk) {
  return BBMgr_Skip_Ralvenor::ProtectedReport(this, dut_mask, blk, m_protected_blk_start, m_protected_blk_size,
                                              "BBMgr_Skip_RGB");
}

BBM_REGISTER_SCHEME("Skip with Required Good Blocks", 0x5E, "..\\BBMgr_Skip_RGB", &BBMgr_Skip_RGB::Construct)
