#include "bbm/skip/BBMgr_Skip_VRL.h"

#include <cstdio>
#include <cstring>

#include "bbm/skip/iGenBch.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip VRL", 0x10D, "..\\BBMgr_Skip_VRL", &BBMgr_Skip_VRL::Construct)

namespace {
const char kNoMemory[] = "No Enough Memory!";
const char kLayoutRefusal[] = "Parameter out of range: spare area layout ";
constexpr u32 kUnused = 0xFFFFFFFFu;
}  // namespace

BBMgr_Skip_VRL::~BBMgr_Skip_VRL() { ose::dbgprintf("BBMgr_Skip_VRL: dtor\n"); }

BadBlockMgr* BBMgr_Skip_VRL::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_VRL>(params); }

u32 BBMgr_Skip_VRL::Chunks() const { return (m_mainarea_sz_bytes + vrl::kChunkDataBytes - 1) / vrl::kChunkDataBytes; }

void BBMgr_Skip_VRL::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  const u64 w = m_mainarea_sz;
  const u64 wp = w * m_pages_per_blk;
  for (u32 i = 0; i < kAreas; ++i) {
    char name[32];
    u32 start = kUnused, size = 0;
    std::snprintf(name, sizeof name, "VRL Partition %u Start", i + 1);
    SFValueGetPrivate(name, &start, __LINE__, kSchemeFile);
    std::snprintf(name, sizeof name, "VRL Partition %u Size", i + 1);
    SFValueGetPrivate(name, &size, __LINE__, kSchemeFile);
    m_dwAreaStart[i] = start;
    m_dwAreaSize[i] = size;
    UpdateInfo& a = m_UpdateInfo[i];
    // An area spans at most one page's worth of words.
    if (start == kUnused || size > w || wp == 0) {
      a = {kUnused, kUnused, kUnused, kUnused};
      continue;
    }
    const u64 sb = start / wp;
    const u64 sp = (start - sb * wp) / w;
    u64 eb = sb + size / wp;
    u64 ep = sp + (size % wp) / w;
    while (ep >= m_pages_per_blk) {
      ep -= m_pages_per_blk;
      ++eb;
    }
    a = {static_cast<u32>(sb), static_cast<u32>(eb), static_cast<u32>(sp), static_cast<u32>(ep)};
  }
  m_flashapi_p->SectorSelectUpdate();
  // Each chunk's data and spare bytes must lie inside the raw page.
  if (static_cast<u64>(Chunks()) * vrl::kChunkBytes > m_rawpage_sz_bytes) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kLayoutRefusal);
    m_refusal = kLayoutRefusal;
    return;
  }
  if (!m_pPageBuf) m_pPageBuf.Alloc(m_flashapi_p, m_rawpage_sz_bytes);
  if (!m_pPageBuf) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
    m_refusal = kNoMemory;
    return;
  }
  std::memset(m_pPageBuf, 0xFF, m_rawpage_sz_bytes);
}

int BBMgr_Skip_VRL::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  return BadBlockMgr::BadBlocksReadNotify();
}

bool BBMgr_Skip_VRL::InArea(const UpdateInfo& a, u32 blk, u32 page) const {
  if (a.StartBlock == kUnused || blk < a.StartBlock || blk > a.EndBlock) return false;
  if (blk == a.StartBlock && page < a.StartPage) return false;
  if (blk == a.EndBlock && page > a.EndPage) return false;
  return true;
}

void BBMgr_Skip_VRL::SetSpareAreaValues(unsigned char* page) {
  for (u32 c = 0; c < Chunks(); ++c) {
    unsigned char* chunk = page + vrl::kChunkBytes * c;
    unsigned char* spare = chunk + vrl::kChunkDataBytes;
    std::memset(spare, 0xFF, vrl::kChunkSpareBytes);
    vrl::iGenBch(chunk, spare);
  }
}

int BBMgr_Skip_VRL::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  const unsigned char* src = data[0];
  if (!src) return 0;
  for (const UpdateInfo& a : m_UpdateInfo) {
    if (!InArea(a, blk, page)) continue;
    bool blank = true;
    for (u32 k = 0; k < m_rawpage_sz_bytes && blank; ++k) blank = src[k] == 0xFF;
    // A blank page stays blank, so the device's user can fill it later.
    if (blank) break;
    if (m_refusal || !m_pPageBuf) {
      for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = nullptr;
      return 0;
    }
    std::memcpy(m_pPageBuf, src, m_rawpage_sz_bytes);
    SetSpareAreaValues(m_pPageBuf);
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = m_pPageBuf;
  }
  return 0;
}
