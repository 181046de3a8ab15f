#include "bbm/bbt/BBMgr_Skip_BBT_MPF_BCH18_STM.h"

#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/BlockPlacementCheck.h"
#include "bbm/bbt/Ecc_bch_1kIn_Out32Byte.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip BBT MPF BCH18 STM", 0x13F, "..\\BBMgr_Skip_BBT_MPF_BCH18_STM",
                    &BBMgr_Skip_BBT_MPF_BCH18_STM::Construct)

using namespace AlgorithmTypes;

// The attribute is read and kept; every partition fills from its Start.
const MPFVariant BBMgr_Skip_BBT_MPF_BCH18_STM::kVariant = {
    .file = kSchemeFile, .attribute_fmt = "QMP Partition %d Attribute", .attribute_reverses = false};

const BBMgr_Skip_BBT_MPF_BCH18_STM::Options BBMgr_Skip_BBT_MPF_BCH18_STM::kOptions = {
    .coded = true,
    .boot_check = true,
    .clean_markers = false,
    .reserve_follows = false,
    .page0_reader = false,
    .area_text = "Reject NAND as more than 2 blocks are bad among blocks 4092-4095, for BBT!",
};

const u8 BBMgr_Skip_BBT_MPF_BCH18_STM::kHeaderText[] = "    STM NAND Tools (0.6.0)";
// JFFS2 clean marker: magic 0x1985, node type 0x2003, length 8, little-endian.
const u8 BBMgr_Skip_BBT_MPF_BCH18_STM::kCleanMarker[8] = {0x85, 0x19, 0x03, 0x20, 0x08, 0x00, 0x00, 0x00};

namespace {
constexpr u32 kTextAt = 16;
constexpr u32 kTextBytes = 26;
constexpr u32 kZerosEnd = 84;
}  // namespace

BBMgr_Skip_BBT_MPF_BCH18_STM::~BBMgr_Skip_BBT_MPF_BCH18_STM() {
  ose::dbgprintf("BBMgr_Skip_BBT_MPF_BCH18_STM: dtor\n");
}

BadBlockMgr* BBMgr_Skip_BBT_MPF_BCH18_STM::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_BBT_MPF_BCH18_STM>(params);
}

void BBMgr_Skip_BBT_MPF_BCH18_STM::AfterPlacement() {
  m_dwMainBytes = m_mainarea_sz_bytes;
  m_dwSpareBytes = m_spare_sz_bytes;
  m_dwPageBytes = m_page_sz_bytes;
  m_dwBlockBytes = m_page_sz_bytes * m_pages_per_blk;
}

const char* BBMgr_Skip_BBT_MPF_BCH18_STM::File() const { return Var().file; }

void BBMgr_Skip_BBT_MPF_BCH18_STM::BuildHeader(u8* page, u32 bytes, bool main) {
  std::memset(page, 0xFF, bytes);
  if (bytes < kZerosEnd) return;
  two_bit_table::PutSignature(page, main ? two_bit_table::kMain : two_bit_table::kMirror, 1);
  std::memset(page + 5, 0x00, 3);
  std::memset(page + 8, 0x10, 8);
  std::memcpy(page + kTextAt, kHeaderText, kTextBytes);
  std::memset(page + kTextAt + kTextBytes, 0x00, kZerosEnd - kTextAt - kTextBytes);
}

u64 BBMgr_Skip_BBT_MPF_BCH18_STM::AreaBytes() const {
  return 8ull * m_dwBlockBytes + (Opt().clean_markers ? m_dwPageBytes : 0);
}

u8* BBMgr_Skip_BBT_MPF_BCH18_STM::TableBlock(int d, bool main) const {
  if (!m_area_ok) return nullptr;
  return m_pWorkSpace + (2ull * static_cast<u32>(d) + (main ? 0 : 1)) * m_dwBlockBytes;
}

// ---- set-up --------------------------------------------------------------------

void BBMgr_Skip_BBT_MPF_BCH18_STM::AfterBaseInitialize() {
  m_szMsg[0] = 0;
  if (!m_reader.m_pBadBlkFlags) m_reader.AllocFlags(m_flashapi_p, m_dev_blocks);
  if (Opt().clean_markers && !m_pHostSelected) m_pHostSelected.Alloc(m_flashapi_p, m_dev_blocks);
  if (m_mainarea_sz_bytes < m_dev_blocks * 2 / 8) {
    std::snprintf(m_szMsg, sizeof m_szMsg,
                  "Current only support BBT 1 page,Device block is %d, page main area size is %d\n",
                  static_cast<int>(m_dev_blocks), static_cast<int>(m_mainarea_sz_bytes));
    m_flashapi_p->EvtLogWrite(m_szMsg);
    SchemeRaise(bbm_err::kParameter, __LINE__, m_szMsg);
  }
}

void BBMgr_Skip_BBT_MPF_BCH18_STM::AfterPartitionsRead() {
  if (!Opt().page0_reader) return;
  u32 v = 0;
  // Missing: a position beyond the page, where no table is ever recognised.
  if (!SFValueGetPrivate("Spare area size in data file", &v, __LINE__, Var().file)) v = 0xFFFF;
  m_dwSigPos = m_dwMainBytes + v;
}

bool BBMgr_Skip_BBT_MPF_BCH18_STM::InUsedPartition(u32 blk) const {
  for (u32 n = 0; n < MaxPartitions(); ++n)
    if (IsPartitionUsed(n) && blk >= m_dwDevicePartitionStartBlock[n] && blk <= m_dwDevicePartitionEndBlock[n])
      return true;
  return false;
}

bool BBMgr_Skip_BBT_MPF_BCH18_STM::MapsSomewhere(u32 blk) const {
  if (u64{blk} + kTopBlocks >= m_dev_blocks || InUsedPartition(blk)) return true;
  // After the highest-numbered used partition every block maps to itself.
  for (u32 n = MaxPartitions(); n-- > 0;)
    if (IsPartitionUsed(n)) return blk > m_dwDevicePartitionEndBlock[n];
  return false;
}

void BBMgr_Skip_BBT_MPF_BCH18_STM::SelectEveryBlock() {
  for (u32 j = 0; j < m_dev_blocks; ++j) {
    const bool selected = m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, j);
    if (m_pHostSelected) m_pHostSelected[j] = selected ? 1 : 0;
    // A block in a gap between partitions maps nowhere on any socket: it stays out.
    if (!selected && MapsSomewhere(j)) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, j, true);
  }
  m_flashapi_p->SectorSelectUpdate();
}

void BBMgr_Skip_BBT_MPF_BCH18_STM::Initialize() {
  Model::Initialize();
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dev_blocks - 1, true);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_dev_blocks - 2, true);
  m_flashapi_p->SectorSelectUpdate();
  if (Opt().clean_markers) {
    if (!m_pHostSelected) RaiseNoMemory(__LINE__);
    SelectEveryBlock();
    if (!m_pMarkedPage) m_pMarkedPage.Alloc(m_flashapi_p, m_dwPageBytes);
  }
  for (auto& p : m_pReadPage)
    if (!p) p.Alloc(m_flashapi_p, m_dwPageBytes);
  void* ws = nullptr;
  const u32 have = m_flashapi_p->WorkSpaceGet(&ws);
  m_pWorkSpace = static_cast<u8*>(ws);
  m_area_ok = m_pWorkSpace && have >= AreaBytes();
  if (!m_area_ok) {
    // Appended to what the page-size line left, never past the buffer.
    const size_t used = std::strlen(m_szMsg);
    std::snprintf(m_szMsg + used, sizeof m_szMsg - used, "%s", "Work Space not large enough, check Database !!!");
    // Without room for the tables no socket would get them.
    Refuse(__LINE__, m_szMsg, bbm_err::kWorkSpace);
  }
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) m_bMainSigFound[d] = m_bMirrorSigFound[d] = 0;
}

void BBMgr_Skip_BBT_MPF_BCH18_STM::NewDevicesNotify() {
  Model::NewDevicesNotify();
  for (u32& b : m_reader.m_dwBBTBlock) b = 0;
  // A short work space is left untouched.
  if (m_area_ok) std::memset(m_pWorkSpace, 0xFF, static_cast<size_t>(AreaBytes()));
}

// ---- placement -----------------------------------------------------------------

bool BBMgr_Skip_BBT_MPF_BCH18_STM::BootPartitionFits(int d) const {
  if (!IsPartitionUsed(0)) return true;
  const u32 start = m_dwDevicePartitionStartBlock[0];
  const u32 end = m_dwDevicePartitionEndBlock[0] < m_dev_blocks ? m_dwDevicePartitionEndBlock[0] : m_dev_blocks - 1;
  if (start > end || ListedIn(d, start, u64{end} + 1) == 0) return true;
  u32 run = 0;
  for (u64 b = start; b <= end; ++b) {
    run = IsListedBad(d, static_cast<u32>(b)) ? 0 : run + 1;
    if (run >= kBootRun) return true;
  }
  return false;
}

void BBMgr_Skip_BBT_MPF_BCH18_STM::MapReserves(int d) {
  u32* map = m_dwBlockMap[d];
  if (!map) return;
  u64 last_end = 0;
  bool any = false;
  for (u32 n = 0; n < MaxPartitions(); ++n) {
    if (!IsPartitionUsed(n)) continue;
    const u64 start = m_dwDevicePartitionStartBlock[n], end = m_dwDevicePartitionEndBlock[n];
    const u64 data_end = start + m_dwPartitionLength[n];  // first reserve block
    last_end = end;
    any = true;
    if (data_end > end || end >= m_dev_blocks) continue;
    // The blocks right after the last data block, in order; one past End, or
    // listed bad on the socket, receives nothing.
    u64 base = data_end - 1;
    if (data_end > start) base = map[data_end - 1] < m_dev_blocks ? map[data_end - 1] : end;
    for (u64 b = data_end; b <= end; ++b) {
      const u64 v = base + (b - data_end + 1);
      map[b] = v > end || IsListedBad(d, static_cast<u32>(v)) ? 0 : static_cast<u32>(v);
    }
  }
  if (!any) return;
  for (u64 b = last_end + 1; b + 5 <= m_dev_blocks; ++b)
    map[b] = IsListedBad(d, static_cast<u32>(b)) ? 0 : static_cast<u32>(b);
}

void BBMgr_Skip_BBT_MPF_BCH18_STM::BuildTables(int d) {
  u8* main = TableBlock(d, true);
  u8* mirror = TableBlock(d, false);
  if (!main || !mirror) return;
  const Options& o = Opt();
  const u32 P = m_dwPageBytes;
  std::memset(main, 0xFF, 2ull * m_dwBlockBytes);
  // The coded layout keeps the first 1024 bytes in place: the table stays in them.
  const u32 table_bytes = o.coded && m_dwMainBytes > kBch18UnitBytes ? kBch18UnitBytes : m_dwMainBytes;
  for (u32 k = 0; k < ListedCount(d); ++k) {
    const u32 b = ListedBlock(d, k);
    if (two_bit_table::ByteOf(b) < table_bytes) two_bit_table::MarkBad(main, b);
  }
  const u32 last = m_pages_per_blk - 1;
  if (o.coded) {
    BuildHeader(main + u64{last} * P, P, true);
  } else if (m_dwSpareBytes >= kSpareSigAt + two_bit_table::kSignatureBytes + 1) {
    two_bit_table::PutSignature(main + m_dwMainBytes + kSpareSigAt, two_bit_table::kMain, 1);
  }
  std::memcpy(mirror, main, m_dwBlockBytes);
  const u32 sig_at = o.coded ? u64{last} * P : m_dwMainBytes + kSpareSigAt;
  if (o.coded || m_dwSpareBytes >= kSpareSigAt + two_bit_table::kSignatureBytes + 1)
    std::memcpy(mirror + sig_at, two_bit_table::Signature(two_bit_table::kMirror), two_bit_table::kSignatureBytes);
  if (o.coded && P >= kBch18PageBytes) {
    u8* pages[4] = {main, main + u64{last} * P, mirror, mirror + u64{last} * P};
    for (u8* p : pages) GenEccReConstruct(p);
  }
}

bool BBMgr_Skip_BBT_MPF_BCH18_STM::Withheld(const BadBlockMgr& s, u32 blk, int d) {
  const auto& self = static_cast<const BBMgr_Skip_BBT_MPF_BCH18_STM&>(s);
  // A map entry of 0 for a block other than block 0 receives nothing.
  return self.Opt().clean_markers && blk != 0 && self.m_dwBlockMap[d] && self.m_dwBlockMap[d][blk] == 0;
}

int BBMgr_Skip_BBT_MPF_BCH18_STM::BadBlocksReadNotify() {
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  const Options& o = Opt();
  if (const int refused = MapBlocks()) return refused;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (o.boot_check && !BootPartitionFits(d)) FailSocket(d, "Bootloader partition don't have six contiguous good blocks!");
    if (ListedIn(d, m_dev_blocks - kTopBlocks, m_dev_blocks) > 2) FailSocket(d, o.area_text);
    if (o.reserve_follows) MapReserves(d);
    u32* map = m_dwBlockMap[d];
    if (!map) continue;
    two_bit_table::TopGoodBlocks(*this, d, map[m_dev_blocks - 1], map[m_dev_blocks - 2]);
    // Blocks D-3 and D-4 outside the partitions (a partition's own keep their
    // data: the placement check below refuses them on a table block).
    for (u32 b = m_dev_blocks - 3; o.clean_markers && b + kTopBlocks + 1 > m_dev_blocks; --b)
      if (!InUsedPartition(b))
        map[b] = b == map[m_dev_blocks - 1] || b == map[m_dev_blocks - 2] || IsListedBad(d, b) ? 0 : b;
    BuildTables(d);
  }
  if (o.clean_markers && m_area_ok) {
    u8* marker = m_pWorkSpace + 8ull * m_dwBlockBytes;
    std::memset(marker, 0xFF, m_dwPageBytes);
    if (m_dwSpareBytes >= kSpareSigAt + sizeof kCleanMarker)
      std::memcpy(marker + m_dwMainBytes + kSpareSigAt, kCleanMarker, sizeof kCleanMarker);
  }
  // A table copy must not share a block with a partition's data.
  return placement_check::Check(
      *this, m_dev_blocks, placement_check::Rules{.withheld = &Withheld});
}

// ---- pages ---------------------------------------------------------------------

int BBMgr_Skip_BBT_MPF_BCH18_STM::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                              ImagePageInfo& info) {
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const Options& o = Opt();
  const bool table = blk + 2 >= m_dev_blocks && blk < m_dev_blocks;
  const bool host_selected = !m_pHostSelected || m_pHostSelected[blk];
  if (!table && (!o.clean_markers || host_selected)) {
    if (o.clean_markers && page == 0 && data[0] && m_pMarkedPage && m_dwSpareBytes >= kSpareSigAt + 8) {
      // The marker goes into a copy: the host's image window stays as it is.
      std::memcpy(m_pMarkedPage, data[0], m_dwPageBytes);
      std::memcpy(m_pMarkedPage + m_dwMainBytes + kSpareSigAt, kCleanMarker, sizeof kCleanMarker);
      mode = DATA_MODE_COMMON;
      data[0] = m_pMarkedPage;
    }
    return r;
  }
  mode = DATA_MODE_PER_DUT;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    data[d] = nullptr;
    if (page >= m_pages_per_blk) continue;
    if (table) {
      u8* at = TableBlock(d, blk == m_dev_blocks - 1);
      if (at) data[d] = at + u64{page} * m_dwPageBytes;
      continue;
    }
    const u32 phys = m_dwBlockMap[d] ? m_dwBlockMap[d][blk] : kNoBlock;
    if (page != 0 || !m_area_ok || phys >= m_dev_blocks || (phys == 0 && blk != 0)) continue;
    data[d] = m_pWorkSpace + 8ull * m_dwBlockBytes;
  }
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_page_sz_bytes);
  return r;
}

// ---- read-back -----------------------------------------------------------------

int BBMgr_Skip_BBT_MPF_BCH18_STM::BB_InitialHandleBBMark() {
  m_reader.Begin(m_dev_blocks);
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) m_bMainSigFound[d] = m_bMirrorSigFound[d] = 0;
  return 1;
}

int BBMgr_Skip_BBT_MPF_BCH18_STM::BB_TableQueryPage(int q, int& blk, int& page) {
  if (Opt().page0_reader) {
    if (q < 0 || q >= static_cast<int>(kTopBlocks)) return 0;
    blk = static_cast<int>(m_dev_blocks - 1 - static_cast<u32>(q));
    page = 0;
    return 1;
  }
  if (q < 0 || q >= static_cast<int>(kQueries)) return 0;
  blk = static_cast<int>(m_dev_blocks - 1 - static_cast<u32>(q) / 2);
  page = q % 2 == 0 ? static_cast<int>(m_pages_per_blk - 1) : 0;
  return 1;
}

bool BBMgr_Skip_BBT_MPF_BCH18_STM::TableFound(int d, u32 block, int q, const u8* buf) {
  m_reader.ParseTable(*this, two_bit_table::kStraightTable, d, buf, block, q, 0);
  m_reader.m_dwBBTBlock[d] = block;
  m_reader.m_nBBTFoundIndex = q;
  return true;
}

int BBMgr_Skip_BBT_MPF_BCH18_STM::BB_TableAnalyzeResult(int q, u16** pages) {
  int blk = 0, page = 0;
  if (!BB_TableQueryPage(q, blk, page)) return 0;
  const bool page0 = Opt().page0_reader;
  const u16 active = ActiveDUTMask();
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!(active & (1u << d)) || m_reader.HasTable(d)) continue;
    u8* buf = m_pReadPage[d];
    if (!buf || !pages || !pages[d]) {
      // Nothing to read into or from: the socket cannot be judged.
      FailSocket(d, nullptr);
      continue;
    }
    BBTable_Flexmemcpy(buf, reinterpret_cast<const unsigned char*>(pages[d]), 0, 0);
    const bool header_page = page0 || q % 2 == 0;
    if (header_page) {
      // A position whose four bytes do not lie in the page recognises nothing.
      const u64 at = page0 ? m_dwSigPos : 0;
      const int kind = at + two_bit_table::kSignatureBytes <= m_dwPageBytes ? two_bit_table::KindAt(buf + at) : 0;
      if (kind == two_bit_table::kMain) m_bMainSigFound[d] = 1;
      if (kind == two_bit_table::kMirror) m_bMirrorSigFound[d] = 1;
    }
    if ((page0 || q % 2 == 1) && (m_bMainSigFound[d] || m_bMirrorSigFound[d]))
      TableFound(d, static_cast<u32>(blk), q, buf);
  }
  return active ? 1 : 0;
}

bool BBMgr_Skip_BBT_MPF_BCH18_STM::BB_GetBadBlockInfo(unsigned char* info) {
  return m_reader.GetBadBlockInfo(*this, info);
}
