/*
 * Turns partition settings and each socket's bad-block list into logical-to-physical block maps,
 * and builds the two-bit table pages from the same lists. Initialize sets up buffers, partitions,
 * identity maps and the mark table; BadBlocksReadNotify then refills the maps, logs them and has
 * the placement checked. After that BlockNumTranslate is a plain lookup, while PageDataGet
 * replaces page 0 of the last two blocks with a page for each active socket. Log lines are
 * formatted in the shared m_szMsg, so each must be written out before the next is formatted.
 */
#include "bbm/controller/PartitionTemplate.h"

#include <cstdio>
#include <cstring>

#include "DevTables.h"
#include "LM_Phapi.h"
#include "bbm/BlockPlacementCheck.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

PartitionTemplate::~PartitionTemplate() {}

// The file text comes from the member's variant record, while the line number is the one passed
// in, cut to 16 bits.
void PartitionTemplate::Raise(u32 code, int line, const char* text) const {
  bbm_err::Raise(Var().file, code, static_cast<u16>(line), text);
}

void PartitionTemplate::Log() { m_flashapi_p->EvtLogWrite(m_szMsg); }

// With no active socket inside kAllDuts nothing is failed.
void PartitionTemplate::FailActive() {
  const u16 active = ActiveDUTMask() & kAllDuts;
  if (active) FailSockets(static_cast<u8>(active), nullptr);
}

void PartitionTemplate::Initialize() {
  // The settings come first because "BBT Enabled" decides in Announce whether the last used
  // partition is a table partition.
  ReadSettingsAndBanner();  // I1
  // I2
  BadBlockMgr::Initialize();
  // I3
  for (auto& b : m_pBBTPageBuf)
    if (!b && !b.Alloc(m_flashapi_p, m_page_sz_bytes)) Raise(bbm_err::kParameter, __LINE__, "Malloc is not successful.");
  // Like the page buffers, the flags are allocated only while absent, so a repeated Initialize
  // keeps what it holds.
  if (!m_bbt.m_pBadBlkFlags && !m_bbt.AllocFlags(m_flashapi_p, m_dev_blocks))
    Raise(bbm_err::kParameter, __LINE__, "Malloc is not successful.");
  // I4, I5
  ReadPartitions();
  // I6
  Announce();
  // I7
  AllocBlockMaps();
  // I8
  if (!m_pSpecialBBmark) BuildMarkTable();
}

void PartitionTemplate::AllocBlockMaps() {
  for (auto& m : m_dwBlockMap)
    if (!m) {
      // Until MapBlocks runs, a block translates to itself on every socket that has a map. A map
      // kept from an earlier call isn't reset here; MapBlocks does that.
      if (m.Alloc(m_flashapi_p, m_dev_blocks))
        for (u32 b = 0; b < m_dev_blocks; ++b) m[b] = b;
      else
        Raise(bbm_err::kParameter, __LINE__, "Malloc is not successful.");
    }
}

void PartitionTemplate::ReadSettingsAndBanner() {
  // A missing setting counts as 0, which selects the built table and reserves the last used
  // partition for it.
  if (!m_flashapi_p->SFValueGet("BBT Enabled", &m_dwBBTEnabled)) m_dwBBTEnabled = 0;
  // Any nonzero value means the image brings its own table pages.
  if (m_dwBBTEnabled) m_dwBBTEnabled = 1;
  // Set before the lookup, whose result is ignored, so that 1 is the default level.
  m_dwDebugLevel = 1;
  m_flashapi_p->SFValueGet("Debug Messages in Eventlog", &m_dwDebugLevel);
  if (m_dwDebugLevel < MinDebugLevel()) m_dwDebugLevel = MinDebugLevel();
  std::snprintf(m_szMsg, sizeof m_szMsg, "%s was built on %s %s    Bbt-P?:%d dbg:%d", Var().class_name, __DATE__,
                __TIME__, m_dwBBTEnabled, m_dwDebugLevel);
  Log();
}

// Raising doesn't end Initialize. The text kept here makes ListsAndMapsChecked refuse the sockets
// later, and further refusals don't replace it.
void PartitionTemplate::RefusePartitions(int line, const char* text) {
  Raise(bbm_err::kParameter, line, text);
  if (!m_partition_refusal) m_partition_refusal = text;
}

void PartitionTemplate::ReadPartitions() {
  char start[32], end[32], len[32];
  // Cleared so that a refusal from earlier settings doesn't outlive a new Initialize.
  m_partition_refusal = nullptr;
  for (u32 i = 0; i < kParts; ++i) {
    const u32 N = i + 1;
    std::snprintf(start, sizeof start, "QMP Partition %u Start", N);
    std::snprintf(end, sizeof end, "QMP Partition %u End", N);
    std::snprintf(len, sizeof len, "QMP Partition %u Length", N);
    SFValueGetPrivate(start, &m_dwDevicePartitionStartBlock[i], __LINE__, Var().file);
    SFValueGetPrivate(end, &m_dwDevicePartitionEndBlock[i], __LINE__, Var().file);
    SFValueGetPrivate(len, &m_dwPartitionLength[i], __LINE__, Var().file);
    ReadPartitionExtra(i);
    const u32 S = m_dwDevicePartitionStartBlock[i], E = m_dwDevicePartitionEndBlock[i];
    // Both ends are included: Start 100 and End 199 give 100. With End below Start the subtraction
    // wraps to a large number, so the Length check below can't be relied on to catch that case;
    // the Start check does.
    m_dwPartitionSize[i] = E - S + 1;
    if (E == kUnused) {
      // A used partition without an End would span everything above its
      // Start: no shortage is seen while bad blocks walk its last image blocks
      // off the device.
      if (S != kUnused) {
        PartitionFaultLine(i, kEndPastDevice);
        RefusePartitions(__LINE__, "Partition End Address exceeds device size.");
      }
      continue;
    }
    // The checks don't exclude one another: a partition can raise several errors, of which the
    // first text is kept.
    if (E >= m_dev_blocks) {
      PartitionFaultLine(i, kEndPastDevice);
      RefusePartitions(__LINE__, "Partition End Address exceeds device size.");
    }
    if (E < S) {
      PartitionFaultLine(i, kStartAfterEnd);
      RefusePartitions(__LINE__, "Partition Start address exceeds end address.");
    }
    if (m_dwPartitionSize[i] < m_dwPartitionLength[i]) {
      PartitionFaultLine(i, kLengthPastSize);
      RefusePartitions(__LINE__, LengthPastSizeText());
    }
    // Only the partition just before is compared, so partitions must ascend. An unused predecessor
    // holds End 0xFFFFFFFF, which no Start exceeds, so a used partition after a gap in the
    // numbering is refused too.
    if (N > 1 && S <= m_dwDevicePartitionEndBlock[i - 1]) RefusePartitions(__LINE__, "Partition overlap.");
  }
  // This is the highest used index plus one, not a count: with only partitions 0 and 2 used it is
  // 3. Loops up to it therefore still test IsPartitionUsed.
  m_dwUsedPartitions = 0;
  for (u32 i = 0; i < kParts; ++i)
    if (IsPartitionUsed(i)) m_dwUsedPartitions = i + 1;
}

void PartitionTemplate::Announce() {
  using AlgorithmTypes::PROGRAM_SECTOR_OP;
  // All blocks are deselected first, so a selection left from earlier settings can't survive.
  for (u32 b = 0; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  // Never a block past the device, whatever the settings passed: the host's
  // sectors there are the OTP pages.
  for (u32 n = 0; n < m_dwUsedPartitions; ++n) {
    if (!IsPartitionUsed(n) || IsTablePartition(n)) continue;
    // 64-bit sums keep a large Start plus Length from wrapping to a low block number.
    const u64 first = m_dwDevicePartitionStartBlock[n];
    const u64 stop = first + m_dwPartitionLength[n];
    for (u64 b = first; b < stop && b < m_dev_blocks; ++b)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b), true);
  }
  if (HasTablePartition()) {
    const u32 n = m_dwUsedPartitions - 1;
    // From End down, the blocks on the device only: End and the area's size
    // are settings and may lie far past it.
    const u64 E = m_dwDevicePartitionEndBlock[n];
    const u64 area = TableAreaBlocks(n);
    const u64 lowest = E + 1 > area ? E + 1 - area : 0;
    // b is one past the block selected, so the loop can reach block 0 without wrapping. With 1024
    // blocks, End 1023 and an area of 4, lowest is 1020 and blocks 1023 down to 1020 are selected.
    // With End 2047, lowest is 2044 and none are.
    for (u64 b = E + 1 < m_dev_blocks ? E + 1 : m_dev_blocks; b > lowest; --b)
      m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b - 1), true);
  }
  m_flashapi_p->SectorSelectUpdate();
}

void PartitionTemplate::BuildMarkTable() {
  u16* t = static_cast<u16*>(m_flashapi_p->MemAlloc(kMarkCodes * 2));
  u32 valid = 0, offset = 0, masks = 0;
  if (!m_flashapi_p->SFValueGet("Special BB Mark Valid", &valid)) valid = 0;
  if (!m_flashapi_p->SFValueGet("Bad Block Marker Offset", &offset)) offset = 0;
  if (!m_flashapi_p->SFValueGet("Bad Block Mark Masks", &masks)) masks = 0;
  // Without a table the engine's own mark test applies (HasSpecialBBmark 0).
  if (!t) return;
  // From here HasSpecialBBmark answers true, and a later Initialize skips this step.
  m_pSpecialBBmark = t;
  for (u32 k = 0; k < kMarkCodes; ++k) t[k] = SPECIAL_BBMARK_SKIP;
  t[kMarkCodes - 1] = SPECIAL_BBMARK_END;
  // Entry 63 is the end code: an offset there or past the table is refused.
  const bool user = valid != 0 && offset < kMarkCodes - 1;
  if (valid != 0 && !user) {
    char msg[64];
    std::snprintf(msg, sizeof msg, "Parameter out of range: %s ", "Bad Block Marker Offset");
    Raise(bbm_err::kParameter, __LINE__, msg);
  }
  // A user offset adds an entry to the standard one and doesn't replace it.
  if (m_dev_word_size == 1) {
    t[m_page_size == 512 ? 5 : 0] = SPECIAL_BBMARK_LOW_GOOD;
    if (user) t[offset] = SPECIAL_BBMARK_LOW_GOOD;
  } else if (m_dev_word_size == 2) {
    const bool small = m_page_size == 256;
    u16 code = SPECIAL_BBMARK_WORD_GOOD;
    // The mask choice depends on the valid setting alone, so it also applies to the standard
    // entries when the user offset was refused.
    if (valid && masks == 1) code = SPECIAL_BBMARK_LOW_GOOD;
    if (valid && masks == 2) code = SPECIAL_BBMARK_HIGH_GOOD;
    t[0] = code;
    if (small) t[5] = code;
    if (user) t[offset] = code;
  } else {
    Raise(bbm_err::kParameter, __LINE__, "device data width specified nither 16 nor 8!?");
  }
}

// Answers 1 with kNoBlock for all sockets when blk is off the device. An answer of 0 doesn't
// promise a block on each socket: a missing map, or a map entry without a target, still gives
// kNoBlock there.
int PartitionTemplate::BlockNumTranslate(u32 blk, u32* phys) {
  if (blk > m_dev_blocks - 1) {
    Raise(bbm_err::kFailed, __LINE__, "Wrong Block # Passed In");
    for (int d = 0; d < 4; ++d) phys[d] = kNoBlock;
    return 1;
  }
  for (int d = 0; d < 4; ++d) phys[d] = m_dwBlockMap[d] ? m_dwBlockMap[d][blk] : kNoBlock;
  return 0;
}

void PartitionTemplate::MapBlocks() {
  for (int s = 0; s < 4; ++s) {
    u32* map = m_dwBlockMap[s];
    if (!map) continue;
    // Starting again from identity keeps repeated scans from building on the previous mapping.
    for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = b;  // M1
    for (u32 n = 0; n < kParts; ++n) m_BadBlksInPartition[s][n] = 0;  // M2
    for (u32 n = 0; n < m_dwUsedPartitions; ++n) {
      if (!IsPartitionUsed(n)) continue;
      const u32 S = m_dwDevicePartitionStartBlock[n], E = m_dwDevicePartitionEndBlock[n];
      // The bound is widened before adding 1, so an End of 0xFFFFFFFF doesn't wrap to 0.
      const u32 bad = ListedIn(s, S, static_cast<u64>(E) + 1);  // M3
      m_BadBlksInPartition[s][n] = bad;
      // A shortage fails the socket, but mapping continues, so the map is still filled for the
      // printed lines.
      CheckPartition(s, n);  // M4
      // The table rule is tested first and wins over a member's wish to keep bad blocks in place.
      if (IsTablePartition(n)) MapTablePartition(s, n);
      else if (KeepsBadBlocksInPlace(n)) MapInPlace(s, n);
      else MapOrdinary(s, n);
    }
    AfterMapping(s);
  }
}

void PartitionTemplate::CheckPartition(int s, u32 n) {
  if (const char* fmt = ShortOfBlocks(s, n)) {  // M4
    // An override of ShortOfBlocks must return a format taking the partition and then the socket
    // number, in that order.
    std::snprintf(m_szMsg, sizeof m_szMsg, fmt, n, SocketNumChange(s + 1));
    Log();
    FailSocket(s, nullptr);
  }
}

const char* PartitionTemplate::ShortOfBlocks(int s, u32 n) const {
  // With size 100 and Length 98, two bad blocks need 100 and fit; a third needs 101 and is short.
  const u64 need = static_cast<u64>(m_BadBlksInPartition[s][n]) + m_dwPartitionLength[n];
  return need > static_cast<u64>(m_dwPartitionSize[n]) ? "Not enough blocks in partition %d on DUT%d  " : nullptr;
}

// Slides logical blocks upward past listed ones. With Start 100, End 109 and block 102 bad, 102
// maps to 103 and 109 to 110. Entries beyond Length can thus land past End; the limit check covers
// just the first Length blocks, the ones Announce selects.
void PartitionTemplate::MapOrdinary(int s, u32 n) {
  u32* map = m_dwBlockMap[s];
  const u32 S = m_dwDevicePartitionStartBlock[n], E = m_dwDevicePartitionEndBlock[n];
  if (E >= m_dev_blocks) Raise(bbm_err::kAssert, __LINE__, EndAssertText());
  if (static_cast<s32>(S) < 0) {
    Raise(bbm_err::kAssert, __LINE__, "assert failed: logBlock>=0");
    return;
  }
  // Only the map's own entries, whatever End says.
  u64 cand = S;
  for (u64 l = S; l <= E && l < m_dev_blocks; ++l) {
    while (cand < m_dev_blocks && IsListedBad(s, static_cast<u32>(cand))) ++cand;
    // Once the candidates run off the device, the remaining entries get no block.
    map[l] = cand < m_dev_blocks ? static_cast<u32>(cand) : kNoBlock;
    ++cand;
  }
}

void PartitionTemplate::MapTablePartition(int s, u32 n) {
  u32* map = m_dwBlockMap[s];
  const u32 S = m_dwDevicePartitionStartBlock[n], E = m_dwDevicePartitionEndBlock[n];
  const u32 bad = m_BadBlksInPartition[s][n];
  // The signed comparison also refuses a one-block partition and an End of 0xFFFFFFFF, which reads
  // as -1.
  bool room = static_cast<s32>(E) > static_cast<s32>(S);
  if (room) {
    // The announced table-area blocks, from End down, onto the unlisted
    // blocks from End down, never below Start.
    const u32 top = E < m_dev_blocks ? E : m_dev_blocks - 1;
    // Signed and 64 bits wide, so the search can step below block 0 when Start is 0.
    s64 cand = top;
    for (u32 k = 0; k < m_dwPartitionLength[n] && k <= top; ++k) {
      const u32 l = top - k;
      while (cand >= static_cast<s64>(S) && IsListedBad(s, static_cast<u32>(cand))) --cand;
      if (cand < static_cast<s64>(S)) {
        // The loop goes on after running out, so the remaining table blocks are marked as having
        // no block and don't keep their identity entries.
        map[l] = kNoBlock;
        room = false;
        continue;
      }
      // With Start 1000, End 1023, Length 4 and block 1022 bad, 1023 stays, 1022 maps to 1021,
      // 1021 to 1020 and 1020 to 1019. Lower blocks of the partition keep identity.
      map[l] = static_cast<u32>(cand--);
    }
    if (map[m_dev_blocks - 1] != m_dev_blocks - 1 && map[m_dev_blocks - 1] != kNoBlock) {
      std::snprintf(m_szMsg, sizeof m_szMsg, "Mapped socket: %d  BB/PP-table blocks to: %d ", 4 - s,
                    map[m_dev_blocks - 1]);
      Log();
    }
  }
  if (!room) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "Too many bad (%d) blocks in partition %d on DUT%d", bad, n,
                  SocketNumChange(s + 1));
    Log();
    FailSockets(static_cast<u8>(1u << s), nullptr, bad, kTableAreaFail);
  }
}

bool PartitionTemplate::WithheldRule(const BadBlockMgr& s, u32 blk, int dut) {
  // The cast holds because BadBlocksReadNotify passes this rule together with *this.
  return static_cast<const PartitionTemplate&>(s).Withheld(blk, dut);
}

int PartitionTemplate::ListsAndMapsChecked() {
  if (m_partition_refusal) return RefuseAllSockets(m_partition_refusal);
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  for (auto& m : m_dwBlockMap)
    if (!m) {
      // One missing map fails all active sockets, not just its own.
      FailActive();
      return 1;
    }
  return 0;
}

void PartitionTemplate::PrintPartitionTables(u32 used) {
  const u16 active = ActiveDUTMask();
  for (int d = 3; d >= 0; --d)
    if (active & (1u << d))
      for (u32 n = 0; n < used && n < kParts; ++n) PrintPartitionTable(d, n);
}

void PartitionTemplate::PrintMapping() {
  PrintPartitionTables(m_dwUsedPartitions);
  for (int d = 3; d >= 0; --d) PrintMappedBlocks(d);
}

int PartitionTemplate::BadBlocksReadNotify() {
  if (const int r = ListsAndMapsChecked()) return r;
  MapBlocks();
  PrintMapping();
  // The main copy is in the last block and the mirror just below. A member answering more than two
  // copies is limited to these two entries.
  const u32 tables[2] = {m_dev_blocks - 1, m_dev_blocks - 2};
  const u32 copies = TableCopies();
  // A block withheld on a socket (kept in place on its bad block) has its data nowhere else.
  const placement_check::Rules rules = {.table_blocks = tables,
                                        .table_count = copies < 2 ? copies : 2u,
                                        .withheld = &WithheldRule,
                                        .data_lost = true};
  return placement_check::Check(*this, m_dev_blocks, rules);
}

void PartitionTemplate::PrintPartitionTable(int dut, u32 n) {
  if (n == 0) {
    // The heading goes with partition 0 and is printed even if that partition is unused.
    std::snprintf(m_szMsg, sizeof m_szMsg, "Skt P StartB EndB Size BB");
    Log();
  }
  if (!IsPartitionUsed(n)) return;
  std::snprintf(m_szMsg, sizeof m_szMsg, "%3X %1X %4d %4d %4d %4d", 4 - dut, n, m_dwDevicePartitionStartBlock[n],
                m_dwDevicePartitionEndBlock[n], m_dwPartitionLength[n], m_BadBlksInPartition[dut][n]);
  Log();
}

void PartitionTemplate::PrintMappedBlocks(int dut) {
  if (!m_dwBlockMap[dut]) return;
  for (u32 k = 0; k < ListedCount(dut); ++k) {
    const u32 b = ListedBlock(dut, k);
    if (b >= m_dev_blocks) continue;
    const u32 m = m_dwBlockMap[dut][b];
    const SelfMapLine self = SelfMappedLine();
    if (m == b && self == kSelfSilent) continue;
    if (m == b && self == kSelfNotUsed)
      std::snprintf(m_szMsg, sizeof m_szMsg, "SKT:%d, Blocks mapped %d --> Not used", 4 - dut, b);
    else
      std::snprintf(m_szMsg, sizeof m_szMsg, "SKT:%d, Blocks mapped %d --> %d", 4 - dut, b, m);
    Log();
  }
}

void PartitionTemplate::SwapEndianBuff(u8* buf, u32 len) {
  // The last byte of an odd length stays in place.
  for (u32 k = 0; k + 1 < len; k += 2) {
    const u8 a = buf[k];
    buf[k] = buf[k + 1];
    buf[k + 1] = a;
  }
}

void PartitionTemplate::Flexmemcpy(u8* dst, const u8* src, u32 n, u8 width) {
  if (width == 0) width = static_cast<u8>(m_dev_word_size * 8);
  if (n == 0) n = m_page_size + m_spare_sz;
  if (width != 8 && width != 16) {
    Raise(bbm_err::kParameter, __LINE__, "Flexmemcpy Error ");
    return;
  }
  BBTable_Flexmemcpy(dst, src, n, width);
}

u32 PartitionTemplate::GetPreProgBlock(u32, u32* phys) {
  // The block is always in range here, so the result is ignored; phys receives where each socket's
  // map puts the main table.
  BlockNumTranslate(m_dev_blocks - 1, phys);
  std::snprintf(m_szMsg, sizeof m_szMsg, "PreProgram (BB-table) Block # %d ", m_dev_blocks - 1);
  Log();
  return m_dev_blocks - 1;
}

// ---- table writer -----------------------------------------------------------

void PartitionTemplate::BuildTablePage(int s, u32 blk) {
  // PageDataGet calls this only after testing that the member has a writer.
  const TemplateVariant::Writer& w = *Var().writer;
  u8* p = m_pBBTPageBuf[s];
  const int kind = blk == m_dev_blocks - 1 ? two_bit_table::kMain : two_bit_table::kMirror;
  // The signature is left out unless it, the version byte and the 0xFF run all fit in the page;
  // the 64-bit sum keeps a large position from wrapping.
  if (w.sig_pos != TemplateVariant::Writer::kNoSignature &&
      static_cast<u64>(w.sig_pos) + two_bit_table::kSignatureBytes + 1 + w.ff_after_version <= m_page_sz_bytes) {
    two_bit_table::PutSignature(p + w.sig_pos, kind, 1);
    for (u32 k = 0; k < w.ff_after_version; ++k) p[w.sig_pos + two_bit_table::kSignatureBytes + 1 + k] = 0xFF;
  }
  for (u32 k = 0; k < ListedCount(s); ++k) {
    const u32 b = ListedBlock(s, k);
    if (b >= m_dev_blocks) continue;
    const u32 at = two_bit_table::PagePosition(w.positions, two_bit_table::ByteOf(b));
    if (at >= m_page_sz_bytes) continue;
    // Clearing bits with AND leaves the other entries in the same byte intact, so several bad
    // blocks can share it.
    p[at] &= two_bit_table::BadMask(b);
    if (m_dwDebugLevel >= TableLineLevel()) {
      std::snprintf(m_szMsg, sizeof m_szMsg, "Dut: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x", 4 - s,
                    m_dev_blocks - blk, b, two_bit_table::ByteOf(b), p[at], b % 4);
      Log();
    }
  }
  // W9
  if (m_dev_word_size == 2 && w.swap != TemplateVariant::Writer::kSwapNone &&
      (w.swap == TemplateVariant::Writer::kSwapAlways || !m_flashapi_p->OptionFlagGet(8)))
    SwapEndianBuff(p, m_page_sz_bytes);
  // Must stay last: a later change to the page would no longer match the code bytes.
  if (w.code) w.code(*this, p);
}

int PartitionTemplate::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                   ImagePageInfo& info) {
  const bool table_page = Var().writer && blk + 2 >= m_dev_blocks && blk < m_dev_blocks && page == 0;
  // These buffers hold the most recently built table page, so the second look must follow the
  // first call for the same block.
  if (table_page && m_dwBBTEnabled == 0 && pseudo_window::Is(info))
    return ServeBuiltPages(mode, data, info, ActiveDUTMask());
  const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);  // W1
  mode = DATA_MODE_COMMON;                                               // W2
  if (!table_page) return r;                                             // W3
  TablePageLine(blk, page);                                              // W4
  if (m_dwBBTEnabled) return r;                                          // W5
  for (auto& b : m_pBBTPageBuf)
    if (!b) {
      FailActive();
      return r;
    }
  // Taken before the loop below points data[0] at a built page.
  const u8* image = data[0];
  // Nothing to start from: the page is not served.
  if (TableFromImage() && !image) return r;
  mode = DATA_MODE_PER_DUT;                                              // W6
  for (auto& b : m_pBBTPageBuf) {
    if (TableFromImage()) std::memcpy(b, image, m_page_sz_bytes);
    else std::memset(b, 0xFF, m_page_sz_bytes);
  }
  const u16 active = ActiveDUTMask();
  for (int s = 0; s < 4; ++s) {
    if (!(active & (1u << s))) continue;
    BuildTablePage(s, blk);                                              // W7-W9
    data[s] = m_pBBTPageBuf[s];                                          // W10
  }
  if (m_dwDebugLevel != 0 && data[0] && m_page_sz_bytes > 513) {
    std::snprintf(m_szMsg, sizeof m_szMsg, "Added BB-TABLE in image.bin %d %d %x %x", blk, page, data[0][512],
                  data[0][513]);
    Log();
  }
  return r;
}

int PartitionTemplate::ServeBuiltPages(DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info, u16 duts) {
  mode = DATA_MODE_PER_DUT;
  for (int s = 0; s < 4; ++s)
    if (duts & (1u << s)) data[s] = m_pBBTPageBuf[s];
  pseudo_window::Fill(info, data, m_page_sz_bytes);
  return 1;
}

void PartitionTemplate::TablePageLine(u32 blk, u32 page) {
  std::snprintf(m_szMsg, sizeof m_szMsg, "PageDataGet Blk:%d P:%d S:%d BBT-enabled? %X", blk, page, m_page_sz_bytes,
                m_dwBBTEnabled);
  Log();
}

// ---- read-back ----------------------------------------------------------------

int PartitionTemplate::BB_InitialHandleBBMark() {
  // Starts the reader afresh for this device size before any table page is analyzed.
  m_bbt.Begin(m_dev_blocks);
  return 1;
}

int PartitionTemplate::BB_TableQueryPage(int i, int& block, int& page) {
  return two_bit_table::QueryTopBlock(m_dev_blocks, 4, false, i, block, page) ? 1 : 0;
}

int PartitionTemplate::BB_TableAnalyzeResult(int i, u16** words) {
  const two_bit_table::ReadLayout* l = Var().reader;
  if (!l || i < 0 || i > 3) return 0;
  u8* const bufs[4] = {m_pBBTPageBuf[0], m_pBBTPageBuf[1], m_pBBTPageBuf[2], m_pBBTPageBuf[3]};
  // Pages 0 to 3 stand for the top four blocks in ascending order: with 1024 blocks, i = 0 is
  // block 1020 and i = 3 is block 1023.
  m_bbt.AnalyzePage(*this, *l, i, m_dev_blocks - 4 + static_cast<u32>(i), words, bufs, m_dwDebugLevel);
  return 1;
}

bool PartitionTemplate::BB_GetBadBlockInfo(unsigned char* info) { return m_bbt.GetBadBlockInfo(*this, info); }

void PartitionTemplate::LogIgnoredBadBlocks(int s, u32 n) {
  const u32 S = m_dwDevicePartitionStartBlock[n], E = m_dwDevicePartitionEndBlock[n];
  for (u32 k = 0; k < ListedCount(s); ++k) {
    const u32 b = ListedBlock(s, k);
    if (b < S || b > E) continue;
    // The index counts positions in the socket's whole list, not within the partition, and the
    // block appears twice because it maps to itself.
    std::snprintf(m_szMsg, sizeof m_szMsg, "BB found & ignored for Skt: %d P: %d i:%d LogB:%5d Map2:%5d EndP:%5d",
                  4 - s, n, k + 1, b, b, E);
    Log();
  }
}
