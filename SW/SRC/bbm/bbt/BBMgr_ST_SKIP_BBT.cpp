#include "bbm/bbt/BBMgr_ST_SKIP_BBT.h"

#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "ModHeap.h"
#include "bbm/BlockPlacementCheck.h"
#include "bbm/bbt/Ecc_bch_1kIn_Out32Byte.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("ST Skip Bad Blocks", 0x11D, "..\\BBMgr_ST_SKIP_BBT", &BBMgr_ST_SKIP_BBT::Construct)

using namespace AlgorithmTypes;

const u8 BBMgr_ST_SKIP_BBT::kHeaderText[] = "    STMicroelectronics U-Boot (stm24_0120)";
// Codes of the header's first two units, stored: the spare top bits of each
// last byte carry what the target's tool left there.
const u8 BBMgr_ST_SKIP_BBT::kMainUnit0Code[32] = {
    0x00, 0x72, 0xDB, 0x19, 0x57, 0xC4, 0x5A, 0xEA, 0x2C, 0x4A, 0x2D, 0x64, 0xF0, 0x28, 0xFA, 0xB5,
    0x1E, 0x24, 0x90, 0xB6, 0x57, 0x51, 0xF8, 0xDF, 0x42, 0x90, 0x1A, 0xBB, 0x5D, 0x55, 0xAB, 0x59};
const u8 BBMgr_ST_SKIP_BBT::kMirrorUnit0Code[32] = {
    0x71, 0xDF, 0x01, 0x22, 0xB0, 0xE5, 0x80, 0x95, 0x65, 0x7B, 0x4A, 0x5A, 0xA8, 0x9D, 0x02, 0x53,
    0xDD, 0x5A, 0xAF, 0x70, 0xC3, 0xA5, 0x35, 0x3D, 0x76, 0x12, 0x17, 0x07, 0x28, 0x04, 0xCD, 0x05};
const u8 BBMgr_ST_SKIP_BBT::kUnit1Code[32] = {
    0x4E, 0x58, 0x0C, 0x7D, 0x69, 0x8F, 0x04, 0x46, 0x3C, 0x7C, 0xC2, 0x8E, 0x2A, 0x3E, 0xE1, 0xBA,
    0xEF, 0x92, 0xDD, 0xEC, 0xE5, 0x65, 0x8C, 0xC8, 0x8E, 0xF1, 0x65, 0xC0, 0x03, 0x33, 0xD9, 0x30};

namespace {
// Header bytes: signature, version, FF FF FF, eight 0x10, the text, a zero.
constexpr u32 kTextAt = 16;
constexpr u32 kTextBytes = 42;
constexpr u32 kUnit0CodeAt = 1024;
constexpr u32 kUnit1CodeAt = 2080;
const u8 kMainHeaderStart[6] = {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF};
}  // namespace

BBMgr_ST_SKIP_BBT::~BBMgr_ST_SKIP_BBT() {
  ose::dbgprintf("BBMgr_ST_SKIP_BBT: dtor\n");
  modheap::DeleteArray(m_bBBT_main_sig, m_page_alloc);
  modheap::DeleteArray(m_bBBT_mirror_sig, m_page_alloc);
  for (u8*& p : m_pBBTPageBuf) modheap::DeleteArray(p, m_page_alloc);
}

BadBlockMgr* BBMgr_ST_SKIP_BBT::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_ST_SKIP_BBT>(params); }

void BBMgr_ST_SKIP_BBT::AfterPlacement() { ose::dbgprintf("BBMgr_ST_SKIP_BBT: ctor\n"); }

const char* BBMgr_ST_SKIP_BBT::File() const { return kSchemeFile; }

void BBMgr_ST_SKIP_BBT::BuildHeader(u8* page, u32 bytes, bool main) {
  std::memset(page, 0xFF, bytes);
  if (bytes < kUnit1CodeAt + 32) return;
  two_bit_table::PutSignature(page, main ? two_bit_table::kMain : two_bit_table::kMirror, 1);
  std::memset(page + 8, 0x10, 8);
  std::memcpy(page + kTextAt, kHeaderText, kTextBytes);
  page[kTextAt + kTextBytes] = 0;
  std::memcpy(page + kUnit0CodeAt, main ? kMainUnit0Code : kMirrorUnit0Code, 32);
  std::memcpy(page + kUnit1CodeAt, kUnit1Code, 32);
}

void BBMgr_ST_SKIP_BBT::Initialize() {
  BadBlockMgr::Initialize();
  ose::dbgprintf("BBMgr_ST_SKIP_BBT: Initialize\n");
  // The module-heap pages keep the size they were made with.
  if (!m_page_alloc) m_page_alloc = m_page_sz_bytes;
  const u32 bytes = m_page_alloc < m_page_sz_bytes ? m_page_alloc : m_page_sz_bytes;
  bool built = false;
  if (!m_bBBT_main_sig && (m_bBBT_main_sig = modheap::NewArray<u8>(m_page_alloc)) != nullptr) {
    BuildHeader(m_bBBT_main_sig, bytes, true);
    built = true;
  }
  if (!m_bBBT_mirror_sig && (m_bBBT_mirror_sig = modheap::NewArray<u8>(m_page_alloc)) != nullptr) {
    BuildHeader(m_bBBT_mirror_sig, bytes, false);
    built = true;
  }
  // Held in bus order, exchanged once.
  if (built && m_dev_word_size == 2) {
    if (m_bBBT_main_sig) BBMgr_SwapEndian(m_bBBT_main_sig, 0, nullptr, 0);
    if (m_bBBT_mirror_sig) BBMgr_SwapEndian(m_bBBT_mirror_sig, 0, nullptr, 0);
  }
  if (!m_reader.m_pBadBlkFlags && !m_reader.AllocFlags(m_flashapi_p, m_dev_blocks))
    SchemeRaise(bbm_err::kParameter, __LINE__, "Malloc is not successful.");
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!m_pBBTPageBuf[d] && (m_pBBTPageBuf[d] = modheap::NewArray<u8>(m_page_alloc)) != nullptr)
      std::memset(m_pBBTPageBuf[d], 0xFF, m_page_alloc);
    if (!m_pReadPageBuf[d] && !m_pReadPageBuf[d].Alloc(m_flashapi_p, m_page_sz_bytes))
      SchemeRaise(bbm_err::kParameter, __LINE__, "Malloc is not successful.");
    m_FoundTableInDevice[d] = 0;
  }
  m_dwMirrorBBTBlock = m_dev_blocks - m_blk_bad_max;
  m_dwMainBBTBlock = m_dev_blocks - m_blk_bad_max + 1;
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dwMirrorBBTBlock, true);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dwMainBBTBlock, true);
  m_flashapi_p->SectorSelectUpdate();
}

u32 BBMgr_ST_SKIP_BBT::NumBlocksProgGet() {
  const u32 all = m_dev_blocks - m_blk_bad_max + 2;
  return m_img_blocks < all ? m_img_blocks : all;
}

int BBMgr_ST_SKIP_BBT::BlockNumTranslate(u32 blk, u32* phys, u32 /*start*/) {
  if (blk == m_dwMainBBTBlock || blk == m_dwMirrorBBTBlock) {
    const u32* at = blk == m_dwMainBBTBlock ? m_location_main : m_location_mirror;
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) phys[d] = at[d];
    return 0;
  }
  return SkipTranslate(blk, phys, 0, kAllDuts, kSchemeFile, __LINE__);
}

void BBMgr_ST_SKIP_BBT::CalculateECC(u8* page) const {
  const u32 bytes = m_page_sz_bytes;
  u32 units = m_page_size / kBch18UnitBytes;
  while (units && units * kUnitOut > bytes) --units;
  // From the last unit down, each moves up past the codes of those before it.
  for (u32 c = units; c-- > 0;) {
    u8 parity[kBch18ParityBytes];
    Ecc_bch_1kIn_Out32Byte(page + kBch18UnitBytes * c, parity);
    std::memmove(page + kUnitOut * c, page + kBch18UnitBytes * c, kBch18UnitBytes);
    std::memcpy(page + kUnitOut * c + kBch18UnitBytes, parity, kBch18ParityBytes);
  }
  std::memset(page + kUnitOut * units, 0xFF, bytes - kUnitOut * units);
}

void BBMgr_ST_SKIP_BBT::MapBlocks() {
  const u32 table_bytes = m_page_sz_bytes < m_dev_blocks / 4 ? m_page_sz_bytes : m_dev_blocks / 4;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    u8* page = m_pBBTPageBuf[d];
    if (page) {
      std::memset(page, 0xFF, m_page_sz_bytes);
      for (u32 k = 0; k < ListedCount(d); ++k) {
        const u32 b = ListedBlock(d, k);
        ose::dbgprintf("MapBlocks::Make BBT::Find bad block #%d on socket %d***\n", static_cast<int>(b), 4 - d);
        if (two_bit_table::ByteOf(b) < table_bytes) two_bit_table::MarkBad(page, b);
      }
      CalculateECC(page);
      if (m_dev_word_size == 2) BBMgr_SwapEndian(page, 0, nullptr, 0);
    }
    // Main on the highest block not listed bad, the mirror on the next one below.
    two_bit_table::TopGoodBlocks(*this, d, m_location_main[d], m_location_mirror[d]);
    ose::dbgprintf("Find mainBBT == true,m_location_main:%d\n", static_cast<int>(m_location_main[d]));
    ose::dbgprintf("Find mirrorBBT == true,m_location_mirror:%d\n", static_cast<int>(m_location_mirror[d]));
  }
}

bool BBMgr_ST_SKIP_BBT::Withheld(const BadBlockMgr& s, u32 blk, int /*dut*/) {
  auto& self = const_cast<BBMgr_ST_SKIP_BBT&>(static_cast<const BBMgr_ST_SKIP_BBT&>(s));
  return blk >= self.NumBlocksProgGet() && blk != self.m_dwMainBBTBlock;
}

int BBMgr_ST_SKIP_BBT::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  for (int d = 0; d < MAX_SOCKET_NUM && !result; ++d) {
    const char* why = nullptr;
    if (ListedIn(d, m_dev_blocks - kTopBlocks, m_dev_blocks) > 2) {
      std::snprintf(m_szMsg, sizeof m_szMsg, "Can't find the block for bad block table in the last 4 blocks on SKT %d. \n",
                    static_cast<int>(SocketNumChange(static_cast<u32>(d + 1))));
      why = m_szMsg;
    } else if (!m_pBBTPageBuf[d] || !m_bBBT_main_sig || !m_bBBT_mirror_sig) {
      // No table pages to hand out: the socket cannot get its tables.
      why = "";
    }
    if (why) result = FailSocket(d, *why ? why : nullptr);
  }
  if (result) return result;
  MapBlocks();
  // A table copy must not share a block with image data.
  return placement_check::Check(
      *this, m_dwMainBBTBlock + 1,
      placement_check::Rules{.withheld = &Withheld});
}

int BBMgr_ST_SKIP_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                   ImagePageInfo& info) {
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != m_dwMainBBTBlock && blk != m_dwMirrorBBTBlock) return r;
  const bool main = blk == m_dwMainBBTBlock;
  if (page == 0 || page == m_pages_per_blk - 1) {
    mode = DATA_MODE_PER_DUT;
    for (int d = 0; d < MAX_SOCKET_NUM; ++d)
      data[d] = page == 0 ? m_pBBTPageBuf[d] : main ? m_bBBT_main_sig : m_bBBT_mirror_sig;
    if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_page_sz_bytes);
  } else {
    mode = DATA_MODE_COMMON;
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = nullptr;
  }
  return r;
}

u32 BBMgr_ST_SKIP_BBT::GetPreProgBlock(u32 /*index*/, u32* phys) {
  BlockNumTranslate(m_dwMainBBTBlock, phys);
  for (int d = 0; d < MAX_SOCKET_NUM; ++d)
    ose::dbgprintf("AFTER chipblocks[%d]=%d \t", d, static_cast<int>(phys[d]));
  ose::dbgprintf("\n");
  std::snprintf(m_szMsg, sizeof m_szMsg, "PreProgram (BB-table) Block # %d ", static_cast<int>(m_dev_blocks - 1));
  m_flashapi_p->EvtLogWrite(m_szMsg);
  return m_dwMainBBTBlock;
}

// ---- read-back -----------------------------------------------------------------

int BBMgr_ST_SKIP_BBT::BB_InitialHandleBBMark() {
  m_reader.Begin(m_dev_blocks);
  for (u8& f : m_FoundTableInDevice) f = 0;
  return 1;
}

int BBMgr_ST_SKIP_BBT::BB_TableQueryPage(int q, int& blk, int& page) {
  blk = static_cast<int>(m_dev_blocks - 1 - static_cast<u32>(q) / 2);
  page = q % 2 == 0 ? 0 : static_cast<int>(m_pages_per_blk - 1);
  return 1;
}

int BBMgr_ST_SKIP_BBT::BB_TableAnalyzeResult(int q, u16** pages) {
  if (q == 0) BB_InitialHandleBBMark();
  const u16 active = ActiveDUTMask();
  const u32 block = m_dev_blocks - 1 - static_cast<u32>(q) / 2;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!(active & (1u << d)) || m_FoundTableInDevice[d]) continue;
    u8* buf = m_pReadPageBuf[d];
    if (!buf || !pages || !pages[d]) {
      // Nothing to read into or from: the socket cannot be judged.
      FailSocket(d, nullptr);
      continue;
    }
    std::memset(buf, 0xFF, m_page_sz_bytes);
    BBTable_Flexmemcpy(buf, reinterpret_cast<const unsigned char*>(pages[d]), 0, 0);
    if (q % 2 == 0) {
      m_reader.ParseTable(*this, two_bit_table::kStraightTable, d, buf, block, q, 0);
    } else if (std::memcmp(buf, kMainHeaderStart, sizeof kMainHeaderStart) == 0) {
      m_FoundTableInDevice[d] = 1;
    } else if (m_reader.m_pBadBlkFlags) {
      // No main header here: what this block's table page added is dropped.
      for (u32 b = 0; b < m_dev_blocks; ++b) m_reader.m_pBadBlkFlags[b] &= static_cast<u8>(~(1u << d));
    }
  }
  return 1;
}

bool BBMgr_ST_SKIP_BBT::BB_GetBadBlockInfo(unsigned char* info) {
  const u16 active = ActiveDUTMask();
  u32 reprogrammed = 0, fresh = 0;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!(active & (1u << d))) {
      ose::dbgprintf("Socket %d is not active !\n", 4 - d);
      continue;
    }
    if (m_FoundTableInDevice[d]) {
      ose::dbgprintf("m_FoundTableInDevice[%d] == true -- Dut#%d has the signature, it's Re-PROGRAM.\n", d, 4 - d);
      reprogrammed |= 1u << d;
    } else {
      ose::dbgprintf("m_FoundTableInDevice[%d] == false -- Dut#%d doesn't have the signature, it's NEW.\n", d,
                     4 - d);
      fresh |= 1u << d;
    }
  }
  if (!fresh) {
    // Without the flags or a place for them nothing read can be handed on.
    if (!info || !m_reader.m_pBadBlkFlags) return false;
    std::memcpy(info, m_reader.m_pBadBlkFlags, m_dev_blocks);
    return true;
  }
  if (reprogrammed) {
    ose::dbgprintf("The devices are mixed.\n");
    std::snprintf(m_szMsg, sizeof m_szMsg, "BYTE %d will to disable re-program ones\n", static_cast<int>(reprogrammed));
    FailSockets(static_cast<u8>(reprogrammed), m_szMsg, 0, 1, static_cast<DEV_OP_E>(3));
  }
  return false;
}
