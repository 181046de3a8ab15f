#include "bbm/partition/BBMgr_QMP_spBBM.h"

#include <cstdio>
#include <cstring>

#include "ModHeap.h"
#include "ose.h"

BBM_REGISTER_SCHEME("QMP with Special BB Mark", 0xDB, "..\\BBMgr_QMPwithSpecialBBM", &BBMgr_QMP_spBBM::Construct)

namespace {
const char kWidthError[] = "DEVICE WIDTH not supported!\n";
}  // namespace

void BBMgr_QMP_spBBM::AfterPlacement() {
  BBMgr_QualcommMPF::AfterPlacement();
  ose::dbgprintf("BBMgr_QMP_spBBM construct\n");
}

BBMgr_QMP_spBBM::~BBMgr_QMP_spBBM() {
  ose::dbgprintf("BBMgr_QMP_spBBM Destruct()\n");
  modheap::DeleteArray(m_BBTable, m_dev_blocks);
  m_BBTable = nullptr;
}

BadBlockMgr* BBMgr_QMP_spBBM::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_QMP_spBBM>(params); }

void BBMgr_QMP_spBBM::Initialize() {
  ose::dbgprintf("BBMgr_QMP_spBBM Initialize()\n");
  BBMgr_QualcommMPF::Initialize();
  if (!m_BBTable) {
    m_BBTable = modheap::NewArray<unsigned char>(m_dev_blocks);
    if (!m_BBTable) SchemeRaise(bbm_err::kParameter, __LINE__, "Not Enough Available Memory., NULL == m_BBTable\n");
  }
  ReadMarkSettings();
  char line[128];
  m_flashapi_p->EvtLogWrite("If use the BBM specified BBM detection, then:\n");
  std::snprintf(line, sizeof line,
                "BB location in Main Area: #%d(byte or word, depends on device, 0 based), takes #%d bytes\n",
                m_wBBMLocation, m_wBBMBytes);
  m_flashapi_p->EvtLogWrite(line);
  std::snprintf(line, sizeof line, "In page #%d to #%d, (0 based) of each block\n", m_wBBMPage,
                m_wBBMPage + m_wBBMPages - 1);
  m_flashapi_p->EvtLogWrite(line);
  m_flashapi_p->EvtLogWrite("----------------------------------------------\n");
}

void BBMgr_QMP_spBBM::ReadMarkSettings() {
  u32 v = 0;
  if (m_flashapi_p->SFValueGet("BBM location Page within Block", &v) && v < m_pages_per_blk)
    m_wBBMPage = static_cast<u16>(v);
  if (m_flashapi_p->SFValueGet("BBM location Pages", &v) && v <= m_pages_per_blk - m_wBBMPage)
    m_wBBMPages = static_cast<u16>(v);
  // A later first page can leave the kept count reaching past the block.
  if (m_wBBMPages > m_pages_per_blk - m_wBBMPage) m_wBBMPages = static_cast<u16>(m_pages_per_blk - m_wBBMPage);
  if (m_flashapi_p->SFValueGet("BBM location in Main Area", &v) && v < m_mainarea_sz)
    m_wBBMLocation = static_cast<u16>(v);
  if (m_flashapi_p->SFValueGet("BBM bytes in Main Area", &v) &&
      u64{v} <= u64{m_mainarea_sz - m_wBBMLocation} * m_dev_word_size)
    m_wBBMBytes = static_cast<u16>(v);
  // Likewise a later location can leave the kept length past the main area.
  const u64 room = u64{m_mainarea_sz - m_wBBMLocation} * m_dev_word_size;
  if (m_wBBMBytes > room) m_wBBMBytes = static_cast<u16>(room);
}

int BBMgr_QMP_spBBM::BB_InitialHandleBBMark() {
  if (m_BBTable) std::memset(m_BBTable, 0, m_dev_blocks);
  return 1;
}

int BBMgr_QMP_spBBM::BB_MarkQueryPage(int index, int, int& page, u16* expect, u16* mask) {
  page = index + m_wBBMPage;
  for (u32 k = 0; k < m_mainarea_sz; ++k) expect[k] = mask[k] = 0xFFFF;
  // A set mask bit is not compared: only the mark bytes are, each against 0xFF.
  if (m_dev_word_size == 1) {
    for (u32 i = 0; i < m_wBBMBytes; ++i) mask[m_wBBMLocation + i] = 0xFF00;
  } else if (m_dev_word_size == 2) {
    for (u32 j = 0; j < m_wBBMBytes; j += 2) mask[m_wBBMLocation + j / 2] = j + 1 < m_wBBMBytes ? 0x0000 : 0xFF00;
  } else {
    SchemeRaise(bbm_err::kParameter, __LINE__, kWidthError);
  }
  return 1;
}

bool BBMgr_QMP_spBBM::MarkBits(const u16* result, u32* bits) {
  *bits = 0;
  if (m_dev_word_size == 1) {
    for (u32 i = 0; i < m_wBBMBytes; ++i) *bits |= result[m_wBBMLocation + i];
  } else if (m_dev_word_size == 2) {
    for (u32 j = 0; j < m_wBBMBytes; j += 2) *bits |= result[m_wBBMLocation + j / 2];
  } else {
    SchemeRaise(bbm_err::kParameter, __LINE__, kWidthError);
    return false;
  }
  return true;
}

u32 BBMgr_QMP_spBBM::BB_MarkAnalyzePageResult(int, int blk, u16* result) {
  u32 bits = 0;
  MarkBits(result, &bits);
  bits &= 0xF;
  if (m_BBTable && blk >= 0 && static_cast<u32>(blk) < m_dev_blocks) m_BBTable[blk] |= static_cast<u8>(bits);
  return bits;
}

bool BBMgr_QMP_spBBM::BB_GetBadBlockInfo(unsigned char* bad_map) {
  // Without its table the check has found nothing the scan could use.
  if (!m_BBTable) return false;
  std::memcpy(bad_map, m_BBTable, m_dev_blocks);
  return true;
}
