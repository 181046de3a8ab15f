#include "bbm/skip/BBMgr_Skip_Partition_V21.h"

#include "LM_Phapi.h"

#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Skip_Partition_V21";
const SkipMPFModel::Variant kVariant = {kFile, 28, false, true, true, false};
}  // namespace

BBMgr_SkipMPF_V21::BBMgr_SkipMPF_V21(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max,
                                     u32 page_size, u32 spare_sz, FlashProgAPI* flashapi_p,
                                     unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
                                     u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                                     u32 bad_blk_mark_offset)
    : SkipMPFModel(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p,
                   dev_word_bits, die_avail_start, die_data_start, die_avail_end, die_data_end, whole_avail_size,
                   bad_blk_mark_offset),
      m_dwSpecialRangeStart(509),
      m_dwSpecialRangeEnd(3708) {}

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
    LM_Phapi::ExcErrorMsg(553, static_cast<u16>(__LINE__), kFile, "The special Range must have even number of blocks!");
}

bool BBMgr_SkipMPF_V21::PairRange(u32& lo, u32& hi) const {
  lo = m_dwSpecialRangeStart;
  hi = m_dwSpecialRangeEnd;
  return true;
}

BBM_REGISTER_SCHEME("Skip with Partition V21 style", 0xD7, "..\\BBMgr_Skip_Partition_V21",
                    &BBMgr_SkipMPF_V21::Construct)
