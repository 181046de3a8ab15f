#include "bbm/bbt/BBMgr_TAVO_MPF_BBT2.h"

#include <cstring>

#include "ModHeap.h"
#include "bbm/BlockPlacementCheck.h"
#include "bbm/RsEncoder.h"
#include "bbm/controller/ReedSolomonECC.h"
#include "bbm/controller/TwoBitTable.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("TAVO Multiple Partition style", 0x134, "..\\BBMgr_TAVO_MPF_BBT2", &BBMgr_TAVO_MPF_BBT2::Construct)

using namespace AlgorithmTypes;

const MPFModel::Variant BBMgr_TAVO_MPF_BBT2::kVariant = {
    .file = kSchemeFile, .shortage_fmt = MPFVariant::kSktShortage, .marks = &mark_list::kPartitionMarks};

// Version, signature, three 0xFF and their code, stored as the layout gives them.
const u8 BBMgr_TAVO_MPF_BBT2::kMainId[18] = {0x01, 0x42, 0x62, 0x74, 0x30, 0xFF, 0xFF, 0xFF, 0x75,
                                             0xC9, 0xE0, 0x4D, 0xCA, 0xB4, 0xEB, 0x39, 0x17, 0x93};
const u8 BBMgr_TAVO_MPF_BBT2::kMirrorId[18] = {0x01, 0x31, 0x74, 0x62, 0x42, 0xFF, 0xFF, 0xFF, 0x1A,
                                               0xBA, 0x08, 0x2F, 0xE9, 0x8E, 0x15, 0x84, 0x5E, 0xBD};

BBMgr_TAVO_MPF_BBT2::~BBMgr_TAVO_MPF_BBT2() {
  ose::dbgprintf("BBMgr_TAVO_MPF_BBT2: dtor\n");
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    modheap::DeleteArray(m_pMirrorBBTPage[d], m_page_alloc);
    modheap::DeleteArray(m_pMainBBTPage[d], m_page_alloc);
  }
}

BadBlockMgr* BBMgr_TAVO_MPF_BBT2::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_TAVO_MPF_BBT2>(params);
}

void BBMgr_TAVO_MPF_BBT2::AfterPlacement() { ose::dbgprintf("BBMgr_TAVO_MPF_BBT2: ctor\n"); }

void BBMgr_TAVO_MPF_BBT2::CalculateECC(u8* ecc, const u8* data, u32 count) {
  static const ReedSolomonECC code;
  u32 parity[2 * ReedSolomonECC::kT];
  code.Encode(data, count, 0xFF, parity);
  ecc::PackSymbolsLsbFirst(parity, 2 * ReedSolomonECC::kT, true, 10, ecc, 10, 0xFF);
}

void BBMgr_TAVO_MPF_BBT2::MakeSpare(u8* page) const {
  if (m_dev_blocks <= kBlocksPerSector) {
    bool erased = true;
    for (u32 k = 0; k < kSectorData && erased; ++k) erased = page[k] == 0xFF;
    // An erased sector's code is ten 0xFF bytes: nothing to write.
    if (!erased) CalculateECC(page + kSectorData, page, kSectorData);
    return;
  }
  for (u32 i = 0; i < m_dev_blocks / kBlocksPerSector; ++i) {
    if ((i + 1) * kSectorBytes > m_page_alloc) break;
    CalculateECC(page + kSectorBytes * i + kSectorData, page + kSectorBytes * i, kSectorData);
  }
}

void BBMgr_TAVO_MPF_BBT2::AfterBaseInitialize() {
  ose::dbgprintf("BBMgr_TAVO_MPF_BBT2: Initialize\n");
  if (!m_page_alloc) m_page_alloc = m_page_sz_bytes;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    u8** pages[2] = {&m_pMirrorBBTPage[d], &m_pMainBBTPage[d]};
    for (int c = 0; c < 2; ++c) {
      if (*pages[c] || !(*pages[c] = modheap::NewArray<u8>(m_page_alloc))) continue;
      std::memset(*pages[c], 0xFF, m_page_alloc);
      if (m_page_alloc >= kIdAt + sizeof kMainId) std::memcpy(*pages[c] + kIdAt, c ? kMainId : kMirrorId, sizeof kMainId);
    }
  }
}

void BBMgr_TAVO_MPF_BBT2::Initialize() {
  MPFModel::Initialize();
  m_dwMirrorBBTBlock = m_dev_blocks - 2;
  m_dwMainBBTBlock = m_dev_blocks - 1;
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dev_blocks - 2, true);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dev_blocks - 1, true);
  m_flashapi_p->SectorSelectUpdate();
}

int BBMgr_TAVO_MPF_BBT2::BlockNumTranslate(u32 blk, u32* phys) {
  if (blk == m_dwMainBBTBlock || blk == m_dwMirrorBBTBlock) {
    const u32* at = blk == m_dwMainBBTBlock ? m_location_main : m_location_mirror;
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) phys[d] = at[d];
    return 0;
  }
  return MPFModel::BlockNumTranslate(blk, phys);
}

void BBMgr_TAVO_MPF_BBT2::BuildPages(int d) {
  u8* pages[2] = {m_pMirrorBBTPage[d], m_pMainBBTPage[d]};
  for (int c = 0; c < 2; ++c) {
    if (!pages[c]) continue;
    std::memset(pages[c], 0xFF, m_page_alloc);
    if (m_page_alloc >= kIdAt + sizeof kMainId) std::memcpy(pages[c] + kIdAt, c ? kMainId : kMirrorId, sizeof kMainId);
  }
  for (u32 k = 0; k < ListedCount(d); ++k) {
    const u32 b = ListedBlock(d, k);
    if (b >= kMaxBlocks) {
      SchemeRaise(bbm_err::kParameter, __LINE__,
                  "Can't find the location of Bad Block Marking in Bad Block Table. It would be exceeded the range.");
      continue;
    }
    const u32 at = TableByteAt(b);
    if (at >= m_page_alloc) continue;
    for (u8* p : pages)
      if (p) p[at] &= two_bit_table::BadMask(b);
  }
  for (u8* p : pages)
    if (p) MakeSpare(p);
  if (m_dev_word_size == 2)
    for (u8* p : pages)
      if (p) BBMgr_SwapEndian(p, 0, nullptr, 0);
}

void BBMgr_TAVO_MPF_BBT2::SocketMapped(int d) {
  BuildPages(d);
  ose::dbgprintf("Searching physical location of main,mirror BBT\n");
  // Main on the highest block not listed bad, the mirror on the next one below.
  two_bit_table::TopGoodBlocks(*this, d, m_location_main[d], m_location_mirror[d]);
  ose::dbgprintf("FindmainBBT::m_location_main\n");
  ose::dbgprintf("FindmainBBT::m_location_mirror\n");
}

int BBMgr_TAVO_MPF_BBT2::BadBlocksReadNotify() {
  ose::dbgprintf("BBMgr_TAVO_MPF_BBT2: BadBlocksReadNotify\n");
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  ose::dbgprintf("BBMgr_TAVO_MPF_BBT2: MapBlocks\n");
  if (const int refused = MapBlocks()) return refused;
  // A socket without its table pages cannot get its tables.
  for (int d = 0; d < MAX_SOCKET_NUM && !result; ++d)
    if ((ActiveDUTMask() & (1u << d)) && (!m_pMirrorBBTPage[d] || !m_pMainBBTPage[d])) result = FailSocket(d, nullptr);
  if (result) return result;
  // A partition block must not land on a table copy.
  return placement_check::Check(*this, m_dev_blocks,
                                placement_check::Rules{});
}

int BBMgr_TAVO_MPF_BBT2::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                     ImagePageInfo& info) {
  mode = DATA_MODE_COMMON;
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != m_dwMainBBTBlock && blk != m_dwMirrorBBTBlock) return r;
  if (page != 0) {
    for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = nullptr;
    return r;
  }
  mode = DATA_MODE_PER_DUT;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = blk == m_dwMainBBTBlock ? m_pMainBBTPage[d] : m_pMirrorBBTPage[d];
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_page_sz_bytes);
  return r;
}
