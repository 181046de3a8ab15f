#include "bbm/partition/BBMgr_BBM_PYR.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/EccGen3.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("BBM PYR", 0x12C, "..\\BBMgr_BBM_PYR", &BBMgr_BBM_PYR::Construct)

using namespace AlgorithmTypes;

const MPFModel::Variant BBMgr_BBM_PYR::kVariant = {.file = kSchemeFile,
                                                   .start_fmt = "PYR Partition %d Start",
                                                   .end_fmt = "PYR Partition %d End",
                                                   .length_fmt = "PYR Partition %d Size",
                                                   .shortage_fmt = MPFVariant::kSktShortage,
                                                   .end_past_device = "Partition End Address exceeds device ID."};

BBMgr_BBM_PYR::~BBMgr_BBM_PYR() { ose::dbgprintf("BBMgr_BBM_PYR: dtor\n"); }

BadBlockMgr* BBMgr_BBM_PYR::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_BBM_PYR>(params); }

u32 BBMgr_BBM_PYR::CalcCS(const u8* data, u32 n) {
  u32 sum = 0;
  for (u32 k = 0; k < n; ++k) sum += data[k];
  return sum;
}

void BBMgr_BBM_PYR::AfterPartitionsRead() {
  m_dwBBTPartition = m_dwIPLPartition = m_dwReplacedPartition = m_dwSBTPartition = kUnused;
  for (u32 p = 0; p < 16; ++p) {
    char name[64];
    std::snprintf(name, sizeof name, "PYR Partition %d ID", static_cast<int>(p + 1));
    u32 id = 0;
    if (!ReadRequired(name, &id, __LINE__)) id = 0;
    m_dwPartitionID[p] = id;
  }
  for (u32 p = 0; p < 16; ++p) {
    const u32 id = m_dwPartitionID[p];
    if (id == kTableId && m_dwBBTPartition == kUnused) m_dwBBTPartition = p;
    if (id == kReplacedId && m_dwReplacedPartition == kUnused) m_dwReplacedPartition = p;
    if (id == kReplacedLastId && m_dwSBTPartition == kUnused) {
      // The replacement partition follows it; partition 16 has none.
      if (p == 15)
        m_flashapi_p->EvtLogWrite("Please Add SBT area");
      else
        m_dwSBTPartition = p + 1;
    }
  }
  if (m_dwBBTPartition != kUnused) m_dwIPLPartition = m_dwBBTPartition + 1;
  if (m_dwBBTPartition == kUnused || m_dwReplacedPartition == kUnused || m_dwSBTPartition == kUnused)
    m_flashapi_p->EvtLogWrite("Error : at least One of partition is incorrect");
  // Image blocks of the replacement partition would be placed on the blocks
  // that serve as replacements: refused.
  if (Used(m_dwSBTPartition) && m_dwPartitionLength[m_dwSBTPartition] != 0) {
    char text[80];
    std::snprintf(text, sizeof text, "Parameter out of range: PYR Partition %d Size ",
                  static_cast<int>(m_dwSBTPartition + 1));
    Refuse(__LINE__, text);
    m_dwPartitionLength[m_dwSBTPartition] = 0;
  }
}

void BBMgr_BBM_PYR::Initialize() {
  MPFModel::Initialize();
  // The table runs to main byte 1052 and the spare fields to byte 15.
  m_table_fits = m_mainarea_sz_bytes >= kSbtEnd && m_spare_sz_bytes >= 16;
  if (!m_table_fits) Refuse(__LINE__, "Parameter out of range: page size ");
  for (auto& page : m_pBBTPageBuf) {
    if (page) continue;
    if (page.Alloc(m_flashapi_p, m_rawpage_sz_bytes))
      std::memset(page, 0xFF, m_rawpage_sz_bytes);
    else
      RaiseNoMemory(__LINE__);
  }
  for (u32 p = 16; p-- > 0;) {
    if (!IsPartitionUsed(p)) continue;
    // Only blocks on the device: a length from the settings may run far past it.
    const u64 start = m_dwDevicePartitionStartBlock[p];
    for (u64 b = start; b < start + m_dwPartitionLength[p] && b < m_dev_blocks; ++b)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), 1);
    m_flashapi_p->SectorSelectUpdate();
  }
}

u8 BBMgr_BBM_PYR::CheckIPLIsBad() const {
  if (!Used(m_dwIPLPartition)) return 0;
  const u32 start = m_dwDevicePartitionStartBlock[m_dwIPLPartition];
  u8 mask = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (IsListedBad(s, start) || IsListedBad(s, start + 1)) mask |= static_cast<u8>(1u << s);
  return mask;
}

int BBMgr_BBM_PYR::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  for (auto& page : m_pBBTPageBuf)
    if (page) std::memset(page, 0xFF, m_rawpage_sz_bytes);
  const u8 ipl = CheckIPLIsBad();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(ipl & (1u << s))) continue;
    char line[64];
    std::snprintf(line, sizeof line, "%d socket at least one of blk 27 or 28 is bad!!!",
                  static_cast<int>(SocketNumChange(static_cast<u32>(s) + 1)));
    m_flashapi_p->EvtLogWrite(line);
  }
  // A job whose last socket went here has failed.
  if (ipl && FailSockets(ipl, nullptr)) result = 1;
  if (result == 0) result = MapBlocks();
  if (!MakeBBTSBTAndMap()) result = 1;
  GenBBTPage();
  return result;
}

bool BBMgr_BBM_PYR::MakeBBTSBTAndMap() {
  bool left = true;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memset(m_bbt[s], kGood, kEntries);
    for (auto& e : m_sbt[s]) e = kNoEntry;
    // The list is ascending: the first entry past the table ends it.
    for (u32 k = 0; k < ListedCount(s); ++k) {
      const u32 b = ListedBlock(s, k);
      if (b >= kEntries) break;
      m_bbt[s][b] = kBad;
    }
  }
  if (!Replaces()) return true;
  const u32 r_start = m_dwDevicePartitionStartBlock[m_dwSBTPartition];
  const u32 r_end = m_dwDevicePartitionEndBlock[m_dwSBTPartition];
  const u32 f_start = m_dwDevicePartitionStartBlock[m_dwReplacedPartition];
  // The replacement partition's End block itself is never used.
  const u32 r_limit = r_end < kEntries ? r_end : kEntries;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 b = r_start; b < r_limit; ++b)
      if (m_bbt[s][b] == kBad) m_sbt[s][b] = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 j = 1;
    for (u32 i = f_start; i < r_start && i < kEntries; ++i) {
      if (m_bbt[s][i] == kGood) continue;
      u32 seen = 0, e = r_start;
      for (; e < r_limit; ++e)
        if (m_bbt[s][e] == kGood && ++seen == j) break;
      m_bbt[s][i] = kReplaced;
      if (e < r_limit) {
        m_sbt[s][i] = static_cast<u16>(e);
        m_sbt[s][e] = static_cast<u16>(i);
      } else {
        char line[96];
        std::snprintf(line, sizeof line, "Fetal error, unable find replacment for block: Dut %d blk %d => ", s,
                      static_cast<int>(i));
        if (FailSockets(static_cast<u8>(1u << s), line, 0xDEAD, 0x11)) left = false;
        m_sbt[s][i] = kNoEntry;
      }
      ++j;
    }
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    for (u32 i = f_start; i < r_start && i < kEntries && i < m_dev_blocks; ++i) {
      const u16 sbt = m_sbt[s][i];
      // An exhausted replacement leaves the block without a home.
      m_dwBlockMap[s][i] = m_bbt[s][i] == kGood ? i : sbt == kNoEntry ? BadBlockMgr::kNoBlock : sbt;
    }
  }
  return left;
}

void BBMgr_BBM_PYR::GenBBTPage() {
  if (!HasTablePage()) return;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pBBTPageBuf[s];
    if (!p) continue;
    const u8 magic[4] = {0x42, 0x42, 0x4D, 0x00};
    std::memcpy(p, magic, 4);
    bo::PutLE32(p + 4, kBbtAt);
    bo::PutLE32(p + 8, kSbtAt);
    bo::PutLE16(p + 12, kEntries);
    bo::PutLE16(p + 14, 50);
    bo::PutLE16(p + 16, 260);
    bo::PutLE16(p + 18, 60);
    std::memcpy(p + kBbtAt, m_bbt[s], kEntries);
    for (u32 b = 0; b < kEntries; ++b) bo::PutLE16(p + kSbtAt + 2 * b, m_sbt[s][b]);
    bo::PutLE32(p + 20, CalcCS(p + kBbtAt, kEntries));
    bo::PutLE32(p + 24, CalcCS(p + kSbtAt, 2 * kEntries));
    bo::PutLE32(p + 28, CalcCS(p, 28));
  }
  const u32 units = m_mainarea_sz_bytes / 512;
  const u32 stride = m_spare_sz_bytes / units;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* p = m_pBBTPageBuf[s];
    if (!p) continue;
    u8* spare = p + m_mainarea_sz_bytes;
    spare[6] = 0x42;
    spare[7] = 0x4D;
    spare[8] = spare[9] = 0;
    bo::PutLE32(spare + 12, kSbtEnd);
    for (u32 j = 0; j < units && stride * j + 5 <= m_spare_sz_bytes; ++j) EccGen_S(p + 512 * j, spare + stride * j + 2);
    bo::PutLE16(spare + m_spare_sz_bytes - 2, static_cast<u16>(CalcCS(spare, m_spare_sz_bytes - 2)));
  }
}

int BBMgr_BBM_PYR::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const bool table = Used(m_dwBBTPartition) && blk >= m_dwDevicePartitionStartBlock[m_dwBBTPartition] &&
                     blk <= m_dwDevicePartitionEndBlock[m_dwBBTPartition];
  if (table && page == 0 && pseudo_window::Is(info)) {
    // The pages built on the first call stay; one of them fills the window.
    mode = DATA_MODE_PER_DUT;
    if (HasTablePage()) pseudo_window::Fill(info, m_pBBTPageBuf, m_rawpage_sz_bytes);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = HasTablePage() ? static_cast<u8*>(m_pBBTPageBuf[s]) : nullptr;
    return 0;
  }
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (!table) return result;
  if (page != 0) {
    data[0] = nullptr;
    return result;
  }
  mode = DATA_MODE_PER_DUT;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = HasTablePage() ? static_cast<u8*>(m_pBBTPageBuf[s]) : nullptr;
  return result;
}
