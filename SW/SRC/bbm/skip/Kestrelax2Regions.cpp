/*
 * Turns a plan of rows, runs, regions and copied groups into one block map per socket. Initialize
 * allocates the tables, has the plan built and loads the blocks to be copied; NewDevicesNotify
 * resets the management pages and the copies; BadBlocksReadNotify then places the runs, maps the
 * logical blocks, fills the management pages and rewrites stored addresses through the finished
 * maps. From then on translation is a table lookup, while PageDataGet also records which logical
 * block has claimed each page of a shared physical block. Setup failures are held in m_refusal
 * until the hand-over.
 */
#include "bbm/skip/Kestrelax2Regions.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/BBMErrors.h"
#include "bbm/skip/ErasedPage.h"
#include "bbm/skip/ListRoom.h"
#include "bbm/PseudoWindow.h"
#include "bbm/skip/tools_calculate_ecc.h"

namespace {
const char kSignature[] = "Kestrelax2";
constexpr u32 kSignatureBytes = 10;
constexpr u32 kFirstCodeAt = 124;
constexpr u32 kRegionCodeAt = 252;
constexpr u32 kBadListAt = 256;
// kSeen marks a physical block that one logical block has reached; a second arrival turns this
// into kShared.
constexpr u8 kBad = 1, kShared = 2, kSeen = 4;
// Table blocks of a region group and the blocks holding their check codes.
constexpr u32 kTables[3][2] = {{0, 2}, {1, 3}, {4, 5}};
}  // namespace

// ---- Initialize ----------------------------------------------------------------

void Kestrelax2Regions::Initialize() {
  m_refusal = nullptr;
  // Until the next hand-over has rebuilt the maps, translation answers kNoBlock and PageDataGet
  // skips its clash checks.
  m_mapped = false;
  m_plan = Plan();
  // If either step fails the plan stays empty, so later loops over groups, rows and entries do
  // nothing. The result of LoadWorkSpace can be dropped because its failures are recorded through
  // Refuse.
  if (AllocateTables() && ReadSettings()) {
    BuildPlan(m_plan);
    LoadWorkSpace();
  }
  // The second management page is always programmed.
  m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, kMgmtBlockB, true);
  m_flashapi_p->SectorSelectUpdate();
  BadBlockMgr::Initialize();
}

bool Kestrelax2Regions::AllocateTables() {
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    // Buffers left from an earlier Initialize are reused; only the missing ones are allocated.
    const bool have = (m_mgmt_page[i] || m_mgmt_page[i].Alloc(m_flashapi_p, m_page_sz_bytes)) &&
                      (m_map[i] || m_map[i].Alloc(m_flashapi_p, m_dev_blocks)) &&
                      (m_flags[i] || m_flags[i].Alloc(m_flashapi_p, m_dev_blocks)) &&
                      (m_shared_slot[i] || m_shared_slot[i].Alloc(m_flashapi_p, m_dev_blocks));
    if (!have) {
      bbm_err::Raise(OwnFile(), bbm_err::kParameter, __LINE__, "No Enough Memory!");
      return Refuse("No Enough Memory!");
    }
    for (u32 b = 0; b < m_dev_blocks; ++b) m_map[i][b] = kNoBlock;
  }
  return true;
}

// Each group takes n slots for the image and n for each of four sockets, hence 5n. Taking the
// highest end lets groups stand in any order: base 0 with n = 6 ends at 30, base 30 with n = 2
// ends at 40.
u32 Kestrelax2Regions::Slots() const {
  u32 slots = 0;
  for (u32 g = 0; g < m_plan.group_count; ++g) {
    const Group& gr = m_plan.groups[g];
    if (gr.base + 5 * gr.n > slots) slots = gr.base + 5 * gr.n;
  }
  return slots;
}

bool Kestrelax2Regions::LoadWorkSpace() {
  const u32 raw_block = m_pages_per_blk * m_page_sz_bytes;
  if (!m_workspace.Take(m_flashapi_p, raw_block, Slots(), OwnFile(), __LINE__))
    return Refuse("Work Space not large enough, check Database !!!");
  for (u32 g = 0; g < m_plan.group_count; ++g) {
    const Group& gr = m_plan.groups[g];
    for (u32 k = 0; k < gr.n; ++k) {
      if (m_workspace.Load(gr.base + k, static_cast<u64>(gr.blocks[k]) * raw_block, raw_block, OwnFile(), __LINE__))
        continue;
      m_workspace.Release();
      return Refuse("ImageBufGet Failed");
    }
  }
  return true;
}

// ---- hand-over -------------------------------------------------------------------

void Kestrelax2Regions::NewDevicesNotify() {
  BadBlockMgr::NewDevicesNotify();
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    u8* page = m_mgmt_page[i];
    if (!page) continue;
    // Erases the previous device's entries and bad-block list. Only the signature and the constant
    // entries can be written now, since the rest depends on the socket's bad blocks.
    std::memset(page, 0xFF, m_page_sz_bytes);
    std::memcpy(page, kSignature, kSignatureBytes);
    for (u32 c = 0; c < m_plan.constant_count; ++c) StoreEntry(page, m_plan.constants[c][0], m_plan.constants[c][1]);
  }
  // Relocate edits the copies in place, so they are restored from the image slots here. With base
  // 0 and n = 6, block 2 of socket 1 lies in slot 0 + 6 + 6 + 2 = 14.
  if (!m_workspace.Ready()) return;
  for (u32 g = 0; g < m_plan.group_count; ++g) {
    const Group& gr = m_plan.groups[g];
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      for (u32 k = 0; k < gr.n; ++k) m_workspace.Copy(gr.base + k, gr.base + gr.n + gr.n * s + k);
  }
}

int Kestrelax2Regions::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  m_none_left = false;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    for (u32 b = 0; b < m_dev_blocks; ++b) {
      m_map[i][b] = kNoBlock;
      m_flags[i][b] = 0;
    }
    // List entries beyond the device are skipped, as they would index past the flags.
    for (u32 k = 0; k < ListedCount(i); ++k)
      if (ListedBlock(i, k) < m_dev_blocks) m_flags[i][ListedBlock(i, k)] = kBad;
    // The order matters: BuildMap needs the placed runs, and BuildOwners needs the shared flags
    // that BuildMap sets. A socket that fails in PlaceRuns keeps a map full of kNoBlock.
    if (PlaceRuns(i) && BuildMap(i) && BuildOwners(i)) FillManagementPage(i);
  }
  m_mapped = true;
  // Runs after the loop because it reads the finished maps of all sockets.
  Relocate();
  return m_none_left ? 1 : 0;
}

// Returns false in every case, so a caller can fail the socket and leave in one statement. The
// message counts DUTs downwards: index 0 prints as DUT4.
bool Kestrelax2Regions::FailRow(int dut, u32 row) {
  // A socket already out of the job is not reported again.
  if (!(ActiveDUTMask() & (1u << dut))) return false;
  char msg[80];
  std::snprintf(msg, sizeof msg, "Not enough blocks in partition %d on DUT%d \n", static_cast<int>(row), 4 - dut);
  if (FailSocket(dut, msg)) m_none_left = true;
  return false;
}

void Kestrelax2Regions::FailClash(int dut, u32 blk, u32 page, u32 phys, u32 other) {
  if (!(ActiveDUTMask() & (1u << dut))) return;
  const int skt = static_cast<int>(SocketNumChange(static_cast<u32>(dut) + 1));
  char msg[96];
  if (other == kNoBlock)
    std::snprintf(msg, sizeof msg, "Block %d of socket %d lands on bad block %d", static_cast<int>(blk), skt,
                  static_cast<int>(phys));
  else
    std::snprintf(msg, sizeof msg, "Block %d of socket %d shares block %d page %d with block %d", static_cast<int>(blk),
                  skt, static_cast<int>(phys), static_cast<int>(page), static_cast<int>(other));
  if (FailSocket(dut, msg)) m_none_left = true;
}

// The first block b >= from with b .. b + length - 1 all good, or kNoBlock.
u32 Kestrelax2Regions::FirstRun(int dut, u64 from, u32 length) const {
  u64 b = from;
  // The sum is 64-bit, so a start near the top of the u32 range cannot wrap; a run that would
  // cross the device end yields kNoBlock.
  while (b + length <= m_dev_blocks) {
    u64 past = 0;
    // Scans the whole window and keeps the last bad block, so the next try starts behind it. From
    // 10 with length 4 and blocks 11 and 12 bad, past becomes 13 and the next window is 13 to 16.
    for (u64 k = b; k < b + length; ++k)
      if (m_flags[dut][k] & kBad) past = k + 1;
    if (!past) return static_cast<u32>(b);
    b = past;
  }
  return kNoBlock;
}

bool Kestrelax2Regions::PlaceRuns(int dut) {
  for (u32 k = 0; k < m_plan.run_count; ++k) {
    const RunStep& st = m_plan.runs[k];
    // The offset counts from the previous run's first block, not its end: a run at 20 with after =
    // 4 starts the search at 24. The first step must give an absolute start (after < 0), since
    // there is no run k - 1 for it.
    const u64 from = st.after < 0 ? st.from : static_cast<u64>(m_region_blk[dut][k - 1]) + static_cast<u32>(st.after);
    m_region_blk[dut][k] = FirstRun(dut, from, st.length);
    if (m_region_blk[dut][k] == kNoBlock) return FailRow(dut, st.row);
  }
  for (u32 r = 0; r < m_plan.regions; ++r) {
    const u32 rs = RegionBlock(r);
    m_lang_blk[dut][r][0] = FirstRun(dut, rs, 2);
    m_lang_blk[dut][r][1] =
        m_lang_blk[dut][r][0] == kNoBlock ? kNoBlock : FirstRun(dut, static_cast<u64>(m_lang_blk[dut][r][0]) + 2, 2);
    // Checking the second run is enough, because a missing first run makes the second kNoBlock
    // too.
    if (m_lang_blk[dut][r][1] == kNoBlock) return FailRow(dut, m_plan.region_row);
  }
  return true;
}

// A block already past the device is returned unchanged instead of being walked. The overrun is
// only flagged here, which lets BuildMap raise the error once rather than for each block.
u64 Kestrelax2Regions::Walk(int dut, u64 blk, u32 low, bool& past_end) const {
  const u64 w = blk < m_dev_blocks ? SkipWalk(dut, static_cast<u32>(blk), low) : blk;
  if (w >= m_dev_blocks) past_end = true;
  return w;
}

static u32 Clamp(u64 v, u32 high) { return v > high ? high : static_cast<u32>(v); }

// Offsets 0 to 3 fill the two 2-block runs, 4 to 67 walk on behind the second run, and the rest
// walks from rs + 68. The clamps keep each walked part inside its own area, so the overflow piles
// up on the last block. With t1 = rs + 4 and no further bad blocks, offset 65 lands on rs + 67,
// and 66 and 67 are clamped onto the same block.
u32 Kestrelax2Regions::PlaceInRegion(int dut, u32 r, u32 c, bool& past_end) const {
  const u32 rs = RegionBlock(r);
  const u32 t0 = m_lang_blk[dut][r][0], t1 = m_lang_blk[dut][r][1];
  if (c < 2) return t0 + c;
  if (c < 4) return t1 + c - 2;
  if (c < 68) return Clamp(Walk(dut, static_cast<u64>(t1) + 2 + (c - 4), t1 + 2, past_end), rs + 67);
  return Clamp(Walk(dut, rs + c, rs + 68, past_end), rs + kRegionBlocks - 1);
}

// The first matching row wins if rows overlap; row_count means that no row holds the block.
u32 Kestrelax2Regions::RowOf(u32 logical) const {
  for (u32 k = 0; k < m_plan.row_count; ++k)
    if (logical >= m_plan.rows[k].first && logical <= m_plan.rows[k].last) return k;
  return m_plan.row_count;
}

u32 Kestrelax2Regions::Place(int dut, u32 logical, bool& past_end) const {
  const u32 k = RowOf(logical);
  if (k >= m_plan.row_count) return kNoBlock;
  const Row& row = m_plan.rows[k];
  const u32 c = logical - row.first;
  switch (row.kind) {
    case kWalk:
      return Clamp(Walk(dut, logical, row.low, past_end), row.high);
    case kRun:
      // Consecutive logical blocks fill one run after another: with width 2, c = 5 gives the
      // second block of run row.run + 2.
      return m_region_blk[dut][row.run + c / row.width] + c % row.width;
    case kConst:
      // Every logical block of the row lands on this single block, so a row longer than one block
      // makes it shared.
      return row.high;
    case kRegions:
      return c / kRegionBlocks < m_plan.regions ? PlaceInRegion(dut, c / kRegionBlocks, c % kRegionBlocks, past_end)
                                                : kNoBlock;
  }
  return kNoBlock;
}

bool Kestrelax2Regions::BuildMap(int dut) {
  bool past_end = false;
  u8* flags = m_flags[dut];
  for (u32 l = 0; l < m_dev_blocks; ++l) {
    const u32 p = Place(dut, l, past_end);
    m_map[dut][l] = p;
    // Unplaced blocks stay in the map as they are but must not index the flags.
    if (p >= m_dev_blocks) continue;
    // Relies on the flags having been cleared for this device; with an old kSeen left over, a
    // first arrival would count as shared.
    flags[p] |= (flags[p] & kSeen) ? kShared : kSeen;
  }
  // The walk's device-end error, once per socket.
  if (past_end) bbm_err::Raise(OwnFile(), bbm_err::kNoBlock, __LINE__);
  return true;
}

// Gives slots to shared blocks only, which keeps the table small: 3 shared blocks of 64 pages need
// 192 entries.
bool Kestrelax2Regions::BuildOwners(int dut) {
  u32 shared = 0;
  for (u32 b = 0; b < m_dev_blocks; ++b)
    m_shared_slot[dut][b] = (m_flags[dut][b] & kShared) ? shared++ : kNoBlock;
  // The old table goes first, even when nothing is shared now, so claims of the previous device
  // cannot survive.
  m_owner[dut].reset();
  const u64 entries = static_cast<u64>(shared) * m_pages_per_blk;
  if (entries == 0) return true;
  // A table whose byte size does not fit 32 bits is not requested and ends in the same failure as
  // a refused allocation.
  if (entries * 4 <= 0xFFFFFFFFu) m_owner[dut].Alloc(m_flashapi_p, static_cast<u32>(entries));
  if (!m_owner[dut]) {
    bbm_err::Raise(OwnFile(), bbm_err::kParameter, __LINE__, "No Enough Memory!");
    if (FailSocket(dut, "No Enough Memory!")) m_none_left = true;
    return false;
  }
  for (u64 k = 0; k < entries; ++k) m_owner[dut][k] = kNoBlock;
  return true;
}

// The number selects one of three areas: entry 0 goes to byte 10, entry 100 to byte 128 and entry
// 200 to byte 256.
void Kestrelax2Regions::StoreEntry(u8* page, u32 number, u32 block) const {
  const u32 at = number < 100 ? 10 + 4 * number : number < 200 ? 128 + 4 * (number - 100) : 256 + 4 * (number - 200);
  // Entries below 200 that would reach into the bad-block list are dropped: entry 132, the third
  // of region 5, would fall at byte 256.
  if (at + 4 > kBadListAt && number < 200) return;
  // What is stored is a big-endian byte address counted in main-area bytes, without spare bytes,
  // cut to its low 32 bits.
  bo::PutBE32(page + at, static_cast<u32>(static_cast<u64>(block) * MainBlockBytes()));
}

// Each half of the first 256 bytes carries its own code, so the entries of a half must be stored
// before its code is calculated.
bool Kestrelax2Regions::FillManagementPage(int dut) {
  u8* page = m_mgmt_page[dut];
  for (u32 e = 0; e < m_plan.entry_count; ++e) {
    const Entry& en = m_plan.entries[e];
    u32 block = en.kind == kEntryRun ? m_region_blk[dut][en.value] + en.plus : FirstRun(dut, en.value, 1);
    if (block == kNoBlock) return FailRow(dut, en.row);
    StoreEntry(page, en.number, block);
  }
  // The code's place lies inside the 128 bytes it covers, so it is set to 0xFF first; otherwise
  // the result would depend on what stood there.
  std::memset(page + kFirstCodeAt, 0xFF, 4);
  tools_store_ecc(page + kFirstCodeAt, tools_calculate_ecc(page, 128));
  for (u32 r = 0; r < m_plan.regions; ++r) {
    const u32 rs = RegionBlock(r);
    const u32 g0 = FirstRun(dut, rs + 68, 1);
    const u32 g1 = g0 == kNoBlock ? kNoBlock : FirstRun(dut, static_cast<u64>(g0) + 1, 1);
    if (g1 == kNoBlock) return FailRow(dut, m_plan.region_row);
    // In order: the two language runs, the nominal start of the walked rest, the first two good
    // blocks from there, and the block after the region. Region 1 writes them as entries 106 to
    // 111.
    const u32 values[6] = {m_lang_blk[dut][r][0], m_lang_blk[dut][r][1], rs + 68, g0, g1, rs + kRegionBlocks};
    for (u32 j = 0; j < 6; ++j) StoreEntry(page, 100 + 6 * r + j, values[j]);
  }
  std::memset(page + kRegionCodeAt, 0xFF, 4);
  tools_store_ecc(page + kRegionCodeAt, tools_calculate_ecc(page + 128, 128));
  // The bad-block list runs from byte 256 to the end of the raw page.
  if (!list_room::Fits(*this, dut, (m_page_sz_bytes - kBadListAt) / 4, m_none_left)) return false;
  for (u32 m = 0; m < ListedCount(dut); ++m)
    bo::PutBE32(page + kBadListAt + 4 * m, static_cast<u32>(static_cast<u64>(ListedBlock(dut, m)) * MainBlockBytes()));
  return true;
}

// ---- relocation ------------------------------------------------------------------

void Kestrelax2Regions::MoveWord(u8* table, u8* codes, u32 o, u32 v, u32 to) const {
  // Only the block part changes; the offset inside the block is kept. With 0x20000 main bytes per
  // block, 0xA40010 is block 82 offset 0x10, and moving it to block 85 gives 0xAA0010.
  const u32 moved = v % MainBlockBytes() + static_cast<u32>(static_cast<u64>(to) * MainBlockBytes());
  bo::PutBE32(table + o, moved);
  // The codes block mirrors the table block: the code of the word at offset o is stored at offset
  // o there, and it must be calculated after the word has changed.
  tools_store_ecc(codes + o, tools_calculate_ecc(table + o, 4));
}

void Kestrelax2Regions::Relocate() {
  if (!m_workspace.Ready()) return;
  const u32 raw_block = m_workspace.AreaBytes();
  const u32 a = MainBlockBytes();
  for (u32 g = 0; g < m_plan.group_count; ++g) {
    const Group& gr = m_plan.groups[g];
    const u32 tables = gr.region ? 3 : 1;
    for (u32 t = 0; t < tables; ++t) {
      const u32 tk = gr.region ? kTables[t][0] : 0, ck = gr.region ? kTables[t][1] : 1;
      // Addresses are read from the untouched image slot and written to the socket copies, so one
      // socket's move cannot influence another's.
      const u8* image = m_workspace.Area(gr.base + tk);
      for (u32 o = 0; o + 4 <= raw_block; o += 4) {
        const u32 v = bo::GetBE32(image + o);
        // An erased word holds no address.
        if (v == 0xFFFFFFFFu) continue;
        // A word naming a block this device does not have is no address here.
        const u32 c = v / a;
        if (c >= m_dev_blocks) continue;
        for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
          // A socket whose layout could not be placed has no map (logical 0 always has a place).
          if (m_map[s][0] == kNoBlock) continue;
          const u32 to = gr.region ? m_map[s][c] : m_region_blk[s][gr.target] + 2;
          // When the target has not moved, the word and its code already agree with the image and
          // are left alone.
          if (to == c || to >= m_dev_blocks) continue;
          MoveWord(m_workspace.Area(gr.base + gr.n + gr.n * s + tk), m_workspace.Area(gr.base + gr.n + gr.n * s + ck), o,
                   v, to);
        }
      }
    }
  }
}

// ---- translation and pages -------------------------------------------------------------

int Kestrelax2Regions::BlockNumTranslate(u32 blk, u32* phys) {
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) phys[i] = (m_mapped && blk < m_dev_blocks) ? m_map[i][blk] : kNoBlock;
  return 0;
}

// Finds the logical block in the groups and returns the page inside that socket's slot; null when
// no group holds the block or the work space is not ready.
u8* Kestrelax2Regions::CopyPage(u32 logical, int dut, u32 page) const {
  for (u32 g = 0; g < m_plan.group_count; ++g) {
    const Group& gr = m_plan.groups[g];
    for (u32 k = 0; k < gr.n; ++k)
      if (gr.blocks[k] == logical)
        return m_workspace.Ready() ? m_workspace.Area(gr.base + gr.n + gr.n * static_cast<u32>(dut) + k) +
                                         static_cast<u64>(page) * m_page_sz_bytes
                                   : nullptr;
  }
  return nullptr;
}

// Independent of the work space: a copied block is still recognised when its copies are missing,
// so PageDataGet then hands out null pages instead of the unrelocated image.
bool Kestrelax2Regions::IsCopied(u32 logical) const {
  for (u32 g = 0; g < m_plan.group_count; ++g)
    for (u32 k = 0; k < m_plan.groups[g].n; ++k)
      if (m_plan.groups[g].blocks[k] == logical) return true;
  return false;
}

int Kestrelax2Regions::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  // The streaming path's second look only learns that the page is given per
  // socket: what each socket receives was decided by the call just before.
  if (m_served.Replay(blk, page, data, info, m_page_sz_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 0;
  }
  int result = 0;
  if (page == 0 && (blk == kMgmtBlockA || blk == kMgmtBlockB)) {
    mode = DATA_MODE_PER_DUT;
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = m_mgmt_page[i];
  } else if (IsCopied(blk)) {
    mode = DATA_MODE_PER_DUT;
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = CopyPage(blk, i, page);
  } else {
    result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  }
  // Clears the remembered page before the early return below, so a later Replay cannot match an
  // older decision.
  m_served.Forget();
  if (!m_mapped || blk >= m_dev_blocks || page >= m_pages_per_blk) return result;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    const u32 phys = m_map[i][blk];
    // A page going to a good, unshared block needs no check and passes as it is.
    if (!data[i] || phys >= m_dev_blocks || !(m_flags[i][phys] & (kBad | kShared))) continue;
    // From here on the sockets may differ.
    mode = DATA_MODE_PER_DUT;
    // This test comes before any claim, so a blank page neither takes ownership of a shared page
    // nor clashes with its owner.
    if (erased_page::Is(data[i], m_page_sz_bytes)) {
      data[i] = nullptr;  // the erased page already holds it
      continue;
    }
    const bool bad = (m_flags[i][phys] & kBad) != 0;
    u32 other = kNoBlock;
    const u32 slot = m_shared_slot[i][phys];
    if (!bad && slot != kNoBlock && m_owner[i]) {
      u32& owner = m_owner[i][static_cast<u64>(slot) * m_pages_per_blk + page];
      // The first non-blank page claims the place; the same logical block may ask again without a
      // clash. If blocks 66 and 67 share one physical block and 66 has claimed page 0, a non-blank
      // page 0 of 67 finds owner 66 and fails.
      if (owner == kNoBlock) owner = blk;
      if (owner != blk) other = owner;
    }
    if (!bad && other == kNoBlock) continue;
    // Only this socket loses the page; the others keep their data pointers.
    data[i] = nullptr;
    FailClash(i, blk, page, phys, other);
  }
  m_served.Keep(blk, page, data);
  return result;
}
