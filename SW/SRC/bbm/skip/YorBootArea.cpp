#include "bbm/skip/YorBootArea.h"

#include "ModHeap.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {
// Main-area words, pages per block, boot-area blocks, reserved blocks.
const u32 findNumBootBlocks[3][4] = {
    {512, 32, 1024, 32},
    {2048, 64, 512, 32},
    {4096, 64, 256, 16},
};
}  // namespace

YorBootArea::~YorBootArea() {
  ose::dbgprintf("YorBootArea: dtor\n");
  for (auto& map : m_pBootBlockMap) {
    modheap::DeleteArray(map, m_boot_blocks);
    map = nullptr;
  }
}

void YorBootArea::AfterPlacement() {
  for (const auto& row : findNumBootBlocks) {
    if (row[0] != m_page_size || row[1] != m_pages_per_blk) continue;
    m_boot_blocks = row[2];
    m_reserved_blocks = row[3];
    break;
  }
  if (m_boot_blocks == 0) {
    bbm_err::Raise(File(), bbm_err::kNoBlock, __LINE__, "Device with these parameters is not found in table");
    return;
  }
  for (auto& map : m_pBootBlockMap) map = modheap::NewArray<u32>(m_boot_blocks);
}

void YorBootArea::Initialize() {
  BadBlockMgr::Initialize();
  ReadSettings();
  for (u32 b = m_boot_blocks - m_reserved_blocks; b < m_dev_blocks; ++b)
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
}

u32 YorBootArea::NumBlocksProgGet() {
  const u32 data = m_boot_blocks - m_reserved_blocks;
  return m_img_blocks < data ? m_img_blocks : data;
}

int YorBootArea::BlockNumTranslate(u32 blk, u32* phys) {
  int result = 0;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    phys[d] = (m_pBootBlockMap[d] && blk < m_boot_blocks) ? m_pBootBlockMap[d][blk] : kNoBlock;
    if (phys[d] == kNoBlock) result = 1;
  }
  return result;
}

int YorBootArea::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    char msg[96];
    bool fail = OverLimit(d, msg, sizeof msg);
    if (fail) m_flashapi_p->EvtLogWrite(msg);
    if (!MapDut(d)) {
      // Two logical blocks on one physical block: the socket cannot hold the area.
      bbm_err::Raise(File(), bbm_err::kNoBlock, __LINE__, "Too many bad blocks in Device");
      fail = true;
    }
    if (fail) result |= FailSocket(d, nullptr);
  }
  return result;
}

bool YorBootArea::MapDut(int d) {
  u32* map = m_pBootBlockMap[d];
  if (!map) return true;
  const u32 cnt = ListedCount(d);
  const u32 data = m_boot_blocks - m_reserved_blocks;
  bool fits = true;
  for (u32 l = 0; l < m_boot_blocks; ++l) map[l] = l;
  for (u32 k = 0; k < cnt; ++k) {
    const u32 l = ListedBlock(d, k);
    if (l >= data) continue;
    // The k-th bad data block takes the k-th good reserve block from the top.
    u64 r = m_boot_blocks - 1 - u64{k};
    for (u32 j = cnt; j-- > 0;)
      if (ListedBlock(d, j) < m_boot_blocks && ListedBlock(d, j) >= r) --r;
    if (r < data) {
      map[l] = kNoBlock;
      fits = false;
      continue;
    }
    map[l] = static_cast<u32>(r);
  }
  return fits;
}
