#include "bbm/skip/BBMgr_Skip_Ralvenor.h"

#include "LM_Phapi.h"
#include "bbm/BadBlockMarkList.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {
const char* const kFile = skipfiles::kRalvenor;
// Spare bytes whose low byte carries the mark: byte 5 of each 16-byte group.
const u32 kMarkEntries[] = {5, 21, 37, 53};
}  // namespace

BBMgr_Skip_Ralvenor::BBMgr_Skip_Ralvenor(u32 dev_blocks, u32 img_blocks, u32 pages_per_blk, u32 blk_bad_max,
                                         u32 page_size, u32 spare_sz, FlashProgAPI* flashapi_p,
                                         unsigned char dev_word_bits, u32 die_avail_start, u32 die_data_start,
                                         u32 die_avail_end, u32 die_data_end, u32 whole_avail_size,
                                         u32 bad_blk_mark_offset)
    : SkipOnMgr(dev_blocks, img_blocks, pages_per_blk, blk_bad_max, page_size, spare_sz, flashapi_p, dev_word_bits,
                die_avail_start, die_data_start, die_avail_end, die_data_end, whole_avail_size, bad_blk_mark_offset),
      m_protected_blk_start(0),
      m_protected_blk_size(0),
      m_pSpecialBBmark(nullptr) {}

BBMgr_Skip_Ralvenor::~BBMgr_Skip_Ralvenor() {
  ose::dbgprintf("BBMgr_Skip_Ralvenor: dtor\n");
  if (m_pSpecialBBmark) m_flashapi_p->MemFree(m_pSpecialBBmark);
  m_pSpecialBBmark = nullptr;
}

BadBlockMgr* BBMgr_Skip_Ralvenor::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_Ralvenor>(params);
}

void BBMgr_Skip_Ralvenor::Initialize() {
  ose::dbgprintf("BBMgr_Skip_Ralvenor::Initialize ()\n");
  BadBlockMgr::Initialize();
  LargePageCheck(this, kFile);
  m_protected_blk_start = 0;
  m_protected_blk_size = 10;
  if (!m_pSpecialBBmark)
    m_pSpecialBBmark = MarkListBuild(this, SPECIAL_BBMARK_LOW_BAD, kMarkEntries,
                                     sizeof kMarkEntries / sizeof kMarkEntries[0], kFile);
}

int BBMgr_Skip_Ralvenor::ReportBadBlock(u16 dut_mask, u32 blk) {
  return ProtectedReport(this, dut_mask, blk, m_protected_blk_start, m_protected_blk_size, "BBMgr_Skip_Ralvenor");
}

void BBMgr_Skip_Ralvenor::LargePageCheck(const BadBlockMgr* m, const char* file) {
  if (m->m_spare_sz != 64) LM_Phapi::ExcErrorMsg(553, __LINE__, file, "Only Large page devices supportted by this BBM now");
}

u16* BBMgr_Skip_Ralvenor::MarkListBuild(BadBlockMgr* m, u16 byte_code, const u32* entries, u32 n, const char* file) {
  const u32 len = m->m_spare_sz;
  u16* list = mark_list::AllocList(m->m_flashapi_p, len);
  if (!list) return nullptr;
  if (m->m_dev_word_bits == 8) {
    // Only entries before the end code: a short spare area has no room for the others.
    for (u32 k = 0; k < n; ++k)
      if (entries[k] + 1 < len) list[entries[k]] = byte_code;
  } else if (m->m_dev_word_bits == 16) {
    if (len > 1) list[0] = SPECIAL_BBMARK_WORD_GOOD;
  } else {
    mark_list::RaiseWidthError(file, __LINE__);
  }
  return list;
}

int BBMgr_Skip_Ralvenor::ProtectedReport(BadBlockMgr* m, u16 dut_mask, u32 blk, u32 start, u32 size,
                                         const char* cls) {
  // Before the first Initialize the range is empty: the default raises its error.
  const bool inside = m->m_initialized && blk >= start && blk - start < size;
  if (!inside) return m->BadBlockMgr::ReportBadBlock(dut_mask, blk);
  int result = 0;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    if (!(dut_mask & (1u << i))) continue;
    ose::dbgprintf("%s::ReportBadBlock() ERROR:  badblk#%d found within the block#%d~#%d is not allowed\n", cls,
                   static_cast<int>(blk), static_cast<int>(start), static_cast<int>(start + size - 1));
    if (!m->m_flashapi_p->SocketFailReport(static_cast<DEV_OP_E>(6), static_cast<u8>(1u << i), blk * 4096 + 2048, 0))
      result = 1;
  }
  return result;
}

BBM_REGISTER_SCHEME("Skip_Ralvenor", 0x58, "..\\BBMgr_Skip_Ralvenor", &BBMgr_Skip_Ralvenor::Construct)
