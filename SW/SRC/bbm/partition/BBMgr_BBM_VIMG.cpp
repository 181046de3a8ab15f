#include "bbm/partition/BBMgr_BBM_VIMG.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "LM_Phapi.h"
#include "bbm/Hamming.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("BBM VIMG", 0x4B, "..\\BBMgr_BBM_VIMG", &BBMgr_BBM_VIMG::Construct)

using namespace AlgorithmTypes;

const MPFModel::Variant BBMgr_BBM_VIMG::kVariant = {.file = kSchemeFile, .shortage_fmt = MPFVariant::kSktShortage};

// Signature and version at spare bytes 8 to 12, the mirror while the DUT has
// no table yet; a table listing the block it was read from has that block
// rewritten, whatever the message level.
const two_bit_table::ReadLayout BBMgr_BBM_VIMG::kReadLayout = {
    .sig_pos = 0,
    .check_version = true,
    .ff_after_version = 0,
    .mirror = two_bit_table::ReadLayout::kMirrorUntabled,
    .positions = two_bit_table::kStraight,
    .bad_pairs = two_bit_table::kBadUnlessUsable,
    .own_block = two_bit_table::kOwnSelectRead,
    .prefix = nullptr,
    .found_level = 2,
};

namespace {
constexpr std::array<u32, 256> MsbFirstCrcTable() {
  std::array<u32, 256> t{};
  for (u32 i = 0; i < 256; ++i) {
    u32 c = i << 24;
    for (int b = 0; b < 8; ++b) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    t[i] = c;
  }
  return t;
}
const u8 kMarker[3] = {0x41, 0x46, 0x4D};
}  // namespace

const std::array<u32, 256> BBMgr_BBM_VIMG::crctab4VIMG = MsbFirstCrcTable();

BBMgr_BBM_VIMG::~BBMgr_BBM_VIMG() { ose::dbgprintf("BBMgr_BBM_VIMG: dtor\n"); }

BadBlockMgr* BBMgr_BBM_VIMG::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_BBM_VIMG>(params); }

// ---- codes ---------------------------------------------------------------------

void BBMgr_BBM_VIMG::stm_ecc_gen(const u8* data, u32 len, u8 code[3]) {
  code[0] = code[1] = code[2] = 0;
  const u32 index_bits = len == 512 ? 9 : len == 256 ? 8 : len == 128 ? 7 : 0;
  if (!index_bits) return;
  const ecc::HammingSums s = ecc::HammingSum(data, len);
  u32 rows = 0;
  for (u32 k = 0; k < index_bits; ++k) rows |= ecc::LineEven(s, k) << (2 * k) | ecc::LineOdd(s, k) << (2 * k + 1);
  code[0] = static_cast<u8>(rows);
  code[1] = static_cast<u8>(rows >> 8);
  code[2] = static_cast<u8>((rows >> 16 & 3u) | ecc::ColumnParities(s.columns) << 2);
}

u32 BBMgr_BBM_VIMG::HeadCheckValue(const u8* head) {
  u32 c = ~bo::GetLE32(head);
  for (u32 k = 1; k < kHeadWords - 1; ++k) {
    for (int r = 0; r < 4; ++r) c = crctab4VIMG[c & 0xFF] ^ (c >> 8);
    c ^= bo::GetLE32(head + 4 * k);
  }
  return ~c;
}

void BBMgr_BBM_VIMG::SpareCodes(u8* page, bool reversed) {
  const u32 units = m_mainarea_sz_bytes / kUnitBytes;
  if (!units) return;
  const u32 per_unit = m_spare_sz_bytes / units;
  // A slice too small for code, marker and parities gets nothing.
  if (per_unit < 7) return;
  u8* spare = page + m_mainarea_sz_bytes;
  for (u32 j = 0; j < units; ++j) {
    const u8* unit = page + j * kUnitBytes;
    u8 swapped[kUnitBytes];
    if (reversed) {
      BBMgr_SwapEndian(const_cast<u8*>(unit), kUnitBytes, swapped, 32);
      unit = swapped;
    }
    u8* at = spare + j * per_unit;
    stm_ecc_gen(unit, kUnitBytes, at);
    std::memcpy(at + 3, kMarker, sizeof kMarker);
    at[6] = static_cast<u8>(ecc::HammingSum(unit, 256).total | ecc::HammingSum(unit + 256, 256).total << 1);
  }
}

// ---- settings and blocks -------------------------------------------------------

bool BBMgr_BBM_VIMG::HeadPartition(int head, u32* n) const {
  if (m_BlockHeadStartPartition < 1) return false;
  *n = m_BlockHeadStartPartition - 1 + static_cast<u32>(head);
  return *n < 16 && IsPartitionUsed(*n);
}

int BBMgr_BBM_VIMG::HeadOf(u32 blk) const {
  for (int h = 0; h < 2; ++h) {
    u32 n = 0;
    if (!HeadPartition(h, &n)) continue;
    const u32 start = m_dwDevicePartitionStartBlock[n];
    if (blk >= start && blk - start < kHeadBlocks) return h;
  }
  return -1;
}

void BBMgr_BBM_VIMG::CheckHeadSettings() {
  m_heads_valid = false;
  const char* refused = nullptr;
  // Head B takes partition N + 1 of the sixteen.
  if (m_BlockHeadStartPartition < 1 || m_BlockHeadStartPartition > 15)
    refused = "Parameter out of range: VIMG: BlockHeadStartPartition ";
  else if (m_TotalBlocks > kMaxHeadEntries)
    refused = "Parameter out of range: VIMG: TotalBlocks ";
  for (u32 h = 0; !refused && h < 2; ++h) {
    const u32 n = m_BlockHeadStartPartition - 1 + h;
    if (!IsPartitionUsed(n)) continue;
    // Every entry reads the map of a logical block of the device.
    if (u64{m_dwDevicePartitionStartBlock[n]} + kHeadBlocks + m_TotalBlocks > m_dev_blocks)
      refused = "Parameter out of range: VIMG: TotalBlocks ";
  }
  if (refused) {
    Refuse(__LINE__, refused);
    return;
  }
  m_heads_valid = true;
}

void BBMgr_BBM_VIMG::Initialize() {
  MPFModel::Initialize();
  ose::dbgprintf("Build ALGO data and time : %s  %s\n", __DATE__, __TIME__);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dev_blocks - 1, true);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dev_blocks - 2, true);
  u32 v = 0;
  if (m_flashapi_p->SFValueGet("VIMG: SwVersion", &v)) {
    m_dwSwVersion = v;
    ose::dbgprintf("VIMG: SwVersion = 0x%X\n", v);
  }
  if (m_flashapi_p->SFValueGet("VIMG: TotalBlocks", &v)) {
    m_TotalBlocks = v;
    ose::dbgprintf("VIMG: TotalBlocks = 0x%X\n", v);
  }
  if (m_flashapi_p->SFValueGet("VIMG: BlockHeadStartPartition", &v)) {
    m_BlockHeadStartPartition = v;
    ose::dbgprintf("VIMG: BlockHeadStartPartition = 0x%X\n", v);
    if (v >= 1 && v <= 16)
      ose::dbgprintf("m_dwDevicePartitionStartBlock[m_BlockHeadStartPartition] = 0x%X\n",
                     m_dwDevicePartitionStartBlock[v - 1]);
    ose::dbgprintf("BLOCKHEADTOTAL = 0x%X\n", kHeadBlocks);
  }
  CheckHeadSettings();
  for (int h = 0; h < 2 && m_heads_valid; ++h) {
    u32 n = 0;
    if (!HeadPartition(h, &n)) continue;
    for (u32 b = 0; b < kHeadBlocks; ++b)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dwDevicePartitionStartBlock[n] + b, true);
  }
  m_flashapi_p->SectorSelectUpdate();
  const u32 page_buf = m_page_sz_bytes + kPageSlack;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!m_pBBTBits[d] && m_pBBTBits[d].Alloc(m_flashapi_p, kTableBytes)) std::memset(m_pBBTBits[d], 0xFF, kTableBytes);
    if (!m_pBBTPageBuf[d] && m_pBBTPageBuf[d].Alloc(m_flashapi_p, page_buf))
      std::memset(m_pBBTPageBuf[d], 0xFF, page_buf);
    if (!m_pBlockHeadA[d] && m_pBlockHeadA[d].Alloc(m_flashapi_p, kHeadBytes))
      std::memset(m_pBlockHeadA[d], 0, kHeadBytes);
    if (!m_pBlockHeadB[d] && m_pBlockHeadB[d].Alloc(m_flashapi_p, kHeadBytes))
      std::memset(m_pBlockHeadB[d], 0, kHeadBytes);
    if (!m_pReadPage[d]) m_pReadPage[d].Alloc(m_flashapi_p, m_page_sz_bytes);
  }
  const bool flags = m_reader.m_pBadBlkFlags || m_reader.AllocFlags(m_flashapi_p, m_dev_blocks);
  if (!flags || !BuffersReady()) RaiseNoMemory(__LINE__);
}

bool BBMgr_BBM_VIMG::BuffersReady() const {
  for (int d = 0; d < MAX_SOCKET_NUM; ++d)
    if (!m_pBBTBits[d] || !m_pBBTPageBuf[d] || !m_pBlockHeadA[d] || !m_pBlockHeadB[d] || !m_pReadPage[d]) return false;
  return true;
}

void BBMgr_BBM_VIMG::NewDevicesNotify() {
  MPFModel::NewDevicesNotify();
  for (auto& b : m_reader.m_dwBBTBlock) b = 0;
}

// ---- read-back -----------------------------------------------------------------

int BBMgr_BBM_VIMG::BB_InitialHandleBBMark() {
  m_reader.Begin(m_dev_blocks);
  return 1;
}

int BBMgr_BBM_VIMG::BB_TableQueryPage(int q, int& blk, int& page) {
  return two_bit_table::QueryTopBlock(m_dev_blocks, kReadBlocks, true, q, blk, page) ? 1 : 0;
}

int BBMgr_BBM_VIMG::BB_TableAnalyzeResult(int q, u16** pages) {
  u32 level = 0;
  if (m_flashapi_p->SFValueGet("Debug Messages in Eventlog", &level)) alg_debug = level;
  int blk = 0, page = 0;
  if (!two_bit_table::QueryTopBlock(m_dev_blocks, kReadBlocks, true, q, blk, page)) return 0;
  two_bit_table::ReadLayout layout = kReadLayout;
  layout.sig_pos = m_mainarea_sz_bytes + kSignatureAt;
  u8* const bufs[4] = {m_pReadPage[0], m_pReadPage[1], m_pReadPage[2], m_pReadPage[3]};
  m_reader.AnalyzePage(*this, layout, q, static_cast<u32>(blk), pages, bufs, alg_debug);
  // The next block is read while an active DUT has no table yet.
  return m_reader.AllActiveTabled() ? 0 : 1;
}

bool BBMgr_BBM_VIMG::BB_GetBadBlockInfo(unsigned char* info) { return m_reader.GetBadBlockInfo(*this, info); }

void BBMgr_BBM_VIMG::SocketMapped(int d) {
  // Main copy on the highest good block, the mirror on the next good one below.
  u64 cand = m_dev_blocks;
  for (int copy = 0; copy < 2; ++copy) {
    do --cand;
    while (cand > 0 && IsListedBad(d, static_cast<u32>(cand)));
    const u32 blk = static_cast<u32>(cand);
    m_dwTableBlock[d][copy] = blk;
    if (m_dwBlockMap[d]) m_dwBlockMap[d][m_dev_blocks - 1 - copy] = blk;
    if (u64{blk} + 4 < m_dev_blocks) {
      char line[96];
      std::snprintf(line, sizeof line, "Dut %d BB in the BBT area exceed 2, cause BBT to block %d", d,
                    static_cast<int>(blk));
      FailSockets(static_cast<u8>(1u << d), line, m_dev_blocks - 1, static_cast<u16>(m_dev_blocks - 5),
                  static_cast<DEV_OP_E>(3));
    }
    if (cand == 0) break;
  }
  // A table block that also receives a partition's image block would be
  // programmed twice: no room for the table on that socket.
  const u32* map = m_dwBlockMap[d];
  if (!map) return;
  for (u32 n = 0; n < MaxPartitions(); ++n) {
    if (!IsPartitionUsed(n)) continue;
    const u64 from = m_dwPartitionDataStart[n];
    const u64 to = from + m_dwPartitionLength[n];
    for (u64 l = from; l < to && l + 2 < m_dev_blocks; ++l) {
      if (map[l] != m_dwTableBlock[d][0] && map[l] != m_dwTableBlock[d][1]) continue;
      FailSockets(static_cast<u8>(1u << d), nullptr, ListedCount(d), 0x4444);
      return;
    }
  }
}

// ---- tables and heads ----------------------------------------------------------

void BBMgr_BBM_VIMG::mapBBT() {
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    u8* t = m_pBBTBits[d];
    if (!t) continue;
    std::memset(t, 0xFF, kTableBytes);
    for (u32 k = 0; k < ListedCount(d); ++k) {
      const u32 b = ListedBlock(d, k);
      if (two_bit_table::ByteOf(b) < kTableBytes) two_bit_table::MarkBad(t, b);
    }
  }
}

void BBMgr_BBM_VIMG::BuildHead(int d, int head, u8* out) {
  u32 n = 0;
  std::memset(out, 0, kHeadBytes);
  if (!m_heads_valid || !HeadPartition(head, &n) || !m_dwBlockMap[d]) return;
  const u32* map = m_dwBlockMap[d];
  const u32 start = m_dwDevicePartitionStartBlock[n];
  bo::PutLE32(out, m_dwSwVersion);
  for (u32 j = 0; j < m_TotalBlocks; ++j) bo::PutLE32(out + 4 * (1 + j), map[start + kHeadBlocks + j] - map[start]);
  const u32 check = HeadCheckValue(out);
  bo::PutLE32(out + 4 * (kHeadWords - 1), check);
  ose::dbgprintf("Block head %c DUT %d check 0x%X\n", head == 0 ? 'A' : 'B', d, check);
}

void BBMgr_BBM_VIMG::GenerateBlockHead() {
  ose::dbgprintf("m_TotalBlocks = %d\n", static_cast<int>(m_TotalBlocks));
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (m_pBlockHeadA[d]) BuildHead(d, 0, m_pBlockHeadA[d]);
    if (m_pBlockHeadB[d]) BuildHead(d, 1, m_pBlockHeadB[d]);
  }
}

int BBMgr_BBM_VIMG::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result == 0) result = MapBlocks();
  mapBBT();
  GenerateBlockHead();
  return result;
}

// ---- pages ---------------------------------------------------------------------

u8* BBMgr_BBM_VIMG::TablePage(int d, u32 blk) {
  u8* p = m_pBBTPageBuf[d];
  if (!p || !m_pBBTBits[d]) return nullptr;
  std::memset(p, 0xFF, m_page_sz_bytes);
  std::memcpy(p, m_pBBTBits[d], m_mainarea_sz_bytes < kTableBytes ? m_mainarea_sz_bytes : kTableBytes);
  if (m_spare_sz_bytes >= kSignatureAt + two_bit_table::kSignatureBytes + 1)
    two_bit_table::PutSignature(p + m_mainarea_sz_bytes + kSignatureAt,
                                blk == m_dev_blocks - 1 ? two_bit_table::kMain : two_bit_table::kMirror,
                                kTableVersion);
  SpareCodes(p, true);
  return p;
}

u8* BBMgr_BBM_VIMG::HeadPage(int d, int head, u32 page) {
  u8* p = m_pBBTPageBuf[d];
  const u8* h = head == 0 ? static_cast<u8*>(m_pBlockHeadA[d]) : static_cast<u8*>(m_pBlockHeadB[d]);
  if (!p || !h) return nullptr;
  std::memset(p, 0xFF, m_page_sz_bytes);
  // Pages past the head's bytes keep an erased main area.
  const u64 from = u64{page} * m_mainarea_sz_bytes;
  if (from < kHeadBytes) {
    const u64 left = kHeadBytes - from;
    std::memcpy(p, h + from, static_cast<size_t>(left < m_mainarea_sz_bytes ? left : m_mainarea_sz_bytes));
  }
  SpareCodes(p, false);
  return p;
}

int BBMgr_BBM_VIMG::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  const bool table = (blk == m_dev_blocks - 1 || blk == m_dev_blocks - 2) && page == 0;
  const int head = table ? -1 : HeadOf(blk);
  if (!table && head < 0) {
    // The other pages of the table blocks lie past a shorter image: erased.
    const bool past_image = blk >= m_img_blocks && (blk == m_dev_blocks - 1 || blk == m_dev_blocks - 2);
    if (past_image) {
      mode = DATA_MODE_COMMON;
      for (int d = 0; d < MAX_SOCKET_NUM; ++d) data[d] = nullptr;
      return 0;
    }
    return BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  }
  mode = DATA_MODE_PER_DUT;
  const u16 active = ActiveDUTMask();
  if (table) ose::dbgprintf("%d ActiveDUTMaskGet = 0x%X\n", static_cast<int>(blk), active);
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (table)
      data[d] = (active >> d & 1u) ? TablePage(d, blk) : nullptr;
    else
      data[d] = m_heads_valid ? HeadPage(d, head, page) : nullptr;
  }
  // The streaming path's second look: the same pages, one of them in its window.
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_page_sz_bytes);
  return 0;
}

u32 BBMgr_BBM_VIMG::GetPreProgBlock(u32 i, u32* phys) {
  if (i > 1) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "GetPreProgBlock =>Paremeter Out of range");
    return kNoBlock;
  }
  const u32 logical = m_dev_blocks - 1 - i;
  BlockNumTranslate(logical, phys);
  char line[80];
  std::snprintf(line, sizeof line, "BBMgr_BBM_VIMG- PreProgram (BB-table) Block # %d ", static_cast<int>(logical));
  m_flashapi_p->EvtLogWrite(line);
  return logical;
}
