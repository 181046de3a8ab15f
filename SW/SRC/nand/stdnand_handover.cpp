// Bad-block hand-over to the scheme, block translation and the duties of the
// first program after power-up.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/BBMErrors.h"
#include "bbm/BadBlockMgr.h"
#include "nand/NANDAPI.h"
#include "ose.h"
#include "stdnand.h"

using namespace AlgorithmTypes;

namespace {
const char kFile[] = "..\\stdnand_handover";

void Err(u32 code, u16 line, const char* text) { LM_Phapi::ExcErrorMsg(code, line, kFile, text); }

u64 ParseDecimal(const char* s) {
  u64 v = 0;
  while (s && *s == ' ') ++s;
  // Stops at the first character that is no digit, so "4096 x" gives 4096; null, empty or
  // non-numeric text gives 0.
  for (; s && *s >= '0' && *s <= '9'; ++s) v = v * 10 + static_cast<u64>(*s - '0');
  return v;
}
}  // namespace

// ---------------------------------------------------------------- translation

void StdNand::SectorLocate(const DEVSECTORGROUPS* g, u32 sector, u64* addr, u32* size) {
  *addr = 0;
  *size = 0;
  // An entry with a zero size or count ends the table. Running off the end leaves *size at 0,
  // which ImageScan takes as no such sector.
  for (; g && g->sector_size && g->num_sectors; ++g) {
    if (sector < g->num_sectors) {
      *addr = g->start_addr + static_cast<u64>(sector) * g->sector_size;
      *size = g->sector_size;
      return;
    }
    sector -= g->num_sectors;
  }
}

// Each output is optional, and phys decides the way. If it is null, blk counts as physical and the
// scheme is not asked. If blk is in the scheme's range, the scheme maps it per socket. Otherwise
// phys must already hold physical blocks, which PreProgVeriBlocks relies on by passing kNoBlock. A
// block past the device comes out as kNoBlock with die index 0, and the return value is 1 even
// then, so callers have to test the arrays.
u32 StdNand::BlockNumTranslate(u32 blk, u32* phys, u32* die_blk, u32* die_idx) {
  bool in_range = false;
  if (m_bb_mgr_p) in_range = blk < m_bb_mgr_p->NumBlocksProgGet() || blk < m_bb_mgr_p->NumBlocksReadGet();
  u32 val[kDuts];
  for (int i = 0; i < kDuts; ++i) val[i] = (phys && !in_range) ? phys[i] : blk;
  if (phys && in_range) m_bb_mgr_p->BlockNumTranslate(blk, val);
  const bool relative = (m_parms_p->reserved4 & 0x1000u) != 0;
  for (int i = 0; i < kDuts; ++i) {
    u32 db = val[i], di = 0;
    if (val[i] >= m_DevBlocks) {
      // Nothing may address a block the device does not have.
      val[i] = db = kNoBlock;
    } else {
      for (u32 d = 0; d < DieCount(); ++d) {
        const NandDieInfo& die = m_DieInfo_p[d];
        if (val[i] >= die.die_first_blk && val[i] <= die.die_last_blk) {
          di = d;
          // With the relative flag, block 5000 on a die that starts at 4096 is 904 there;
          // otherwise the die gets the device-wide number.
          db = relative ? val[i] - die.die_first_blk : val[i];
          break;
        }
      }
    }
    if (phys) phys[i] = val[i];
    if (die_blk) die_blk[i] = db;
    if (die_idx) die_idx[i] = di;
  }
  return 1;
}

u8 StdNand::InsideDutsGet(const u32* phys) const {
  u8 m = 0;
  for (int i = 0; i < kDuts; ++i)
    if (phys[i] < m_DevBlocks) m |= static_cast<u8>(1u << i);
  return m;
}

// Nulls the data of sockets whose block lies outside the device, so the page goes to the others.
// Except for reads, an active socket that had data to take is also reported as failing. False
// tells the caller not to go on.
bool StdNand::DropOutsideDuts(u32 blk, u32 page, const u32* phys, BadBlockMgr::DATA_MODE_E& mode, u8** data,
                              DEV_OP_E op) {
  const u8 outside = static_cast<u8>(~InsideDutsGet(phys) & 0xF);
  if (!outside) return true;
  // Common mode shares one pointer; it is spread over the four slots first, so that clearing one
  // leaves the others their data.
  if (mode == BadBlockMgr::DATA_MODE_COMMON) {
    for (int i = 1; i < kDuts; ++i) data[i] = data[0];
    mode = BadBlockMgr::DATA_MODE_PER_DUT;
  }
  u8 carried = 0;
  for (int i = 0; i < kDuts; ++i) {
    if (!((outside >> i) & 1)) continue;
    if (data[i]) carried |= static_cast<u8>(1u << i);
    data[i] = nullptr;
  }
  if (op == DEV_OP_READ) return true;
  const u8 active = static_cast<u8>(theLM_Phapi.ActiveDUTMaskGet());
  // Gives one report per socket and block: a new blk empties m_OutsideDuts, and later pages of the
  // same block find their sockets in it. Outside 0x4 gives fresh 0x4 on the first page and 0 on
  // the next.
  if (m_OutsideBlk != blk) m_OutsideBlk = blk, m_OutsideDuts = 0;
  const u8 fresh = static_cast<u8>(carried & active & ~m_OutsideDuts);
  if (!fresh) return active != 0 || m_SwitchedOffDuts != 0;
  m_OutsideDuts |= fresh;
  for (int i = 0; i < kDuts; ++i) {
    if (!((fresh >> i) & 1)) continue;
    char text[96];
    std::snprintf(text, sizeof text, "Block %d of socket %d has no physical block on the device", static_cast<int>(blk),
                  4 - i);
    Err(40, __LINE__, text);
  }
  return MisCompare(op, fresh, DeviceAddrCompute(blk, page), 0);
}

u8 StdNand::QueryExpOnChipECCState(int blk) {
  u8 v = m_HardwareECC ? 0xF : 0;
  if (m_bb_mgr_p) v = static_cast<u8>(v | m_bb_mgr_p->QueryExpOnChipECCState(blk));
  return v;
}

// ---------------------------------------------------------------- hand-over

// Without its bad-block map, page buffer and the scheme's lists the job
// could not keep off bad blocks: every socket is refused at power-up then,
// before anything is programmed.
bool StdNand::JobMemoryReady() const {
  if (!m_PrimaryBadBlockInfo_p || !m_PageBuf_p || !m_MarkBadCount || !m_MarkBadBlocks) return false;
  if (m_SkipFreePages && !m_pPageFreeStatus) return false;
  if (m_SkipLastFreeSpace && !m_pBlockLastFreeSpaceBgnPage) return false;
  return !m_bb_mgr_p || m_bb_mgr_p->ListsReady();
}

// The order matters: the map is built first, the scheme then names further blocks to mark, the old
// map is copied before those are merged in, and the scheme hears of bad blocks from the merged
// map. Nothing is programmed here; WriteNewBadBlocks does that later from the lists, page buffer
// and copy kept in members.
void StdNand::HandOver() {
  BadBlockMgr* s = m_bb_mgr_p;
  u8* map = m_PrimaryBadBlockInfo_p;
  FlashProgAPI* api = m_flash_api_p;
  if (!s || !api) return;
  if (!JobMemoryReady()) {
    Err(553, __LINE__, "No Enough memory allocated");
    api->EvtLogWrite("No Enough memory allocated");
    const u8 active = static_cast<u8>(theLM_Phapi.ActiveDUTMaskGet() & 0xF);
    if (active) api->SocketFailReport(bbm_err::kFailOp, active, 0, 1);
    return;
  }
  s->ResetVariantBeforeBBScan();
  if (BadBlockMemUpdate(map)) Err(553, __LINE__, "Unknown error calling BadBlockMemUpdate");
  m_FirstMapMade = true;

  m_MarkPageCount = 0;
  m_MarkBadAnswer = BadBlockMgr::MARKBAD_NONE;
  if (m_MarkBadCount && m_MarkBadBlocks) {
    for (int i = 0; i < kDuts; ++i) m_MarkBadCount[i] = 0, m_MarkBadBlocks[i] = nullptr;
    m_MarkBadAnswer = s->GetBlocksToMarkBad(m_MarkBadCount, m_MarkBadBlocks, m_PageBuf_p, &m_MarkPageCount);
  }
  if (m_MarkBadAnswer != BadBlockMgr::MARKBAD_NONE) {
    if (m_PrimaryCopy_p) {
      Err(553, __LINE__, "Memory Leak Detected");
    } else {
      m_PrimaryCopy_p = static_cast<u8*>(api->MemAlloc(m_DevBlocks));
      // AddNewBadBlocksToTable changes map below, and WriteNewBadBlocks needs the earlier state to
      // skip blocks that were bad already. Without the copy it marks each listed block.
      if (m_PrimaryCopy_p) std::memcpy(m_PrimaryCopy_p, map, m_DevBlocks);
    }
    // Mark pages are written from one page buffer into pages of the block.
    if (m_MarkPageCount < 0 || static_cast<u32>(m_MarkPageCount) > m_PagesPerBlk) {
      Err(553, __LINE__, "Parameter out of range: GetBlocksToMarkBad page count ");
      // Negative counts become 0 and too large ones the block's page count: 70 becomes 64 with 64
      // pages per block.
      m_MarkPageCount = m_MarkPageCount < 0 ? 0 : static_cast<int>(m_PagesPerBlk);
    }
    AddNewBadBlocksToTable(map);
  }
  s->NewDevicesNotify();
  for (u32 b = 0; b < m_DevBlocks; ++b) {
    if (!map[b]) continue;
    if (s->ReportBadBlock(map[b], b)) {
      Err(553, __LINE__, "Unknown error calling ReportBadBlock");
      break;
    }
  }
  s->ReportBackBadBlock(map);
  s->PostBadBlockInfo();
  if (s->BadBlocksReadNotify()) Err(553, __LINE__, "unexpected number or position of bad blocks see eventlog");
}

void StdNand::AddNewBadBlocksToTable(u8* map) {
  if (!m_MarkBadCount || !m_MarkBadBlocks) return;
  const u16 active = theLM_Phapi.ActiveDUTMaskGet();
  for (int i = 0; i < kDuts; ++i) {
    if (!((active >> i) & 1) || !m_MarkBadBlocks[i]) continue;
    for (int k = 0; k < m_MarkBadCount[i]; ++k) {
      const u32 b = m_MarkBadBlocks[i][k];
      if (b >= m_DevBlocks) {
        Err(40, __LINE__, "Parameter out of range: GetBlocksToMarkBad block ");
        continue;
      }
      // The OR keeps what is known of the other sockets: 0x01 with bit 2 added is 0x05.
      map[b] |= static_cast<u8>(1u << i);
    }
  }
}

// ---------------------------------------------------------------- first program

void StdNand::WriteNewBadBlocks() {
  ose::dbgprintf("StdNand::WriteNewBadBlocks(): Marking New Bad Blocks:");
  if (ResetDevice()) Err(553, __LINE__, "Unknown error calling ResetDie");
  const u16 active = theLM_Phapi.ActiveDUTMaskGet();
  const int polls = static_cast<int>(m_parms_p->prog_poll_count);
  for (int i = 0; i < kDuts && m_PageBuf_p && m_MarkBadCount && m_MarkBadBlocks; ++i) {
    if (!((active >> i) & 1) || !m_MarkBadBlocks[i]) continue;
    for (int k = 0; k < m_MarkBadCount[i]; ++k) {
      const u32 b = m_MarkBadBlocks[i][k];
      if (b >= m_DevBlocks) continue;  // reported when the lists were merged
      // Blocks that were in the map before the scheme added its own get no new mark.
      if (m_PrimaryCopy_p && ((m_PrimaryCopy_p[b] >> i) & 1)) continue;
      ose::dbgprintf("DUT%d-%d, ", i, static_cast<int>(b));
      u32 die_blk[kDuts], die_idx[kDuts];
      // The listed blocks are physical, so phys is null and the scheme's mapping stays out of it.
      BlockNumTranslate(b, nullptr, die_blk, die_idx);
      for (u32 d = 0; d < DieCount(); ++d) {
        if (DieCount() > 1 && die_idx[i] != d) continue;
        if (!SwitchToDie(d, die_idx)) continue;
        for (int p = 0; p < m_MarkPageCount; ++p) {
          ChipEnable(false);
          bool switched[kDuts];
          // Each socket has its own list, so the others are off while a page is written and come
          // back after it. This has to follow SwitchToDie, which changes socket states itself when
          // there are several dies.
          DisableAllDutsExcept(i, switched);
          ChipEnable(true);
          if (BlkAddSet(0x80, false, b, die_blk, static_cast<u32>(p), polls, false) == 0) {
            PageProgramGang(m_PageBuf_p, m_RawPageWords);
            CmdCycle(0x10);
            Spin(10);
            BusyWait(polls, DEV_OP_PROGRAM, DeviceAddrCompute(b, static_cast<u32>(p)), true);
          }
          ChipEnable(false);
          for (int j = 0; j < kDuts; ++j)
            if (switched[j]) m_flash_api_p->SocketStateSet(ProgAPIConst::SOCKET_ACTIVE, static_cast<u32>(4 - j));
          ChipEnable(true);
        }
      }
    }
  }
  ose::dbgprintf("\n");
  if (ResetDevice()) Err(553, __LINE__, "Unknown error calling ResetDie");
}

void StdNand::FillBadBlock() {
  FlashProgAPI* api = m_flash_api_p;
  u8* zeros = static_cast<u8*>(api->MemAlloc(m_RawPageBytes));
  if (!zeros || !m_PrimaryBadBlockInfo_p) {
    api->MemFree(zeros);
    return;
  }
  std::memset(zeros, 0, m_RawPageBytes);
  // Only the answer 1 asks for an erase; with any other value the zeros are programmed over what
  // is there.
  const bool erase = m_bb_mgr_p && m_bb_mgr_p->EraseBadBlockBeforeFillWithZeros() == 1;
  ForEachInitialBadBlock([&](u32 blk, u32* die_blk) {
    if (erase) {
      BlkAddSet(0x60, false, blk, die_blk, 0, static_cast<int>(m_read_timeout), true);
      CmdCycle(0xD0);
      // A fixed pause stands in for a status check here; BlkAddSet in PageProgramDut polls for
      // ready before it sends its command.
      Spin(100);
    }
    for (int i = 0; i < kDuts; ++i) {
      if (!IsBlockBad(static_cast<u32>(i), blk)) continue;
      for (u32 p = 0; p < 2; ++p) {
        PageProgramDut(i, blk, die_blk, p, zeros, m_RawPageWords);
        ChipEnable(false);
        ChipEnable(true);
      }
    }
  });
  api->MemFree(zeros);
}

void StdNand::MarkBadBlock() {
  if (m_MainWords != 2048) {
    Err(552, __LINE__, "MarkBadBlock() can only run with large page device!");
    return;
  }
  FlashProgAPI* api = m_flash_api_p;
  u8* page = static_cast<u8*>(api->MemAlloc(m_RawPageBytes));
  if (!page || !m_PrimaryBadBlockInfo_p) {
    api->MemFree(page);
    return;
  }
  // Programming can only clear bits, so the 0xFF bytes leave their cells as they are and the zero
  // bytes make the mark.
  std::memset(page, 0xFF, m_RawPageBytes);
  static const u32 kMarkBytes[4] = {2053, 2069, 2085, 2101};  // byte 5 of each 16-byte spare group
  for (u32 off : kMarkBytes)
    if (off < m_RawPageBytes) page[off] = 0;
  ForEachInitialBadBlock([&](u32 blk, u32* die_blk) {
    for (int i = 0; i < kDuts; ++i) {
      if (!IsBlockBad(static_cast<u32>(i), blk)) continue;
      for (u32 p = 0; p < m_PagesPerBlk; ++p) PageProgramDut(i, blk, die_blk, p, page, m_RawPageWords);
      ChipEnable(true);
    }
  });
  api->MemFree(page);
  ResetDevice();
  ChipEnable(true);
}

// Writes the scheme's own list of blocks ahead of the main pass. GetPreProgBlock gives the image
// block and its physical block per socket. Blocks done here are deselected so that the main pass
// does not write them twice, and m_PreProgFlags_p remembers which ones
// PreProgVeriBlocksFlagRestore has to select again.
u32 StdNand::PreProgVeriBlocks() {
  if (!m_bb_mgr_p) return 0;
  const u32 n = m_bb_mgr_p->GetNumBlocksPreProg();
  if (static_cast<int>(n) <= 0) return 0;
  FlashProgAPI* api = m_flash_api_p;
  ose::dbgprintf("STDNAND::PreProgVeriBlocks()\n");
  SwitchToDie(0, nullptr);
  const u64 user_size = ParseDecimal(api->InfoStrGet(ProgAPIConst::INFO_USER_DATA_SIZE));

  const u32 bytes = m_RawPageBytes * m_PagesPerBlk;
  u8* data = static_cast<u8*>(api->MemAlloc(bytes));
  if (!data) {
    Err(553, __LINE__, "No Enough Memory!");
    return 0;
  }
  ImagePageInfo win;
  std::memset(&win, 0, sizeof win);
  win.beg_data_p = data;
  win.end_data_p = data + bytes - 1;
  win.num_sectors = 1;
  win.beg_offset_hi = 0;
  win.data_source = 0;
  win.stream_pos = STREAM_POS_NONE;

  u32 result = 0;
  for (u32 i = 0; i < m_bb_mgr_p->GetNumBlocksPreProg() && result == 0; ++i) {
    u32 phys[kDuts] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
    const u32 g = m_bb_mgr_p->GetPreProgBlock(i, phys);
    char text[96];
    std::snprintf(text, sizeof text, "PreProgVeriBlocks() LogicBlock %d, ImageSize 0x%X", static_cast<int>(g),
                  static_cast<u32>(user_size));
    api->EvtLogWrite(text);
    u64 addr = 0;
    u32 size = 0;
    SectorLocate(m_groups_p, g, &addr, &size);
    if (addr + size > user_size) {
      std::memset(data, 0xFF, bytes);
      // Programmed here, so the image's own pass must leave it alone too.
      if (api->SectorSelectGet(PROGRAM_SECTOR_OP, g)) {
        api->SectorSelectSet(PROGRAM_SECTOR_OP, g, false);
        if (m_PreProgFlags_p && i < m_PreProgFlagCount) m_PreProgFlags_p[i] = 1;
      }
    } else {
      if (!api->SectorSelectGet(PROGRAM_SECTOR_OP, g)) continue;
      // Table addresses count bus words, image offsets count bytes: address 0x10000 on a 16-bit
      // bus is offset 0x20000.
      u64 off = addr * m_DataWidth / 8;
      if (m_DataWidth % 8) {
        ose::dbgprintf("STDNAND::PreProgVeriBlocks() (m_DataWidth %% 0x08) != 0x00, maybe cause problem\n");
        off = m_DataWidth * addr / 8;
      }
      void* dest = data;
      const u32 want = size < bytes ? size : bytes;
      if (api->ImageBufGet(static_cast<u32>(off), &dest, want) < want) Err(552, __LINE__, "ImageBufGet Failed");
      api->SectorSelectSet(PROGRAM_SECTOR_OP, g, false);
      // The flags were sized by the count the scheme gave at initialisation.
      if (m_PreProgFlags_p && i < m_PreProgFlagCount) m_PreProgFlags_p[i] = 1;
    }
    if (api->SysEvtPoll()) {
      result = ALG_ABORTED;
      break;
    }
    win.first_sector = g;
    win.beg_offset = bytes * g;
    u32 die_blk[kDuts], die_idx[kDuts];
    // kNoBlock makes the call take phys as given, because GetPreProgBlock has already named
    // physical blocks.
    BlockNumTranslate(kNoBlock, phys, die_blk, die_idx);
    // Comes before the die loop, because SetChipECC walks the dies itself and ends on the last
    // one.
    SetChipECC(QueryExpOnChipECCState(static_cast<int>(g)));
    for (u32 d = 0; d < DieCount() && result == 0; ++d) {
      if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
      if (ProgramBlock_Std(win, g, die_blk)) result = ALG_PROGRAM_FAIL;
      else if (VerifyBlock_Std(win, g, die_blk)) result = ALG_VERIFY_FAIL;
    }
  }
  api->MemFree(data);
  if (result) return result;
  const u32 st = ProgStatusCheck();
  if (st) return st;
  SwitchToDie(0, nullptr);
  if (ResetDevice()) return ALG_PROGRAM_FAIL;
  ChipEnable(true);
  return 0;
}

// Reads the stored selection, one bit per block, since the scheme may have changed the live flags:
// block 19 is bit 3 of byte 2. Without the stored map, or past its end, the live flag answers.
bool StdNand::HostSelected(u32 blk) {
  if (!m_HostSelection_p || blk >= m_ImgBlocks)
    return m_flash_api_p->SectorSelectGet(PROGRAM_SECTOR_OP, blk + m_SectorBase);
  return ((m_HostSelection_p[blk / 8] >> (blk % 8)) & 1) != 0;
}

bool StdNand::IsPreProgBlock(u32 blk) {
  for (u32 i = 0; i < m_bb_mgr_p->GetNumBlocksPreProg(); ++i) {
    u32 phys[kDuts] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
    if (m_bb_mgr_p->GetPreProgBlock(i, phys) == blk) return true;
  }
  return false;
}

namespace {
// Ranges a scheme may name as left out by design; more are not looked at.
constexpr u32 kMaxLeftOut = 32;

// Comparing the bytes with themselves one place on proves each equal to the one before, so with
// the first at 0xFF all are. Zero length counts as blank.
bool Blank(const u8* p, u32 n) { return !n || (p[0] == 0xFF && (n == 1 || std::memcmp(p, p + 1, n - 1) == 0)); }

// The range of `r` that holds page `page` of block `blk`, or -1.
int LeftOutIndex(const BadBlockMgr::ImageLeftOut* r, u32 n, u32 blk, u32 page) {
  for (u32 k = 0; k < n; ++k) {
    // 64-bit sums keep a range with a huge count from wrapping: first block 8 with 0xFFFFFFFF
    // blocks ends at 0x100000007 and not at 7.
    const u64 b0 = r[k].first_block, p0 = r[k].first_page;
    if (blk >= b0 && blk < b0 + r[k].blocks && page >= p0 && page < p0 + r[k].pages) return static_cast<int>(k);
  }
  return -1;
}
}  // namespace

// Looks for the first page of host-selected data that will not be programmed, and notes which
// by-design ranges hold data. The page comes back in found_blk and found_page, with kNoBlock for
// none; the answer is false only when the page buffer could not be had.
bool StdNand::ImageScan(u32 limit, u32* found_blk, u32* found_page) {
  FlashProgAPI* api = m_flash_api_p;
  *found_blk = kNoBlock;
  *found_page = 0;
  BadBlockMgr::ImageLeftOut design[kMaxLeftOut];
  u32 designs = 0;
  while (designs < kMaxLeftOut && m_bb_mgr_p->ImageLeftOutByDesign(designs, &design[designs])) ++designs;
  bool noted[kMaxLeftOut] = {};
  // Bytes past the host's image read as erased: nothing to read there.
  const u64 user_size = ParseDecimal(api->InfoStrGet(ProgAPIConst::INFO_USER_DATA_SIZE));
  const u32 raw = m_RawPageBytes;
  u8* page = nullptr;
  for (u32 b = 0; b < m_ImgBlocks && *found_blk == kNoBlock; ++b) {
    u64 addr = 0;
    u32 size = 0;
    SectorLocate(m_groups_p, b, &addr, &size);
    const u64 at = addr * m_DataWidth / 8;
    if (!size || at >= user_size) break;
    // Blocks the host left out are its own to name; data the host selected is
    // lost past the program count or where the scheme took it out.
    if (!HostSelected(b)) continue;
    const bool selected = api->SectorSelectGet(PROGRAM_SECTOR_OP, b + m_SectorBase);
    // Data is lost in two ways. With limit 1000, block 1003 is still selected but lies past the
    // program count, while block 20 may be selected by the host and yet deselected by the scheme.
    bool dropped = selected ? b >= limit : SchemeDeselected(b);
    bool by_design = false;
    for (u32 k = 0; k < designs && !by_design; ++k)
      by_design = b >= design[k].first_block && u64{b} < u64{design[k].first_block} + design[k].blocks;
    if (!dropped && !by_design) continue;
    // The scheme programs its pre-program blocks itself, wherever they lie,
    // but only those still selected.
    if (dropped && selected && IsPreProgBlock(b)) dropped = false;
    if (!dropped && !by_design) continue;
    if (!page && !(page = static_cast<u8*>(api->MemAlloc(raw)))) {
      Err(553, __LINE__, "No Enough Memory!");
      return false;
    }
    const u64 end = at + (size < static_cast<u64>(raw) * m_PagesPerBlk ? size : static_cast<u64>(raw) * m_PagesPerBlk);
    for (u32 p = 0; p < m_PagesPerBlk; ++p) {
      const int k = LeftOutIndex(design, designs, b, p);
      // Outside the by-design ranges a page matters if its block is dropped. Inside one it is read
      // only until that range is known to hold data, as one such page is enough.
      if (k < 0 ? !dropped : noted[k]) continue;
      const u64 off = at + static_cast<u64>(p) * raw;
      if (off >= user_size || off >= end || off > 0xFFFFFFFFu) break;
      const u64 left = (user_size < end ? user_size : end) - off;
      const u32 want = static_cast<u32>(left < raw ? left : raw);
      // Refilled for each page so that the tail of a short last page reads as erased: with 100
      // bytes left of 2112, bytes 100 to 2111 stay 0xFF.
      std::memset(page, 0xFF, raw);
      void* dest = page;
      if (api->ImageBufGet(static_cast<u32>(off), &dest, want) < want) Err(552, __LINE__, "ImageBufGet Failed");
      if (Blank(page, raw)) continue;
      if (k >= 0) {
        noted[k] = true;
        continue;
      }
      *found_blk = b;
      *found_page = p;
      break;
    }
  }
  api->MemFree(page);
  // One line per range that holds image data, for the host's summary; once a
  // power cycle.
  for (u32 k = 0; k < designs && !m_LeftOutNoted; ++k) {
    if (!noted[k]) continue;
    const BadBlockMgr::ImageLeftOut& r = design[k];
    // Written so that a huge page count cannot overflow: with 64 pages per block and first_page
    // 60, a count of 0xFFFFFFFF gives last page 63 and a count of 2 gives 61. A noted range starts
    // inside the block, so the subtraction does not wrap.
    const u32 last_page = r.pages > m_PagesPerBlk - r.first_page ? m_PagesPerBlk - 1 : r.first_page + r.pages - 1;
    char line[192];
    std::snprintf(line, sizeof line, "%sblocks %u-%u, pages %u-%u: %s\n", kLeftOutByDesignLead,
                  static_cast<unsigned>(r.first_block), static_cast<unsigned>(r.first_block + r.blocks - 1),
                  static_cast<unsigned>(r.first_page), static_cast<unsigned>(last_page), r.reason ? r.reason : "");
    api->EvtLogWrite(line);
  }
  // Set even if no range held data, so that the later scan for UnprogrammedImageCheck does not
  // write the lines again.
  m_LeftOutNoted = true;
  return true;
}

// At power-up, before any operation: the host learns which image data the
// scheme leaves out by design before it judges the program selection.
void StdNand::ImageLeftOutNote() {
  if (!m_flash_api_p || !m_bb_mgr_p || m_LeftOutNoted) return;
  if (!(theLM_Phapi.ActiveDUTMaskGet() & 0xF)) return;
  u32 blk = 0, page = 0;
  // kNoBlock as the limit leaves the program count out of the scan. The block found is not used,
  // as refusing the job is up to UnprogrammedImageCheck.
  ImageScan(kNoBlock, &blk, &page);
}

u32 StdNand::UnprogrammedImageCheck(DEV_OP_E op, u32 limit, u32 fail) {
  // Decided once and then answered from m_ImageTailRefused, so the host sees one report while a
  // later caller still gets its own fail code.
  if (m_ImageTailChecked) return m_ImageTailRefused ? fail : 0;
  m_ImageTailChecked = true;
  FlashProgAPI* api = m_flash_api_p;
  if (!api || !m_bb_mgr_p) return 0;
  // A job the scheme already refused on every socket programs nothing anyway.
  if (!(theLM_Phapi.ActiveDUTMaskGet() & 0xF)) return 0;
  u32 found_blk = kNoBlock, found_page = 0;
  if (!ImageScan(limit, &found_blk, &found_page) || found_blk == kNoBlock) return 0;
  m_ImageTailRefused = true;
  char text[160];
  int n = std::snprintf(text, sizeof text, "Image data in block %u page %u: the bad block handling ",
                        static_cast<unsigned>(found_blk), static_cast<unsigned>(found_page));
  if (n > 0 && static_cast<size_t>(n) < sizeof text) {
    const size_t room = sizeof text - static_cast<size_t>(n);
    if (found_blk < limit)
      std::snprintf(text + n, room, "takes block %u out of the program selection", static_cast<unsigned>(found_blk));
    else if (limit)
      std::snprintf(text + n, room, "programs blocks 0 to %u only", static_cast<unsigned>(limit - 1));
    else
      std::snprintf(text + n, room, "programs no blocks");
  }
  Err(41, __LINE__, text);
  // The host takes the event-log line before a report as its reason.
  char line[164];
  std::snprintf(line, sizeof line, "%s\n", text);
  api->EvtLogWrite(line);
  // Charged to each active socket at the address of the lost page; fail is returned even if
  // MisCompare would let the run go on.
  MisCompare(op, static_cast<u8>(theLM_Phapi.ActiveDUTMaskGet() & 0xF), DeviceAddrCompute(found_blk, found_page), 0);
  return fail;
}

u32 StdNand::PreProgVeriBlocksFlagRestore() {
  if (!m_bb_mgr_p) return 0;
  u32 n = 0;
  for (u32 i = 0; i < (n = m_bb_mgr_p->GetNumBlocksPreProg()); ++i) {
    u32 phys[kDuts] = {kNoBlock, kNoBlock, kNoBlock, kNoBlock};
    const u32 g = m_bb_mgr_p->GetPreProgBlock(i, phys);
    // Only blocks that PreProgVeriBlocks flagged are selected again, and each flag is cleared, so
    // a second call changes nothing. The method returns the number of blocks listed, not of those
    // restored.
    if (g < m_ImgBlocks && m_PreProgFlags_p && i < m_PreProgFlagCount && m_PreProgFlags_p[i]) {
      m_flash_api_p->SectorSelectSet(PROGRAM_SECTOR_OP, g, true);
      m_PreProgFlags_p[i] = 0;
    }
  }
  return n;
}

// ---------------------------------------------------------------- image marks

void StdNand::CheckImageBadBlkmark(u32 words, u8** data, BadBlockMgr::DATA_MODE_E mode, u32 blk, u32 page,
                                   const u16* codes, const ImagePageInfo* window) {
  if (m_bProgDone || words <= m_MainWords || !data) return;
  FlashProgAPI* api = m_flash_api_p;
  const u32 wb = m_DataWidth / 8 ? m_DataWidth / 8 : 1;
  const u32 spare_words = words - m_MainWords;
  // In common mode slot 3 alone is looked at; per-socket mode goes through all four.
  const int first = mode == BadBlockMgr::DATA_MODE_PER_DUT ? 0 : 3;
  for (int slot = first; slot < kDuts; ++slot) {
    const u8* p = data[slot];
    if (!p) continue;
    // Data that does not lie in the image window is passed over. end_data_p is inclusive, so the
    // last byte is compared: 2112 one-byte words end at p + 2111.
    if (window && (p < window->beg_data_p || p + words * wb - 1 > window->end_data_p)) continue;
    const u8* spare = p + m_MainWords * wb;
    char text[160];
    if (codes) {
      // The codes run in step with the spare words. An erased good code settles the page as fine
      // and a programmed bad code as wrong, while a programmed good code keeps the search going.
      // Without a verdict by the end, the page passes only if some bad code was found erased.
      bool good = false, bad = false, evaluated_bad = false;
      u32 k = 0;
      for (; k < spare_words && codes[k] != SPECIAL_BBMARK_END; ++k) {
        const u16 c = codes[k];
        // On a 16-bit bus the first byte of a word is its high byte, as in PageProgramGang; on 8
        // bits both names mean the same byte.
        const u8 b0 = spare[k * wb], b1 = wb == 2 ? spare[k * wb + 1] : b0;
        bool erased;
        if (c == SPECIAL_BBMARK_WORD_GOOD || c == SPECIAL_BBMARK_WORD_BAD) erased = b0 == 0xFF && b1 == 0xFF;
        else if (c == SPECIAL_BBMARK_LOW_GOOD || c == SPECIAL_BBMARK_LOW_BAD) erased = b1 == 0xFF;
        else if (c == SPECIAL_BBMARK_HIGH_GOOD || c == SPECIAL_BBMARK_HIGH_BAD) erased = b0 == 0xFF;
        else continue;
        const bool is_good = c == SPECIAL_BBMARK_WORD_GOOD || c == SPECIAL_BBMARK_LOW_GOOD || c == SPECIAL_BBMARK_HIGH_GOOD;
        if (is_good && erased) {
          good = true;
          break;
        }
        if (!is_good) {
          if (!erased) {
            bad = true;
            break;
          }
          evaluated_bad = true;
        }
      }
      // A LOW_GOOD code followed by the end code, on spare bytes FF 00, leaves all three flags
      // false, so the error is logged with i = 1.
      if (good || (!bad && evaluated_bad)) continue;
      if (mode == BadBlockMgr::DATA_MODE_PER_DUT)
        std::snprintf(text, sizeof text, "Datafile has invalid bad block mark: blk=%d, page=%d skt=%d BBmark != NULL i =  %d\n",
                      static_cast<int>(blk), static_cast<int>(page), 4 - slot, static_cast<int>(k));
      else
        std::snprintf(text, sizeof text, "Datafile has invalid bad block mark: blk=%d, page=%d BBmark != NULL i =  %d\n",
                      static_cast<int>(blk), static_cast<int>(page), static_cast<int>(k));
      api->EvtLogWrite(text);
      Err(553, __LINE__, text);
      continue;
    }
    bool ok = true;
    u32 adjusted = 0;
    if (m_DataWidth == 8) {
      ok = m_BadBlkmarkOffset >= spare_words || spare[m_BadBlkmarkOffset] == 0xFF;
    } else if (!m_Mark16Bit) {
      if (m_BadBlkmarkOffset < spare_words) {
        const u16 w = static_cast<u16>(spare[2 * m_BadBlkmarkOffset] << 8 | spare[2 * m_BadBlkmarkOffset + 1]);
        // Bits set in m_BBMarkCompMask do not count: with 0xFF00, word 0x12FF passes and 0x12FE
        // fails.
        ok = (w | m_BBMarkCompMask) == 0xFFFF;
      }
    } else {
      // Here a single byte decides. With offset 0 it is byte 1 if the option is set and byte 0 if
      // not.
      adjusted = 2 * m_BadBlkmarkOffset + (api->OptionFlagGet(ProgAPIConst::OPTION_WORDS_IN_MODULE_ORDER) ? 1 : 0);
      ok = adjusted >= spare_words * wb || spare[adjusted] == 0xFF;
    }
    if (ok) continue;
    std::snprintf(text, sizeof text, "Datafile has invalid bad block mark: blk=%d, page=%d\n", static_cast<int>(blk),
                  static_cast<int>(page));
    api->EvtLogWrite(text);
    std::snprintf(text, sizeof text,
                  "m_DataWidth = %d, m_bUse8BitBadBlockMarking = %d, adjustedBBMarkOffset = %d, m_BadBlkmarkOffset = %d\n",
                  m_DataWidth, m_Mark16Bit ? 1 : 0, static_cast<int>(adjusted), static_cast<int>(m_BadBlkmarkOffset));
    api->EvtLogWrite(text);
    Err(553, __LINE__, text);
  }
}
