#include "bbm/bbt/BBMgr_M7000_MPF_BBT.h"

#include <cstdio>
#include <cstring>

#include "bbm/BlockPlacementCheck.h"
#include "bbm/bbt/Bch7ByteEcc.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("M7000 Multiple Partition style", 0x75, "..\\BBMgr_M7000_MPF_BBT", &BBMgr_M7000_MPF_BBT::Construct)

const MPFModel::Variant BBMgr_M7000_MPF_BBT::kVariant = {.file = kSchemeFile,
                                                         .start_fmt = "SMP Partition %d Start",
                                                         .end_fmt = "SMP Partition %d End",
                                                         .length_fmt = "SMP Partition %d Length",
                                                         .shortage_fmt = MPFVariant::kSktShortage,
                                                         .marks = &mark_list::kPartitionMarks};

namespace {
constexpr u32 kUnit = 519;
constexpr u32 kUnitData = 512;
constexpr u32 kLastUnit = 2076;
constexpr u32 kLastUnitData = 29;
constexpr u32 kTableSignatureAt = 2084;
const u8 kSignature[4] = {0xBB, 0xBB, 0xAC, 0xAC};
const char kNoMemory[] = "No Enough memory allocated";
}  // namespace

BBMgr_M7000_MPF_BBT::~BBMgr_M7000_MPF_BBT() { ose::dbgprintf("BBMgr_M7000_MPF_BBT: dtor\n"); }

BadBlockMgr* BBMgr_M7000_MPF_BBT::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_M7000_MPF_BBT>(params);
}

void BBMgr_M7000_MPF_BBT::AfterPlacement() { ose::dbgprintf("BBMgr_M7000_MPF_BBT: ctor\n"); }

void BBMgr_M7000_MPF_BBT::MakeSpare(u8* page) {
  for (u32 u = 0; u < 4; ++u) ecc_caculator(page + kUnit * u, kUnitData, page + kUnit * u + kUnitData);
  ecc_caculator(page + kLastUnit, kLastUnitData, page + kLastUnit + kLastUnitData);
}

void BBMgr_M7000_MPF_BBT::SwapEndianBuff(u8* buf) {
  if (m_dev_word_size == 2) BBMgr_SwapEndian(buf, PageBytes() & ~1u, nullptr, 16);
}

void BBMgr_M7000_MPF_BBT::AfterBaseInitialize() {
  ose::dbgprintf("BBMgr_M7000_MPF_BBT: Initialize\n");
  m_refusal = nullptr;
  if (!m_pSigPage) {
    if (m_pSigPage.Alloc(m_flashapi_p, PageBytes())) {
      ose::dbgprintf("Write the signature in the 1st page of the last block.\n");
      u8* p = m_pSigPage;
      std::memset(p, 0xFF, PageBytes());
      p[3] = 0x00;
      std::memcpy(p + 28, kSignature, sizeof kSignature);
      MakeSpare(p);
      SwapEndianBuff(p);
    }
  }
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (m_pBBTPageBuf[d] || !m_pBBTPageBuf[d].Alloc(m_flashapi_p, PageBytes())) continue;
    ose::dbgprintf("Write the signature in the 2nd page of the last block.\n");
    BuildTablePage(d);
  }
  // Without its pages the table block cannot be written: the scheme is refused.
  bool all = m_pSigPage != nullptr;
  for (const auto& p : m_pBBTPageBuf) all = all && p != nullptr;
  if (!all) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
    m_refusal = kNoMemory;
  }
}

void BBMgr_M7000_MPF_BBT::Initialize() {
  MPFModel::Initialize();
  m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, m_dev_blocks - 1, true);
  m_flashapi_p->SectorSelectUpdate();
}

void BBMgr_M7000_MPF_BBT::BuildTablePage(int d) {
  u8* p = m_pBBTPageBuf[d];
  if (!p) return;
  std::memset(p, 0xFF, PageBytes());
  std::memcpy(p + kTableSignatureAt, kSignature, sizeof kSignature);
  // Blocks from 1024 on have no entry in this table.
  const u32 cnt = ListedCount(d);
  for (u32 k = 0; k < cnt; ++k) {
    const u32 b = ListedBlock(d, k);
    if (b < kTableBlocks) p[kUnit * (b / 256) + 2 * (b % 256) + 1] = 0x3F;
  }
  MakeSpare(p);
  SwapEndianBuff(p);
}

int BBMgr_M7000_MPF_BBT::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    const u32 cnt = ListedCount(d);
    bool straight = false;
    for (u32 k = 3; k < cnt && !straight; ++k)
      straight = ListedBlock(d, k - 3) + 3 == ListedBlock(d, k) && ListedBlock(d, k - 2) + 2 == ListedBlock(d, k) &&
                 ListedBlock(d, k - 1) + 1 == ListedBlock(d, k);
    if (!straight) continue;
    char msg[64];
    std::snprintf(msg, sizeof msg, "There are 4 bad blocks straight on SKT %d \n", 4 - d);
    if (FailSocket(d, msg)) result = 1;
  }
  if (result) return result;
  if (const int refused = MapBlocks()) return refused;
  // The table block may be one a partition reaching the top also maps onto.
  return placement_check::Check(*this, NumBlocksProgGet(),
                                placement_check::Rules{});
}

void BBMgr_M7000_MPF_BBT::SocketMapped(int d) {
  BuildTablePage(d);
  // The highest block of the last four that is not listed bad.
  u32 t = m_dev_blocks - 1;
  const u32 cnt = ListedCount(d);
  for (u32 k = cnt; k > 0 && t > 0 && ListedBlock(d, k - 1) == t; --k) {
    --t;
    if (t < m_dev_blocks - 4) {
      char msg[80];
      std::snprintf(msg, sizeof msg, "There is no block for the bad block table on SKT %d. \n", 4 - d);
      FailSocket(d, msg);
    }
  }
  if (m_dwBlockMap[d]) m_dwBlockMap[d][m_dev_blocks - 1] = t;
}

int BBMgr_M7000_MPF_BBT::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                     ImagePageInfo& info) {
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != m_dev_blocks - 1 || page > 1) return result;
  if (page == 0) {
    ose::dbgprintf("BBMgr_M7000_MPF_BBT: PageDataGet : 1st page\n");
    mode = DATA_MODE_COMMON;
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = m_pSigPage;
    return result;
  }
  ose::dbgprintf("BBMgr_M7000_MPF_BBT: PageDataGet : 2nd page\n");
  mode = DATA_MODE_PER_DUT;
  if (pseudo_window::Is(info)) {
    pseudo_window::Fill(info, m_pBBTPageBuf, m_page_sz_bytes);
    return result;
  }
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = m_pBBTPageBuf[d];
  return result;
}
