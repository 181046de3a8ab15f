#include "bbm/mediatek/BBMgr_MTK_Android_NAND_6516.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

using namespace AlgorithmTypes;

BBM_REGISTER_SCHEME("MTK Android Nand Writer 6516", 0xEE, "..\\BBMgr_MTK_Android_NAND_6516",
                    &BBMgr_MTK6516::Construct)

namespace {
constexpr char kMarkPosSetting[] = "BB: mark position";
constexpr char kMarkPosRefused[] = "Parameter out of range: BB: mark position ";
constexpr char kNoMemory[] = "Not Enough Available Memory.";
}  // namespace

BBMgr_MTK6516::~BBMgr_MTK6516() { ose::dbgprintf("BBMgr_MTK6516: dtor\n"); }

BadBlockMgr* BBMgr_MTK6516::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MTK6516>(params); }

const char* BBMgr_MTK6516::File() const { return kSchemeFile; }

u32 BBMgr_MTK6516::NumBlocksProgGet() { return PlainSkipBlocks() + 1; }

void BBMgr_MTK6516::SwapBuff(unsigned char* buf, unsigned long len) {
  for (unsigned long i = 0; i + 1 < len; i += 2) {
    const unsigned char t = buf[i];
    buf[i] = buf[i + 1];
    buf[i + 1] = t;
  }
}

void BBMgr_MTK6516::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  u32 v = 0;
  if (m_flashapi_p->SFValueGet(kMarkPosSetting, &v)) m_MarkPos = v == 0x0FFFFFFFu ? 24 : v;
  // The zero mark byte must lie inside the spare area.
  if (u64{m_MarkPos} * 2 >= m_spare_sz_bytes) {
    m_refusal = kMarkPosRefused;
    SchemeRaise(bbm_err::kParameter, __LINE__, kMarkPosRefused);
  }
  bool missing = false;
  for (HostMem<unsigned char>& b : m_BBListBuf) {
    if (!b && b.Alloc(m_flashapi_p, m_rawpage_sz_bytes)) std::memset(b, 0, m_rawpage_sz_bytes);
    missing = missing || !b;
  }
  if (!m_MarkPage) m_MarkPage.Alloc(m_flashapi_p, m_rawpage_sz_bytes);
  if ((missing || !m_MarkPage) && !m_refusal) {
    m_refusal = kNoMemory;
    SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
  }
  m_MarkBlk = static_cast<u16>(NumBlocksProgGet() - 1);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, NumBlocksProgGet() - 1, true);
  m_flashapi_p->SectorSelectUpdate();
  ose::dbgprintf("BBMgr_MTK6516: mark block %u\n", m_MarkBlk);
}

int BBMgr_MTK6516::BlockNumTranslate(u32 blk, u32* phys, u32 start) {
  if (blk == m_MarkBlk) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_dev_blocks - 1;
    return 0;
  }
  return SkipTranslate(blk, phys, start, kAllDuts, kSchemeFile, __LINE__);
}

int BBMgr_MTK6516::BadBlocksReadNotify() {
  m_bSetBBTable = 0;
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int result = BadBlockMgr::BadBlocksReadNotify();
  ose::dbgprintf("%s\n", MARK);
  // The mark block owns the last block: it must be good, and the image's last
  // block must stay below it.
  const u16 active = ActiveDUTMask();
  const u32 last = m_dev_blocks - 1;
  for (int s = 0; s < MAX_SOCKET_NUM && m_MarkBlk > 0; ++s) {
    if (!(active & (1u << s))) continue;
    const bool mark_bad = IsListedBad(s, last);
    const bool collides = SkipWalk(s, m_MarkBlk - 1u, 0) >= last;
    if (!mark_bad && !collides) continue;
    char line[96];
    std::snprintf(line, sizeof line, mark_bad ? "Mark block %u is bad on Skt%d" : "Image reaches mark block %u on Skt%d",
                  last, static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));
    result |= FailSocket(s, line);
  }
  m_bSetBBTable = 1;
  ose::dbgprintf("m_bSetBBTable = %d\n", m_bSetBBTable);
  return result;
}

int BBMgr_MTK6516::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  mode = DATA_MODE_COMMON;
  if (blk != m_MarkBlk) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // The mark block lies past the image: nothing of it is read.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
  const u32 p = m_pages_per_blk;
  if (page + 1 == p && m_bSetBBTable) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      unsigned char* b = m_BBListBuf[s];
      if (!b) return 0;
      std::memset(b, 0, m_rawpage_sz_bytes);
      const u32 n = ListedCount(s);
      for (u32 k = 0; k < n && 4 * (k + 1) <= m_rawpage_sz_bytes; ++k) bo::PutBE32(b + 4 * k, ListedBlock(s, k));
      data[s] = b;
    }
    mode = DATA_MODE_PER_DUT;
    // The streaming path's second look: one of the pages into its window.
    if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_rawpage_sz_bytes);
    return 0;
  }
  unsigned char* b = m_MarkPage;
  if (!b) return 0;
  std::memset(b, 0xFF, m_rawpage_sz_bytes);
  if (page == 0 || page == 1 || page + 4 == p || page + 2 == p) {
    std::memcpy(b, MARK, kMarkBytes);
    if (u64{m_MarkPos} * 2 < m_spare_sz_bytes) b[m_mainarea_sz_bytes + 2 * m_MarkPos] = 0;
    if (m_dev_word_bits == 16) SwapBuff(b, kMarkBytes);
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = b;
  return 0;
}
