#include "bbm/mediatek/BBMgr_MTK_QLM.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/Hamming.h"
#include "ose.h"

BBM_REGISTER_SCHEME("QLM NAND Training", 0x94, "..\\BBMgr_MTK_QLM", &BBMgr_MTK_QLM::Construct)

using namespace AlgorithmTypes;

namespace {

constexpr u32 kTableBlocks = 2;
constexpr char kNoMemory[] = "No Enough Memory!";
constexpr char kMaskRefused[] = "Parameter out of range: Bit Mask Table Size ";
constexpr char kRbaExceeds[] = "RBA area exceeds device size.";
constexpr char kNotAtEnd[] = "RBA area is not at the end of the device";

// A buffer of `bytes` taken once (again only when the size changes), erased.
bool Prepare(BadBlockMgr& m, HostMem<unsigned char>& b, u32 had, u32 bytes) {
  if (!b || had != bytes) b.Alloc(m.m_flashapi_p, bytes ? bytes : 1);
  if (!b) return false;
  std::memset(b, 0xFF, bytes ? bytes : 1);
  return true;
}

}  // namespace

BadBlockMgr* BBMgr_MTK_QLM::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MTK_QLM>(params); }

void BBMgr_MTK_QLM::AfterPlacement() { ose::dbgprintf("BBMgr_MTK_QLM::ctor\n"); }

BBMgr_MTK_QLM::~BBMgr_MTK_QLM() { ose::dbgprintf("BBMgr_MTK_QLM: dtor\n"); }

void BBMgr_MTK_QLM::Initialize() {
  m_refusal = nullptr;
  m_served.Forget();
  SFValueGetPrivate("Bad Block Table Size", &m_usBBTSize, __LINE__, kSchemeFile);
  SFValueGetPrivate("Bit Mask Table Size", &m_usBitMaskSize, __LINE__, kSchemeFile);
  ose::dbgprintf("m_usBBTSize = %d, m_usBitMaskSize = %d\n", static_cast<int>(m_usBBTSize),
                 static_cast<int>(m_usBitMaskSize));
  // The replacement area (pool and the two table blocks) must leave a user area.
  const bool rba_fits = m_usBBTSize < m_dev_blocks - kTableBlocks && m_dev_blocks > kTableBlocks;
  m_usRBABlkAmount = rba_fits ? m_usBBTSize + kTableBlocks : 0;
  m_usRBAStartNo = m_dev_blocks - m_usRBABlkAmount;
  m_usUBAStartNo = 0;
  m_blk_bad_max = m_usBBTSize;
  BadBlockMgr::Initialize();
  m_page_bytes = m_dev_word_size * (m_page_size + m_spare_sz);

  const auto check = [&](bool fails, const char* text) {
    if (!fails) return;
    SchemeRaise(bbm_err::kParameter, __LINE__, text);
    if (!m_refusal) m_refusal = text;
  };
  const u64 rba_end = u64{m_usRBAStartNo} + m_usRBABlkAmount;
  check(m_img_blocks > m_dev_blocks, "Image blks exceed device blks");
  check(m_usUBAStartNo >= m_dev_blocks, "UBA area exceeds device size.");
  check(!rba_fits || rba_end > m_dev_blocks, kRbaExceeds);
  check(rba_fits && rba_end != m_dev_blocks, kNotAtEnd);
  check(rba_fits && m_usRBAStartNo <= m_usUBAStartNo && m_usUBAStartNo <= rba_end, "UBA start block is in RBA area.");
  // The tables lie in the image's last two blocks, which must be the device's.
  check(m_img_blocks < m_dev_blocks, kNotAtEnd);
  // The bit mask needs a bit per user block and goes into one page.
  check(rba_fits && (m_usBitMaskSize < (m_usRBAStartNo + 7) / 8 || m_usBitMaskSize > m_mainarea_sz_bytes),
        kMaskRefused);
  // The tables are sized by the settings: taken only once the sizes are found good.
  if (!m_refusal) {
    bool ok = true;
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
      ok &= Prepare(*this, m_BadBlkTable[i], m_bbt_bytes, m_usBBTSize);
      ok &= Prepare(*this, m_BitMaskTable[i], m_mask_bytes, m_usBitMaskSize);
      ok &= Prepare(*this, m_page_buf[i], m_buf_bytes, m_page_bytes);
    }
    m_bbt_bytes = m_usBBTSize;
    m_mask_bytes = m_usBitMaskSize;
    m_buf_bytes = m_page_bytes;
    if (!ok) {
      SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
      m_refusal = kNoMemory;
    }
  }

  m_usUBABlocks = m_img_blocks - m_usUBAStartNo;
  if (m_usUBAStartNo < m_usRBAStartNo) m_usUBABlocks = m_usUBABlocks >= m_usRBABlkAmount ? m_usUBABlocks - m_usRBABlkAmount : 0;

  // A refused layout has no user blocks and hands out no page.
  if (m_refusal) {
    m_usUBABlocks = 0;
    return;
  }
  for (u32 b = m_usRBAStartNo; b + kTableBlocks < m_dev_blocks; ++b)
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  for (u32 b = m_dev_blocks - kTableBlocks; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
  m_flashapi_p->SectorSelectUpdate();
}

int BBMgr_MTK_QLM::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  return static_cast<int>(CalculateReplacementBlks());
}

u32 BBMgr_MTK_QLM::CalculateReplacementBlks() {
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    char msg[96];
    const u32 cnt = m_bad_blk_cnt[s];
    if (cnt > m_blk_bad_max) {
      std::snprintf(msg, sizeof msg, "Reserved block array too small, need:%d blocks on DUT%d \n", static_cast<int>(cnt),
                    s + 1);
      result |= FailSocket(s, msg);
      continue;
    }
    std::memset(m_BitMaskTable[s], 0xFF, m_usBitMaskSize);
    u32 b = m_dev_blocks - 1;
    for (u32 t = 0; t < kTableBlocks; ++t) {
      while (b > 0 && IsListedBad(s, b)) --b;
      m_TableBlk[s][t] = b--;
    }
    // The table holds m_usBBTSize / 2 entries of two bytes.
    u32 user = 0;
    m_NextReplaceBlk[s] = m_usRBAStartNo;
    for (u32 k = 0; k < ListedCount(s); ++k) {
      BadBlkTable& e = m_bad_blk_table[s][k];
      if (e.bad_blk >= m_usRBAStartNo) {
        e.replace_blk = e.bad_blk;
        continue;
      }
      ++user;
      while (IsListedBad(s, m_NextReplaceBlk[s])) ++m_NextReplaceBlk[s];
      m_BitMaskTable[s][e.bad_blk / 8] &= static_cast<unsigned char>(~(1u << (e.bad_blk % 8)));
      e.replace_blk = m_NextReplaceBlk[s]++;
    }
    if (m_NextReplaceBlk[s] - 1 >= m_TableBlk[s][1] || user > m_usBBTSize / 2) {
      std::snprintf(msg, sizeof msg, "Bad block Table overflow : %d bad blocks on DUT%d \n", static_cast<int>(cnt), s + 1);
      result |= FailSocket(s, msg);
      continue;
    }
    std::memset(m_BadBlkTable[s], 0xFF, m_usBBTSize);
    u32 at = 0;
    for (u32 k = 0; k < ListedCount(s); ++k) {
      const u32 bad = ListedBlock(s, k);
      if (bad >= m_usRBAStartNo) continue;
      bo::PutLE16(m_BadBlkTable[s] + at, static_cast<u16>(bad));
      at += 2;
    }
  }
  return static_cast<u32>(result);
}

int BBMgr_MTK_QLM::BlockNumTranslate(u32 blk, u32* phys) {
  if (blk > NumBlocksProgGet()) SchemeRaise(bbm_err::kNoBlock, __LINE__);
  if (blk >= m_usUBABlocks) {
    // Only the image's last two blocks have a translation: the table blocks.
    const u32 t = blk < m_dev_blocks ? m_dev_blocks - blk - 1 : kTableBlocks;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = t < kTableBlocks ? m_TableBlk[s][t] : kNoBlock;
    return 0;
  }
  u64 e = u64{blk} + m_usUBAStartNo;
  if (m_usUBAStartNo <= m_usRBAStartNo && m_usRBAStartNo <= e) e += m_usRBABlkAmount;
  const u32 block = e < kNoBlock ? static_cast<u32>(e) : kNoBlock;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    phys[s] = block;
    if (e >= m_dev_blocks) SchemeRaise(bbm_err::kParameter, __LINE__, "effective block number exceeds device size");
    for (u32 k = 0; k < ListedCount(s); ++k) {
      if (ListedBlock(s, k) != block) continue;
      phys[s] = m_bad_blk_table[s][k].replace_blk;
      break;
    }
  }
  return 0;
}

u32 BBMgr_MTK_QLM::NumWordsProgPerPageGet(u32 blk, u32) {
  return m_prog_spare_area || blk >= m_usUBABlocks ? m_page_size + m_spare_sz : m_page_size;
}

u32 BBMgr_MTK_QLM::NumWordsReadPerPageGet(u32, u32) {
  return m_prog_spare_area == 1 ? m_page_size + m_spare_sz : m_page_size;
}

int BBMgr_MTK_QLM::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (blk > NumBlocksProgGet() || page > m_pages_per_blk) SchemeRaise(bbm_err::kNoBlock, __LINE__);
  if (blk < m_usUBABlocks) return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
  // The pool and anything past the device get no page; so do the tables of a
  // refused layout.
  if (m_refusal || blk + kTableBlocks < m_dev_blocks || blk >= m_dev_blocks) return 0;
  if (m_served.Replay(blk, page, data, info, m_page_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 0;
  }
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  Tables(page, blk, data, mode, data[0]);
  if (mode == DATA_MODE_PER_DUT) m_served.Keep(blk, page, data);
  return 0;
}

// A table page per socket over the image page, or the image page itself.
void BBMgr_MTK_QLM::Tables(u32 page, u32 blk, unsigned char* data[4], DATA_MODE_E& mode, const unsigned char* image) {
  const u32 half = m_mainarea_sz_bytes / 2;
  const u32 table_pages = half ? (m_usBBTSize + half - 1) / half : 0;
  const bool bbt = page >= 4 && page - 4 < table_pages;
  if (page != 0 && page != 3 && !bbt) return;
  if (page == 3) ose::dbgprintf("Make BitMaskTable : blk = %d, page = %d\n", static_cast<int>(blk), static_cast<int>(page));
  if (bbt) ose::dbgprintf("Make BadBlkTable : blk = %d, page = %d\n", static_cast<int>(blk), static_cast<int>(page));
  const bool wide = m_dev_word_size == 2;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    unsigned char* buf = m_page_buf[s];
    std::memset(buf, 0xFF, m_page_bytes);
    if (image) std::memcpy(buf, image, m_page_bytes);
    if (wide) BBMgr_SwapEndian(buf, m_page_bytes, nullptr, 16);
    if (page == 0) {
      bo::PutLE16(buf + 12, static_cast<u16>(m_NextReplaceBlk[s]));
    } else if (page == 3) {
      std::memcpy(buf, m_BitMaskTable[s], m_usBitMaskSize);
    } else {
      const u32 from = (page - 4) * half;
      const u32 n = m_usBBTSize - from < half ? m_usBBTSize - from : half;
      std::memcpy(buf, m_BadBlkTable[s] + from, n);
    }
    if (m_page_size > 512) UpdateECCLargeBlk(buf, buf + m_mainarea_sz_bytes);
    if (wide) BBMgr_SwapEndian(buf, m_page_bytes, nullptr, 16);
    data[s] = buf;
  }
  mode = DATA_MODE_PER_DUT;
}

void BBMgr_MTK_QLM::UpdateECCLargeBlk(unsigned char* data, unsigned char* spare) {
  // Bit t = 8 * byte + bit of a 256-byte chunk: t's bits 0 to 2 are the bit
  // within the byte, bits 3 to 10 the byte index.
  for (u32 j = 0; j < 8 && 256 * (j + 1) <= m_mainarea_sz_bytes; ++j) {
    const u32 o = 8 + 16 * (j / 2) + 4 * (j % 2);
    if (o + 4 > m_spare_sz_bytes) break;
    const ecc::HammingSums h = ecc::HammingSum(data + 256 * j, 256);
    u32 a = 0, b = 0;
    for (u32 i = 0; i < 11; ++i) {
      const u32 pair = i < 3 ? ecc::ColumnPair(h, i) : ecc::LinePair(h, i - 3);
      a |= (pair >> 1) << i;
      b |= (pair & 1u) << i;
    }
    bo::PutLE16(spare + o, static_cast<u16>(a));
    bo::PutLE16(spare + o + 2, static_cast<u16>(b));
  }
}
