/*
 * Turns the partition settings into a block layout, maps image blocks to physical blocks for each
 * socket, and rewrites the pages that carry those physical numbers. Initialize derives the layout
 * and sizes the buffers, BadBlocksReadNotify fills the maps from the bad blocks, and
 * BlockNumTranslate and PageDataGet read them afterwards. From m_FS_Start on, the image holds the
 * file-system blocks, one pattern block per region and then the region table. A layout that does
 * not fit leaves its text in m_refusal, which fails the sockets before any mapping starts.
 */
#include "bbm/mediatek/MTKFileTransModel.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/mediatek/GetECCVal.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {
constexpr char kTooFar[] = "Partition Address exceeds device size.";
constexpr char kNoMemory[] = "Not Enough Available Memory.";
constexpr u32 kRecordBytes = 64;
constexpr u32 kRecords = 8;
constexpr u32 kTableOffset = 160;

// Context that passes through the region walk as a void pointer and comes back to ReadValue.
struct TableRead {
  FlashProgAPI* host;
  u64 base;  // image byte offset of the region-table block
};
}  // namespace

MTKFileTransModel::~MTKFileTransModel() { ose::dbgprintf("MTKFileTransModel: dtor\n"); }

u32 MTKFileTransModel::NumBlocksProgGet() { return m_dev_blocks - m_blk_bad_max; }

// Keeps and raises the first refusal only. The text doubles as a flag: while it is not empty,
// Initialize allocates no region arrays and BadBlocksReadNotify fails the sockets. The setting
// argument is a format string that takes n.
void MTKFileTransModel::Refuse(const char* setting, u32 n) {
  if (m_refusal[0] != '\0') return;
  char name[40];
  std::snprintf(name, sizeof name, setting, n);
  std::snprintf(m_refusal, sizeof m_refusal, "Parameter out of range: %s ", name);
  bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, m_refusal);
}

void MTKFileTransModel::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal[0] = '\0';
  for (u32 i = 0; i < kParts; ++i) {
    char name[48];
    const auto read = [&](const char* what, u32* v) {
      std::snprintf(name, sizeof name, "MTK Partition %u %s", i + 1, what);
      SFValueGetPrivate(name, v, __LINE__, File());
    };
    read("Start", &m_dwPartitionStartBlock[i]);
    if (Exists(i) && m_dwPartitionStartBlock[i] > m_dev_blocks)
      bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, kTooFar);
    read("Size", &m_dwPartitionSize[i]);
    read("CodeFlag", &m_dwPartitionCodeFlag[i]);
    std::snprintf(name, sizeof name, "MTK Partition %u ", i + 1);
    ReadPartitionFlags(i, name);
  }
  ReadLayoutSettings();

  // The first partition with CodeFlag 0 holds the file system; none (or one
  // without a start) leaves the whole device to the code area.
  u32 fs = kParts;
  for (u32 i = 0; i < kParts && fs == kParts; ++i)
    if (m_dwPartitionCodeFlag[i] == 0) fs = i;
  // With CodeFlag 0 first seen at index 3 and a size of 1030, there are 1030 >> 8 = 4 regions and
  // code partitions 0 to 2. Without a file system, m_FS_Start equals the device size, so no device
  // block tests as lying at or above it.
  m_fs_present = fs < kParts && Exists(fs);
  m_FS_Start = m_fs_present ? m_dwPartitionStartBlock[fs] : m_dev_blocks;
  m_region_num = m_fs_present ? m_dwPartitionSize[fs] >> 8 : 0;
  m_Codepart_num = m_fs_present ? fs : 0;
  m_logical_blk_num = m_fs_present ? FsBlocksOf(fs) : 0;
  ose::dbgprintf("MTK: FS start %u, regions %u, code partitions %u\n", m_FS_Start, m_region_num, m_Codepart_num);

  // Nothing built from the layout may reach past the device: its code
  // partitions, the regions, and the image blocks up to the region table.
  for (u32 i = 0; i < m_Codepart_num; ++i)
    if (Exists(i) && PartitionEnd(i) > m_dev_blocks) Refuse("MTK Partition %u Size", i + 1);
  if (m_fs_present) {
    const u64 fs_end = u64{m_FS_Start} + u64{mtk::kRegionBlocks} * m_region_num;
    if (fs_end > m_dev_blocks) Refuse("MTK Partition %u Size", fs + 1);
    // The region table takes one block after the pattern blocks, hence >=. With m_FS_Start 100,
    // 480 file-system blocks and 2 regions the table is image block 582, so the device needs at
    // least 583 blocks.
    if (u64{m_logical_blk_num} > u64{mtk::kRegionCapacity} * m_region_num ||
        u64{m_FS_Start} + m_logical_blk_num + m_region_num >= m_dev_blocks)
      Refuse(FsBlocksSetting(), fs + 1);
  }

  bool missing = false;
  // The region arrays are sized by the region count, so a run with another count drops them first.
  // Maps and page buffers are kept once allocated.
  const bool regions_changed = m_regions_allocated != m_region_num;
  // A refused layout sizes nothing by its region count (up to 2^24 regions).
  const u32 regions = m_refusal[0] == '\0' ? m_region_num : 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s] && m_dwBlockMap[s].Alloc(m_flashapi_p, m_dev_blocks))
      std::memset(m_dwBlockMap[s], 0xFF, sizeof(u32) * m_dev_blocks);
    if (!m_page_buf[s] && m_page_buf[s].Alloc(m_flashapi_p, m_rawpage_sz_bytes))
      std::memset(m_page_buf[s], 0xFF, m_rawpage_sz_bytes);
    if (regions_changed) m_BadBlksInRegion[s].reset();
    if (regions && !m_BadBlksInRegion[s] && m_BadBlksInRegion[s].Alloc(m_flashapi_p, regions))
      std::memset(m_BadBlksInRegion[s], 0, sizeof(u32) * regions);
    missing = missing || !m_dwBlockMap[s] || !m_page_buf[s] || (regions && !m_BadBlksInRegion[s]);
  }
  if (regions_changed) m_placed.reset();
  if (regions && !m_placed) m_placed.Alloc(m_flashapi_p, regions);
  m_regions_allocated = m_region_num;
  missing = missing || (regions && !m_placed);
  // Lack of memory is turned into a refusal too, unless a layout refusal already holds the text.
  if (missing && m_refusal[0] == '\0') {
    std::snprintf(m_refusal, sizeof m_refusal, "%s", kNoMemory);
    bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, kNoMemory);
  }
  Select();
}

// Switches blocks on or off for programming. It also runs for a refused layout, so the block
// numbers are computed in 64 bits and checked against the device size. The gap between the last
// code partition and the file system goes off, as does everything from the region table on; the
// pattern blocks are switched on because PageDataGet generates their first page.
void MTKFileTransModel::Select() {
  const auto set = [&](u64 b, bool on) {
    if (b < m_dev_blocks) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), on);
  };
  for (u32 i = 0; i < m_Codepart_num; ++i)
    if (Exists(i)) set(m_dwPartitionStartBlock[i], true);
  // The walks stop at the device end: starts and sizes are settings and may
  // lie far past it.
  if (m_fs_present) {
    const u64 regions = u64{m_FS_Start} + m_logical_blk_num;
    for (u64 b = regions; b < regions + m_region_num && b < m_dev_blocks; ++b) set(b, true);
    if (m_Codepart_num > 0 && Exists(m_Codepart_num - 1)) {
      const u64 from = PartitionEnd(m_Codepart_num - 1);
      if (from < m_FS_Start) ose::dbgprintf("MTK: blocks %llu .. off\n", static_cast<unsigned long long>(from));
      for (u64 b = from; b < m_FS_Start && b < m_dev_blocks; ++b) set(b, false);
    }
    const u64 table = u64{m_FS_Start} + m_logical_blk_num + m_region_num;
    ose::dbgprintf("MTK: blocks %llu .. off\n", static_cast<unsigned long long>(table));
    for (u64 b = table; b < m_dev_blocks; ++b) set(b, false);
  }
  SelectMore();
  m_flashapi_p->SectorSelectUpdate();
}

u32 MTKFileTransModel::Phys(int dut, u64 b) const {
  return b < m_dev_blocks && m_dwBlockMap[dut] ? m_dwBlockMap[dut][b] : kNoBlock;
}

int MTKFileTransModel::BlockNumTranslate(u32 blk, u32* phys) {
  // An unmapped block is withheld: the engine addresses no block for it.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    phys[s] = Phys(s, blk);
    if (phys[s] == kNoBlock) ose::dbgprintf("MTK: block %u unmapped on DUT%d\n", blk, s);
  }
  return 0;
}

// The refusal comes first because a refused layout may lack its region arrays. Sockets that
// CheckLimits reports are then passed to MapBlocks as skipped, so their maps end up empty while
// the other sockets go on.
int MTKFileTransModel::BadBlocksReadNotify() {
  if (m_refusal[0] != '\0') return RefuseAllSockets(m_refusal);
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  bool failed[4] = {};
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    failed[s] = mtk::CheckLimits(*this, s, m_FS_Start, m_fs_present ? mtk::kRegionBlocks * m_region_num : 0,
                                 m_region_num, m_logical_blk_num, &result);
  if (result) return result;
  return MapBlocks(failed);
}

// Each map is cleared before the skip test, so a failed socket cannot keep entries from an earlier
// run. The code area is placed first; if that fails the socket, its file system is not mapped.
// Results are ORed so that a 1 from one socket survives later zeros.
int MTKFileTransModel::MapBlocks(const bool* skip) {
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    std::memset(m_dwBlockMap[s], 0xFF, sizeof(u32) * m_dev_blocks);
    if (skip && skip[s]) continue;
    bool gone = false;
    result |= MapCodeArea(s, &gone);
    if (!gone && m_fs_present) result |= MapFileSystem(s);
  }
  return result;
}

// Maps every image block of the range, whether or not a partition covers it, clipped to the device
// end.
void MTKFileTransModel::Skipped(int dut, u32 from, u32 to) {
  const u32 end = to < m_dev_blocks ? to : m_dev_blocks;
  for (u32 a = from; a < end; ++a) m_dwBlockMap[dut][a] = mtk::Entry(mtk::Skip(*this, dut, 0, a));
}

int MTKFileTransModel::MapCodeArea(int dut, bool* failed) {
  Skipped(dut, 0, m_FS_Start);
  // The last programmed code block must stay below the file system.
  u64 end = 0;
  for (u32 i = 0; i < m_Codepart_num; ++i)
    if (Exists(i) && PartitionEnd(i) > end) end = PartitionEnd(i);
  if (end > m_FS_Start) end = m_FS_Start;
  // Skipped bad blocks push later blocks up, so testing the last block is enough. With m_FS_Start
  // 100 and code ending at image block 97, two bad blocks below it give physical 99, which fits; a
  // third gives 100 and fails the socket.
  if (!m_fs_present || end == 0 || Phys(dut, end - 1) < m_FS_Start) return 0;
  char line[96];
  std::snprintf(line, sizeof line, "Code area runs into the FS area at %d, on DUT%d \n", static_cast<int>(m_FS_Start),
                static_cast<int>(SocketNumChange(static_cast<u32>(dut + 1))));
  *failed = true;
  return FailSocket(dut, line);
}

// Fetches little-endian table value j, 4 * j bytes after base. ImageBufGet may deliver fewer bytes
// than asked, so the loop collects until four are in; a count of zero or more than requested ends
// the read as failed. It takes a 32-bit offset, so larger ones are refused rather than cut off.
bool MTKFileTransModel::ReadValue(void* ctx, u32 j, u32* v) {
  const TableRead* t = static_cast<const TableRead*>(ctx);
  const u64 at = t->base + u64{4} * j;
  unsigned char b[4];
  u32 got = 0;
  while (got < 4) {
    if (at + got > 0xFFFFFFFFu) return false;
    void* dest = b + got;
    const u32 n = t->host->ImageBufGet(static_cast<u32>(at + got), &dest, 4 - got);
    if (n == 0 || n > 4 - got) return false;
    got += n;
  }
  *v = bo::GetLE32(b);
  return true;
}

// Hands the walk the region layout and the table's place in the image. With 64 pages of 2112 bytes
// per block and the table in block 582, base is 78667776. The per-region bad counts belong to the
// socket and are used again by Build for the pattern pages, while m_placed is shared by the
// sockets, which are walked one after another.
int MTKFileTransModel::MapFileSystem(int dut) {
  TableRead t{m_flashapi_p, u64{m_pages_per_blk} * m_page_sz_bytes * (u64{m_FS_Start} + m_logical_blk_num + m_region_num)};
  const mtk::Regions r{.phys_first = m_FS_Start,
                       .count = m_region_num,
                       .fs_first = m_FS_Start,
                       .fs_blocks = m_logical_blk_num,
                       .pattern_first = m_FS_Start + m_logical_blk_num};
  const mtk::WalkResult w =
      mtk::WalkRegions(*this, dut, r, &MTKFileTransModel::ReadValue, &t, m_dwBlockMap[dut], m_dev_blocks,
                       m_BadBlksInRegion[dut], m_placed);
  if (w.fault == mtk::WalkFault::kNone) return 0;
  // A socket the walk cannot place keeps nothing mapped.
  std::memset(m_dwBlockMap[dut], 0xFF, sizeof(u32) * m_dev_blocks);
  return mtk::FailWalk(*this, dut, w);
}

// ---- pages ----------------------------------------------------------------------

const char* MTKFileTransModel::TagText(u32 i) const { return TagFlag(i) == 1 ? "ENFB" : nullptr; }

MTKFileTransModel::PageKind MTKFileTransModel::BlockAddressKind(u32 blk, u32 page) const {
  if (blk >= m_FS_Start) return {Kind::kImage, 0};
  for (u32 i = 0; i < m_Codepart_num; ++i) {
    if (m_dwPartitionStartBlock[i] != blk || TagFlag(i) != 1 || m_dwPartitionCodeFlag[i] != 1) continue;
    // Page p starts at entry p * n. With 512 entries a page and a size of 1000, pages 0 and 1
    // qualify and page 2, at 1024, does not. The test also keeps the subtraction in
    // BuildBlockAddress from wrapping; when both sides are equal the page has no entries and only
    // its spare code is renewed.
    if (u64{page} * BlockAddressEntries() <= m_dwPartitionSize[i]) return {Kind::kBlockAddress, i};
  }
  return {Kind::kImage, 0};
}

// The order decides where kinds could meet: the last page of partition 2's first block is the
// partition table even if block-address pages would reach it. For pattern pages the index is the
// region: with file-system start 100 and 480 blocks, image block 581 belongs to region 1.
MTKFileTransModel::PageKind MTKFileTransModel::KindOf(u32 blk, u32 page) const {
  if (blk == 0 && page == 0) return {Kind::kRecord, 0};
  if (blk < m_FS_Start && blk == m_dwPartitionStartBlock[1] && page == m_pages_per_blk - 1)
    return {Kind::kPartitionTable, 0};
  const PageKind k = BlockAddressKind(blk, page);
  if (k.kind != Kind::kImage) return k;
  if (m_fs_present && blk >= m_FS_Start && page == 0 && blk - m_FS_Start >= m_logical_blk_num &&
      blk - m_FS_Start - m_logical_blk_num < m_region_num)
    return {Kind::kPattern, blk - m_FS_Start - m_logical_blk_num};
  return {Kind::kImage, 0};
}

// Entry e of a page holds the physical number of image block start + page * n + e + 1. With start
// 10 and 512 entries a page, the first entry of page 1 describes image block 523. Bytes after the
// last entry stay as they were in the image.
void MTKFileTransModel::BuildBlockAddress(u32 part, u32 page, int dut, unsigned char* buf) const {
  const u64 n = BlockAddressEntries();
  const u64 done = u64{page} * n;
  const u64 left = m_dwPartitionSize[part] - done;
  const u64 entries = left < n ? left : n;
  for (u64 e = 0; e < entries; ++e)
    bo::PutLE32(buf + 4 * e, Phys(dut, u64{m_dwPartitionStartBlock[part]} + done + e + 1));
}

void MTKFileTransModel::BuildPartitionTable(u32 first, u32 count, u32 count_bytes, int dut,
                                            unsigned char* buf) const {
  // Ten entries of 16 bytes fill the space up to the count at 160. With first = 1, index 3 sits at
  // 32, its block number at 40 and its tag at 44; the other bytes stay the image's. Entries from
  // m_Codepart_num on get block number 0.
  for (u32 k = first; k < first + 10 && k < kParts; ++k) {
    unsigned char* e = buf + 16 * (k - first);
    bo::PutLE32(e + 8, k < m_Codepart_num ? Phys(dut, m_dwPartitionStartBlock[k]) : 0);
    if (const char* tag = TagText(k)) std::memcpy(e + 12, tag, 4);
  }
  if (count_bytes == 2)
    bo::PutLE16(buf + kTableOffset, static_cast<u16>(count));
  else
    bo::PutLE32(buf + kTableOffset, count);
}

bool MTKFileTransModel::Build(const PageKind& k, u32, u32 page, int dut, unsigned char* buf) {
  switch (k.kind) {
    case Kind::kRecord:
      // The same six numbers go into all eight records, for image blocks 1 to 6, with 0 where
      // partition 1 is too short. With a size of 4, blocks 1 to 3 are filled in and 4 to 6 are 0;
      // block 3 of record 2 lies at 128 + 50 + 4 = 182.
      for (u32 rec = 0; rec < kRecords; ++rec)
        for (u32 i = 1; i <= 6; ++i)
          bo::PutLE16(buf + kRecordBytes * rec + 50 + 2 * (i - 1),
                      static_cast<u16>(m_dwPartitionSize[0] > i ? Phys(dut, i) : 0));
      break;
    case Kind::kPartitionTable:
      BuildPartitionTable(1, m_Codepart_num - 1, CountBytes(), dut, buf);
      break;
    case Kind::kBlockAddress:
      BuildBlockAddress(k.index, page, dut, buf);
      break;
    case Kind::kPattern: {
      if (!m_BadBlksInRegion[dut]) return false;  // refused layout: no counts
      // PageDataGet reads this value back from offset 64 for the spare code, so the two places
      // must agree.
      const u32 v = m_BadBlksInRegion[dut][k.index] + mtk::kPatternBase;
      bo::PutLE32(buf + 64, v);
      bo::PutLE32(buf + 320, v);
      break;
    }
    default:
      break;
  }
  return true;
}

void MTKFileTransModel::SpareCode(const unsigned char* data, unsigned char* spare, bool pattern, int value) {
  mtk::SetSpareAreaValues(data, spare, pattern, value, m_page_size, m_spare_sz_bytes);
}

// Image pages keep the data the base class supplied, as does any page while a socket buffer is
// missing. For the others, each socket's buffer starts as 0xFF, takes the image's raw page if
// there is one, and is then changed by Build. The spare code must come last because it is computed
// over the finished main bytes.
int MTKFileTransModel::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                   ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  const PageKind k = KindOf(blk, page);
  if (k.kind == Kind::kImage) return 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!m_page_buf[s]) return 0;
  mode = DATA_MODE_PER_DUT;
  // The streaming path's second look over its pseudo window: the pages built
  // on the first call are the ones the processor writes, so they stay.
  if (pseudo_window::Is(info)) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_page_buf[s];
    pseudo_window::Fill(info, m_page_buf, m_rawpage_sz_bytes);
    return 0;
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    unsigned char* buf = m_page_buf[s];
    std::memset(buf, 0xFF, m_rawpage_sz_bytes);
    if (data[s]) std::memcpy(buf, data[s], m_rawpage_sz_bytes);
    const bool pattern = k.kind == Kind::kPattern;
    if (Build(k, blk, page, s, buf)) {
      const int value = pattern ? static_cast<int>(bo::GetLE32(buf + 64)) : 0;
      u8* spare = buf + m_mainarea_sz_bytes;
      mtk::KeepingMarkByte(spare, [&] { SpareCode(buf, spare, pattern, value); });
    }
    data[s] = buf;
  }
  return 0;
}

// There is a single entry, so any k but 0 ends the listing. A table at block 582 is reported when
// the image has at least 583 blocks.
bool MTKFileTransModel::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  if (k != 0 || !m_fs_present) return false;
  const u64 table = u64{m_FS_Start} + m_logical_blk_num + m_region_num;
  if (table >= m_img_blocks) return false;
  *out = {static_cast<u32>(table), 1, 0, m_pages_per_blk, "the region table: read by the scheme, not programmed"};
  return true;
}
