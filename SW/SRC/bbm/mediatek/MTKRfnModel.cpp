/*
 * Maps image blocks to physical blocks for each socket and rebuilds the pages that carry block
 * numbers. Initialize reads the settings, checks them against image and device, allocates buffers
 * and selects the blocks to program; the first refusal is kept and later fails all sockets.
 * BadBlocksReadNotify then fills m_dwBlockMap, by skipping bad blocks and walking regions (FMD4)
 * or by following the image's own tables (FMD5), and checks the result. PageDataGet depends on
 * those maps: KindOf classifies a page and Build patches a copy of it for each socket. Style()
 * selects which partitions and pages take part throughout.
 */
#include "bbm/mediatek/MTKRfnModel.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "ByteOrder.h"
#include "bbm/mediatek/GetECCVal.h"
#include "bbm/mediatek/SetSpareAreaValues_Ver2.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {
constexpr char kTooFar[] = "Partition Address exceeds device size.";
constexpr char kNoPartitions[] = "Image Error: Number of Partitions set to 0.";
constexpr char kUImage[] = "U-Image is not the last code image";
constexpr char kNoMemory[] = "Not Enough Available Memory.";
constexpr char kHeader[] = "MTK_FOTA_SUPER_BLOCK_HEADER_V01";
// The characters of kHeader without its terminating zero, which is not written to the page.
constexpr u32 kHeaderBytes = 31;
// Bytes covered by the sum in BuildSpace: 67 words, with the sum itself stored right behind them
// at offset 268.
constexpr u32 kSumBytes = 268;
constexpr u32 kBootRecords = 8;

// Carries the model and the offset of the first table value through the untyped context pointer of
// WalkRegions.
struct FsRead {
  const MTKRfnModel* s;
  u64 base;
};
bool ReadFsValue(void* ctx, u32 j, u32* v) {
  const FsRead* r = static_cast<const FsRead*>(ctx);
  return r->s->GetPhyBlkForFS(r->base, j, v);
}
}  // namespace

MTKRfnModel::~MTKRfnModel() { ose::dbgprintf("MTKRfnModel: dtor\n"); }

// Keeps back as many blocks as may be bad: 1024 blocks with a limit of 20 leave 1004.
// BadBlocksReadNotify also ends its layout check at this count.
u32 MTKRfnModel::NumBlocksProgGet() { return m_dev_blocks - m_blk_bad_max; }

// Only the first refusal is stored and raised; later ones return at once, so the text names the
// first cause. Unless plain is set, setting is a printf format that may take n, as in "MTK
// Partition %u Size".
void MTKRfnModel::Refuse(const char* setting, u32 n, bool plain) {
  if (Refused()) return;
  if (plain) {
    std::snprintf(m_refusal, sizeof m_refusal, "%s", setting);
  } else {
    char name[48];
    std::snprintf(name, sizeof name, setting, n);
    std::snprintf(m_refusal, sizeof m_refusal, "Parameter out of range: %s ", name);
  }
  bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, m_refusal);
}

// ---- image reads ------------------------------------------------------------------

bool MTKRfnModel::ImageRead(u64 offset, u8* dst, u32 n) const {
  u32 got = 0;
  // The host may deliver fewer bytes than asked for, so the read goes on until n bytes are there.
  while (got < n) {
    // ImageBufGet takes a 32-bit offset; without this test a larger one would be cut down and read
    // from the wrong place.
    if (offset + got > 0xFFFFFFFFu) return false;
    void* dest = dst + got;
    const u32 k = m_flashapi_p->ImageBufGet(static_cast<u32>(offset + got), &dest, n - got);
    // A count of 0 would keep the loop running forever, and one above the request would run past
    // dst.
    if (k == 0 || k > n - got) return false;
    // The host may hand its own buffer instead of filling ours.
    if (dest != dst + got) std::memcpy(dst + got, dest, k);
    got += k;
  }
  return true;
}

// Reads four neighbouring raw bytes, with no step over spare areas. On a 16-bit device the byte
// pairs are swapped before the value is put together.
bool MTKRfnModel::ImageLE32(u64 offset, u32* v) const {
  u8 b[4];
  if (!ImageRead(offset, b, 4)) return false;
  if (m_dev_word_bits == 16) Swap16(b, 4);
  *v = bo::GetLE32(b);
  return true;
}

bool MTKRfnModel::GetBlkDataInFile(u32 i, u32* v) const {
  // l counts main-area bytes only; the 4 skips the table's leading count. Each full page before a
  // byte adds one spare area: with 2048 + 64 byte pages, byte 4100 lies in page 2 and is read at
  // raw offset 4100 + 128 = 4228. Reading byte by byte lets a value cross a page boundary.
  const u64 l = u64{m_map_table_offset} + 4 + u64{4} * i;
  u8 b[4];
  for (u32 k = 0; k < 4; ++k)
    if (!ImageRead(l + k + (l + k) / m_mainarea_sz_bytes * m_spare_sz_bytes, b + k, 1)) return false;
  if (m_dev_word_bits == 16) Swap16(b, 4);
  *v = bo::GetLE32(b);
  return true;
}

void MTKRfnModel::Swap16(u8* p, u32 n) const {
  // An odd last byte stays where it is.
  for (u32 i = 0; i + 1 < n; i += 2) {
    const u8 t = p[i];
    p[i] = p[i + 1];
    p[i + 1] = t;
  }
}

// ---- Initialize ---------------------------------------------------------------------

void MTKRfnModel::ReadSettings() {
  const auto get = [&](const char* name, u32* v) { m_flashapi_p->SFValueGet(name, v); };
  get("FMD Version", &m_fmd_version);
  get("ECC Version", &m_ecc_version);
  get("Feature set", &m_Feature);
  get("Map Table Offset", &m_map_table_offset);
  if (Style() == 0) Refuse("Feature set");
  if (Style() == 1) {
    // One setting holds both blocks, the low half for m_ex_header0: 0x00030002 means blocks 2 and
    // 3. The present values go in as the starting value.
    u32 ex = (u32{m_ex_header1} << 16) | m_ex_header0;
    get("Ex-Header Block", &ex);
    m_ex_header0 = static_cast<u16>(ex);
    m_ex_header1 = static_cast<u16>(ex >> 16);
    get("Ex-Header Addr", &m_ex_addr);
    AfterExHeaderSettings();
    m_fs_present = 0;
    // The device's end stands for "no file system", so that code partitions have an upper bound in
    // either case. The partition attributes further down may still turn the file system on.
    m_FS_Start_L = m_dev_blocks;
  } else {
    get("FielSystem Start Block", &m_fs_setting);
    m_fs_present = m_fs_setting != kNoPart;
    m_FS_Start_L = m_fs_present ? m_fs_setting : m_dev_blocks;
    if (m_fs_present) {
      if (!ImageLE32(m_map_table_offset, &m_logical_blk_num)) Refuse("Map Table Offset");
      get("FielSystem Start Physical Block", &m_FS_Start_P);
      get("FileSystem Physical number of Blocks", &m_fs_phys_blocks);
      // Only whole regions count: 1000 physical blocks give 3. With FMD5 the number stays 0 until
      // MakeFSData has counted the region headers.
      m_region_num = Fmd5() ? 0 : static_cast<u16>(m_fs_phys_blocks / mtk::kRegionBlocks);
    }
  }

  u32 parts = 0;
  get("Max Partitions", &parts);
  if (parts == 0) Refuse(kNoPartitions, 0, true);
  if (parts > kParts) {
    Refuse("Max Partitions");
    // Going on with 0 keeps the loops below inside the partition arrays; the refusal is already
    // recorded.
    parts = 0;
  }
  m_num_code_partitions = parts;
  for (u32 i = 0; i < parts; ++i) {
    char name[48];
    const auto read = [&](const char* what, u32* v) {
      std::snprintf(name, sizeof name, "MTK Partition %u %s", i, what);
      get(name, v);
    };
    read("Start", &m_dwPartitionStartBlock[i]);
    read("Size", &m_dwPartitionSize[i]);
    read("Attribute", &m_dwPartitionAttribute[i]);
    read("Max Blks", &m_dwPartitionMaxblocks[i]);
    if (!Exists(i)) continue;
    // A start equal to the device size gets past this test, and the end test below then refuses it
    // if the partition has any blocks.
    if (m_dwPartitionStartBlock[i] > m_dev_blocks) {
      Refuse(kTooFar, 0, true);
    } else if (PartitionEnd(i) > m_dev_blocks) {
      Refuse("MTK Partition %u Size", i);
    }
  }
  // Clears what an earlier Initialize may have left, since later code looks at partitions 1, 2 and
  // 3 directly, whatever the count.
  for (u32 i = parts; i < kParts; ++i) m_dwPartitionStartBlock[i] = kNoPart;
  if (Style() == 1) {
    // The first partition with attribute bit 4 divides the list, and setting m_fs_present ends the
    // search. With six partitions and the bit on number 4, there are four code and two file-system
    // partitions.
    for (u32 i = 0; i < parts && !m_fs_present; ++i)
      if (m_dwPartitionAttribute[i] & 4u) {
        m_num_code_partitions = i;
        m_fs_present = 1;
      }
  }
  m_num_fs_partitions = parts - m_num_code_partitions;
  if (parts && !Exists(0)) Refuse("MTK Partition %u Start", 0);
  // Everything in front of partition 0 is the image header, which is read but not programmed.
  m_header_blocks = Exists(0) ? m_dwPartitionStartBlock[0] : 0;
  // The file system begins at its first partition. With FMD4 in this style the start stays at the
  // device's end, and FMD4MapBlocks later fails the sockets.
  if (Style() == 1 && m_fs_present && Fmd5()) {
    if (!Exists(m_num_code_partitions)) Refuse("MTK Partition %u Start", m_num_code_partitions);
    else m_FS_Start_L = m_dwPartitionStartBlock[m_num_code_partitions];
  }
}

void MTKRfnModel::Validate() {
  if (Style() == 1) {
    if (m_ex_header0 >= m_dev_blocks || m_ex_header1 >= m_dev_blocks) Refuse("Ex-Header Block");
    // The record has to end within the main area of its block, because its bytes are addressed
    // from the start of that block.
    if (u64{m_ex_addr} + kExBytes > u64{m_pages_per_blk} * m_mainarea_sz_bytes) Refuse("Ex-Header Addr");
  }
  // Code partitions must lie below the file system, in order.
  for (u32 i = 0; i < m_num_code_partitions; ++i)
    if (Exists(i) && PartitionEnd(i) > m_FS_Start_L) Refuse("MTK Partition %u Size", i);
  if (!m_fs_present) return;
  if (!Fmd5()) {
    if (Style() == 1) return;  // refused per socket: the format does not take FMD4
    // The pattern blocks, one for each region, follow the file-system blocks in the image and have
    // to fit on the device as well.
    if (u64{m_FS_Start_L} + m_logical_blk_num + m_region_num > m_dev_blocks) Refuse("FielSystem Start Block");
    if (u64{m_FS_Start_P} + u64{mtk::kRegionBlocks} * m_region_num > m_dev_blocks)
      Refuse("FileSystem Physical number of Blocks");
    // Allocate reads the pattern page from the raw page just before the table, so a smaller offset
    // would make that subtraction wrap.
    if (m_map_table_offset < m_rawpage_sz_bytes) Refuse("Map Table Offset");
    return;
  }
  if (Style() != 1 && u64{m_FS_Start_L} + m_logical_blk_num > m_dev_blocks) Refuse("FielSystem Start Block");
}

bool MTKRfnModel::ValidateFmd5() {
  // The map table: its count, then physical blocks on the device.
  u32 count = 0;
  const u64 l = m_map_table_offset;
  u8 b[4];
  bool ok = true;
  for (u32 k = 0; k < 4 && ok; ++k)
    ok = ImageRead(l + k + (l + k) / m_mainarea_sz_bytes * m_spare_sz_bytes, b + k, 1);
  if (ok) {
    if (m_dev_word_bits == 16) Swap16(b, 4);
    count = bo::GetLE32(b);
  }
  // Refusing a count above the device size before the loop also bounds the number of entries read.
  if (!ok || count > m_dev_blocks) {
    Refuse("Map Table Offset");
    return false;
  }
  for (u32 i = 0; i < count; ++i) {
    u32 v = 0;
    if (!GetBlkDataInFile(i, &v) || v >= m_dev_blocks) {
      Refuse("Map Table Offset");
      return false;
    }
  }
  // Set only once every entry has passed; after a refusal it keeps the 0 from Initialize.
  m_map_entries = count;
  return true;
}

void MTKRfnModel::Allocate() {
  bool missing = false;
  // Allocates and fills only what is missing, so a repeated Initialize keeps its buffers and their
  // contents. The mapping functions therefore clear the maps themselves.
  const auto fill = [&](auto& mem, u32 n, int byte) {
    using T = typename std::remove_reference<decltype(*mem.get())>::type;
    if (!mem && mem.Alloc(m_flashapi_p, n)) std::memset(mem.get(), byte, sizeof(T) * n);
    missing = missing || !mem;
  };
  // These buffers are sized by the region count or the bad-block limit. When that number changes
  // they are released, so that fill allocates them again at the new size.
  if (m_alloc_regions != m_region_num) {
    for (auto& m : m_BadBlksInRegion) m.reset();
    m_placed.reset();
  }
  if (m_alloc_bad_max != m_blk_bad_max)
    for (auto& m : m_remap_record) m.reset();
  m_alloc_regions = m_region_num;
  m_alloc_bad_max = m_blk_bad_max;
  const bool fmd4_fs = m_fs_present && !Fmd5() && Style() != 1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    fill(m_dwBlockMap[s], m_dev_blocks, 0xFF);
    fill(m_page_buf[s], m_rawpage_sz_bytes, 0xFF);
    if (Fmd5()) fill(m_dwBlockRemapIdx[s], m_dev_blocks, 0xFF);
    if (Fmd5() && m_fs_present && m_blk_bad_max) fill(m_remap_record[s], m_blk_bad_max * kRemapBytes, 0xFF);
    if (fmd4_fs && m_region_num) fill(m_BadBlksInRegion[s], m_region_num, 0);
    if (Style() == 1 && BuildsExRecords()) fill(m_ex_header_data[s], kExBytes, 0);
  }
  if (fmd4_fs) {
    if (m_region_num) fill(m_placed, m_region_num, 0);
    fill(m_pattern_data, m_rawpage_sz_bytes, 0xFF);
    // The pattern page is read once here; Build later copies it for each region and socket.
    if (m_pattern_data && !Refused() &&
        !ImageRead(u64{m_map_table_offset} - m_rawpage_sz_bytes, m_pattern_data, m_rawpage_sz_bytes))
      Refuse("Map Table Offset");
  }
  // Reported after every allocation has been tried. An earlier refusal keeps its own text.
  if (missing) Refuse(kNoMemory, 0, true);
}

// The order matters. Validation comes before the tables are followed, MakeFSData settles
// m_region_num before Allocate sizes buffers by it, and Select needs the finished region list. The
// fields cleared at the top keep a second run from using the results of the first.
void MTKRfnModel::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal[0] = '\0';
  m_map_entries = 0;
  m_region_num = 0;
  m_logical_blk_num = 0;
  ReadSettings();
  Validate();
  if (!Refused() && Fmd5()) ValidateFmd5();
  if (!Refused() && Fmd5() && m_fs_present) MakeFSData();
  Allocate();
  for (u32 s = 0; s < 4; ++s) m_remap_count[s] = 0;
  Select();
  if (Style() == 1) CheckImages();
}

// Raises the message without going through Refuse, so the image stays in use. The last code
// partition is left out of the test, as a U-Image is expected there.
void MTKRfnModel::CheckImages() {
  for (u32 i = 0; i + 1 < m_num_code_partitions; ++i)
    if (m_dwPartitionAttribute[i] & 0x10u) bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, kUImage);
}

void MTKRfnModel::Select() {
  const auto set = [&](u64 b, bool on) {
    if (b < m_dev_blocks) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), on);
  };
  // After a refusal the layout cannot be relied on, so the selection stays as it is and only the
  // update is sent.
  if (Refused()) {
    m_flashapi_p->SectorSelectUpdate();
    return;
  }
  for (u32 b = 0; b < m_header_blocks; ++b) set(b, false);
  if (m_fs_present && Fmd5()) {
    // From the file system on, a block outside every region has no block on
    // any socket: off, as FMD4 turns off what follows its pattern blocks.
    for (u64 b = m_FS_Start_L; b < m_dev_blocks; ++b) {
      bool in_region = false;
      for (u32 r = 0; r < m_region_num && !in_region; ++r) {
        const RemapRegion& g = m_logical_remap_blk[r];
        // A region covers its header blocks, one mapping-table block and its data blocks. With
        // first block 100, one header block and 10 data blocks that is 100 to 111, so the distance
        // may be at most 1 + 10.
        in_region = b >= g.first_block && b - g.first_block <= u64{g.header_blocks} + g.data_num;
      }
      if (!in_region) set(b, false);
    }
    for (u32 r = 0; r < m_region_num; ++r) {
      const RemapRegion& g = m_logical_remap_blk[r];
      for (u32 k = 0; k < g.header_blocks; ++k) set(u64{g.first_block} + k, false);
      set(g.log_blk_num, true);
    }
  } else if (m_fs_present) {
    // FMD4 image order is file-system blocks, then pattern blocks. The pattern blocks are switched
    // on and everything after them off.
    const u64 pattern = u64{m_FS_Start_L} + m_logical_blk_num;
    for (u32 r = 0; r < m_region_num; ++r) set(pattern + r, true);
    for (u64 b = pattern + m_region_num; b < m_dev_blocks; ++b) set(b, false);
  }
  for (u32 i = 0; i < m_num_code_partitions; ++i) {
    if (!Exists(i)) continue;
    set(m_dwPartitionStartBlock[i], true);
    // The gap behind a partition is switched off up to the next one, or up to the file system for
    // the last. With a partition at 100 of 20 blocks and the next at 150, blocks 120 to 149 go
    // off. If the next partition does not exist, nothing is switched off.
    u64 to = m_FS_Start_L;
    if (i + 1 < m_num_code_partitions) to = Exists(i + 1) ? m_dwPartitionStartBlock[i + 1] : PartitionEnd(i);
    for (u64 b = PartitionEnd(i); b < to; ++b) set(b, false);
  }
  m_flashapi_p->SectorSelectUpdate();
}

// An entry keeps the physical block in its upper 24 bits and the group in the low 8: 0x00012C02 is
// block 300 in group 2.
bool MTKRfnModel::RegionEntry(const RemapRegion& g, u32 e, u32* phys, u32* group) const {
  u32 v = 0;
  if (!ImageLE32(u64{g.first_block} * m_pages_per_blk * m_rawpage_sz_bytes + kRegionHeader + u64{4} * e, &v))
    return false;
  *phys = v >> 8;
  *group = v & 0xFFu;
  return true;
}

// Walks the file-system area twice: the first pass checks the headers and counts regions so that
// the array can be sized, the second fills it and checks every table entry. On success
// m_region_num holds the count.
void MTKRfnModel::MakeFSData() {
  struct Disk {
    u32 start, size;
  };
  Disk disks[kParts];
  u32 n = 0;
  if (Style() == 1) {
    // In style 1 each file-system partition is walked as an area of its own; otherwise there is a
    // single area.
    for (u32 i = m_num_code_partitions; i < m_num_code_partitions + m_num_fs_partitions; ++i)
      if (Exists(i)) disks[n++] = {m_dwPartitionStartBlock[i], m_dwPartitionSize[i]};
  } else {
    disks[n++] = {m_FS_Start_L, m_logical_blk_num};
  }
  // Count the regions, checking each header before it is used.
  const u64 block_bytes = u64{m_pages_per_blk} * m_rawpage_sz_bytes;
  const u64 table_room = u64{m_pages_per_blk} * m_mainarea_sz_bytes;
  u32 regions = 0;
  for (int pass = 0; pass < 2 && !Refused(); ++pass) {
    if (pass == 1) {
      // m_region_num has 16 bits, so a larger count would be cut off.
      if (regions == 0 || regions > 0xFFFF) {
        Refuse("FielSystem Start Block");
        return;
      }
      if (m_remap_alloc != regions || !m_logical_remap_blk) {
        m_logical_remap_blk.reset();
        if (!m_logical_remap_blk.Alloc(m_flashapi_p, regions)) {
          Refuse(kNoMemory, 0, true);
          return;
        }
        std::memset(m_logical_remap_blk.get(), 0xFF, sizeof(RemapRegion) * regions);
        m_remap_alloc = regions;
      }
    }
    u32 r = 0;
    for (u32 d = 0; d < n && !Refused(); ++d) {
      u64 offset = 0;
      while (offset < disks[d].size) {
        const u64 at = u64{disks[d].start} + offset;
        u32 w[8] = {};
        for (u32 k = 0; k < 8; ++k)
          if (!ImageLE32(at * block_bytes + 4 * k, &w[k])) {
            Refuse("FielSystem Start Block");
            return;
          }
        // Header blocks, data blocks and one block for the mapping table. The span is at least 1,
        // so the walk always moves forward.
        const u64 span = u64{w[0]} + w[3] + 1;
        // Later code relies on these limits: the group count bounds the rvd array in
        // MapFmd5Region, data blocks need their own entries, the reserve has to start inside the
        // table, and BuildMapTable subtracts 16 from the table size.
        const bool bad = offset + span > disks[d].size || w[1] == 0 || w[1] > kMaxGroups || w[2] == 0 ||
                         w[2] > m_dev_blocks || w[3] > w[2] || w[5] >= w[2] || w[7] < 16 || w[7] > table_room;
        if (bad) {
          Refuse("FielSystem Start Block");
          return;
        }
        if (pass == 1) {
          RemapRegion& g = m_logical_remap_blk[r];
          // With at = 100, two header blocks and 50 data blocks, the mapping table is image block
          // 102, the data blocks are 103 to 152, and the next region starts at 153.
          g = {static_cast<u32>(at + w[0]), w[7], w[0], w[1], w[2], w[3], w[5], static_cast<u32>(at)};
          // Every entry: a block on the device, a group of the region.
          for (u32 e = 0; e < g.phys_num; ++e) {
            u32 phys = 0, group = 0;
            if (!RegionEntry(g, e, &phys, &group) || phys >= m_dev_blocks || group >= g.groups) {
              Refuse("FielSystem Start Block");
              return;
            }
          }
        }
        offset += span;
        ++r;
      }
    }
    regions = r;
  }
  m_region_num = static_cast<u16>(regions);
}

// ---- BadBlocksReadNotify and the mappings -----------------------------------------

u32 MTKRfnModel::Phys(int dut, u64 b) const {
  // Blocks outside the device and sockets without a map both give kNoBlock, so callers need no
  // test of their own.
  return b < m_dev_blocks && m_dwBlockMap[dut] ? m_dwBlockMap[dut][b] : kNoBlock;
}

// The number that goes into generated pages. FMD4 pages hold the physical block, FMD5 pages the
// index of its map-table entry. MapFmd5Code records no index for partition 0, so its blocks give
// kNoBlock here.
u32 MTKRfnModel::PageBlock(int dut, u64 b) const {
  if (!Fmd5()) return Phys(dut, b);
  return b < m_dev_blocks && m_dwBlockRemapIdx[dut] ? m_dwBlockRemapIdx[dut][b] : kNoBlock;
}

int MTKRfnModel::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = Phys(s, blk);
  return 0;
}

// Marks the socket so that later steps skip it, and empties its map so that no block of it still
// has a placement. The result is nonzero once no socket is left.
int MTKRfnModel::FailLine(int dut, bool* failed, const char* line) {
  failed[dut] = true;
  if (m_dwBlockMap[dut]) std::memset(m_dwBlockMap[dut], 0xFF, sizeof(u32) * m_dev_blocks);
  return FailSocket(dut, line);
}

int MTKRfnModel::BadBlocksReadNotify() {
  // A refusal from Initialize takes effect here, with the stored text, before any map is built.
  if (Refused()) return RefuseAllSockets(m_refusal);
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  bool failed[4] = {};
  // Style 1 has no setting for the physical area, so 0 blocks are passed and only the limit for
  // the whole device applies.
  const bool limited = m_fs_present && Style() != 1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    failed[s] = mtk::CheckLimits(*this, s, m_FS_Start_P, limited ? m_fs_phys_blocks : 0, m_region_num,
                                 m_logical_blk_num, &result);
  if (result) return result;
  result = Fmd5() ? FMD5MapBlocks(failed) : FMD4MapBlocks(failed);
  if (result) return result;
  if (Style() == 1 && BuildsExRecords()) BuildExRecords();
  // A block of the layout selected for programming must have a block on every
  // socket left (blocks past the layout carry no part of it).
  u64 end = m_fs_present && !Fmd5() ? u64{m_FS_Start_L} + m_logical_blk_num + m_region_num : 0;
  for (u32 i = 0; i < m_num_code_partitions + m_num_fs_partitions; ++i)
    if (Exists(i) && PartitionEnd(i) > end) end = PartitionEnd(i);
  if (end > m_img_blocks) end = m_img_blocks;
  if (end > NumBlocksProgGet()) end = NumBlocksProgGet();
  for (int s = 0; s < MAX_SOCKET_NUM && !result; ++s) {
    if (failed[s] || !((ActiveDUTMask() >> s) & 1u)) continue;
    for (u32 b = 0; b < end; ++b) {
      // A block without a placement is accepted as long as it is not selected.
      if (Phys(s, b) != kNoBlock || !m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, b)) continue;
      char line[96];
      std::snprintf(line, sizeof line, "Block %d selected for programming has no block, on DUT%d \n",
                    static_cast<int>(b), static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));
      result |= FailLine(s, failed, line);
      break;
    }
    u32 earlier = 0;
    // For a failed socket the map is empty, so the search is skipped and end stands for "nothing
    // found".
    const u32 b = failed[s] || result ? end : mtk::SharedPlacement(m_dwBlockMap[s], static_cast<u32>(end), &earlier);
    if (b < end) {
      char line[112];
      std::snprintf(line, sizeof line, "Block %d shares physical block %d with block %d, on DUT%d \n",
                    static_cast<int>(b), static_cast<int>(Phys(s, b)), static_cast<int>(earlier),
                    static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));
      result |= FailLine(s, failed, line);
    }
  }
  return result;
}

int MTKRfnModel::MapFmd4Code(int dut, u64* last) {
  u32* map = m_dwBlockMap[dut];
  // *last keeps the highest physical block in use, which FMD4MapBlocks compares with the start of
  // the file system.
  const auto put = [&](u64 a, u64 p) {
    if (a >= m_dev_blocks) return;
    map[a] = mtk::Entry(p);
    if (p < kNoBlock && p > *last) *last = p;
  };
  const u32 style = Style();
  u32 k = m_num_code_partitions;
  // k becomes the first partition, counted from 4 in style 1 and from 2 in style 2, that has a Max
  // Blks value. Partitions before it are placed in one run; from k on each gets its own start.
  // Style 3 has only the single run.
  if (style != 3) {
    const u32 from = style == 1 ? 4 : 2;
    for (u32 i = from; i < m_num_code_partitions && k == m_num_code_partitions; ++i)
      if (m_dwPartitionMaxblocks[i]) k = i;
  }
  const u64 end = k < m_num_code_partitions && Exists(k) ? m_dwPartitionStartBlock[k] : m_FS_Start_L;
  const u64 gap_from = style == 1 && Exists(3) && m_num_code_partitions > 3 ? m_dwPartitionStartBlock[3] : kNoBlock;
  for (u64 a = m_header_blocks; a < end && a < m_dev_blocks; ++a) {
    // In style 1 five further good blocks are passed over before partition 3. With one header
    // block and partition 3 at image block 30, block 29 aims at 28 and block 30 at 34; Skip then
    // moves both past bad blocks.
    const u64 x = a - m_header_blocks + (a >= gap_from ? 5 : 0);
    put(a, mtk::Skip(*this, dut, 0, x));
  }
  // Partitions from k on start from their predecessor's reservation.
  for (u32 p = k; p < m_num_code_partitions && style != 3; ++p) {
    const u32 q = p - 1;
    if (!Exists(p) || !Exists(q)) continue;
    const u64 first = Phys(dut, m_dwPartitionStartBlock[q]);
    const u64 lastq = m_dwPartitionSize[q] ? Phys(dut, PartitionEnd(q) - 1) : first;
    if (first == kNoBlock || lastq == kNoBlock) continue;
    // If the predecessor starts at physical block 40 and reserves 20, this partition starts at 60,
    // however many bad blocks lie between. Without a reservation it follows the predecessor's last
    // block: 47 gives 48.
    u64 base = m_dwPartitionMaxblocks[q] ? first + m_dwPartitionMaxblocks[q] : lastq + 1;
    for (u64 a = m_dwPartitionStartBlock[p]; a < PartitionEnd(p); ++a) {
      base = mtk::FirstGood(*this, dut, base);
      // Blocks past the device's end are stored as kNoBlock, which BadBlocksReadNotify reports if
      // they are selected.
      put(a, base < m_dev_blocks ? base : kNoBlock);
      ++base;
    }
  }
  return 0;
}

int MTKRfnModel::FMD4MapBlocks(bool* failed) {
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s]) continue;
    // Cleared before the failed test, so that a failed socket does not keep the map of an earlier
    // run.
    std::memset(m_dwBlockMap[s], 0xFF, sizeof(u32) * m_dev_blocks);
    if (failed[s]) continue;
    u64 last = 0;
    MapFmd4Code(s, &last);
    if (!m_fs_present) continue;
    char line[96];
    const int skt = static_cast<int>(SocketNumChange(static_cast<u32>(s + 1)));
    // Style 1 reads no physical start, so its refusal comes first.
    if (Style() == 1) {
      result |= FailLine(s, failed, "Format 3 does not use FMD4x \n");
      continue;
    }
    // Code that has been pushed past the start of the file system would occupy blocks of its
    // regions.
    if (m_FS_Start_P < last) {
      std::snprintf(line, sizeof line, "FS Image start after %d, on DUT%d, currently %d \n",
                    static_cast<int>(m_FS_Start_P), skt, static_cast<int>(last));
      result |= FailLine(s, failed, line);
      continue;
    }
    // The 4 skips the block count in front of the table values.
    FsRead ctx{this, u64{m_map_table_offset} + 4};
    const mtk::Regions r{.phys_first = m_FS_Start_P,
                         .count = m_region_num,
                         .fs_first = m_FS_Start_L,
                         .fs_blocks = m_logical_blk_num,
                         .pattern_first = m_FS_Start_L + m_logical_blk_num};
    const mtk::WalkResult w = mtk::WalkRegions(*this, s, r, &ReadFsValue, &ctx, m_dwBlockMap[s], m_dev_blocks,
                                               m_BadBlksInRegion[s], m_placed);
    if (w.fault == mtk::WalkFault::kNone) continue;
    // FailWalk fails the socket but knows neither the map nor the flag, so both are dealt with
    // here.
    std::memset(m_dwBlockMap[s], 0xFF, sizeof(u32) * m_dev_blocks);
    failed[s] = true;
    result |= mtk::FailWalk(*this, s, w);
  }
  return result;
}

bool MTKRfnModel::MapFmd5Code(int dut, bool* failed, int* result) {
  u32* map = m_dwBlockMap[dut];
  u32* idx_of = m_dwBlockRemapIdx[dut];
  const int skt = static_cast<int>(SocketNumChange(static_cast<u32>(dut + 1)));
  char line[96];
  const auto fail = [&](u32 b) {
    std::snprintf(line, sizeof line, "Map table has no entry left for block %d, on DUT%d \n", static_cast<int>(b),
                  skt);
    *result |= FailLine(dut, failed, line);
    return false;
  };
  if (m_num_code_partitions == 0 || !Exists(0)) return true;
  // Partition 0 is placed by skipping bad blocks and not through the map table.
  const u64 end0 = u64{m_header_blocks} + m_dwPartitionSize[0];
  for (u64 a = m_header_blocks; a < end0 && a < m_dev_blocks; ++a) map[a] = mtk::Entry(mtk::Skip(*this, dut, 0, a - m_header_blocks));
  u32 idx = 0;
  // The map table lists physical blocks in order of use. The entry naming partition 0's last block
  // is looked up, and partition 1 continues with the entry after it.
  if (m_dwPartitionSize[0]) {
    const u32 last = Phys(dut, end0 - 1);
    u32 v = 0;
    while (idx < m_map_entries && (!GetBlkDataInFile(idx, &v) || v != last)) ++idx;
    if (idx >= m_map_entries) return fail(static_cast<u32>(end0 - 1));
    ++idx;
  }
  u64 placed_end = end0;
  for (u32 b = 1; b < m_num_code_partitions; ++b) {
    if (!Exists(b)) continue;
    if (m_dwPartitionStartBlock[b] >= m_dev_blocks) continue;
    // A reservation counts table entries here, not physical blocks: a predecessor that began at
    // index 30 with 20 reserved puts this partition at index 50. The whole reservation has to lie
    // within the table.
    if (b > 1 && m_dwPartitionMaxblocks[b - 1] && Exists(b - 1) && m_dwPartitionStartBlock[b - 1] < m_dev_blocks) {
      const u32 base = idx_of[m_dwPartitionStartBlock[b - 1]];
      if (base == kNoBlock || u64{base} + m_dwPartitionMaxblocks[b - 1] > m_map_entries)
        return fail(m_dwPartitionStartBlock[b]);
      idx = base + m_dwPartitionMaxblocks[b - 1];
    }
    // Five entries are left free in front of partition 3, but only when it directly follows the
    // last partition placed in the image.
    if (b == 3 && m_dwPartitionStartBlock[3] == placed_end) idx += 5;
    for (u64 a = m_dwPartitionStartBlock[b]; a < PartitionEnd(b); ++a) {
      u32 v = 0;
      // Entries naming a bad block are passed over. Running out of entries fails the socket.
      for (;; ++idx) {
        if (idx >= m_map_entries || !GetBlkDataInFile(idx, &v)) return fail(static_cast<u32>(a));
        if (!IsListedBad(dut, v)) break;
      }
      map[a] = v;
      // The index is recorded for PageBlock, then moved on so that no entry serves two blocks.
      idx_of[a] = idx++;
    }
    placed_end = PartitionEnd(b);
  }
  return true;
}

bool MTKRfnModel::MapFmd5Region(int dut, u32 r, bool first, bool* failed, int* result) {
  const RemapRegion& g = m_logical_remap_blk[r];
  u32* map = m_dwBlockMap[dut];
  const int skt = static_cast<int>(SocketNumChange(static_cast<u32>(dut + 1)));
  char line[112];
  u32 rvd[kMaxGroups];
  // Each group has its own position in the reserve, and all of them start at the same entry.
  for (u32 k = 0; k < g.groups; ++k) rvd[k] = g.rvd_start;
  for (u32 j = 0; j < g.data_num; ++j) {
    u32 phys = 0, group = 0;
    if (!RegionEntry(g, j, &phys, &group)) return false;
    const u32 gj = group;
    // A loop, because the replacement can be bad too; each turn takes a further reserved entry.
    while (IsListedBad(dut, phys)) {
      // The next reserved entry of the same group takes the block.
      u32 e = rvd[gj], ge = 0;
      for (; e < g.phys_num; ++e)
        if (RegionEntry(g, e, &phys, &ge) && ge == gj) break;
      if (e >= g.phys_num) {
        std::snprintf(line, sizeof line, "No reserved block left in group %d of region %d, on DUT%d \n",
                      static_cast<int>(gj), static_cast<int>(r), skt);
        *result |= FailLine(dut, failed, line);
        return false;
      }
      rvd[gj] = e;
      // The record buffer has room for m_alloc_bad_max records; replacements beyond that are still
      // mapped but not recorded.
      if (m_remap_count[dut] < m_alloc_bad_max && m_remap_record[dut]) {
        u8* rec = m_remap_record[dut] + kRemapBytes * m_remap_count[dut]++;
        rec[0] = static_cast<u8>(r);
        bo::PutLE16(rec + 2, static_cast<u16>(j));
        rec[4] = static_cast<u8>(gj);
        // The reserved entry is turned into a position within its group: entry 802 with 4 groups
        // gives 200, and the count beside it is 201. BuildMapTable writes the first to the data
        // block's slot and the second to the group's counter.
        bo::PutLE16(rec + 6, static_cast<u16>(rvd[gj] / g.groups + 1));
        bo::PutLE16(rec + 8, static_cast<u16>(rvd[gj] / g.groups));
      }
      // Moves past the entry just taken, so that no other block of the group gets it.
      ++rvd[gj];
    }
    // Data blocks follow the header blocks and the one mapping-table block.
    map[g.first_block + g.header_blocks + 1 + j] = phys;
    if (first && j == 0 && phys < m_FS_Start_P) {
      std::snprintf(line, sizeof line, "FS Image start after %d, on DUT%d, currently %d \n",
                    static_cast<int>(m_FS_Start_P), skt, static_cast<int>(phys));
      *result |= FailLine(dut, failed, line);
      return false;
    }
  }
  // The mapping-table block: the highest good entry of group 0 above the reserve in use.
  for (u32 e = g.phys_num; e-- > 0;) {
    // rvd[0] is past every replacement handed out in group 0, so stopping here keeps the table
    // block off them. With rvd[0] at 900, entry 901 is the last one tried.
    if (e <= rvd[0]) break;
    u32 phys = 0, group = 0;
    if (RegionEntry(g, e, &phys, &group) && group == 0 && !IsListedBad(dut, phys)) {
      map[g.log_blk_num] = phys;
      return true;
    }
  }
  std::snprintf(line, sizeof line, "Found too many bad blocks on DUT%d, Can not allocate FS remap block \n", skt);
  *result |= FailLine(dut, failed, line);
  return false;
}

int MTKRfnModel::FMD5MapBlocks(bool* failed) {
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s] || !m_dwBlockRemapIdx[s]) continue;
    std::memset(m_dwBlockMap[s], 0xFF, sizeof(u32) * m_dev_blocks);
    std::memset(m_dwBlockRemapIdx[s], 0xFF, sizeof(u32) * m_dev_blocks);
    if (failed[s]) continue;
    if (!MapFmd5Code(s, failed, &result) || !m_fs_present) continue;
    // The records belong to one mapping run. Old ones would otherwise be patched into the new
    // mapping tables.
    if (m_remap_record[s]) std::memset(m_remap_record[s], 0xFF, kRemapBytes * m_alloc_bad_max);
    m_remap_count[s] = 0;
    // Regions are mapped in order, and the first one that fails ends the socket's mapping.
    for (u32 r = 0; r < m_region_num; ++r)
      if (!MapFmd5Region(s, r, r == 0, failed, &result)) break;
  }
  return result;
}

// ---- ex-header record ---------------------------------------------------------------

void MTKRfnModel::PatchedExRecord(int dut, u32 from, u8* out) const {
  std::memset(out, 0xFF, kExBytes);
  const u64 block = u64{from} * m_pages_per_blk * m_rawpage_sz_bytes;
  for (u32 k = 0; k < kExBytes; ++k) {
    const u32 at = m_ex_addr + k;
    // m_ex_addr counts main-area bytes, so the page number is scaled by the raw page size.
    // Single-byte reads let the record cross a page boundary.
    if (!ImageRead(block + u64{at / m_mainarea_sz_bytes} * m_rawpage_sz_bytes + at % m_mainarea_sz_bytes, out + k,
                   1))
      out[k] = 0xFF;
  }
  // Up to ten block numbers are written, 8 bytes apart from offset 32, beginning at partition 1
  // or, when m_ex_header0 is 0, at image block 0. Slots past partition 1's end keep the image's
  // bytes.
  const s64 i0 = m_ex_header0 ? s64{m_dwPartitionStartBlock[1]} : 0;
  const s64 last = s64{m_dwPartitionStartBlock[1]} + s64{m_dwPartitionSize[1]} - 1;
  for (u32 k = 0; k < 10; ++k)
    if (i0 + k <= last) bo::PutLE32(out + 32 + 8 * k, PageBlock(dut, static_cast<u64>(i0 + k)));
  bo::PutLE32(out + 108, last >= 0 ? PageBlock(dut, static_cast<u64>(last)) : kNoBlock);
}

void MTKRfnModel::BuildExRecords() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (m_ex_header_data[s]) PatchedExRecord(s, m_ex_header0, m_ex_header_data[s]);
}

// The block argument is ignored, so both header blocks receive the same record. Without a record
// the bytes are zero, which leaves the XOR in BuildBoot without effect.
void MTKRfnModel::ExRecord(int dut, u32, u8* out) {
  if (m_ex_header_data[dut])
    std::memcpy(out, m_ex_header_data[dut], kExBytes);
  else
    std::memset(out, 0, kExBytes);
}

// ---- pages ----------------------------------------------------------------------------

bool MTKRfnModel::ExPage(u32 page) const {
  // The record can lie across two pages: with 2048-byte pages one at address 2040 starts in page 0
  // and ends in page 1.
  return page == m_ex_addr / m_mainarea_sz_bytes || page == (m_ex_addr + kExBytes - 1) / m_mainarea_sz_bytes;
}

u32 MTKRfnModel::AddressFirst(u32 part, u32 page) const {
  const u32 e = m_mainarea_sz_bytes / 4;
  const bool from1 = Style() == 1 && (m_dwPartitionAttribute[part] & 0x20u);
  // A 2048-byte page holds 512 entries, so page 1 starts at entry 512, or at 0 when the list
  // begins on page 1. KindOf keeps page 0 out in that case, as page - 1 would wrap.
  return (from1 ? page - 1 : page) * e;
}

MTKRfnModel::PageKind MTKRfnModel::KindOf(u32 blk, u32 page) const {
  if (Refused()) return {Kind::kImage, 0};
  // The tests run in order and the first match decides. After a refusal every page is passed
  // through as it is.
  if (blk == m_header_blocks && page == 0) return {Kind::kBoot, 0};
  const u32 style = Style();
  if (blk < m_FS_Start_L) {
    const PageKind header[3] = {{Kind::kListHeader, 0}, {Kind::kSpace, 0}, {Kind::kList, 0}};
    if (style == 3 && blk == m_dwPartitionStartBlock[1] && page == m_pages_per_blk - 1) return {Kind::kList, 0};
    if (style == 2 && blk == m_dwPartitionStartBlock[1]) return page <= 2 ? header[page] : PageKind{Kind::kImage, 0};
    if (style == 1 && (blk == m_ex_header0 || blk == m_ex_header1) && ExPage(page)) return {Kind::kExCopy, 0};
    if (style == 1 && blk == m_dwPartitionStartBlock[2]) return page <= 2 ? header[page] : PageKind{Kind::kImage, 0};
    const u32 from = style == 3 ? 2 : style == 2 ? 3 : 4;
    const u32 bits = style == 1 ? AddressBits() : 1u;
    for (u32 i = from; i < m_num_code_partitions; ++i) {
      if (m_dwPartitionStartBlock[i] != blk || !(m_dwPartitionAttribute[i] & bits)) continue;
      if (style == 1 && (m_dwPartitionAttribute[i] & 0x20u) && page == 0) return {Kind::kImage, 0};
      return {Kind::kAddress, i};
    }
    return {Kind::kImage, 0};
  }
  if (!m_fs_present) return {Kind::kImage, 0};
  if (Fmd5()) {
    for (u32 r = 0; r < m_region_num; ++r)
      if (m_logical_remap_blk[r].log_blk_num == blk &&
          u64{page} * m_mainarea_sz_bytes < m_logical_remap_blk[r].mapping_table_size)
        return {Kind::kMapTable, r};
    return {Kind::kImage, 0};
  }
  const u64 pattern = u64{m_FS_Start_L} + m_logical_blk_num;
  if (style != 1 && page == 0 && blk >= pattern && blk < pattern + m_region_num && m_pattern_data)
    return {Kind::kPattern, static_cast<u32>(blk - pattern)};
  return {Kind::kImage, 0};
}

void MTKRfnModel::BuildBoot(int dut, u8* buf) {
  u8 ex[kExBytes];
  if (Style() == 1) ExRecord(dut, m_ex_header0, ex);
  for (u32 k = 0; k < kBootRecords; ++k) {
    u8* rec = buf + 64 * k;
    if (Style() == 1) {
      u32 v = bo::GetLE32(rec + 24);
      // All words of the patched record are folded into the word at offset 24 of each boot record,
      // so the record has to be final first.
      for (u32 w = 0; w < kExBytes / 4; ++w) v ^= bo::GetLE32(ex + 4 * w);
      bo::PutLE32(rec + 24, v);
    }
    for (u32 i = 1; i <= 6; ++i) {
      const u64 b = u64{m_header_blocks} + i;
      // Six 16-bit fields take the physical blocks that follow the first boot block, also with
      // FMD5. With one header block and partition 1 at 4, only blocks 2 and 3 are filled in and
      // the other four fields are 0.
      const u32 v = Exists(1) && b < m_dwPartitionStartBlock[1] ? Phys(dut, b) : 0;
      bo::PutLE16(rec + 50 + 2 * (i - 1), static_cast<u16>(v));
    }
  }
}

int MTKRfnModel::Listed(u32 first, u32* n, u32* count) const {
  const bool one = Style() == 1;
  *n = one ? ListedCodeParts() : m_num_code_partitions;
  const int kept = one ? KeptUImage() : -1;
  *count = *n - first;  // as the platform counts: wraps below `first`
  // In style 1 a trailing U-Image leaves both the list and the count. A kept one lowers only the
  // count, so callers compare each index with the returned value and skip it.
  if (one && *n > 0 && LastIsUImage(*n - 1)) {
    --*n;
    --*count;
  }
  if (kept >= 0 && static_cast<u32>(kept) < *n) --*count;
  return kept;
}

void MTKRfnModel::BuildList(int dut, u8* buf) const {
  const u32 style = Style();
  const u32 first = style == 3 ? 1 : 2;
  u32 n = 0, count = 0;
  const int kept = Listed(first, &n, &count);
  // Ten records of 16 bytes, with the count right behind them at offset 160. In style 1 the first
  // record's block number is written as 0.
  for (u32 i = first; i < first + 10; ++i) {
    if (static_cast<int>(i) == kept) continue;
    u8* rec = buf + 16 * (i - first);
    const bool code = i < n && Exists(i);
    const u32 v = code && !(style == 1 && i == first) ? PageBlock(dut, m_dwPartitionStartBlock[i]) : 0;
    bo::PutLE32(rec + 8, v);
    // Goes into the first record's number field. That field was written in the loop's first turn,
    // so the partition with attribute bit 8 has the last word.
    if (code && (m_dwPartitionAttribute[i] & 8u)) bo::PutLE32(buf + 8, PageBlock(dut, m_dwPartitionStartBlock[i]));
    if (m_dwPartitionAttribute[i] & 1u)
      std::memcpy(rec + 12, "ENFB", 4);
    else if (m_dwPartitionAttribute[i] & 2u)
      std::memcpy(rec + 12, "RESB", 4);
  }
  bo::PutLE32(buf + 160, count);
}

void MTKRfnModel::PutRange(int dut, u32 i, u8* at) const {
  bo::PutLE32(at, PageBlock(dut, m_dwPartitionStartBlock[i]));
  // An empty partition repeats its start, as PartitionEnd - 1 would lie in front of it.
  bo::PutLE32(at + 4, m_dwPartitionSize[i] ? PageBlock(dut, PartitionEnd(i) - 1) : PageBlock(dut, m_dwPartitionStartBlock[i]));
}

void MTKRfnModel::SpaceImageRecord(int dut, u8* at) const {
  // Stays 0xFF unless the last code partition is a U-Image, in which case the first 8 of the 16
  // bytes take its range.
  std::memset(at, 0xFF, 16);
  const u32 n = m_num_code_partitions;
  if (n > 0 && Exists(n - 1) && (m_dwPartitionAttribute[n - 1] & 0x10u)) PutRange(dut, n - 1, at);
}

void MTKRfnModel::ResetRemapRecords() {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_remap_record[s]) std::memset(m_remap_record[s], 0xFF, kRemapBytes * m_alloc_bad_max);
    m_remap_count[s] = 0;
  }
}

void MTKRfnModel::BuildSpace(int dut, u8* buf) const {
  const u32 first = Style() == 1 ? 3 : 2;
  u32 n = 0, count = 0;
  const int kept = Listed(first, &n, &count);
  bo::PutLE32(buf + 4, count);
  for (u32 k = 0; k < 14; ++k) {
    const u32 i = first + k;
    // Ten 12-byte entries fill offsets 8 to 127. The other four continue at 144, which leaves 128
    // to 143 for SpaceImageRecord.
    u8* e = buf + (k < 10 ? 8 + 12 * k : 144 + 12 * (k - 10));
    u32 f = 0, l = 0, r = 0;
    if (i < n && Exists(i) && static_cast<int>(i) != kept) {
      f = PageBlock(dut, m_dwPartitionStartBlock[i]);
      l = m_dwPartitionSize[i] ? PageBlock(dut, PartitionEnd(i) - 1) : f;
      // Last block of the reservation: a start of 60 with 20 reserved gives 79. Without one it
      // equals the last block in use.
      r = m_dwPartitionMaxblocks[i] ? f + m_dwPartitionMaxblocks[i] - 1 : l;
    }
    bo::PutLE32(e, f);
    bo::PutLE32(e + 4, l);
    bo::PutLE32(e + 8, r);
  }
  SpaceImageRecord(dut, buf + 128);
  // The rest of the summed area is cleared and the sum is taken last, so that it covers every
  // field written above.
  std::memset(buf + 192, 0, kSumBytes - 192);
  u32 sum = 0;
  for (u32 w = 0; w < kSumBytes; w += 4) sum += bo::GetLE32(buf + w);
  bo::PutLE32(buf + kSumBytes, sum);
}

void MTKRfnModel::BuildAddress(u32 part, u32 page, int dut, u8* buf) const {
  const u64 e = m_mainarea_sz_bytes / 4;
  const u64 first = AddressFirst(part, page);
  // Keeps the subtraction below from wrapping on pages past the list. Such a page keeps the
  // image's content.
  if (first > m_dwPartitionSize[part]) return;
  const u64 left = m_dwPartitionSize[part] - first;
  const u64 n = left < e ? left : e;
  // The list starts with the block after the partition's first one. For a partition at 100, page 1
  // with 512 entries a page starts with image block 613.
  for (u64 k = 0; k < n; ++k)
    bo::PutLE32(buf + 4 * k, PageBlock(dut, u64{m_dwPartitionStartBlock[part]} + 1 + first + k));
}

void MTKRfnModel::BuildExCopy(u32 blk, u32 page, int dut, u8* buf) {
  u8 ex[kExBytes];
  ExRecord(dut, blk, ex);
  for (u32 k = 0; k < kExBytes; ++k) {
    const u32 at = m_ex_addr + k;
    // Only the part of the record that falls on this page is replaced.
    if (at / m_mainarea_sz_bytes == page) buf[at % m_mainarea_sz_bytes] = ex[k];
  }
}

void MTKRfnModel::BuildMapTable(u32 r, u32 page, int dut, u8* buf) const {
  if (!m_remap_record[dut]) return;
  const RemapRegion& g = m_logical_remap_blk[r];
  const u64 lo = u64{page} * m_mainarea_sz_bytes, hi = lo + m_mainarea_sz_bytes;
  const auto put = [&](u64 at, const u8* v) {
    // Writes a value only if both of its bytes lie on this page; the call for another page writes
    // the others.
    if (at >= lo && at + 2 <= hi) std::memcpy(buf + (at - lo), v, 2);
  };
  for (u32 k = 0; k < m_remap_count[dut] && k < m_alloc_bad_max; ++k) {
    const u8* rec = m_remap_record[dut] + kRemapBytes * k;
    if (rec[0] != r) continue;
    // Data block 5 has its slot at byte 10. Records are applied in the order they were made, so
    // after a chain of bad replacements the last one stands.
    put(u64{2} * bo::GetLE16(rec + 2), rec + 8);
    // The group counters fill the table's last 16 bytes: group 2 of a 2048-byte table is at 2048 -
    // 16 + 4 = 2036.
    put(u64{g.mapping_table_size} - 16 + u64{2} * rec[4], rec + 6);
  }
}

void MTKRfnModel::SpareCode(u8* buf, int tag, u32 value) const {
  // Callers finish the page content first, because the spare bytes are set from the same buffer.
  mtk::KeepingMarkByte(buf + m_mainarea_sz_bytes, [&] { SpareBytes(buf, tag, value); });
}

void MTKRfnModel::SpareBytes(u8* buf, int tag, u32 value) const {
  u8* spare = buf + m_mainarea_sz_bytes;
  // This path passes 0 for the value, so the argument has no effect with ECC version 2.
  if (m_ecc_version == 2) {
    mtk::SetSpareAreaValues_Ver2(buf, spare, tag == 1, 0, m_page_size, m_spare_sz_bytes);
    return;
  }
  if (tag == 1 && Fmd5()) {
    // Only FMD4 carries the value beside the code: those bytes stay.
    const u32 at = m_page_size == 2048 ? 4 : 12;
    // The four bytes are saved around the call and put back, provided the spare area is large
    // enough to hold them.
    u8 keep[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (at + 4 <= m_spare_sz_bytes) std::memcpy(keep, spare + at, 4);
    mtk::SetSpareAreaValues(buf, spare, true, 0, m_page_size, m_spare_sz_bytes);
    if (at + 4 <= m_spare_sz_bytes) std::memcpy(spare + at, keep, 4);
    return;
  }
  mtk::SetSpareAreaValues(buf, spare, tag == 1, static_cast<int>(value), m_page_size, m_spare_sz_bytes);
}

void MTKRfnModel::Build(const PageKind& k, u32 blk, u32 page, int dut, u8* buf) {
  switch (k.kind) {
    case Kind::kBoot:
      BuildBoot(dut, buf);
      SpareCode(buf, 0, 0);
      break;
    case Kind::kListHeader:
      std::memcpy(buf, kHeader, kHeaderBytes);
      break;
    case Kind::kSpace:
      BuildSpace(dut, buf);
      SpareCode(buf, 0, 0);
      break;
    case Kind::kList:
      BuildList(dut, buf);
      SpareCode(buf, 0, 0);
      break;
    case Kind::kAddress:
      BuildAddress(k.index, page, dut, buf);
      SpareCode(buf, 0, 0);
      break;
    case Kind::kExCopy:
      BuildExCopy(blk, page, dut, buf);
      SpareCode(buf, 0, 0);
      break;
    case Kind::kMapTable:
      BuildMapTable(k.index, page, dut, buf);
      SpareCode(buf, 1, 0);
      break;
    case Kind::kPattern: {
      std::memcpy(buf, m_pattern_data, m_rawpage_sz_bytes);
      // The region's bad-block count plus 12: 3 bad blocks give 15. It is written twice in the
      // page and also passed on for the spare area.
      const u32 v = (m_BadBlksInRegion[dut] ? m_BadBlksInRegion[dut][k.index] : 0) + mtk::kPatternBase;
      bo::PutLE32(buf + 64, v);
      bo::PutLE32(buf + 320, v);
      SpareCode(buf, 1, v);
      break;
    }
    case Kind::kImage:
      break;
  }
}

int MTKRfnModel::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  const PageKind k = KindOf(blk, page);
  if (k.kind == Kind::kImage) return 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!m_page_buf[s] || !data[s]) return 0;  // nothing is built from a page the framework could not give
  mode = DATA_MODE_PER_DUT;
  // The streaming path's second look: the pages of the first call stand.
  if (pseudo_window::Is(info)) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_page_buf[s];
    pseudo_window::Fill(info, m_page_buf, m_rawpage_sz_bytes);
    return 0;
  }
  // Builders work on little-endian values in plain byte order. On a 16-bit device the copy is
  // swapped before building and swapped back afterwards.
  const bool swap = m_dev_word_bits == 16;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* buf = m_page_buf[s];
    std::memset(buf, 0xFF, m_rawpage_sz_bytes);
    std::memcpy(buf, data[s], m_rawpage_sz_bytes);
    if (swap) Swap16(buf, m_rawpage_sz_bytes);
    Build(k, blk, page, s, buf);
    if (swap) Swap16(buf, m_rawpage_sz_bytes);
    // The copy takes the place of the framework's page, which itself is not changed.
    data[s] = buf;
  }
  return 0;
}

// The header blocks, and the region table (with FMD 5 each region's header
// blocks): read by the scheme for its layout, never programmed.
bool MTKRfnModel::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  if (Refused()) return false;
  u32 n = 0;
  // k numbers the ranges that exist, so without header blocks the next range becomes number 0. A
  // false result means that there is no k-th range.
  if (m_header_blocks && n++ == k) {
    *out = {0, m_header_blocks, 0, m_pages_per_blk, "the image header: read by the scheme, not programmed"};
    return true;
  }
  if (!m_fs_present) return false;
  if (!Fmd5()) {
    const u64 table = u64{m_map_table_offset} / (u64{m_pages_per_blk} * m_rawpage_sz_bytes);
    if (n != k || table >= m_img_blocks) return false;
    *out = {static_cast<u32>(table), 1, 0, m_pages_per_blk, "the region table: read by the scheme, not programmed"};
    return true;
  }
  if (!m_logical_remap_blk) return false;
  for (u32 r = 0; r < m_region_num; ++r) {
    const RemapRegion& g = m_logical_remap_blk[r];
    // A region without header blocks is passed over before n is raised, so the numbering has no
    // gaps.
    if (!g.header_blocks || n++ != k) continue;
    *out = {g.first_block, g.header_blocks, 0, m_pages_per_blk, "a region's header blocks: read by the scheme"};
    return true;
  }
  return false;
}
