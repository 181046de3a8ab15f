/*
 * Gathers bad-block marks by page comparison: for pages 0 and 1 of a block the compare words are
 * filled in, and the sockets reported in the result are ORed into one byte per block. Bits are
 * only added during analysis, so BB_InitialHandleBBMark has to clear the map before a new scan.
 * BB_GetBadBlockInfo copies the map out if the device passed the geometry checks in Initialize.
 */
#include "bbm/mediatek/BBMgr_Skip_MTK8636.h"

#include <cstring>

#include "ose.h"

BBM_REGISTER_SCHEME("Skip MTK8636", 0x122, "..\\BBMgr_Skip_MTK8636", &BBMgr_Skip_MTK8636::Construct)

BBMgr_Skip_MTK8636::~BBMgr_Skip_MTK8636() { ose::dbgprintf("BBMgr_Skip_MTK8636: dtor\n"); }

BadBlockMgr* BBMgr_Skip_MTK8636::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_MTK8636>(params);
}

const char* BBMgr_Skip_MTK8636::File() const { return kSchemeFile; }

void BBMgr_Skip_MTK8636::Initialize() {
  BadBlockMgr::Initialize();
  if (!m_BadMap) {
    if (m_BadMap.Alloc(m_flashapi_p, m_dev_blocks))
      std::memset(m_BadMap, 0, m_dev_blocks);
    else
      SchemeRaise(bbm_err::kParameter, __LINE__, "Not Enough Available Memory.");
  }
  ose::dbgprintf("BBMgr_Skip_MTK8636: mark words %u, %u\n", MarkWord(), MarkWord() + 1);
  // Set afresh on each run; either check below can clear it, which makes BB_GetBadBlockInfo return
  // false.
  m_supported = true;
  if (m_dev_word_bits != 8) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "Current only support 8 bit device.");
    m_supported = false;
  }
  if (m_page_size != 2048 || m_spare_sz != 64) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "Current only support 2048+64 8bit.");
    m_supported = false;
  }
}

int BBMgr_Skip_MTK8636::BB_InitialHandleBBMark() {
  if (m_BadMap) std::memset(m_BadMap, 0, m_dev_blocks);
  return 1;
}

int BBMgr_Skip_MTK8636::BB_MarkQueryPage(int i, int, int& page, u16* first, u16* second) {
  page = i;
  const u32 m = MarkWord();
  const u32 words = m_page_size + m_spare_sz;
  for (u32 w = 0; w < words; ++w) second[w] = 0xFFFF;
  if (m + 1 < words) {
    first[m] = first[m + 1] = 0;
    second[m] = second[m + 1] = 0xFF00;
  }
  return 1;
}

u32 BBMgr_Skip_MTK8636::BB_MarkAnalyzePageResult(int, int blk, u16* result) {
  const u32 m = MarkWord();
  if (m + 1 >= m_page_size + m_spare_sz) return 0;
  const u32 a = ActiveDUTMask() & 0xFFu;
  // A clear bit in a result word reports that socket, and either word is enough. With active mask
  // 0x0F and words 0x0D and 0x0F, f is 0x02, so bit 1 is set for this block; the OR keeps what its
  // other page reported.
  const u32 f = (a & ~static_cast<u32>(result[m])) | (a & ~static_cast<u32>(result[m + 1]));
  if (f && m_BadMap && blk >= 0 && static_cast<u32>(blk) < m_dev_blocks) m_BadMap[blk] |= static_cast<u8>(f);
  return 0;
}

bool BBMgr_Skip_MTK8636::BB_GetBadBlockInfo(unsigned char* map) {
  // Elsewhere the mark words lie in the data area: the engine judges the blocks.
  if (!m_supported || !m_BadMap) return false;
  std::memcpy(map, m_BadMap, m_dev_blocks);
  return true;
}
