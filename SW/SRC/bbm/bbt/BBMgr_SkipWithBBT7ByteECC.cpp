#include "bbm/bbt/BBMgr_SkipWithBBT7ByteECC.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/bbt/Bch7ByteEcc.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip BBT With 7ByteECC", 0x131, "..\\BBMgr_Skip_BBT_with_7ByteECC",
                    &BBMgr_SkipWithBBT7ByteECC::Construct)

namespace {
constexpr u8 kBootMark = 0xC9;
constexpr u32 kFirstEntries = 256;
constexpr u32 kBootAddressPages = 8;
const char kNoMemory[] = "Malloc is not successful.";
const char kMixed[] = "Can not put new device and programmed device together!";
}  // namespace

BBMgr_SkipWithBBT7ByteECC::~BBMgr_SkipWithBBT7ByteECC() { ose::dbgprintf("BBMgr_SkipWithBBT7ByteECC: dtor\n"); }

BadBlockMgr* BBMgr_SkipWithBBT7ByteECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_SkipWithBBT7ByteECC>(params);
}

void BBMgr_SkipWithBBT7ByteECC::AfterPlacement() { ose::dbgprintf("BBMgr_SkipWithBBT7ByteECC: Ctor\n"); }

const char* BBMgr_SkipWithBBT7ByteECC::File() const { return kSchemeFile; }

int BBMgr_SkipWithBBT7ByteECC::BlockNumTranslate(u32 blk, u32* phys) {
  return SkipTranslate(blk, phys, 0, 0, kSchemeFile, __LINE__);
}

void BBMgr_SkipWithBBT7ByteECC::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  if (m_dev_word_bits != 8) SchemeRaise(bbm_err::kParameter, __LINE__, "Current only support 8 bit device.");
  if (m_mainarea_sz != 2048 || m_spare_sz != 64)
    SchemeRaise(bbm_err::kParameter, __LINE__, "Current only support 2048+64 8bit.");
  if (!m_pBadBlockMap && m_pBadBlockMap.Alloc(m_flashapi_p, m_dev_blocks)) std::memset(m_pBadBlockMap, 0, m_dev_blocks);
  bool ok = m_pBadBlockMap != nullptr;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!m_pPageBuf[d] && m_pPageBuf[d].Alloc(m_flashapi_p, m_rawpage_sz_bytes))
      std::memset(m_pPageBuf[d], 0xFF, m_rawpage_sz_bytes);
    if (!m_pReadPage[d] && m_pReadPage[d].Alloc(m_flashapi_p, m_rawpage_sz_bytes))
      std::memset(m_pReadPage[d], 0xFF, 2 * m_rawpage_sz_bytes);
    ok = ok && m_pPageBuf[d] && m_pReadPage[d];
  }
  // The boot and table pages cannot be built on a page too short for them.
  if (!ok) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
    m_refusal = kNoMemory;
  } else if (m_rawpage_sz_bytes < kSecondCodeAt + kBch7CodeBytes) {
    // Pages too short for the boot and table units (the geometry error above).
    m_refusal = "Current only support 2048+64 8bit.";
  }
  m_served.Forget();
}

int BBMgr_SkipWithBBT7ByteECC::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  return BadBlockMgr::BadBlocksReadNotify();
}

bool BBMgr_SkipWithBBT7ByteECC::BootPages(u32 page, const u8* image, unsigned char* data[4]) {
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    u8* buf = m_pPageBuf[d];
    data[d] = const_cast<u8*>(image);
    if (!buf) continue;
    std::memcpy(buf, image, m_rawpage_sz_bytes);
    if (page < kBootAddressPages) {
      const u64 row = SkipWalk(d, 1, 0) * m_pages_per_blk;
      buf[514] = static_cast<u8>(row);
      buf[515] = static_cast<u8>(row >> 8);
      buf[516] = static_cast<u8>(row >> 16);
    }
    buf[517] = static_cast<u8>(SkipWalk(d, 2, 0));
    buf[518] = static_cast<u8>(SkipWalk(d, 3, 0));
    if (std::memcmp(buf + 514, image + 514, 5) == 0) continue;
    ecc_caculator(buf, kCodeAt, buf + kCodeAt);
    data[d] = buf;
  }
  return true;
}

bool BBMgr_SkipWithBBT7ByteECC::TablePages(u32 blk, const u8* image, unsigned char* data[4]) {
  const u32 other = blk == 2 ? 3 : 2;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    u8* buf = m_pPageBuf[d];
    data[d] = const_cast<u8*>(image);
    if (!buf) continue;
    std::memcpy(buf, image, m_rawpage_sz_bytes);
    bo::PutLE16(buf + 514, static_cast<u16>(SkipWalk(d, other, 0)));
    bool first = std::memcmp(buf + 514, image + 514, 2) != 0;
    bool second = false;
    // Entries fill bytes 0..511, then 528..1039; one 0xFFFF entry ends them
    // where the image has other bytes, so the target and the read-back stop there.
    const u32 cap = kFirstEntries + (kSecondUnitEnd - kSecondUnit) / 2;
    auto at = [](u32 i) { return i < kFirstEntries ? 2 * i : kSecondUnit + 2 * (i - kFirstEntries); };
    u32 n = 0;
    const u32 cnt = ListedCount(d);
    for (u32 k = 0; k < cnt && n < cap; ++k) {
      const u32 b = ListedBlock(d, k);
      if (b < 1 || b >= m_dev_blocks) continue;
      bo::PutLE16(buf + at(n), static_cast<u16>(b));
      (n < kFirstEntries ? first : second) = true;
      ++n;
    }
    if (n < cap && bo::GetLE16(buf + at(n)) != 0xFFFF) {
      bo::PutLE16(buf + at(n), 0xFFFF);
      (n < kFirstEntries ? first : second) = true;
    }
    if (!first && !second) continue;
    ecc_caculator(buf, kCodeAt, buf + kCodeAt);
    if (second) ecc_caculator(buf + kSecondUnit, kSecondUnitEnd - kSecondUnit, buf + kSecondCodeAt);
    data[d] = buf;
  }
  return true;
}

bool BBMgr_SkipWithBBT7ByteECC::ErasedPastTheEnd(u32 blk, const u8* image, unsigned char* data[4]) {
  u8 outside = 0;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d)
    if (u64{blk} + ListedCount(d) >= m_dev_blocks && SkipWalk(d, blk, 0) >= m_dev_blocks)
      outside = static_cast<u8>(outside | (1u << d));
  if (!outside || !std::all_of(image, image + m_rawpage_sz_bytes, [](u8 v) { return v == 0xFF; })) return false;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = (outside >> d) & 1 ? nullptr : const_cast<u8*>(image);
  return true;
}

int BBMgr_SkipWithBBT7ByteECC::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                           ImagePageInfo& info) {
  if (m_served.Replay(blk, page, data, info, m_rawpage_sz_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 0;
  }
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  m_served.Forget();
  const u8* image = data[0];
  if (image && ErasedPastTheEnd(blk, image, data)) {
    mode = DATA_MODE_PER_DUT;
    m_served.Keep(blk, page, data);
    return result;
  }
  if (!image || m_refusal || blk > 3 || (blk >= 2 && page != 0)) return result;
  const bool produced = blk < 2 ? BootPages(page, image, data) : TablePages(blk, image, data);
  if (produced) {
    mode = DATA_MODE_PER_DUT;
    m_served.Keep(blk, page, data);
  }
  return result;
}

int BBMgr_SkipWithBBT7ByteECC::BB_TableQueryPage(int q, int& blk, int& page) {
  if (q < 0 || q > 4) return 0;
  blk = q == 0 ? 0 : m_wBBTBlock[q - 1];
  page = 0;
  return 1;
}

int BBMgr_SkipWithBBT7ByteECC::BB_TableAnalyzeResult(int q, u16** pages) {
  if (q < 0 || q > 4) return 0;
  const u32 words = m_rawpage_sz_bytes / m_dev_word_size;
  if (q == 0) {
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
      m_wBBTBlock[d] = 2;
      if (pages[d] && words > 517 && (pages[d][kBootMarkAt] & 0xFF) == kBootMark)
        m_wBBTBlock[d] = static_cast<u16>(pages[d][517] & 0xFF);
    }
    return 1;
  }
  const int d = q - 1;
  if (m_pReadPage[d] && pages[d]) std::memcpy(m_pReadPage[d], pages[d], 2 * words);
  if (q == 4) Evaluate();
  return 1;
}

void BBMgr_SkipWithBBT7ByteECC::Evaluate() {
  m_byBBTFoundMask = 0;
  if (!m_pBadBlockMap) return;
  // Only this scan's tables count.
  std::memset(m_pBadBlockMap, 0, m_dev_blocks);
  const u16 active = ActiveDUTMask();
  const u32 words = m_rawpage_sz_bytes / m_dev_word_size;
  if (words < kReadBackEnd) return;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    const u16* w = m_pReadPage[d];
    if (!(active & (1u << d)) || !w) continue;
    if ((w[512] & 0xFF) != 0xBB || (w[513] & 0xFF) != 0xFF) continue;
    m_byBBTFoundMask = static_cast<u8>(m_byBBTFoundMask | (1u << d));
    auto entry = [&](u32 at) { return static_cast<u16>((w[at] & 0xFF) | ((w[at + 1] & 0xFF) << 8)); };
    for (u32 at = 0; at + 1 < kReadBackEnd; at += 2) {
      if (at >= 2 * kFirstEntries && at < kSecondUnit) continue;
      const u16 v = entry(at);
      if (v == 0xFFFF || v >= m_dev_blocks) break;
      m_pBadBlockMap[v] = static_cast<u8>(m_pBadBlockMap[v] | (1u << d));
    }
  }
}

bool BBMgr_SkipWithBBT7ByteECC::BB_GetBadBlockInfo(unsigned char* map) {
  if (!m_byBBTFoundMask || !m_pBadBlockMap) return false;
  if (m_byBBTFoundMask == ActiveDUTMask()) {
    std::memcpy(map, m_pBadBlockMap, m_dev_blocks);
    return true;
  }
  m_flashapi_p->EvtLogWrite(kMixed);
  SchemeRaise(bbm_err::kParameter, __LINE__, kMixed);
  return false;
}
