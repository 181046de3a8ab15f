#include "bbm/skip/BBMgr_Skip_Partition_Table.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/PseudoWindow.h"
#include "bbm/skip/SkipBchCodes.h"
#include "bbm/skip/SkipPartition.h"
#include "ose.h"

using namespace AlgorithmTypes;
namespace sp = skip_partition;

BBM_REGISTER_SCHEME("Skip in Partitions with Table", 0xB7, "..\\BBMgr_Skip_Partition_Table",
                    &BBMgr_Skip_Partition_Table::Construct)

namespace {
constexpr u32 kTableBlocks = 8;
constexpr u32 kSectorBytes = 512;
constexpr u32 kSliceBytes = 16;
}  // namespace

BBMgr_Skip_Partition_Table::~BBMgr_Skip_Partition_Table() { ose::dbgprintf("BBMgr_Skip_Partition_Table: dtor\n"); }

BadBlockMgr* BBMgr_Skip_Partition_Table::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_Partition_Table>(params);
}

void BBMgr_Skip_Partition_Table::Refuse(u32 code, int line, const char* reason) {
  SchemeRaise(code, line, reason);
  if (!m_refusal) m_refusal = reason;
}

void BBMgr_Skip_Partition_Table::UpdateInfo(unsigned char* dst, u32 value) {
  bo::PutLE16(dst, static_cast<u16>(value));
  dst[2] = 0;
  dst[3] = 0;
}

void BBMgr_Skip_Partition_Table::Initialize() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pPageBuf[s]) m_pPageBuf[s].Alloc(m_flashapi_p, m_rawpage_sz_bytes);
    if (!m_pPageBuf[s] || !sp::AllocMap(m_dwBlockMap[s], m_flashapi_p, m_dev_blocks)) {
      Refuse(bbm_err::kParameter, __LINE__, "No Enough Memory!");
      break;
    }
  }
  m_dwDevPartitionSt[0] = 0;
  m_dwDevPartitionLen[0] = 0;
  u32 v = 0;
  if (m_flashapi_p->SFValueGet("SPWT:Table Partition Start Block", &v)) m_dwDevPartitionSt[1] = v;
  if (m_flashapi_p->SFValueGet("SPWT:Table Partition Block Number", &v)) m_dwDevPartitionLen[1] = v;
  if (m_flashapi_p->SFValueGet("SPWT:Data Partition Start Block", &v)) m_dwDataPartitionStart = v;
  if (m_flashapi_p->SFValueGet("SPWT:Free Block Numer", &v)) m_dwFreeBlockNum = v;
  for (u32 i = 0; i < 2; ++i) {
    char line[128];
    std::snprintf(line, sizeof line,
                  "Partition %d nStart Block = 0x%x, Length = 0x%x, Free Block Num = 0x%X, Data Start block = 0x%X\n",
                  static_cast<int>(i), m_dwDevPartitionSt[i], m_dwDevPartitionLen[i], m_dwFreeBlockNum,
                  m_dwDataPartitionStart);
    m_flashapi_p->EvtLogWrite(line);
  }
  const u32 t = m_dwDevPartitionSt[1];
  // The table blocks and the free area must lie on the device.
  if (t > m_dev_blocks || m_dev_blocks - t < kTableBlocks)
    Refuse(bbm_err::kParameter, __LINE__, "Parameter out of range: SPWT:Table Partition Start Block ");
  else if (m_dwFreeBlockNum > m_dev_blocks - t)
    Refuse(bbm_err::kParameter, __LINE__, "Parameter out of range: SPWT:Free Block Numer ");
  else if (m_dwDevPartitionLen[1] > m_dev_blocks - t)
    // The partition's last block decides every socket, so it must lie on the device.
    Refuse(bbm_err::kParameter, __LINE__, "Parameter out of range: SPWT:Table Partition Block Number ");
  const u32 first = m_dwDevPartitionSt[0] + m_dwDevPartitionLen[0];
  for (u32 b = first; b < t && b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  m_flashapi_p->SectorSelectUpdate();
  BadBlockMgr::Initialize();
}

int BBMgr_Skip_Partition_Table::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = Mapped(s, blk);
  return 0;
}

u32 BBMgr_Skip_Partition_Table::NumBlocksProgGet() {
  const u32 usable = m_dwFreeBlockNum < m_dev_blocks ? m_dev_blocks - m_dwFreeBlockNum : 0;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

u32 BBMgr_Skip_Partition_Table::NumBlocksReadGet() { return NumBlocksProgGet(); }

u32 BBMgr_Skip_Partition_Table::Mapped(int dut, u64 blk) const {
  return m_dwBlockMap[dut] && blk < m_dev_blocks ? m_dwBlockMap[dut][blk] : kNoBlock;
}

void BBMgr_Skip_Partition_Table::PlacePairs(int dut, u64& k, u64& j, u64 k_end, u64 phys_limit) {
  const u32 n = ListedCount(dut);
  u32 at = 0;
  for (; k < k_end; k += 2, j += 2) {
    for (; at < n && ListedBlock(dut, at) <= j + 1; ++at) {
      const u32 b = ListedBlock(dut, at);
      if (b == j || b == j + 1) j += 2;
    }
    // A pair that does not fit the map, or would reach past its partition's
    // blocks, gets no place.
    if (k + 1 >= m_dev_blocks || j + 1 >= phys_limit) {
      k += 2;
      j += 2;
      break;
    }
    m_dwBlockMap[dut][k] = static_cast<u32>(j);
    m_dwBlockMap[dut][k + 1] = static_cast<u32>(j + 1);
  }
}

bool BBMgr_Skip_Partition_Table::MapBlocks() {
  const u32 t = m_dwDevPartitionSt[1];
  const u64 part_end = m_dev_blocks - m_dwFreeBlockNum;
  bool alive = true;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    m_dwFreeMapNum[s] = 0;
    sp::ClearMap(m_dwBlockMap[s], m_dev_blocks);
    u64 k = 0, j = 0;
    PlacePairs(s, k, j, t, t);
    k = t;
    j = t;
    PlacePairs(s, k, j, part_end, m_dev_blocks);
    for (u32 i = 0; i < 2; ++i) {
      if (m_dwDevPartitionLen[i] == 0) continue;
      const u64 last = static_cast<u64>(m_dwDevPartitionSt[i]) + m_dwDevPartitionLen[i] - 1;
      const u32 limit = i == 0 ? t : m_dev_blocks;
      const u32 mapped = Mapped(s, last);
      if (mapped < limit) continue;
      ose::dbgprintf("endBlock = %d, m_dev_blocks = %d, map = %d\n", static_cast<int>(last),
                     static_cast<int>(m_dev_blocks), static_cast<int>(mapped));
      ose::dbgprintf("m_dwDevPartitionSt[i] + m_dwDevPartitionLen[i] = %d\n", static_cast<int>(last + 1));
      if (!sp::FailShortage(*this, "Not enough blocks in partition %d on DUT%d \n", i, s)) alive = false;
    }
    // The free area follows in pairs while the table partition is whole, on
    // from the physical pair where the table partition ended.
    const u64 table_last = static_cast<u64>(t) + m_dwDevPartitionLen[1] - 1;
    while (k < m_dev_blocks && Mapped(s, table_last) < m_dev_blocks) {
      const u64 k0 = k;
      PlacePairs(s, k, j, k0 + 2, m_dev_blocks);
      if (Mapped(s, k0) >= m_dev_blocks) break;
      ++m_dwFreeMapNum[s];
    }
  }
  return alive;
}

int BBMgr_Skip_Partition_Table::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  const bool alive = MapBlocks();
  const u32 t = m_dwDevPartitionSt[1];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 lost = 0;
    for (u32 n = 0; n < ListedCount(s); ++n) {
      const u32 b = ListedBlock(s, n);
      if (b < t) continue;
      // Both blocks of one even-aligned pair lose that pair once.
      if (n > 0 && (b & 1u) && ListedBlock(s, n - 1) == b - 1 && b - 1 >= t) continue;
      lost += 2;
    }
    m_dwLostBlockNum[s] = lost;
    m_dwGoodBlockNum[s] = m_dev_blocks - t > lost ? m_dev_blocks - t - lost : 0;
  }
  return alive ? 0 : 1;
}

void BBMgr_Skip_Partition_Table::RecodeSector(unsigned char* page, u32 sector) {
  const u32 slice = m_mainarea_sz_bytes + kSliceBytes * sector;
  if ((sector + 1) * kSectorBytes > m_mainarea_sz_bytes || slice + kSliceBytes > m_rawpage_sz_bytes) return;
  unsigned char msg[kSectorBytes + 3];
  std::memcpy(msg, page + sector * kSectorBytes, kSectorBytes);
  std::memcpy(msg + kSectorBytes, page + slice, 3);
  Ecc_13B_BCH(msg, page + slice + 3, static_cast<int>(sizeof msg));
}

void BBMgr_Skip_Partition_Table::PatchPage(int dut, unsigned char* page, u32 blk, u32 pg) {
  const u32 t = m_dwDevPartitionSt[1];
  const u32 p = (blk - t) >> 1, q = pg >> 1;
  const u64 x = m_dwDataPartitionStart + 16ull * ((static_cast<u64>(p) * m_pages_per_blk) / 2 + q);
  const u32 room = m_mainarea_sz_bytes;
  auto put = [&](u32 offset, u32 value) {
    if (offset + 4 <= room) UpdateInfo(page + offset, value);
  };
  if (pg & 1u) {
    for (u32 n = 0; n < 8; ++n) put(16 + 4 * n, Mapped(dut, x + 2 * n));
    RecodeSector(page, 0);
    return;
  }
  for (u32 n = 0; n < 24; ++n) put(12 + 4 * n, Mapped(dut, 64 + 2 * n));
  for (u32 n = 0; n < 8; ++n) put(1208 + 4 * n, Mapped(dut, x + 2 * n));
  put(1804, Mapped(dut, blk & ~1u));
  const long free_q = 235L - 3L * static_cast<long>(m_pages_per_blk / 2);
  const bool free_page = p == 3 && static_cast<long>(q) == free_q;
  if (free_page) {
    put(2256, m_dwFreeMapNum[dut]);
    for (u32 n = 0; n < m_dwFreeMapNum[dut]; ++n)
      put(2260 + 4 * n, Mapped(dut, static_cast<u64>(m_dev_blocks - m_dwFreeBlockNum) + 2 * n));
  }
  put(3284, m_dwGoodBlockNum[dut]);
  put(3288, m_dwLostBlockNum[dut]);
  if (free_page) {
    for (u32 j = 0; j < m_mainarea_sz_bytes / kSectorBytes; ++j) RecodeSector(page, j);
  } else {
    static const u32 kRecordSectors[] = {0, 2, 3, 6};
    for (u32 j : kRecordSectors) RecodeSector(page, j);
  }
}

int BBMgr_Skip_Partition_Table::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                            ImagePageInfo& info) {
  const u32 t = m_dwDevPartitionSt[1];
  const long table_q = 236L - 3L * static_cast<long>(m_pages_per_blk / 2);
  const bool table = blk >= t && blk - t < kTableBlocks &&
                     (blk - t < 6 || static_cast<long>(page >> 1) < table_q);
  if (table && !m_refusal && pseudo_window::Is(info)) {
    // The second look sees no image page: the pages patched on the first call stay.
    mode = DATA_MODE_PER_DUT;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pPageBuf[s];
    pseudo_window::Fill(info, data, m_rawpage_sz_bytes);
    return 0;
  }
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (!table || m_refusal) return r;
  unsigned char* image = data[0];
  mode = DATA_MODE_PER_DUT;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    data[s] = nullptr;
    if (!image || !m_pPageBuf[s]) continue;
    std::memcpy(m_pPageBuf[s], image, m_rawpage_sz_bytes);
    PatchPage(s, m_pPageBuf[s], blk, page);
    data[s] = m_pPageBuf[s];
  }
  return r;
}
