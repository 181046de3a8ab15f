#include "bbm/bbt/BBMgr_Skip_With_Block0_BBT.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/bbt/CalcBCH8m3ECC.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

using namespace AlgorithmTypes;

BBM_REGISTER_SCHEME("Skip With Block0 BBT", 0x133, "..\\BBMgr_Skip_With_Block0_BBT",
                    &BBMgr_Skip_With_Block0_BBT::Construct)

namespace {
constexpr u32 kFreeBlocks = 4;  // blocks 1 .. 4 stay free
constexpr u32 kUnitData = 512;
constexpr u32 kCodeBytes = 13;
constexpr u32 kCountAt = 24;
constexpr u32 kTableAt = 28;
constexpr u8 kBad = 0xA5;
constexpr u32 kTableSlack = 16;
constexpr u32 kPageSlack = 100;
const char kNoMemory[] = "no enough memory for buff";
}  // namespace

BBMgr_Skip_With_Block0_BBT::~BBMgr_Skip_With_Block0_BBT() { ose::dbgprintf("BBMgr_Skip: dtor\n"); }

BadBlockMgr* BBMgr_Skip_With_Block0_BBT::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_With_Block0_BBT>(params);
}

const char* BBMgr_Skip_With_Block0_BBT::File() const { return kSchemeFile; }

u32 BBMgr_Skip_With_Block0_BBT::Units() const {
  u32 n = m_mainarea_sz_bytes / kUnitData;
  while (n > 0 && kMetaBytes + kUnitStride * n > m_rawpage_sz_bytes) --n;
  return n;
}

void BBMgr_Skip_With_Block0_BBT::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, 0, true);
  m_flashapi_p->SectorSelectUpdate();
  const u32 main = m_mainarea_sz_bytes;
  if (main <= kTableAt || m_dev_blocks < main - kTableAt)
    m_BBTPages = 1;
  else
    m_BBTPages = 1 + (m_dev_blocks - (main - kTableAt) + main - 1) / main;
  ose::dbgprintf("m_BBTPages = %d\n", static_cast<int>(m_BBTPages));
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!m_pBBTable[d] && m_pBBTable[d].Alloc(m_flashapi_p, m_dev_blocks + kTableSlack))
      std::memset(m_pBBTable[d], 0xFF, m_dev_blocks + kTableSlack);
    const u32 pages_bytes = m_rawpage_sz_bytes * m_BBTPages + kPageSlack;
    if (!m_pBBTPageBuf[d] && m_pBBTPageBuf[d].Alloc(m_flashapi_p, pages_bytes))
      std::memset(m_pBBTPageBuf[d], 0xFF, pages_bytes);
    if (!m_pBBTable[d] || !m_pBBTPageBuf[d]) m_refusal = kNoMemory;
  }
  if (!m_linear && !m_linear.Alloc(m_flashapi_p, main ? main : 1)) m_refusal = kNoMemory;
  // A scheme without its buffers builds no table: every socket is refused.
  if (m_refusal) bbm_err::Raise(kNoMemory, bbm_err::kFailed, __LINE__);
  m_bGenECC = 1;
  ose::dbgprintf("Alg Build date %s %s\n", __DATE__, __TIME__);
}

u64 BBMgr_Skip_With_Block0_BBT::Walk(const BadBlockMgr& s, int dut, u32 blk) {
  return blk == 0 ? s.SkipWalk(dut, 0, 0) : s.SkipWalk(dut, blk + kFreeBlocks, kFreeBlocks + 1);
}

int BBMgr_Skip_With_Block0_BBT::BlockNumTranslate(u32 blk, u32* phys) {
  if (blk == 0) return BlockNumTranslate(0, phys, 0);
  const int r = BlockNumTranslate(blk + kFreeBlocks, phys, kFreeBlocks + 1);
  if (blk == 1)
    ose::dbgprintf("Logic 1 => 0x%X, 0x%X, 0x%X, 0x%X\n", static_cast<unsigned>(phys[0]),
                   static_cast<unsigned>(phys[1]), static_cast<unsigned>(phys[2]), static_cast<unsigned>(phys[3]));
  return r;
}

int BBMgr_Skip_With_Block0_BBT::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int result = BadBlockMgr::BadBlocksReadNotify();
  u8 mask = 0;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    bool all = ListedCount(d) > 0;
    for (u32 b = 1; b <= kFreeBlocks && all; ++b) all = IsListedBad(d, b);
    if (all) mask = static_cast<u8>(mask | (1u << d));
  }
  if (mask && FailSockets(mask, nullptr)) result = 1;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    u8* t = m_pBBTable[d];
    std::memset(t, 0xFF, m_dev_blocks);
    const u32 cnt = ListedCount(d);
    for (u32 k = 0; k < cnt; ++k)
      if (ListedBlock(d, k) < m_dev_blocks) t[ListedBlock(d, k)] = kBad;
  }
  // The program count leaves the four free blocks out of account: an image
  // that runs past the device fails its socket here, before it is written.
  if (!result) result = FailPastDevice();
  return result;
}

int BBMgr_Skip_With_Block0_BBT::FailPastDevice() {
  u32 last = NumBlocksProgGet();
  while (last > 0 && !m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, last - 1)) --last;
  if (last == 0) return 0;
  int none_left = 0;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!(ActiveDUTMask() & (1u << d))) continue;
    const u64 p = Walk(*this, d, last - 1);
    if (p < m_dev_blocks) continue;
    char msg[120];
    std::snprintf(msg, sizeof msg, "Block placement failed on Skt%d: block %u mapped to %llu beyond the device", 4 - d,
                  static_cast<unsigned>(last - 1), static_cast<unsigned long long>(p));
    if (FailSocket(d, msg)) none_left = 1;
  }
  return none_left;
}

void BBMgr_Skip_With_Block0_BBT::BuildPage(int d, u32 page, const u8* image) {
  u8* out = m_pBBTPageBuf[d] + page * m_rawpage_sz_bytes;
  std::memcpy(out, image, m_rawpage_sz_bytes);
  const u32 units = Units();
  const u32 linear_bytes = units * kUnitData;
  u8* lin = m_linear;
  for (u32 j = 0; j < units; ++j) std::memcpy(lin + kUnitData * j, out + kMetaBytes + kUnitStride * j, kUnitData);
  const u32 main = m_mainarea_sz_bytes;
  const u8* table = m_pBBTable[d];
  if (page == 0) {
    if (linear_bytes >= kTableAt) {
      bo::PutLE32(lin + kCountAt, ListedCount(d));
      const u32 room = linear_bytes - kTableAt;
      std::memcpy(lin + kTableAt, table, m_dev_blocks < room ? m_dev_blocks : room);
    }
  } else if (main > kTableAt) {
    const u64 from = u64{main - kTableAt} + u64{page - 1} * main;
    if (from < m_dev_blocks) {
      u64 n = m_dev_blocks - from;
      if (n > linear_bytes) n = linear_bytes;
      std::memcpy(lin, table + from, static_cast<size_t>(n));
    }
  }
  for (u32 j = 0; j < units; ++j) std::memcpy(out + kMetaBytes + kUnitStride * j, lin + kUnitData * j, kUnitData);
  if (!m_bGenECC) return;
  for (u32 j = 0; j < units; ++j) {
    u8* code = out + kMetaBytes + kUnitStride * j + kUnitData;
    if (j == 0)
      CalcBCH8m3ECC(8, 8 * (kMetaBytes + kUnitData), 0, out, code);
    else
      CalcBCH8m3ECC(8, 8 * kUnitData, 0, out + kMetaBytes + kUnitStride * j, code);
  }
  static_assert(kUnitData + kCodeBytes == kUnitStride, "unit stride");
}

int BBMgr_Skip_With_Block0_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                            ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (blk != 0 || page >= m_BBTPages) return result;
  mode = DATA_MODE_PER_DUT;
  u8* pages[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int d = 0; d < MAX_SOCKET_NUM; ++d)
    if (m_pBBTPageBuf[d]) pages[d] = m_pBBTPageBuf[d] + page * m_rawpage_sz_bytes;
  if (pseudo_window::Is(info)) {
    pseudo_window::Fill(info, pages, m_rawpage_sz_bytes);
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = pages[d];
    return result;
  }
  const u8* image = data[0];
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    data[d] = nullptr;
    if (!image || !pages[d] || !m_linear || !m_pBBTable[d]) continue;
    BuildPage(d, page, image);
    data[d] = pages[d];
  }
  return result;
}
