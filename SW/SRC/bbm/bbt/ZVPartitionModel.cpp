#include "bbm/bbt/ZVPartitionModel.h"

#include <cstdio>
#include <cstring>

using namespace AlgorithmTypes;

namespace {
const char kTableHeader[4] = {'B', 'B', 'T', '\0'};
}  // namespace

void ZVPartitionModel::AfterPlacement() {
  m_dwMainBytes = m_page_size * m_dev_word_size;
  m_dwSpareBytes = m_spare_sz * m_dev_word_size;
  m_dwPageBytes = m_dwMainBytes + m_dwSpareBytes;
  m_dwBlockBytes = m_dwPageBytes * m_pages_per_blk;
  if (!ZVVar().geometry_check) return;
  if (m_page_size == 2048) m_bad_blk_mark_offset = 48;
  else bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, "Not supported NAND GEOMETRY ");
}

void ZVPartitionModel::AfterBaseInitialize() {
  const ZVVariant& v = ZVVar();
  if (v.hardware_ecc) {
    m_dwHardwareECC = zv::ReadHardwareEcc(*this, m_szMsg, sizeof m_szMsg, File(), __LINE__);
  } else {
    m_bbt.AllocFlags(m_flashapi_p, m_dev_blocks);
  }
  if (v.page_size_check && m_mainarea_sz_bytes < m_dev_blocks * 2 / 8) {
    std::snprintf(m_szMsg, sizeof m_szMsg,
                  "Current only support BBT 1 page,Device block is %d, page main area size is %d\n",
                  static_cast<int>(m_dev_blocks), static_cast<int>(m_dwMainBytes));
    m_flashapi_p->EvtLogWrite(m_szMsg);
    bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, m_szMsg);
  }
}

void ZVPartitionModel::AfterPartitionsRead() {
  for (u32 n = 0; n < 16; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "QMP Partition %d Attribute", static_cast<int>(n + 1));
    if (!ReadRequired(name, &m_dwZVAttribute[n], __LINE__)) m_dwZVAttribute[n] = kUnused;
  }
  if (!ZVVar().map_memory_text) return;
  for (auto& map : m_dwBlockMap)
    if (!map && !map.Alloc(m_flashapi_p, m_dev_blocks))
      bbm_err::Raise(File(), bbm_err::kWorkSpace, __LINE__, "No engoht memory for m_dwBlockMap\n");
}

void ZVPartitionModel::Initialize() {
  MPFModelOn<BBMgr_Skip>::Initialize();
  const ZVVariant& v = ZVVar();
  if (v.selects_tables && m_dev_blocks >= 2)
    for (u32 copy = 0; copy < 2; ++copy)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, zv::CopyBlock(*this, copy), true);
  m_flashapi_p->SectorSelectUpdate();
  if (v.work_space) m_table.Take(*this, m_szMsg, sizeof m_szMsg, File(), __LINE__);
  std::memset(m_bBBT0Found, 0, sizeof m_bBBT0Found);
  std::memset(m_bBBT1Found, 0, sizeof m_bBBT1Found);
}

void ZVPartitionModel::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  for (u32& b : m_bbt.m_dwBBTBlock) b = 0;
  if (ZVVar().work_space) m_table.Preset(ZVVar().format);
}

int ZVPartitionModel::BadBlocksReadNotify() {
  if (ZVVar().work_space && m_table.Refusal()) return RefuseAllSockets(m_table.Refusal());
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r != 0) return r;
  for (int d = 0; d < 4; ++d)
    if (!HasMap(d) && (ActiveDUTMask() & (1u << d)) && FailSocket(d, nullptr)) return 1;
  if (const int refused = MapBlocks()) return refused;
  if ((ActiveDUTMask() & kAllDuts) == 0) return 1;
  const ZVVariant& v = ZVVar();
  if (v.table_blocks) {
    u32* const maps[4] = {m_dwBlockMap[0], m_dwBlockMap[1], m_dwBlockMap[2], m_dwBlockMap[3]};
    zv::MapTableBlocks(*this, maps);
  }
  if (v.work_space)
    for (int d = 0; d < 4; ++d)
      m_table.Build(*this, d, v.format, v.hardware_ecc ? zv::kHamming : zv::kBch18, m_dwHardwareECC != 0);
  return v.table_blocks ? zv::CheckPlacement(*this) : 0;
}

int ZVPartitionModel::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                  ImagePageInfo& info) {
  const bool has_map[4] = {HasMap(0), HasMap(1), HasMap(2), HasMap(3)};
  if (zv::Serve(m_table, *this, ZVVar().pages_served, has_map, blk, page, mode, data, info)) return 0;
  return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
}

// ---- read-back ----------------------------------------------------------------

int ZVPartitionModel::BB_InitialHandleBBMark() {
  m_bbt.Begin(m_dev_blocks);
  std::memset(m_bBBT0Found, 0, sizeof m_bBBT0Found);
  std::memset(m_bBBT1Found, 0, sizeof m_bBBT1Found);
  return 1;
}

int ZVPartitionModel::BB_TableQueryPage(int i, int& block, int& page) {
  if (i < 0 || i > 3 || m_dev_blocks < 2) return 0;
  block = static_cast<int>(m_dev_blocks - 1 - static_cast<u32>(i) / 2);
  page = i % 2;
  return 1;
}

int ZVPartitionModel::BB_TableAnalyzeResult(int i, u16** words) {
  if (i < 0 || i > 3 || m_dev_blocks < 2) return 0;
  const u16 active = ActiveDUTMask();
  if (!m_read_page) m_read_page.Alloc(m_flashapi_p, m_page_sz_bytes);
  u8* buf = m_read_page;
  const u32 copy = static_cast<u32>(i) / 2;
  u8* const found = copy == 0 ? m_bBBT0Found : m_bBBT1Found;
  for (int d = 0; d < 4; ++d) {
    if (!(active & (1u << d)) || m_bbt.HasTable(d)) continue;
    if (!buf || !words || !words[d]) {
      // Nothing to read into or from: the DUT cannot be judged.
      FailSocket(d, nullptr);
      continue;
    }
    BBTable_Flexmemcpy(buf, reinterpret_cast<const unsigned char*>(words[d]), m_page_size + m_spare_sz, 0);
    BBMgr_SwapEndian(buf, 0, nullptr, 0);
    if (i % 2 == 0) {
      if (m_page_sz_bytes >= sizeof kTableHeader && std::memcmp(buf, kTableHeader, sizeof kTableHeader) == 0)
        found[d] = 1;
      continue;
    }
    if (!found[d]) continue;
    // Every pair but 11 is bad, the table blocks' own pairs too: the writer
    // marks listed blocks only, so a marked top block is a bad one.
    for (u32 j = 0; j < m_mainarea_sz_bytes && 8ull * j < 2ull * m_dev_blocks; ++j) {
      const u8 w = buf[j];
      if (w == 0xFF) continue;
      for (u32 k = 0; k < 4; ++k) {
        const u32 b = 4 * j + k;
        if (((w >> (2 * k)) & 3u) != 3u && b < m_dev_blocks && m_bbt.m_pBadBlkFlags)
          m_bbt.m_pBadBlkFlags[b] |= static_cast<u8>(1u << d);
      }
    }
    m_bbt.m_dwBBTBlock[d] = m_dev_blocks - 1 - copy;
    m_bbt.m_nBBTFoundIndex = i;
  }
  return (active & kAllDuts) ? 1 : 0;
}
