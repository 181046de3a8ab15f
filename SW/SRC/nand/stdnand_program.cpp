// Program paths: the operation the host calls window by window, the standard
// (processor-driven) and sequencer block paths, the program status checks, the
// free-page analysis and the helpers the verify and blank-check paths share.
#include <cstring>

#include "ByteOrder.h"
#include "HwAccess.h"
#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"
#include "nand/NANDAPI.h"
#include "ose.h"
#include "stdnand.h"

using namespace AlgorithmTypes;

namespace {
const char kFile[] = "..\\stdnand_program";
}

// ---------------------------------------------------------------- shared helpers

bool StdNand::StdPathForced() const {
  // The pointer test comes before the call through it. A false answer therefore also tells callers
  // that m_nand_api_p is valid, which the sequencer paths rely on.
  return (m_parms_p->reserved4 & 0x4u) != 0 || !m_nand_api_p || !m_nand_api_p->SpeedUpInstalled();
}

// Returns the block after the last one to handle. First sector 1000 with 100 sectors and a limit
// of 1024 gives 1024; the 64-bit sum keeps a large window from wrapping.
u32 StdNand::BlockRangeEnd(const ImagePageInfo& info, u32 limit) const {
  const u64 end = static_cast<u64>(info.first_sector) + info.num_sectors;
  return end < limit ? static_cast<u32>(end) : limit;
}

// Answers which sockets have data for a page: 0 for none, 0xFF when no active socket lacks data,
// otherwise the socket bits. With data for sockets 0 and 1, active mask 0x7 gives 0x3, but active
// mask 0x3 gives 0xFF.
u8 StdNand::CheckDutlife(BadBlockMgr::DATA_MODE_E mode, unsigned char* data[4]) {
  if (mode == BadBlockMgr::DATA_MODE_COMMON) return data[0] ? 0xFF : 0;
  u8 present = 0;
  for (int i = 0; i < kDuts; ++i)
    if (data[i]) present |= static_cast<u8>(1u << i);
  if (present == 0xF) return 0xFF;
  if (!present) return 0;
  const u8 active = static_cast<u8>(theLM_Phapi.ActiveDUTMaskGet() & 0xF);
  const u8 m = static_cast<u8>(active & present);
  return m == active ? 0xFF : m;
}

// Builds the address cycles for four sockets at once: each word is one cycle and each of its bytes
// belongs to one socket, so sockets may use different blocks. Block 5, page 3 with 64 pages per
// block is row 0x143, sent as 0x43, 0x01, 0x00. A style above 7 leaves out untouched.
void StdNand::GenerateDevAddr(const u32* die_blk, u32 page, u32* out) {
  if (m_AleStyle > 7) return;
  // Styles 0 and 1 have one column cycle before the row, the others two. The column words stay 0,
  // the start of the page.
  const u32 first_row = m_AleStyle <= 1 ? 1 : 2;
  for (u32 k = 0; k < 5; ++k) out[k] = 0;
  for (int i = 0; i < kDuts; ++i) {
    const u32 row = die_blk[i] * m_PagesPerBlk + page;
    for (u32 k = 0; k < 3; ++k) out[first_row + k] |= ((row >> (8 * k)) & 0xFF) << (8 * i);
  }
}

void StdNand::PerDutWrite(u8* const* data, u32 words) {
  const bool w16 = m_DataWidth == 16;
  for (u32 w = 0; w < words; ++w) {
    u16 v[kDuts];
    // A socket without data gets all ones, which program nothing in NAND cells. Sixteen-bit image
    // words are stored high byte first.
    for (int i = 0; i < kDuts; ++i)
      v[i] = !data[i] ? 0xFFFF : (w16 ? bo::GetBE16(data[i] + 2 * w) : data[i][w]);
    m_nand_api_p->DataWriteSet(v);
  }
}

// Fetches the page's data from the bad block scheme and narrows the active sockets to those that
// have some. After PAGE_GO the caller must call PageFinish, or the sockets left out stay switched
// off for later pages; the other two answers need no such call.
StdNand::PagePrep StdNand::PagePrepare(ImagePageInfo& info, u32 blk, u32 page, const u32* die_blk, DEV_OP_E op,
                                       PageJob& pj) {
  pj.narrowed = false;
  pj.words = m_bb_mgr_p->NumWordsProgPerPageGet(blk, page);
  pj.mode = BadBlockMgr::DATA_MODE_COMMON;
  for (u8*& d : pj.data) d = nullptr;
  m_bb_mgr_p->PageDataGet(blk, page, pj.mode, pj.data, info);
  if (!DropOutsideDuts(blk, page, die_blk, pj.mode, pj.data, op)) return PAGE_NO_SOCKET;
  // The mask turns the "all" answer 0xFF into 0xF, which needs no narrowing.
  const u8 live = CheckDutlife(pj.mode, pj.data) & 0xF;
  if (!live) return PAGE_SKIP;
  if (live != 0xF) {
    pj.narrowed = true;
    if (!SetDutsState(live)) {
      PageFinish(pj);
      return PAGE_SKIP;
    }
  }
  // Image marks are looked at while programming and until m_bProgDone is set, which Program_Std
  // does after a successful run.
  if (op == DEV_OP_PROGRAM && m_CheckImageMarks && !m_bProgDone) {
    const int n = GetBBMarkPages(static_cast<int>(blk));
    for (int j = 0; j < n; ++j) {
      if (static_cast<u32>(GetRealBBMarkPage(static_cast<int>(blk), j)) != page) continue;
      // The scheme's own mark codes win over the small-page table for 16-bit parts; with neither,
      // codes stays null.
      const u16* codes = nullptr;
      if (m_bb_mgr_p->HasSpecialBBmark()) codes = m_bb_mgr_p->GetSpecialBBmark();
      else if (m_DataWidth == 16 && pj.words < 1024) codes = default_BBmark_16bitsmallpage;
      CheckImageBadBlkmark(pj.words, pj.data, pj.mode, blk, page, codes, &info);
      break;
    }
  }
  return PAGE_GO;
}

// Clearing the flag makes a second call for the same page do nothing.
void StdNand::PageFinish(PageJob& pj) {
  if (pj.narrowed) SetDutsState(0xFF);
  pj.narrowed = false;
}

// ---------------------------------------------------------------- free pages

u32 StdNand::CheckBlockFreePages(ImagePageInfo& info, u32 blk) {
  if (m_FreeAnalysisBlk > blk) {
    ++m_FreeAnalysisBlk;
    return 1;
  }
  m_FreeAnalysisBlk = blk;
  // Needs one of the two skip options, the bitmap and a block inside the image; otherwise nothing
  // is analysed.
  if (!(m_SkipFreePages || m_SkipLastFreeSpace) || !m_pPageFreeStatus || blk >= m_ImgBlocks) return 1;
  const u32 wb = WordBytes();
  for (u32 p = 0; p < m_PagesPerBlk; ++p) {
    const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(blk, p);
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
    u8* data[kDuts] = {nullptr, nullptr, nullptr, nullptr};
    m_bb_mgr_p->PageDataGet(blk, p, mode, data, info);
    // A page counts as free only when one common buffer serves the sockets. Per-socket pages and
    // pages without data keep their bit unchanged.
    if (mode != BadBlockMgr::DATA_MODE_COMMON || !data[0]) continue;
    const u32 n = (words * wb) & 0xFFFF;
    bool free = true;
    for (u32 k = 0; k < n && free; ++k) free = data[0][k] == 0xFF;
    // One bit per page over the whole image: block 2, page 5 with 64 pages per block is bit 133,
    // that is byte 16, bit 5.
    const u32 bit = blk * m_PagesPerBlk + p;
    if (free) m_pPageFreeStatus[bit / 8] |= static_cast<u8>(1u << (bit % 8));
  }
  if (m_SkipLastFreeSpace && m_pBlockLastFreeSpaceBgnPage) {
    // Walks back from the last page as long as pages are free. With pages 60 to 63 free and 59
    // used, the entry ends at 60; if the last page is used, the entry is not written.
    for (u32 p = m_PagesPerBlk; p-- > 0;) {
      const u32 bit = blk * m_PagesPerBlk + p;
      if (!((m_pPageFreeStatus[bit / 8] >> (bit % 8)) & 1)) break;
      m_pBlockLastFreeSpaceBgnPage[blk] = static_cast<u16>(p);
    }
  }
  return 1;
}

namespace {
// skip_free takes precedence and tests the page's own bit; otherwise pages from the start of the
// block's free tail onwards are skipped. Blocks beyond the image, or a missing table, never cause
// a skip.
bool FreeSkip(bool skip_free, bool skip_last, const u8* bits, const u16* last, u32 blk, u32 ppb, u32 img_blocks,
              u32 page) {
  if (blk >= img_blocks) return false;
  if (skip_free) {
    const u32 bit = blk * ppb + page;
    return bits && ((bits[bit / 8] >> (bit % 8)) & 1);
  }
  return skip_last && last && last[blk] <= page;
}
}  // namespace

// ---------------------------------------------------------------- status

u32 StdNand::GetProgResult(u32 blk, u32*, u32 page) {
  // Status must show ready, not write-protected (0x80) and no failure (bit 0 clear). With
  // m_ReadyMask 0x40 the expected value is 0xC0 and the mask 0xFF3E, where set bits are ignored.
  const u16 expect = static_cast<u16>(m_ReadyMask | 0x80);
  CompareDataSet(expect);
  CompareMaskSet(static_cast<u16>(~(m_ReadyMask | 0x81)));
  u16 mask = 0;
  if (StdPathForced()) {
    if (m_uSdelayBusyPoll) Spin(m_uSdelayBusyPoll * 10);
    CmdCycle(0x70);
    const u32 polls = m_parms_p->prog_poll_count;
    for (u32 i = 0; i < polls; ++i) {
      mask = GangRead();
      if (!mask) return 0;
      // Bit 1 of reserved4 marks parts that get the status command again before each further read.
      if (m_parms_p->reserved4 & 0x2u) CmdCycle(0x70);
      Spin(10);
    }
  } else {
    mask = m_nand_api_p->SM_ProgData_GetResult();
    // The sequencer compares with the compare mask (verify while programming).
    CompareMaskSet(BusCompareMask());
    // True when the sequencer has a page outstanding that it also compared. The flag is cleared at
    // once so that one page's result is not judged twice.
    const bool compared = m_SeqProgPending && m_VerifyAfterProg;
    m_SeqProgPending = false;
    if (!mask && compared) {
      // The page programmed last was compared too: its result is judged like a
      // separate verify's, since that verify is then skipped.
      const u32 shown = m_SeqProgPage;
      const u8 res = m_nand_api_p->SM_VerData_GetResult();
      // ProcessVerifyBitFail decides which of the reported sockets really fail; 0 accepts the
      // page.
      const u16 m = res ? ProcessVerifyBitFail(blk, shown, res, nullptr) : 0;
      if (m) {
        ose::dbgprintf("Verify fail, blk %d, page %d \n", static_cast<int>(blk), static_cast<int>(shown));
        SequencerTimeoutNote("verifying", m);
        // Reported under m_SeqProgPage, not page: the caller is already preparing the next page,
        // so while it stands at page 7 the result may belong to page 6.
        if (!MisCompare(DEV_OP_VERIFY, static_cast<u8>(m & 0xFF), DeviceAddrCompute(blk, shown), CompareDataGet()))
          return ALG_PROGRAM_FAIL;
      }
    }
    if (!mask) return 0;
  }
  if (!mask) return 0;
  ose::dbgprintf("Program fail, log_blk %d, page %d \n", static_cast<int>(blk), static_cast<int>(page));
  if (!StdPathForced()) SequencerTimeoutNote("programming", mask);
  // When MisCompare lets the work go on, the failure counts as handled and programming continues.
  return MisCompare(DEV_OP_PROGRAM, static_cast<u8>(mask & 0xFF), DeviceAddrCompute(blk, page), expect)
             ? 0u : u32{ALG_PROGRAM_FAIL};
}

// Collects the status of the last program command at the end of a run. It drives the bus from the
// processor on every path, so the sequencer's switch mask has to be reset beforehand. The block is
// not known here and failures are reported at address 0.
u32 StdNand::ProgStatusCheck() {
  const u16 expect = static_cast<u16>(m_ReadyMask | 0x80);
  CmdCycle(0x70);
  CompareDataSet(expect);
  CompareMaskSet(static_cast<u16>(~(m_ReadyMask | 0x81)));
  u16 mask = 0;
  for (u32 i = 0; i < m_parms_p->prog_poll_count; ++i) {
    mask = GangRead();
    if (!mask) return 0;
    if (m_parms_p->reserved4 & 0x2u) CmdCycle(0x70);
    Spin(10);
  }
  if (!mask) return 0;
  return MisCompare(DEV_OP_PROGRAM, static_cast<u8>(mask & 0xFF), 0, expect) ? 0u : u32{ALG_PROGRAM_FAIL};
}

// ---------------------------------------------------------------- Program

u32 StdNand::Program(ImagePageInfo& info) {
  FlashProgAPI* api = m_flash_api_p;
  if (!api || !m_bb_mgr_p) {
    LM_Phapi::ExcErrorMsg(32, __LINE__, kFile, "Program before initialisation");
    return ALG_PROGRAM_FAIL;
  }
  // With every socket failed nothing can be programmed: never a pass.
  if (!(theLM_Phapi.ActiveDUTMaskGet() & 0xF)) return ALG_PROGRAM_FAIL;
  // Before anything of the first program (marks, fills, pre-programmed blocks).
  if (const u32 refused = UnprogrammedImageCheck(DEV_OP_PROGRAM, m_bb_mgr_p->NumBlocksProgGet(), ALG_PROGRAM_FAIL))
    return refused;
  SwitchToDie(0, nullptr);
  // Bit 0 is set at power-up and cleared at the end of this method, so the steps under first run
  // before the first window's data and not again for later windows.
  const bool first = (m_FirstProgFlags & 1) != 0;
  if (first && m_MarkBadAnswer == BadBlockMgr::MARKBAD_WRITE) WriteNewBadBlocks();
  if (ResetDevice()) return ALG_PROGRAM_FAIL;
  ChipEnable(true);
  if (first) {
    m_FreeAnalysisBlk = 0;
    // Either the host's setting or the bad block scheme can ask for the fill; a setting other than
    // 1 does not.
    u32 fill = 0;
    api->SFValueGet("Fill bad block with zero", &fill);
    if (m_bb_mgr_p->FillBadBlocksWithZeros() == 1) fill = 1;
    if (fill == 1) FillBadBlock();
    u32 id = 0;
    if (api->SFValueGet("Bad block handling type", &id) && id == 0x58) MarkBadBlock();
    const u32 r = PreProgVeriBlocks();
    if (r) return r;
  }
  // StdPathForced must be asked first, since the streaming and sequencer paths use m_nand_api_p
  // without a test.
  u32 r = StdPathForced() ? Program_Std(info) : QVPathTaken(info) ? PV_QV(info, DEV_OP_PROGRAM) : Program_SM(info);
  if (r == 0 && HasOTPArea()) r = ProgramOTP(info);
  if (r == 0 && ResetDevice()) r = ALG_PROGRAM_FAIL;
  m_FirstProgFlags &= static_cast<u8>(~1u);
  return r;
}

// Programs the selected blocks of the window on each die that exists. A page's status is normally
// collected just before the next page is sent, so data is prepared while the device is busy.
u32 StdNand::Program_Std(ImagePageInfo& info) {
  FlashProgAPI* api = m_flash_api_p;
  const u32 first = info.first_sector;
  const u32 end = BlockRangeEnd(info, m_bb_mgr_p->NumBlocksProgGet());
  ose::dbgprintf("StdNand::Program() blk %d to %d (same as paging end block) \n", static_cast<int>(first),
                 static_cast<int>(first + info.num_sectors - 1));
  u32 r = ResetDevice() ? u32{ALG_PROGRAM_FAIL} : 0u;
  ChipEnable(true);
  // Lets PagePrepare look at the image's bad block marks during this run; set again only when the
  // run has succeeded.
  m_bProgDone = false;
  for (u32 b = first; b < end && r == 0; ++b) {
    if (api->SysEvtPoll()) {
      r = ALG_ABORTED;
      break;
    }
    if (!api->SectorSelectGet(PROGRAM_SECTOR_OP, b + m_SectorBase)) continue;
    u32 phys[kDuts], die_blk[kDuts], die_idx[kDuts];
    BlockNumTranslate(b, phys, die_blk, die_idx);
    SetChipECC(QueryExpOnChipECCState(static_cast<int>(b)));
    for (u32 d = 0; d < DieCount(); ++d) {
      // The break leaves the die loop alone; the block loop then ends because r is no longer 0.
      if (CheckDieExist(d, die_idx) && SwitchToDie(d, die_idx) && ProgramBlock_Std(info, b, die_blk)) {
        r = ALG_PROGRAM_FAIL;
        break;
      }
    }
  }
  // The last page sent has no successor to collect its status, so it is done here, before the
  // reset.
  if (r == 0) r = ProgStatusCheck();
  if (ResetDevice()) r = ALG_PROGRAM_FAIL;
  if (r == 0) m_bProgDone = true;
  return r;
}

u32 StdNand::ProgramBlock_Std(ImagePageInfo& info, u32 blk, u32* die_blk) {
  CheckBlockFreePages(info, blk);
  const int polls = static_cast<int>(m_parms_p->prog_poll_count);
  u32 r = 0;
  for (u32 page = 0; page < m_PagesPerBlk && r == 0; ++page) {
    if (FreeSkip(m_SkipFreePages, m_SkipLastFreeSpace, m_pPageFreeStatus, m_pBlockLastFreeSpaceBgnPage, blk,
                 m_PagesPerBlk, m_ImgBlocks, page))
      continue;
    PageJob pj;
    const PagePrep prep = PagePrepare(info, blk, page, die_blk, DEV_OP_PROGRAM, pj);
    // Nothing was narrowed for this answer, so returning without PageFinish leaves no socket
    // switched off.
    if (prep == PAGE_NO_SOCKET) return ALG_PROGRAM_FAIL;
    if (prep == PAGE_SKIP) continue;
    // Waits for the page before this one. Its status has to be read before the new 0x80 sequence
    // is sent.
    r = GetProgResult(blk, die_blk, page);
    // Any nonzero value ends the block; Program_Std turns it into ALG_PROGRAM_FAIL.
    if (r == 0 && BlkAddSet(0x80, false, blk, die_blk, page, polls, false)) r = 2;
    if (r == 0) {
      if (pj.mode == BadBlockMgr::DATA_MODE_COMMON) PageProgramGang(pj.data[0], pj.words);
      else PerDutWrite(pj.data, pj.words);
      // 0x10 starts the programming of the loaded page; until then the device has only buffered
      // the data.
      CmdCycle(0x10);
      Spin(10);
      // Bit 12 of reserved2 asks for the status right after each page instead of before the next
      // one.
      if (m_parms_p->reserved2 & 0x1000u) r = GetProgResult(blk, die_blk, page);
    }
    PageFinish(pj);
  }
  return r;
}

// The sequencer counterpart of Program_Std. The sequencer is cleared and told whether to compare
// while programming before the first block starts.
u32 StdNand::Program_SM(ImagePageInfo& info) {
  FlashProgAPI* api = m_flash_api_p;
  const u32 first = info.first_sector;
  const u32 end = BlockRangeEnd(info, m_bb_mgr_p->NumBlocksProgGet());
  ose::dbgprintf("StdNand::Program_SM() blk %d to %d (paging end block is %d) \n", static_cast<int>(first),
                 static_cast<int>(end) - 1, static_cast<int>(first + info.num_sectors - 1));
  if (first >= end) return 0;
  u32 r = ResetDevice() ? u32{ALG_PROGRAM_FAIL} : 0u;
  ChipEnable(true);
  if (r == 0 && api->SysEvtPoll()) r = ALG_ABORTED;
  NANDHardwareAPI* hwa = m_nand_api_p;
  GangRead();
  hwa->SM_Clear();
  hwa->SM_SetInterleavedVerify(m_VerifyAfterProg);
  CompareMaskSet(BusCompareMask());
  for (u32 b = first; b < end && r == 0; ++b) {
    if (api->SysEvtPoll()) {
      r = ALG_ABORTED;
      break;
    }
    if (!api->SectorSelectGet(PROGRAM_SECTOR_OP, b)) continue;
    u32 phys[kDuts], die_blk[kDuts], die_idx[kDuts];
    BlockNumTranslate(b, phys, die_blk, die_idx);
    // The processor switches dies, so the switch mask is taken back first; ProgramBlock_SM sets it
    // again for its pages.
    hwa->SM_ResetSwitchMask();
    SetChipECC(QueryExpOnChipECCState(static_cast<int>(b)));
    for (u32 d = 0; d < DieCount(); ++d) {
      if (CheckDieExist(d, die_idx) && SwitchToDie(d, die_idx) && ProgramBlock_SM(info, b, die_blk)) {
        r = ALG_PROGRAM_FAIL;
        break;
      }
    }
  }
  // The closing status check and reset are driven by the processor, which needs the bus back.
  hwa->SM_ResetSwitchMask();
  if (r == 0) r = ProgStatusCheck();
  if (ResetDevice()) r = ALG_PROGRAM_FAIL;
  return r;
}

// Programs a block with two alternating page buffers: the first page uses bank 0, the next bank 1,
// then bank 0 again. Pages that are skipped do not change the bank.
u32 StdNand::ProgramBlock_SM(ImagePageInfo& info, u32 blk, u32* die_blk) {
  NANDHardwareAPI* hwa = m_nand_api_p;
  CheckBlockFreePages(info, blk);
  const int polls = static_cast<int>(m_parms_p->prog_poll_count);
  const u32 wb = WordBytes();
  u32 bank = 0;
  u32 r = 0;
  m_SeqProgPending = false;
  // The limits are for the compare that runs along with programming, so they are not needed
  // without it.
  if (m_VerifyAfterProg) PageLimitsSet(blk, true);
  hwa->SM_SetSwitchMask(2, 1);
  for (u32 page = 0; page < m_PagesPerBlk && r == 0; ++page) {
    if (FreeSkip(m_SkipFreePages, m_SkipLastFreeSpace, m_pPageFreeStatus, m_pBlockLastFreeSpaceBgnPage, blk,
                 m_PagesPerBlk, m_ImgBlocks, page))
      continue;
    PageJob pj;
    const PagePrep prep = PagePrepare(info, blk, page, die_blk, DEV_OP_PROGRAM, pj);
    if (prep == PAGE_NO_SOCKET) {
      r = ALG_PROGRAM_FAIL;
      // Leaves by break, not return, so that the switch mask is still reset at the end.
      break;
    }
    if (prep == PAGE_SKIP) continue;
    u32 addr[5];
    GenerateDevAddr(die_blk, page, addr);
    hwa->SM_SetNandAddr(addr, bank);
    const bool common = pj.mode == BadBlockMgr::DATA_MODE_COMMON;
    // Loads one bank while the sequencer still programs the previous page from the other.
    if (common) hwa->CopyData2BRAM(pj.data[0], bank, pj.words * wb);
    // The new page is already in its bank, but must not start before the previous one has finished
    // and been judged.
    r = GetProgResult(blk, die_blk, page);
    if (r == 0) {
      if (common) {
        hwa->SM_DataWriteBuff8(pj.words, bank);
        // Tells the next GetProgResult call that a sequencer page is outstanding, and which one.
        m_SeqProgPending = true;
        m_SeqProgPage = page;
      } else {
        // Per-socket data does not fit the shared bank, so the processor writes the page itself.
        // It takes the bus, waits until the device is ready and hands the bus back, leaving no
        // sequencer result pending.
        hwa->SM_ResetSwitchMask();
        if (BlkAddSet(0x80, false, blk, die_blk, page, polls, false) == 0) {
          PerDutWrite(pj.data, pj.words);
          CmdCycle(0x10);
          Spin(10);
          BusyWait(polls, DEV_OP_PROGRAM, DeviceAddrCompute(blk, page), true);
        }
        hwa->SM_SetSwitchMask(2, 1);
      }
      bank ^= 1;
    }
    PageFinish(pj);
  }
  // Collects the status of the block's last page. The page number passed is one past the end, as
  // if another page were to follow.
  if (r == 0) r = GetProgResult(blk, die_blk, m_PagesPerBlk);
  hwa->SM_ResetSwitchMask();
  return r;
}
