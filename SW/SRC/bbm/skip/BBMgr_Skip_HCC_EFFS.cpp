#include "bbm/skip/BBMgr_Skip_HCC_EFFS.h"

#include <cstring>

#include "ByteOrder.h"
#include "bbm/skip/CalculateECC_SpareArea.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip HCC EFFS", 0xA6, "..\\BBMgr_Skip_HCC_EFFS", &BBMgr_Skip_HCC_EFFS::Construct)

namespace {
const char kNoMemory[] = "No Enough Memory!";
const u8 kHeadSignature[4] = {0x42, 0x23, 0x1A, 0xBB};
const u8 kTailSignature[4] = {0x53, 0x74, 0x98, 0x78};
// Page layout (a 2048-byte main area whatever the page size).
constexpr u32 kCrcAt = 4;
constexpr u32 kCountAt = 8;
constexpr u32 kListAt = 10;
constexpr u32 kCoveredBytes = 2048;
constexpr u32 kSumAt = 2052;
constexpr u32 kTailAt = 2056;
constexpr u32 kPageBytes = kTailAt + 4;
constexpr u32 kListCapacity = (kCoveredBytes - kListAt) / 2;  // 1019
}  // namespace

BBMgr_Skip_HCC_EFFS::~BBMgr_Skip_HCC_EFFS() { ose::dbgprintf("BBMgr_Skip_HCC_EFFS: dtor\n"); }

BadBlockMgr* BBMgr_Skip_HCC_EFFS::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_HCC_EFFS>(params);
}

void BBMgr_Skip_HCC_EFFS::Initialize() {
  BadBlockMgr::Initialize();
  m_dwRawPageBytes = m_dev_word_size * (m_mainarea_sz + m_spare_sz);
  m_refusal = nullptr;
  for (auto& p : m_pPageBuf) {
    if (!p && p.Alloc(m_flashapi_p, m_dwRawPageBytes)) std::memset(p, 0xFF, m_dwRawPageBytes);
    if (!p && !m_refusal) {
      SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
      m_refusal = kNoMemory;
    }
  }
}

int BBMgr_Skip_HCC_EFFS::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int result = BadBlockMgr::BadBlocksReadNotify();
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const u32 n = ListedCount(i);
    // A list that would run into the check words is a socket with too many bad blocks.
    if (n > kListCapacity) result |= FailTooManyBadBlocks(i, n);
    BuildPage(i, n < kListCapacity ? n : kListCapacity);
  }
  return result;
}

void BBMgr_Skip_HCC_EFFS::BuildPage(int dut, u32 n) {
  unsigned char* p = m_pPageBuf[dut];
  if (!p || m_dwRawPageBytes < kPageBytes) return;
  std::memset(p, 0xFF, m_dwRawPageBytes);
  std::memcpy(p, kHeadSignature, 4);
  std::memcpy(p + kTailAt, kTailSignature, 4);
  bo::PutLE16(p + kCountAt, static_cast<u16>(n));
  for (u32 k = 0; k < n; ++k) bo::PutLE16(p + kListAt + 2 * k, static_cast<u16>(ListedBlock(dut, k)));
  bo::PutLE32(p + kCrcAt, hcc_effs::BbPageCrc(p + kCountAt, kCoveredBytes - kCountAt));
  hcc_effs::CalculateECC_SpareArea(p + kSumAt, p, kCoveredBytes);
}

bool BBMgr_Skip_HCC_EFFS::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  if (k != 0 || !m_pages_per_blk) return false;
  *out = {0, 1, m_pages_per_blk - 1, 1, "the last page of logical block 0 is the socket's list page"};
  return true;
}

int BBMgr_Skip_HCC_EFFS::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                     ImagePageInfo& info) {
  if (blk != 0 || page + 1 != m_pages_per_blk) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_PER_DUT;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = m_refusal ? nullptr : m_pPageBuf[i].get();
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_dwRawPageBytes);
  return 0;
}
