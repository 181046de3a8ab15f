#include "bbm/bbt/BBMgr_Skip_BBT.h"

#include <cstring>

#include "ByteOrder.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

using namespace AlgorithmTypes;

BBM_REGISTER_SCHEME("Skip BBT", 0xF7, "..\\BBMgr_Skip_BBT", &BBMgr_Skip_BBT::Construct)

namespace {
const char kNoMemory[] = "No Enough memory allocated";
constexpr u32 kPageSlack = 100;
}  // namespace

BBMgr_Skip_BBT::~BBMgr_Skip_BBT() { ose::dbgprintf("BBMgr_Skip: dtor\n"); }

BadBlockMgr* BBMgr_Skip_BBT::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_BBT>(params); }

const char* BBMgr_Skip_BBT::File() const { return kSchemeFile; }

u32 BBMgr_Skip_BBT::NumBlocksProgGet() { return PlainSkipBlocks(); }

void BBMgr_Skip_BBT::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  m_dwMapEntries = m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0;
  u32 end = m_dev_blocks;
  m_flashapi_p->SFValueGet("Special partition end block", &end);
  m_wSpecialEndBlock = static_cast<u16>(end);
  for (u32 b = m_wSpecialEndBlock; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, 0, true);
  m_flashapi_p->SectorSelectUpdate();
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    const u32 map_bytes = 2 * m_dwMapEntries + 2;
    if (!m_pBlockMap16[d] && m_pBlockMap16[d].Alloc(m_flashapi_p, map_bytes))
      std::memset(m_pBlockMap16[d], 0xFF, map_bytes);
    if (!m_pPageBuf[d] && m_pPageBuf[d].Alloc(m_flashapi_p, m_rawpage_sz_bytes + kPageSlack))
      std::memset(m_pPageBuf[d], 0xFF, m_rawpage_sz_bytes + kPageSlack);
    if (!m_pBlockMap16[d] || !m_pPageBuf[d]) m_refusal = kNoMemory;
  }
  if (m_refusal) SchemeRaise(bbm_err::kParameter, __LINE__, m_refusal);
}

int BBMgr_Skip_BBT::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int result = BadBlockMgr::BadBlocksReadNotify();
  for (int d = 0; d < MAX_SOCKET_NUM; ++d)
    for (u32 i = 0; i < m_dwMapEntries; ++i)
      bo::PutBE16(m_pBlockMap16[d] + 2 * i, static_cast<u16>(SkipWalk(d, i, 0)));
  return result;
}

void BBMgr_Skip_BBT::BuildPage(int d, u32 page) {
  u8* buf = m_pPageBuf[d];
  std::memset(buf, 0xFF, m_rawpage_sz_bytes);
  // Every logical block has its entry, so the target finds the last ones too.
  const u32 per_page = m_mainarea_sz_bytes / 2;
  const u64 first = u64{page} * per_page;
  if (first >= m_dwMapEntries) return;
  const u64 n = m_dwMapEntries - first < per_page ? m_dwMapEntries - first : per_page;
  std::memcpy(buf, m_pBlockMap16[d] + 2 * first, static_cast<size_t>(2 * n));
}

int BBMgr_Skip_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (blk != 0) return result;
  mode = DATA_MODE_PER_DUT;
  const bool pseudo = pseudo_window::Is(info);
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    data[d] = m_pPageBuf[d];
    if (data[d] && !pseudo) BuildPage(d, page);
  }
  if (pseudo) pseudo_window::Fill(info, m_pPageBuf, m_rawpage_sz_bytes);
  return result;
}
