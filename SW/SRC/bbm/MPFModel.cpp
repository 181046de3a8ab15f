#include "bbm/MPFModel.h"

#include <cstdio>

#include "LM_Phapi.h"
#include "ModHeap.h"
#include "bbm/PartitionGaps.h"
#include "bbm/SocketMaps.h"

using namespace AlgorithmTypes;

namespace {
// Arrays behind the partition members: Start, End, Length, Size, Gap, 4 x bad
// counts, Attribute, data start.
constexpr u32 kPartArrays = 11;
}  // namespace

template <class Base>
bool MPFModelOn<Base>::PartitionTableReady() {
  if (m_part_store) return true;
  const u32 n = Var().max_parts;
  u32* a = modheap::NewArray<u32>(n * kPartArrays);
  if (!a) return false;
  m_part_store = a;
  m_max_parts = n;
  m_dwDevicePartitionStartBlock = a;
  m_dwDevicePartitionEndBlock = a + n;
  m_dwPartitionLength = a + 2 * n;
  m_dwPartitionSize = a + 3 * n;
  m_dwPartitionGapBlocks = a + 4 * n;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) m_BadBlksInPartition[d] = a + (5 + d) * n;
  m_dwPartitionAttribute = a + 9 * n;
  m_dwPartitionDataStart = a + 10 * n;
  for (u32 k = 0; k < n; ++k) m_dwDevicePartitionStartBlock[k] = m_dwPartitionAttribute[k] = kUnused;
  return true;
}

template <class Base>
MPFModelOn<Base>::~MPFModelOn() {
  // No line of its own: the carrier's line is followed by its base's.
  modheap::DeleteArray(m_part_store, m_max_parts * kPartArrays);
}

template <class Base>
void MPFModelOn<Base>::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal.Clear();
  AfterBaseInitialize();
  // Without its partition table the scheme has no partitions.
  if (!PartitionTableReady()) RaiseNoMemory(__LINE__);
  ReadPartitions();
  AfterPartitionsRead();
  switch (Var().announce) {
    case ANNOUNCE_GAPS:
      AnnounceGaps(true);
      break;
    case ANNOUNCE_GAPS_NO_TAIL:
      AnnounceGaps(false);
      break;
    case ANNOUNCE_ALL:
      AnnounceAll();
      break;
  }
  // A socket without its map would get none of the image: refused.
  for (auto& map : m_dwBlockMap)
    if (!map && !map.Alloc(m_flashapi_p, m_dev_blocks)) RaiseNoMemory(__LINE__);
  BuildSpecialBBmark();
}

template <class Base>
void MPFModelOn<Base>::RaiseNoMemory(u16 line) { Refuse(line, "No Enough memory allocated"); }

template <class Base>
void MPFModelOn<Base>::Refuse(u16 line, const char* text, u32 code) {
  m_refusal.Raise(Var().file, line, text, code);
}

template <class Base>
bool MPFModelOn<Base>::ReadRequired(const char* name, u32* value, u16 line) {
  return m_refusal.ReadRequired(*this, name, value, line, Var().file);
}

template <class Base>
bool MPFModelOn<Base>::PageSizeSupported() {
  const u32 main_bytes = m_page_size * m_dev_word_size;
  if (main_bytes == 512 || main_bytes == 2048 || main_bytes == 4096 || main_bytes == 8192) return true;
  bbm_err::Raise(Var().file, bbm_err::kParameter, __LINE__, "Page Size is not supported");
  return false;
}

template <class Base>
void MPFModelOn<Base>::BuildSpecialBBmark() {
  if (!m_pSpecialBBmark && Var().marks) m_pSpecialBBmark = mark_list::BuildMarkList(*this, *Var().marks, Var().file);
}

template <class Base>
void MPFModelOn<Base>::ReadPartitions() {
  // Every partition's settings are required, an unused one's too: without
  // them the layout is not known and the scheme is refused.
  for (u32 n = 0; n < m_max_parts; ++n) {
    char name[64];
    u32 start = kUnused, end = kUnused, length = 0;
    std::snprintf(name, sizeof name, Var().start_fmt, static_cast<int>(n + 1));
    if (!ReadRequired(name, &start, __LINE__)) start = kUnused;
    std::snprintf(name, sizeof name, Var().end_fmt, static_cast<int>(n + 1));
    if (!ReadRequired(name, &end, __LINE__)) end = kUnused;
    std::snprintf(name, sizeof name, Var().length_fmt, static_cast<int>(n + 1));
    if (!ReadRequired(name, &length, __LINE__)) length = 0;
    u32 attribute = kUnused;
    if (Var().attribute_fmt) {
      std::snprintf(name, sizeof name, Var().attribute_fmt, static_cast<int>(n + 1));
      if (!ReadRequired(name, &attribute, __LINE__)) attribute = kUnused;
    }
    const bool used = start != kUnused;
    const u32 size = end - start + 1;
    // A used partition must end inside the device (an End of 0xFFFFFFFF
    // included), or its last blocks would have no device block.
    if (end >= m_dev_blocks && (used || end != kUnused)) {
      const char* text = Var().end_past_device;
      if (used)
        Refuse(__LINE__, text);
      else
        bbm_err::Raise(Var().file, bbm_err::kParameter, __LINE__, text);
    }
    // More image blocks than [Start, End] holds would leave the blocks after
    // End selected but never mapped.
    const u64 room = end >= start ? u64{end} - start + 1 : 0;
    if (used && length > room) {
      // The announcement reports a cut length that still runs past the device.
      if (!(Var().announce == ANNOUNCE_ALL && LengthPastDevice(start, room)))
        Refuse(__LINE__, "Partition Length is invalid value.");
      length = static_cast<u32>(room);
    }
    m_dwDevicePartitionStartBlock[n] = start;
    m_dwDevicePartitionEndBlock[n] = end;
    m_dwPartitionLength[n] = length;
    m_dwPartitionSize[n] = size;
    m_dwPartitionAttribute[n] = attribute;
    m_dwPartitionDataStart[n] = attribute != kUnused && Var().attribute_reverses ? end - length + 1 : start;
    PartitionSettingsRead(n);
  }
  RefuseMisplacedPartitions();
}

template <class Base>
void MPFModelOn<Base>::RefuseMisplacedPartitions() {
  // Two partitions over the same blocks would put two image blocks on one
  // physical block. The gap announcement also switches off everything after an
  // unused partition's predecessor, and everything after a lower partition's
  // data: a used partition after a hole or below its predecessor would be
  // mapped but never programmed. Such a layout is refused (the partition
  // stays unused).
  const bool gaps = Var().announce != ANNOUNCE_ALL;
  bool hole = false;
  for (u32 n = 0; n < m_max_parts; ++n) {
    if (!IsPartitionUsed(n)) {
      hole = true;
      continue;
    }
    const u32 start = m_dwDevicePartitionStartBlock[n];
    const u32 end = m_dwDevicePartitionEndBlock[n];
    bool refused = gaps && hole;
    for (u32 m = 0; m < n && !refused; ++m) {
      if (!IsPartitionUsed(m)) continue;
      const u32 s = m_dwDevicePartitionStartBlock[m];
      const u32 e = m_dwDevicePartitionEndBlock[m];
      const bool overlap = end >= start && e >= s && start <= e && s <= end;
      refused = overlap || (gaps && start < s);
    }
    if (!refused) continue;
    char name[64], text[96];
    std::snprintf(name, sizeof name, Var().start_fmt, static_cast<int>(n + 1));
    std::snprintf(text, sizeof text, "Parameter out of range: %s ", name);
    Refuse(__LINE__, text);
    m_dwDevicePartitionStartBlock[n] = kUnused;
    hole = true;
  }
}

template <class Base>
u64 MPFModelOn<Base>::DataEnd(u32 n) const { return u64{m_dwDevicePartitionStartBlock[n]} + m_dwPartitionLength[n]; }

template <class Base>
void MPFModelOn<Base>::AnnounceGaps(bool tail_and_updates) {
  const partition_gaps::Table t{.parts = m_max_parts,
                                .start = m_dwDevicePartitionStartBlock,
                                .length = m_dwPartitionLength,
                                .gaps = m_dwPartitionGapBlocks,
                                .end = m_dwDevicePartitionEndBlock,
                                .data_start = m_dwPartitionDataStart};
  partition_gaps::Announce(m_flashapi_p, m_dev_blocks, t, tail_and_updates,
                           [](void* ctx, u32 n) { static_cast<MPFModelOn*>(ctx)->GapNoted(n); }, this);
}

template <class Base>
bool MPFModelOn<Base>::LengthPastDevice(u32 start, u64 length) const {
  const u64 data_end = u64{start} + length;
  return static_cast<int>(static_cast<u32>(data_end)) < 0 || data_end > m_dev_blocks;
}

template <class Base>
void MPFModelOn<Base>::AnnounceAll() {
  for (u32 b = 0; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  for (u32 n = 0; n < m_max_parts; ++n) {
    if (!IsPartitionUsed(n)) continue;
    const u32 start = m_dwDevicePartitionStartBlock[n];
    const u64 data_end = DataEnd(n);
    bool valid = true;
    if (static_cast<int>(start) < 0 || start > m_dev_blocks) {
      Refuse(__LINE__, "Partition Start Address is invalid value.");
      valid = false;
    }
    if (LengthPastDevice(start, m_dwPartitionLength[n])) {
      Refuse(__LINE__, "Partition Length is invalid value.");
      valid = false;
    }
    if (!valid) continue;
    for (u64 b = start; b < data_end; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), true);
  }
  m_flashapi_p->SectorSelectUpdate();
}

template <class Base>
int MPFModelOn<Base>::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result != 0) return result;
  return MapBlocks();
}

template <class Base>
int MPFModelOn<Base>::MapBlocks() {
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (m_dwBlockMap[d])
      for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[d][b] = BadBlockMgr::kNoBlock;
    for (u32 n = 0; n < m_max_parts; ++n) m_BadBlksInPartition[d][n] = 0;
    if (Refused()) continue;
    for (u32 n = 0; n < m_max_parts; ++n)
      if (IsPartitionUsed(n)) MapPartition(d, n);
    SocketMapped(d);
  }
  return Refused() ? RefuseAllSockets(m_refusal.Text()) : 0;
}

template <class Base>
void MPFModelOn<Base>::MapPartition(int d, u32 n) {
  const u32 start = m_dwDevicePartitionStartBlock[n];
  const u32 end = m_dwDevicePartitionEndBlock[n];
  const Walk rule = PartitionWalk(n);
  const u32 cnt = WalkListCount(d);
  u32 bad = 0;
  for (u32 k = 0; k < cnt; ++k) {
    const u32 b = WalkListBlock(d, k);
    if (b >= start && b <= end) ++bad;
  }
  m_BadBlksInPartition[d][n] = bad;
  if (rule.checks_shortage && u64{bad} + m_dwPartitionLength[n] > m_dwPartitionSize[n]) {
    char msg[96];
    std::snprintf(msg, sizeof msg, Var().shortage_fmt, static_cast<int>(n),
                  static_cast<int>(SocketNumChange(static_cast<u32>(d + 1))));
    FailSocket(d, msg);
  }
  bool walk = rule.walks;
  const WalkChecks texts = WalkCheckTexts(n);
  if (end >= m_dev_blocks) {
    bbm_err::Raise(Var().file, bbm_err::kAssert, __LINE__, texts.end_past_device);
  }
  if (static_cast<int>(start) < 0) {
    bbm_err::Raise(Var().file, bbm_err::kAssert, __LINE__, texts.start_negative);
    walk = false;
  }
  u32* map = m_dwBlockMap[d];
  if (!walk || !map) return;
  if (IsReversePartition(n)) {
    MapPartitionDown(d, n, rule);
    return;
  }
  // Logical Start + i goes to the (i + 1)-th good block from Start on; nothing
  // is stored outside the map, and a block past the device stays unmapped.
  const u32 last = end < m_dev_blocks ? end : m_dev_blocks - 1;
  u32 k = 0;
  while (k < cnt && WalkListBlock(d, k) < start) ++k;
  u64 p = start;
  for (u64 l = start; l <= last; ++l, ++p) {
    while (k < cnt && WalkListBlock(d, k) == p) ++p, ++k;
    if (rule.stays_in_partition && p > end) {
      NoteUnplaced(static_cast<u32>(l), p);
      continue;
    }
    const u64 dev = p < m_dev_blocks ? ToDevice(static_cast<u32>(p)) : BadBlockMgr::kNoBlock;
    map[l] = dev < m_dev_blocks ? static_cast<u32>(dev) : BadBlockMgr::kNoBlock;
  }
}

template <class Base>
void MPFModelOn<Base>::MapPartitionDown(int d, u32 n, const Walk& rule) {
  const u32 start = m_dwDevicePartitionStartBlock[n];
  const u32 end = m_dwDevicePartitionEndBlock[n];
  const u32 cnt = WalkListCount(d);
  u32* map = m_dwBlockMap[d];
  // Logical End - i goes to the (i + 1)-th good block from End down; the list
  // is walked from its last entry while one is left (an empty list has none).
  const u32 last = end < m_dev_blocks ? end : m_dev_blocks - 1;
  u32 k = cnt;  // entries below index k are still to meet
  while (k > 0 && WalkListBlock(d, k - 1) > last) --k;
  s64 p = last;
  for (s64 l = last; l >= s64{start}; --l, --p) {
    while (k > 0 && p >= 0 && WalkListBlock(d, k - 1) == static_cast<u64>(p)) --p, --k;
    if (rule.stays_in_partition && p < s64{start}) {
      NoteUnplaced(static_cast<u32>(l), static_cast<u64>(p < 0 ? 0 : p));
      continue;
    }
    const u64 dev = p >= 0 ? ToDevice(static_cast<u32>(p)) : BadBlockMgr::kNoBlock;
    map[l] = dev < m_dev_blocks ? static_cast<u32>(dev) : BadBlockMgr::kNoBlock;
  }
}

template <class Base>
int MPFModelOn<Base>::BlockNumTranslate(u32 blk, u32* phys) {
  return socket_maps::Translate(m_dwBlockMap, m_dev_blocks, blk, phys);
}

template <class Base>
u32 MPFModelOn<Base>::NumBlocksProgGet() { return m_dev_blocks; }

template class MPFModelOn<BBMgr_Qualcomm>;
template class MPFModelOn<BBMgr_Skip>;

namespace mark_list {
namespace {
const MarkAt kByteMarks[] = {{0, SPECIAL_BBMARK_LOW_GOOD, kAlways},
                             {5, SPECIAL_BBMARK_LOW_GOOD, kSmallPage},
                             {kUserEntry, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkAt kWordMarks[] = {{0, kMaskCode, kAlways}, {5, kMaskCode, kSmallPage}, {kUserEntry, kMaskCode, kAlways}};
}  // namespace

MarkLayout PartitionMarksOf(u32 entries) {
  return {.length = kFixedLength,
          .entries = entries,
          .byte_bus = {.marks = kByteMarks, .n = 3},
          .word_bus = {.marks = kWordMarks, .n = 3},
          .user = kValidOffsetMasks,
          .other_width = kDropList};
}

const MarkLayout kPartitionMarks = {.length = kSpareBytes,
                                    .byte_bus = {.marks = kByteMarks, .n = 3},
                                    .word_bus = {.marks = kWordMarks, .n = 3},
                                    .user = kValidOffsetMasks,
                                    .other_width = kDropList};
const MarkLayout kPartitionMarks64 = {.length = kFixedLength,
                                      .entries = 64,
                                      .byte_bus = {.marks = kByteMarks, .n = 3},
                                      .word_bus = {.marks = kWordMarks, .n = 3},
                                      .user = kValidOffsetMasks,
                                      .other_width = kDropList};
}  // namespace mark_list
