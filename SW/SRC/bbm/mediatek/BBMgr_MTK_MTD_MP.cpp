#include "bbm/mediatek/BBMgr_MTK_MTD_MP.h"

#include <cstdio>

#include "ose.h"

using namespace AlgorithmTypes;

BBM_REGISTER_SCHEME("MTK_MTD_MP", 0xD5, "..\\BBMgr_MTK_MTD_MP", &BBMgr_MTK_MTD_MP::Construct)

BBMgr_MTK_MTD_MP::~BBMgr_MTK_MTD_MP() { ose::dbgprintf("BBMgr_MTK_MTD_MP: dtor\n"); }

BadBlockMgr* BBMgr_MTK_MTD_MP::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MTK_MTD_MP>(params); }

u32 BBMgr_MTK_MTD_MP::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }

void BBMgr_MTK_MTD_MP::Initialize() {
  BadBlockMgr::Initialize();
  ose::dbgprintf("BBMgr_MTK_MTD_MP::Initialize\n");
  // Byte values address main-area data only.
  const u32 block_bytes = m_mainarea_sz_bytes * m_pages_per_blk;
  for (u32 i = 0; i < kParts; ++i) {
    char name[48];
    u32 v = 0;
    m_DataStartBlock[i] = 0;
    m_PhyStartBlock[i] = kUnused;
    std::snprintf(name, sizeof name, "Partition %u Physical Start", i);
    if (m_flashapi_p->SFValueGet(name, &v) && block_bytes) m_PhyStartBlock[i] = v / block_bytes;
    m_DataBlocks[i] = 0;
    std::snprintf(name, sizeof name, "Partition %u Data Size", i);
    v = 0;
    if (m_flashapi_p->SFValueGet(name, &v) && block_bytes) m_DataBlocks[i] = v / block_bytes;
    if (i > 0) m_DataStartBlock[i] = m_DataStartBlock[i - 1] + m_DataBlocks[i - 1];
    if (!IsPartitionUsed(i)) continue;
    char line[112];
    std::snprintf(line, sizeof line, "Partition #%d: PhyStartBlock#%d, DataStartBlock#%d, DataBlocks#%d\n",
                  static_cast<int>(i), static_cast<int>(m_PhyStartBlock[i]), static_cast<int>(m_DataStartBlock[i]),
                  static_cast<int>(m_DataBlocks[i]));
    m_flashapi_p->EvtLogWrite(line);
  }
  const u32 n = NumBlocksProgGet();
  for (u32 b = 0; b < n; ++b)
    if (m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, b) && PartitionOf(b) == kParts)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  m_flashapi_p->SectorSelectUpdate();
  m_flashapi_p->EvtLogWrite("Please note data blocks should be continuously allocated, NO padding data!!!!\n");
  m_flashapi_p->EvtLogWrite("Please note FW >= 5.35.00 required!!!!\n");
}

u32 BBMgr_MTK_MTD_MP::PartitionOf(u32 b) const {
  for (u32 j = 0; j < kParts; ++j)
    if (IsPartitionUsed(j) && m_DataStartBlock[j] <= b && u64{b} < u64{m_DataStartBlock[j]} + m_DataBlocks[j])
      return j;
  return kParts;
}

int BBMgr_MTK_MTD_MP::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = blk;
  const u32 j = PartitionOf(blk);
  if (j == kParts) {
    ose::dbgprintf("BBMgr_MTK_MTD_MP: block %u in no partition\n", blk);
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
    return 0;
  }
  const u64 x = u64{m_PhyStartBlock[j]} + (blk - m_DataStartBlock[j]);
  if (x >= kNoBlock) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = kNoBlock;
  } else {
    BlockNumTranslate_Skip(static_cast<u32>(x), phys, 0);
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (phys[s] < m_dev_blocks) continue;
    ose::dbgprintf("BBMgr_MTK_MTD_MP: block %u DUT%d -> %u, device blocks %u\n", blk, s, phys[s], m_dev_blocks);
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
    break;
  }
  return 0;
}

int BBMgr_MTK_MTD_MP::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  const u16 active = ActiveDUTMask();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) continue;
    // A partition's last block must stay below the next partition's physical
    // start and on the device. Of two with data at one start, the lower
    // index has the higher one as its next: both would take the same blocks.
    for (u32 i = 0; i < kParts; ++i) {
      if (!IsPartitionUsed(i) || m_DataBlocks[i] == 0) continue;
      u64 next = m_dev_blocks;
      for (u32 j = 0; j < kParts; ++j) {
        if (j == i || !IsPartitionUsed(j)) continue;
        const bool above = m_PhyStartBlock[j] > m_PhyStartBlock[i] ||
                           (m_PhyStartBlock[j] == m_PhyStartBlock[i] && j > i && m_DataBlocks[j] != 0);
        if (above && m_PhyStartBlock[j] < next) next = m_PhyStartBlock[j];
      }
      const u64 last_x = u64{m_PhyStartBlock[i]} + m_DataBlocks[i] - 1;
      const u64 last = last_x < kNoBlock ? SkipWalk(s, static_cast<u32>(last_x), 0) : last_x;
      if (last < next) continue;
      char line[112];
      std::snprintf(line, sizeof line, "Partition #%d runs out of good blocks on Skt%d\n", static_cast<int>(i),
                    static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));
      result |= FailSocket(s, line);
      break;
    }
  }
  return result;
}
