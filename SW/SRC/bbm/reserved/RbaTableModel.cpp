/*
 * Replaces bad blocks from a reserved area and stores the result as a table page in two table
 * blocks, with the scheme's Rules() and hook methods setting the variations. InitializeArea checks
 * the layout, allocates the buffers and selects the blocks to program. After the lists are read,
 * MapBlocks chooses the replacements and fills the socket's block map, PlaceCopies enters the
 * table blocks in it, and BMPBufferGenerate writes the page from the same list and counters.
 * BlockNumTranslate and PageDataGet then serve that map and page. A refused layout stops all of
 * this and fails every socket.
 */
#include "bbm/reserved/RbaTableModel.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {
const char kNoMemory[] = "No enough space for malloc RBA buffers.";
const char kShortImage[] = "Parameter out of range: image blocks ";
const char kTableArea[] = "Not enough blocks for bad block table area %d on DUT%d \n";
const char kNoReplacement[] = "No reserved block left for bad block %d on DUT%d \n";
const char kCopyOnData[] = "Bad block table copy on programmed block %d on DUT%d \n";
}  // namespace

void RbaTableModel::Refuse(u16 line, const char* text) {
  bbm_err::Raise(Rules().file, bbm_err::kParameter, line, text);
  // The first refusal is the one the sockets are failed with; later ones are raised but do not
  // replace it. Only the pointer is kept, so the text must stay valid.
  if (!m_refusal) m_refusal = text;
}

// The layout fields (reserved area, user start and both table blocks) must be set before this
// call, which only checks them.
void RbaTableModel::InitializeArea() {
  const RbaRules& r = Rules();
  m_refusal = nullptr;
  char line[96];
  std::snprintf(line, sizeof line, r.total_line, static_cast<int>(m_dev_blocks), static_cast<int>(m_usRBABlocks));
  m_flashapi_p->EvtLogWrite(line);
  std::snprintf(line, sizeof line, "User Block Start=%d", static_cast<int>(m_usUBAStart));
  m_flashapi_p->EvtLogWrite(line);

  // A layout that does not fit the device, or an image that ends before the
  // table blocks, leaves nothing to build: every socket is refused.
  const u64 rba_end = u64{m_usRBAStart} + m_usRBABlocks;
  if (m_img_blocks > m_dev_blocks) Refuse(r.range_lines[0], "Image blks exceed device blks");
  if (m_usUBAStart >= m_dev_blocks) Refuse(r.range_lines[1], "UBA area exceeds device size.");
  if (m_usRBAStart > m_dev_blocks) Refuse(r.range_lines[2], "RBA area exceeds device size.");
  if (m_usRBAStart <= m_usUBAStart && m_usUBAStart <= rba_end)
    Refuse(r.range_lines[3], "UBA start block is in RBA area.");
  // PlaceCopies writes the map at both table block numbers, and the map has one entry per device
  // block, so both must lie below the device size.
  if (!m_refusal && (m_usBBTDupBlock >= m_dev_blocks || m_usBBTBlock >= m_dev_blocks || rba_end > m_dev_blocks))
    Refuse(r.range_lines[2], "RBA area exceeds device size.");
  if (!m_refusal && !PageLayoutFits()) Refuse(__LINE__, "Parameter out of range: spare area layout ");
  const u32 last_table = m_usBBTBlock > m_usBBTDupBlock ? m_usBBTBlock : m_usBBTDupBlock;
  // The image has to reach past the higher table block: with tables at 1022 and 1023 it needs at
  // least 1024 blocks.
  if (!m_refusal && m_img_blocks <= last_table) Refuse(__LINE__, kShortImage);

  if (m_blk_bad_max > m_usRBABlocks) m_blk_bad_max = m_usRBABlocks;
  BadBlockMgr::Initialize();
  if (m_refusal) return;
  if (!Allocate()) {
    Refuse(__LINE__, kNoMemory);
    return;
  }

  // Starting from 0, 0 makes the loop below empty when the hook leaves the range alone.
  u32 from = 0, to = 0;
  DeselectedRange(from, to);
  for (u32 b = from; b < to && b < m_dev_blocks; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  m_flashapi_p->SectorSelectUpdate();
  // Selected after the range is cleared, since the table blocks may lie inside it and would
  // otherwise end up deselected.
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_usBBTBlock, true);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, m_usBBTDupBlock, true);
  m_flashapi_p->SectorSelectUpdate();
}

bool RbaTableModel::Allocate() {
  // Only what is missing: a repeated Initialize takes no more host memory.
  bool ok = true;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // One failed allocation does not end the loop; ok collects the failures, and each buffer that
    // exists is still filled.
    if (!m_dwBlockMap[s]) ok &= m_dwBlockMap[s].Alloc(m_flashapi_p, m_dev_blocks) != nullptr;
    if (!m_pBBTPage[s]) ok &= m_pBBTPage[s].Alloc(m_flashapi_p, m_rawpage_sz_bytes) != nullptr;
    if (m_dwBlockMap[s]) std::memset(m_dwBlockMap[s], 0xFF, 4ull * m_dev_blocks);
    if (m_pBBTPage[s]) std::memset(m_pBBTPage[s], Rules().fill, m_rawpage_sz_bytes);
  }
  if (Rules().zero_pages) {
    if (!m_PBankpage) ok &= m_PBankpage.Alloc(m_flashapi_p, m_rawpage_sz_bytes) != nullptr;
    if (m_PBankpage) {
      // The filler for the table blocks' other pages has a zero main area and an erased spare,
      // then goes through the same two hooks, in the same order, as the table page.
      std::memset(m_PBankpage, 0, m_mainarea_sz_bytes);
      std::memset(m_PBankpage + m_mainarea_sz_bytes, 0xFF, m_spare_sz_bytes);
      LayStream(m_PBankpage);
      SpareCode(m_PBankpage);
    }
  }
  return ok;
}

u32 RbaTableModel::NumBlocksProgGet() {
  const u32 n = ProgBlocks();
  // The scheme's count is capped at the device size.
  return n < m_dev_blocks ? n : m_dev_blocks;
}

int RbaTableModel::BlockNumTranslate(u32 blk, u32* phys) {
  // kNoBlock stands for a refused layout, a missing map and a block past the device; the last test
  // also keeps the index inside the map.
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = (!m_refusal && m_dwBlockMap[s] && blk < m_dev_blocks) ? m_dwBlockMap[s][blk] : kNoBlock;
  return 0;
}

int RbaTableModel::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int result = ListChecks();
  if (result) return result;
  int gone = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // The map comes first, because the page is written from the counters and replacements
    // MapBlocks leaves behind. Both steps also run for a socket that has just failed.
    gone |= MapBlocks(s);
    BMPBufferGenerate(s);
  }
  return gone;
}

// Hands out reserved blocks from WalkTop() downwards to the listed blocks in list order, then
// builds the logical-to-physical map from the result. Returns nonzero when a FailSocket result
// collected here or in PlaceCopies is nonzero.
int RbaTableModel::MapBlocks(int s) {
  const RbaRules& r = Rules();
  const int skt = static_cast<int>(SocketNumChange(static_cast<u32>(s + 1)));
  char msg[96];
  int gone = 0;
  BadBlkInfo& h = m_stBadBlkInfo[s];
  h.dwMagic = r.magic;
  if (r.block0_line && IsListedBad(s, 0)) {
    std::snprintf(msg, sizeof msg, "0 block is bad block on DUT%d \n", skt);
    FailSocket(s, msg);  // the map and the page are still built
  }

  const u32 n = ListedCount(s);
  BadBlkTable* list = m_bad_blk_table[s];
  u32 cnt = r.count_listed ? ListedIn(s, 0, CountedBelow()) : 0;
  const s64 lowest = LowestReplacement();
  // Signed and 64 bits wide, so that j can step below a floor of 0 and end the loop instead of
  // wrapping.
  s64 j = WalkTop();
  // Old replacements are cleared first, as the walk may end before it reaches every entry.
  for (u32 k = 0; k < n; ++k) list[k].replace_blk = kNoBlock;
  ose::dbgprintf("Skt#%d: %d bad blocks, m_usRBAStart#%d\n", skt, static_cast<int>(n), static_cast<int>(m_usRBAStart));
  // With top 1023, floor 1000, 5, 9 and 1022 listed and redirection below 1000, block 5 gets 1023,
  // the bad 1022 is passed over, 9 gets 1021 and j ends at 1020.
  for (u32 k = 0; k < n && j >= lowest; ++k) {
    const u32 e = list[k].bad_blk;
    // Blocks from this limit up get no replacement and use up no reserved block.
    if (e >= RedirectBelow()) continue;
    // Reserved blocks are never handed out at or below the area's floor.
    while (j >= lowest && IsListedBad(s, static_cast<u32>(j))) {
      --j;
      ++cnt;
    }
    if (j < lowest) break;
    list[k].replace_blk = static_cast<u32>(j);
    ose::dbgprintf("Skt#%d: fill a Replace Block of Invalid Block:: InvalidBlock#%d, RelocatedBlock#%d\n", skt,
                   static_cast<int>(e), static_cast<int>(j));
    --j;
    // Bad candidates passed over are counted in every scheme, blocks handed out only under this
    // rule. In the example above the walk adds 3 with it and 1 without.
    if (r.count_consumed) ++cnt;
  }
  h.dwBadBlkCnt = cnt;
  // The next block the walk would try, or one below the floor when the area is used up.
  h.dwReDirectBlkIdx = static_cast<u32>(j);
  ose::dbgprintf("m_stBadBlkInfo[skt].dwBadBlkCnt : %4X (%4X)\n", cnt, cnt);
  ose::dbgprintf("m_stBadBlkInfo[skt].dwReDirectBlkIdx : %4X (%4X)\n", h.dwReDirectBlkIdx, h.dwReDirectBlkIdx);

  for (u32 k = 0; k < n; ++k) {
    const u32 e = list[k].bad_blk;
    // Only blocks below this limit must have a replacement; one without fails the socket, and the
    // break keeps it to a single message.
    if (e >= MustReplaceBelow() || list[k].replace_blk != kNoBlock) continue;
    std::snprintf(msg, sizeof msg, kNoReplacement, static_cast<int>(e), skt);
    gone |= FailSocket(s, msg);
    break;
  }

  u32* map = m_dwBlockMap[s];
  const u32 base = MapBase();
  for (u32 m = 0; m < m_dev_blocks; ++m) {
    const u64 b = u64{base} + m;
    // Logical block m lies at base + m. Entries that would pass the device end map to themselves:
    // with base 24 and 1024 blocks, 999 gives 1023 and 1000 stays 1000.
    map[m] = b < m_dev_blocks ? static_cast<u32>(b) : m;
  }
  for (u32 k = 0; k < n; ++k) {
    const u32 e = list[k].bad_blk;
    // A bad block below the base has no logical number, and e - base would wrap to an index far
    // outside the map.
    if (list[k].replace_blk == kNoBlock || e < base) continue;
    map[e - base] = list[k].replace_blk;
    ose::dbgprintf("Skt#%d: Reserved alloc Blk#%d to Blk#%d\n", skt, static_cast<int>(e - base),
                   static_cast<int>(list[k].replace_blk));
  }
  // Runs last, because it overwrites the two table entries whatever the steps above put there.
  gone |= PlaceCopies(s, map);
  ose::dbgprintf("fill a dwBlockMap End\n");
  return gone;
}

// Chooses the physical blocks of both table copies and enters them in the map. When a search
// fails, the socket fails and the nominal blocks are used, so both entries are still defined.
int RbaTableModel::PlaceCopies(int s, u32* map) {
  const RbaRules& r = Rules();
  const int skt = static_cast<int>(SocketNumChange(static_cast<u32>(s + 1)));
  char msg[96];
  std::snprintf(msg, sizeof msg, kTableArea, skt, skt);
  u32 first = m_usBBTBlock, second = m_usBBTDupBlock;
  int gone = 0;
  switch (r.copies) {
    case RbaRules::kLowestThenHighest: {
      // Lowest good block below the area's last two, then the highest good one above it.
      bool found = false;
      // Stops at m_usRBAStart - 2 to leave room for a second copy above. With tables from 1000,
      // area start 1004 and 1000 and 1003 bad, the copies go to 1001 and 1002.
      for (u32 b = m_usBBTBlock; b + 1 < m_usRBAStart && !found; ++b)
        if (!IsListedBad(s, b)) first = b, found = true;
      bool found2 = false;
      // found is tested before b, so nothing is searched without a first copy, and b > first keeps
      // the two copies on different blocks.
      for (u32 b = m_usRBAStart - 1; found && b > first && !found2; --b)
        if (!IsListedBad(s, b)) second = b, found2 = true;
      if (!found || !found2) {
        bbm_err::Raise(r.copy_file, bbm_err::kParameter, 615, ".");
        gone |= FailSocket(s, nullptr);
        first = m_usBBTBlock;
        second = m_usBBTDupBlock;
      }
      break;
    }
    case RbaRules::kUpThenDown: {
      // The first copy stays below the second's block, the second above the first.
      while (first < m_usBBTDupBlock && IsListedBad(s, first)) ++first;
      while (second > first && IsListedBad(s, second)) --second;
      // With table blocks 10 and 14 both bad, the copies move to 11 and 13. If all of 10 to 13 are
      // bad, first reaches 14 and the socket fails.
      if (first >= m_usBBTDupBlock || second <= first) {
        gone |= FailSocket(s, msg);
        first = m_usBBTBlock;
        second = m_usBBTDupBlock;
        break;
      }
      // A copy on a block between the two table blocks would take the place
      // of that logical block's own data.
      const u32 copies[2] = {first, second};
      for (u32 c : copies) {
        // A copy on either nominal block or on a block not selected for programming is accepted;
        // one on any other selected block fails the socket.
        if (c == m_usBBTBlock || c == m_usBBTDupBlock || !m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, c)) continue;
        char text[96];
        std::snprintf(text, sizeof text, kCopyOnData, static_cast<int>(c), skt);
        gone |= FailSocket(s, text);
        break;
      }
      break;
    }
    case RbaRules::kFixed:
      // The table goes to its fixed blocks even when one is bad; that socket fails.
      if (IsListedBad(s, first)) gone |= FailSocket(s, msg);
      if (IsListedBad(s, second)) gone |= FailSocket(s, msg);
      break;
    case RbaRules::kSingle:
      break;
  }
  ose::dbgprintf("%d ==> %d\n", static_cast<int>(m_usBBTBlock), static_cast<int>(first));
  ose::dbgprintf("%d ==> %d\n", static_cast<int>(m_usBBTDupBlock), static_cast<int>(second));
  // The table blocks keep their logical numbers; only the physical block behind each one moves.
  map[m_usBBTBlock] = first;
  map[m_usBBTDupBlock] = second;
  return gone;
}

void RbaTableModel::BMPBufferGenerate(int s) {
  const RbaRules& r = Rules();
  unsigned char* p = m_pBBTPage[s];
  const BadBlkInfo& h = m_stBadBlkInfo[s];
  // The page is refilled every time, so no pairs of an earlier, longer list remain behind the new
  // ones.
  std::memset(p, r.fill, m_mainarea_sz_bytes);
  std::memset(p + m_mainarea_sz_bytes, 0xFF, m_spare_sz_bytes);
  const bool wide = r.numbers != RbaRules::kLittle16;
  const u32 w = wide ? 4 : 2;
  auto put = [&](u32 at, u32 v) {
    if (r.numbers == RbaRules::kBig32)
      bo::PutBE32(p + at, v);
    else if (r.numbers == RbaRules::kLittle32)
      bo::PutLE32(p + at, v);
    else
      bo::PutLE16(p + at, static_cast<u16>(v));
  };
  put(0, h.dwMagic);
  put(w, h.dwBadBlkCnt);
  // Only the 32-bit layouts store the redirect index. Their pairs therefore start at byte 12,
  // those of the 16-bit layout at byte 4.
  if (wide) put(2 * w, h.dwReDirectBlkIdx);
  u32 at = wide ? 3 * w : 2 * w;
  const BadBlkTable* list = m_bad_blk_table[s];
  // Stops before a pair that would run into the spare area: 2048 main bytes hold (2048 - 12) / 8 =
  // 254 wide pairs or 511 narrow ones.
  for (u32 k = 0; k < ListedCount(s) && at + 2 * w <= m_mainarea_sz_bytes; ++k) {
    // A skipped block leaves no gap, since the write position moves on only after a stored pair.
    if (list[k].bad_blk >= PairsBelow()) continue;
    put(at, list[k].bad_blk);
    // A block without a replacement is stored with 0, not with kNoBlock.
    put(at + w, list[k].replace_blk == kNoBlock ? 0 : list[k].replace_blk);
    at += 2 * w;
  }
  LayStream(p);
  SpareCode(p);
}

int RbaTableModel::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  // The base runs for every block and its result is returned; for the table blocks only mode and
  // data are replaced afterwards. Without zero pages, their pages after the first keep what the
  // base supplied.
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (m_refusal || (blk != m_usBBTBlock && blk != m_usBBTDupBlock)) return result;
  if (page == 0) {
    mode = DATA_MODE_PER_DUT;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pBBTPage[s];
    if (pseudo_window::Is(info)) pseudo_window::Fill(info, m_pBBTPage, m_rawpage_sz_bytes);
  } else if (Rules().zero_pages && m_PBankpage) {
    mode = DATA_MODE_COMMON;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_PBankpage;
  }
  return result;
}
