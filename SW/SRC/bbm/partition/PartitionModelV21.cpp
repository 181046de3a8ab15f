/*
 * Turns the partition settings into one block map per socket, indexed by image block and holding
 * the physical block or kNoBlock. Initialize comes first: it fills the partition arrays, notes the
 * first refusal, deselects image blocks without data and allocates the maps. BadBlocksReadNotify
 * then rebuilds the maps from the bad-block lists, and BlockNumTranslate and PageDataGet consult
 * them. A refusal met during setup does not stop it; MapBlocks acts on it later by failing every
 * socket.
 */
#include "bbm/partition/PartitionModelV21.h"

#include <cstdio>

#include "ModHeap.h"
#include "bbm/BlockPlacementCheck.h"
#include "bbm/SocketMaps.h"

using namespace AlgorithmTypes;

namespace {
// Start, End, Length, Size and the four per-socket bad counts.
constexpr u32 kModelArrays = 8;
const char kMaxPartitions[] = "QMP Max Partitions";
// Raised for an offset that is not whole raw blocks and, with multi_format, also for an offset of
// 0.
const char kBlockOffset[] = "This algorithm only supports data beginning at a block offset.";
}  // namespace

// The one store backs all the partition arrays, so the array pointers own nothing and end with it.
PartitionModelV21::~PartitionModelV21() { modheap::DeleteArray(m_part_store, m_store_words); }

// Carves one allocation into consecutive arrays of `parts` words. With 3 partitions and no extra
// arrays that is 3 * 8 = 24 words: End begins at word 3, Length at word 6 and the first bad count
// at word 12. Every pointer is nulled first, so a false return leaves an empty table.
bool PartitionModelV21::PartitionArrays(u32 parts) {
  modheap::DeleteArray(m_part_store, m_store_words);
  m_part_store = nullptr;
  m_store_words = 0;
  m_num_partitions = 0;
  m_dwDevicePartitionStartBlock = m_dwDevicePartitionEndBlock = m_dwPartitionLength = m_dwPartitionSize = nullptr;
  for (auto& c : m_BadBlksInPartition) c = nullptr;
  if (parts == 0) return true;
  // A count above the device's blocks names blocks that do not exist.
  if (parts > m_dev_blocks) return false;
  // The product is taken in 64 bits so that a large count cannot wrap and slip under the capacity
  // check.
  const u64 wide = u64{parts} * (kModelArrays + ExtraArrays());
  if (wide > modheap::kCapacity / sizeof(u32)) return false;
  const u32 words = static_cast<u32>(wide);
  u32* a = modheap::NewArray<u32>(words);
  if (!a) return false;
  m_part_store = a;
  m_store_words = words;
  m_num_partitions = parts;
  m_dwDevicePartitionStartBlock = a;
  m_dwDevicePartitionEndBlock = a + parts;
  m_dwPartitionLength = a + 2 * parts;
  m_dwPartitionSize = a + 3 * parts;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) m_BadBlksInPartition[d] = a + (4 + d) * parts;
  // Start alone decides whether a partition is used, so marking it is enough until ReadPartitions
  // stores the rest.
  for (u32 n = 0; n < parts; ++n) m_dwDevicePartitionStartBlock[n] = kUnused;
  return true;
}

// k must be below ExtraArrays(). The extras follow the eight model arrays: with 3 partitions,
// ExtraArray(1) begins at word (8 + 1) * 3 = 27.
u32* PartitionModelV21::ExtraArray(u32 k) const {
  return m_part_store ? m_part_store + (kModelArrays + k) * m_num_partitions : nullptr;
}

void PartitionModelV21::Initialize() {
  BadBlockMgr::Initialize();
  // Note keeps only the first text, so a refusal from an earlier run would otherwise hide a new
  // one and keep failing the sockets.
  m_refusal.Clear();
  BeforeSettings();
  const char* file = Var().file;
  char msg[96];
  u32 parts = 0;
  ReadRequired(kMaxPartitions, &parts, __LINE__);
  if (Var().multi_format) {
    std::snprintf(msg, sizeof msg, "m_num_partitions = %d\n", static_cast<int>(parts));
    m_flashapi_p->EvtLogWrite(msg);
  }
  if (parts == 0) Refuse(__LINE__, "Image Error: Number of Partitions set to 0.");
  m_data_offset = 0;
  ReadRequired("QMP Data Offset", &m_data_offset, __LINE__);
  if (Var().multi_format) {
    std::snprintf(msg, sizeof msg, "m_data_offset = %d\n", static_cast<int>(m_data_offset));
    m_flashapi_p->EvtLogWrite(msg);
  }
  if (!PartitionArrays(parts)) {
    std::snprintf(msg, sizeof msg, "Parameter out of range: %s ", kMaxPartitions);
    Refuse(__LINE__, msg);
    PartitionArrays(0);
  }
  const u64 raw_block = u64{m_pages_per_blk} * m_page_sz;
  // A raw block size of 0 counts as not whole, which refuses the scheme and avoids dividing by
  // zero.
  const bool whole = raw_block && m_data_offset % raw_block == 0;
  // Data that does not begin at a block would be programmed from the wrong bytes.
  if (!whole) Refuse(__LINE__, kBlockOffset);
  // With 64 pages of 2112 bytes a raw block is 135168 bytes, so an offset of 270336 gives D = 2,
  // or 1 with multi_format.
  u32 d = raw_block ? static_cast<u32>(m_data_offset / raw_block) : 0;
  if (Var().multi_format) {
    // One raw block less; an offset below one block would wrap to 2^32 - 1.
    if (d == 0 && whole) Refuse(__LINE__, kBlockOffset);
    d = d ? d - 1 : 0;
  }
  m_data_offset_blocks = d;
  for (u32 i = 0; i < d; ++i) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, i, false);
  ReadPartitions();
  // Must come before Select: a partition refused here turns unused, and its image blocks then have
  // to be deselected.
  RefuseOverlaps();
  Select();
  if (!socket_maps::Allocate(m_dwBlockMap, m_flashapi_p, m_dev_blocks, file))
    m_refusal.Note("No Enough memory allocated");
  if (!m_pSpecialBBmark && Var().marks) m_pSpecialBBmark = mark_list::BuildMarkList(*this, *Var().marks, file);
}

void PartitionModelV21::ReadPartitions() {
  const char* file = Var().file;
  for (u32 n = 0; n < m_num_partitions; ++n) {
    char name[64];
    u32 start = kUnused, end = kUnused, length = 0;
    // Every partition's settings are required; a missing Start leaves the
    // partition unused.
    std::snprintf(name, sizeof name, "QMP Partition %d Start", static_cast<int>(n));
    if (!ReadRequired(name, &start, __LINE__)) start = kUnused;
    std::snprintf(name, sizeof name, "QMP Partition %d End", static_cast<int>(n));
    ReadRequired(name, &end, __LINE__);
    std::snprintf(name, sizeof name, "QMP Partition %d Length", static_cast<int>(n));
    ReadRequired(name, &length, __LINE__);
    if (Var().multi_format) {
      // A Length of 0x80000010 is stored as 0x10.
      length &= 0x7FFFFFFFu;
      char msg[96];
      std::snprintf(msg, sizeof msg, "QMP Partition %d Length = 0x%x\n", static_cast<int>(n), length);
      m_flashapi_p->EvtLogWrite(msg);
    }
    m_dwDevicePartitionStartBlock[n] = start;
    m_dwDevicePartitionEndBlock[n] = end;
    m_dwPartitionLength[n] = length;
    // Start 10 and End 19 give 10. An End below Start wraps to a huge number, so the shortage
    // checks use Room instead of this array.
    m_dwPartitionSize[n] = end - start + 1;
    // Called once partition n's values are stored, so an override can read them from the arrays.
    ReadPartitionMore(n);
    // A used partition must end inside the device (an End of 0xFFFFFFFF
    // included), or its last blocks would have no device block.
    const char* text = "Partition End Address exceeds device size.";
    // An unused partition whose End lies outside the device is only reported, without refusing the
    // scheme; an End of 0xFFFFFFFF there passes silently.
    if (end >= m_dev_blocks && start != kUnused)
      Refuse(__LINE__, text);
    else if (end >= m_dev_blocks && end != kUnused)
      bbm_err::Raise(file, bbm_err::kParameter, __LINE__, text);
  }
}

// Each partition is compared with the used ones before it, and a refused one no longer counts.
// With ranges 0-9, 5-14 and 12-20, the second is refused for meeting the first, and the third
// stays.
void PartitionModelV21::RefuseOverlaps() {
  for (u32 n = 0; n < m_num_partitions; ++n) {
    if (!IsPartitionUsed(n)) continue;
    const u32 start = m_dwDevicePartitionStartBlock[n], end = m_dwDevicePartitionEndBlock[n];
    bool overlap = false;
    for (u32 m = 0; m < n && !overlap; ++m) {
      if (!IsPartitionUsed(m)) continue;
      const u32 s = m_dwDevicePartitionStartBlock[m], e = m_dwDevicePartitionEndBlock[m];
      // The first two terms leave out reversed ranges, which hold no blocks. Both ends are
      // inclusive, so 0-9 and 9-12 overlap at 9.
      overlap = end >= start && e >= s && start <= e && s <= end;
    }
    if (!overlap) continue;
    char name[64], text[96];
    std::snprintf(name, sizeof name, "QMP Partition %d Start", static_cast<int>(n));
    std::snprintf(text, sizeof text, "Parameter out of range: %s ", name);
    Refuse(__LINE__, text);
    m_dwDevicePartitionStartBlock[n] = kUnused;
  }
}

void PartitionModelV21::Select() {
  // An image block stays selected inside a used partition's data window:
  // Start + D to Start + D + Length - 1. Unused partitions select nothing.
  const u64 d = m_data_offset_blocks;
  for (u32 i = 0; i < m_dev_blocks; ++i) {
    bool keep = false;
    for (u32 n = 0; n < m_num_partitions && !keep && i >= d; ++n) {
      if (!IsPartitionUsed(n)) continue;
      // Start 100, D 2 and Length 30 keep image blocks 102 to 131. The 64-bit sum cannot wrap
      // round to low blocks.
      const u64 lo = u64{m_dwDevicePartitionStartBlock[n]} + d;
      keep = i >= lo && i < lo + m_dwPartitionLength[n];
    }
    if (!keep) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, i, false);
  }
  m_flashapi_p->SectorSelectUpdate();
}

int PartitionModelV21::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result != 0) return result;
  // The withheld-data check below reads the maps through Unplaced, so they have to be rebuilt
  // first.
  if (const int r = MapBlocks()) return r;
  if (!Var().first_in_place) return 0;
  // Partition 0 keeps a bad block in place, unprogrammed: its image data would be lost there.
  return placement_check::WithheldData(*this, m_dev_blocks, placement_check::Rules{.withheld = &Unplaced, .data_lost = true});
}

// The cast holds only for a PartitionModelV21, which BadBlocksReadNotify ensures by passing
// itself.
bool PartitionModelV21::Unplaced(const BadBlockMgr& s, u32 blk, int dut) {
  return socket_maps::Unmapped(static_cast<const PartitionModelV21&>(s).m_dwBlockMap, s.m_dev_blocks, blk, dut);
}

// Counted in 64 bits, so Start 0 with End 0xFFFFFFFF gives 2^32 and not 0.
u64 PartitionModelV21::Room(u32 n) const {
  const u32 start = m_dwDevicePartitionStartBlock[n], end = m_dwDevicePartitionEndBlock[n];
  return end >= start ? u64{end} - start + 1 : 0;
}

int PartitionModelV21::MapBlocks() {
  // With active_sockets_only, a socket outside the mask keeps its earlier map and counts.
  const u16 duts = Var().active_sockets_only ? ActiveDUTMask() : kAllDuts;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!(duts & (1u << d))) continue;
    // Entries from an earlier list must not survive: blocks that no partition maps below have to
    // read as kNoBlock.
    if (m_dwBlockMap[d])
      for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[d][b] = kNoBlock;
    for (u32 n = 0; n < m_num_partitions; ++n) m_BadBlksInPartition[d][n] = 0;
    ClearCounts(d);
    if (Refused()) continue;
    u32 first = 0;
    if (Var().first_in_place) {
      PlaceFirstInPlace(d);
      first = 1;
    }
    for (u32 n = first; n < m_num_partitions; ++n)
      if (IsPartitionUsed(n)) MapPartition(d, n);
  }
  return Refused() ? RefuseAllSockets(m_refusal.Text()) : 0;
}

// shortage_fmt must take exactly two integers, the partition and then the socket label. The label
// is derived from a number counted from 1, while dut counts from 0.
void PartitionModelV21::Shortage(int dut, u32 n) {
  char msg[96];
  std::snprintf(msg, sizeof msg, Var().shortage_fmt, static_cast<int>(n),
                static_cast<int>(SocketNumChange(static_cast<u32>(dut + 1))));
  FailSocket(dut, msg);
}

void PartitionModelV21::PlaceFirstInPlace(int dut) {
  if (!IsPartitionUsed(0)) return;
  const u32 start = m_dwDevicePartitionStartBlock[0], end = m_dwDevicePartitionEndBlock[0];
  // A data window running past End (or a partition ending below its Start)
  // would leave its image blocks without a block.
  const u64 length = m_dwPartitionLength[0];
  // With Start 0, End 9 and D 2, a Length of 8 just fits the ten blocks and 9 is short. The socket
  // fails, but placement still goes on.
  if (length && m_data_offset_blocks + length > Room(0)) Shortage(dut, 0);
  if (start > end || static_cast<s32>(start) < 0) return;
  u32* map = m_dwBlockMap[dut];
  if (!map) return;
  // Block for block, End included; a listed block leaves its image block unplaced.
  for (u32 b = start; b <= end && b < m_dev_blocks; ++b) {
    // With D 2, image block 12 belongs on physical block 10. If 10 is listed bad, only 12 is left
    // out and 13 still goes to 11.
    const u32 phys = b >= m_data_offset_blocks ? b - m_data_offset_blocks : kNoBlock;
    map[b] = phys != kNoBlock && !IsListedBad(dut, phys) ? phys : kNoBlock;
  }
}

void PartitionModelV21::MapPartition(int dut, u32 n) {
  const char* file = Var().file;
  const u32 start = m_dwDevicePartitionStartBlock[n], end = m_dwDevicePartitionEndBlock[n];
  const u64 d = m_data_offset_blocks;
  // The upper bound is exclusive; widening End first keeps End + 1 from wrapping to 0.
  const u32 bad = ListedIn(dut, start, u64{end} + 1);
  m_BadBlksInPartition[dut][n] = bad;
  // Follows the storing of the bad count, so an override can use it.
  CheckAreas(dut, n);
  // The cursor starts D blocks below Start; a whole-list walk also passes the
  // listed blocks it meets there.
  const u64 met = Var().skip_test == partition_walk::kWholeList ? ListedIn(dut, start >= d ? start - d : 0, u64{end} + 1)
                                                                : bad;
  // With Start 100, End 109, D 2 and Length 7, three listed blocks fill the room exactly (3 + 7 =
  // 10) and a fourth makes the partition short.
  const u64 length = m_dwPartitionLength[n];
  // Short: too few good blocks for Length, or a data window that runs past End
  // (its last blocks would be left to the next partition's walk).
  if (met + length > Room(n) || (length && d + length > Room(n)) || OverLimit(dut, n, bad)) Shortage(dut, n);
  if (Var().first_in_place && IsListedBad(dut, 7)) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "Block#7 is bad on DUT%d \n",
                  static_cast<int>(SocketNumChange(static_cast<u32>(dut + 1))));
    FailSocket(dut, msg);
  }
  if (end >= m_dev_blocks) bbm_err::Raise(file, bbm_err::kAssert, __LINE__, "assert failed: endPart<m_dev_blocks");
  // A Start of 0x80000000 or above is negative as a signed number and gets no map entries.
  if (static_cast<s32>(start) < 0) {
    bbm_err::Raise(file, bbm_err::kAssert, __LINE__, "assert failed: logBlock>=0");
    return;
  }
  // The cursor begins D below Start so that the first data block lands on Start. With Start 100, D
  // 2 and no listed blocks, image block 102 goes to physical 100.
  partition_walk::SkipWalk(*this, dut, start, end, s64{start} - static_cast<s64>(d), start, Var().skip_test,
                           m_dwBlockMap[dut], m_dev_blocks);
}

int PartitionModelV21::BlockNumTranslate(u32 blk, u32* phys) {
  return socket_maps::Translate(m_dwBlockMap, m_dev_blocks, blk, phys);
}

// Covers the whole device; blocks without data are left out by Select's deselection, not by a
// smaller count.
u32 PartitionModelV21::NumBlocksProgGet() { return m_dev_blocks; }

int PartitionModelV21::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                   ImagePageInfo& info) {
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // Works on the mode and data pointers handled by the base call, so it has to follow it.
  if (Var().first_in_place) socket_maps::NullUnmapped(m_dwBlockMap, m_dev_blocks, blk, mode, data);
  return r;
}

namespace mark_list {
namespace {
const MarkAt kByteMarks[] = {{5, SPECIAL_BBMARK_LOW_GOOD, kSmallPage},
                             {0, SPECIAL_BBMARK_LOW_GOOD, kLargePage},
                             {kUserEntry, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkAt kWordMarks[] = {{0, SPECIAL_BBMARK_WORD_GOOD, kAlways}, {kUserEntry, SPECIAL_BBMARK_WORD_GOOD, kAlways}};
}  // namespace

// Each n repeats the length of its mark table by hand, so adding a mark above means changing n in
// both layouts.
const MarkLayout kV21Marks = {.length = kFixedLength,
                              .entries = 64,
                              .byte_bus = {.marks = kByteMarks, .n = 3},
                              .word_bus = {.marks = kWordMarks, .n = 2},
                              .user = kMarkPositionHalved};
const MarkLayout kV21MarksUnhalved = {.length = kFixedLength,
                                      .entries = 64,
                                      .byte_bus = {.marks = kByteMarks, .n = 3},
                                      .word_bus = {.marks = kWordMarks, .n = 2},
                                      .user = kMarkPosition};
}  // namespace mark_list
