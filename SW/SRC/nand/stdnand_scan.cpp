// Bad-block scan: the default style (factory marks or special-mark codes),
// and the page-check and table styles the scheme drives.
#include <cstdio>
#include <cstring>

#include "HwAccess.h"
#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"
#include "nand/NANDAPI.h"
#include "ose.h"
#include "stdnand.h"

using namespace AlgorithmTypes;

namespace {
const char kFile[] = "..\\stdnand_scan";

void Err(u32 code, u16 line, const char* text) { LM_Phapi::ExcErrorMsg(code, line, kFile, text); }

bool IsGood(u16 c) { return c == SPECIAL_BBMARK_WORD_GOOD || c == SPECIAL_BBMARK_LOW_GOOD || c == SPECIAL_BBMARK_HIGH_GOOD; }
bool IsBad(u16 c) { return c == SPECIAL_BBMARK_WORD_BAD || c == SPECIAL_BBMARK_LOW_BAD || c == SPECIAL_BBMARK_HIGH_BAD; }
// Compare mask of a code's word test: a set bit is not compared.
u16 CodeMask(u16 c) {
  // The low-byte codes mask out the upper byte, the high-byte codes the lower one, and the
  // remaining codes compare the full word.
  if (c == SPECIAL_BBMARK_LOW_GOOD || c == SPECIAL_BBMARK_LOW_BAD) return 0xFF00;
  if (c == SPECIAL_BBMARK_HIGH_GOOD || c == SPECIAL_BBMARK_HIGH_BAD) return 0x00FF;
  return 0;
}

// Mark-page answers, worked out once for the module's life.
int g_mark_pages = -1;
int g_real_mark_page[4] = {-1, -1, -1, -1};

// Zero-filled work buffers of `words` 16-bit words, released when the scan function returns by
// whatever path. count may not exceed 4, and a failed allocation leaves a null entry that the user
// must test for before the scan starts.
struct Buffers {
  FlashProgAPI* api;
  u16* p[4];
  int n;
  Buffers(FlashProgAPI* a, int count, u32 words) : api(a), p{}, n(count) {
    for (int i = 0; i < n; ++i) {
      p[i] = static_cast<u16*>(api->MemAlloc(words * 2));
      if (p[i]) std::memset(p[i], 0, words * 2);
    }
  }
  ~Buffers() {
    for (int i = 0; i < n; ++i) api->MemFree(p[i]);
  }
};
}  // namespace

// Counts the mark-page flags set in reserved4: 0x40 with 0x10 gives 2 pages. With none of the four
// flags set, two pages are checked.
int StdNand::GetBBMarkPages(int) {
  if (g_mark_pages < 0) {
    const u32 r4 = m_parms_p->reserved4;
    const u32 bits = r4 & (0x10u | 0x20u | 0x40u | 0x2000u);
    g_mark_pages = bits ? __builtin_popcount(bits) : 2;
  }
  return g_mark_pages;
}

// Turns the n-th mark check into a page number within the block. The candidates are tried in
// ascending page order, so with 0x40 and 0x10 set and 64 pages per block, n = 0 gives page 0 and n
// = 1 gives page 63.
int StdNand::GetRealBBMarkPage(int, int n) {
  if (n < 0 || n > 3) {
    ose::dbgprintf("GetRealBBMarkPage non right condition met!\n");
    return n;
  }
  if (g_real_mark_page[n] < 0) {
    const u32 r4 = m_parms_p->reserved4;
    if (!(r4 & (0x10u | 0x20u | 0x40u | 0x2000u))) {
      // Without flags the index is the page, so the default count of two checks pages 0 and 1.
      g_real_mark_page[n] = n;
    } else {
      const int ppb = static_cast<int>(m_PagesPerBlk);
      const struct {
        u32 bit;
        int page;
      } cand[4] = {{0x40u, 0}, {0x2000u, 1}, {0x20u, ppb - 2}, {0x10u, ppb - 1}};
      int k = 0;
      // Fallback when n is not below the number of flags set; the loop overwrites it once the n-th
      // flag is found.
      g_real_mark_page[n] = n;
      for (const auto& c : cand) {
        if (!(r4 & c.bit)) continue;
        if (k++ == n) {
          g_real_mark_page[n] = c.page;
          break;
        }
      }
    }
  }
  return g_real_mark_page[n];
}

// The map holds one byte per block with one bit per device: 0x05 means the block is bad on devices
// 0 and 2. A block or device out of range, or a map not yet present, answers false.
bool StdNand::IsBlockBad(u32 dut, u32 blk) {
  if (blk >= m_DevBlocks) {
    LM_Phapi::ExcErrorMsg(32, __LINE__, kFile, "assert failed: nBlockNum<m_DevBlocks");
    return false;
  }
  if (dut >= static_cast<u32>(kDuts) || !m_PrimaryBadBlockInfo_p) return false;
  return (m_PrimaryBadBlockInfo_p[blk] >> dut) & 1;
}

// The list must end within the words read; past them it is cut off (and
// reported when `what` names it).
const u16* StdNand::SpecialCodesEnd(const u16* codes, u32 words, const char* what) {
  for (u32 i = 0; i < words; ++i)
    if (codes[i] == SPECIAL_BBMARK_END) return codes + i;
  if (!what) return codes + words;
  char text[96];
  std::snprintf(text, sizeof text, "Parameter out of range: %s ", what);
  Err(553, __LINE__, text);
  return codes + words;
}

// Walks the code list in step with the words coming from the devices and returns a 4-bit mask of
// devices judged bad. A good code ANDs its result in, so a device must fail each of them to stay
// flagged; a bad code ORs its result in, so one hit is enough. For example, 0001 followed by a bad
// code giving 0100 yields 0101.
u16 StdNand::SpecialBBmarkCompare(const u16* codes) {
  const u16 saved = CompareMaskGet();
  bool flag = false;
  u32 v = 0;
  // When a flag value is configured, the words are compared with that value instead of the compare
  // data the caller set.
  if (m_flash_api_p->SFValueGet("Bad Block Flag Type", &v) && v) {
    if (m_flash_api_p->SFValueGet("Special BB flag", &v)) {
      CompareDataSet(static_cast<u16>(v));
      flag = true;
    } else {
      Err(552, __LINE__, "Cannot find Special BB mark");
    }
  }
  auto test = [&](u16 c) -> u16 {
    CompareMaskSet(CodeMask(c));
    u16 m = static_cast<u16>(GangRead() & 0xF);
    // With a flag value a match is what marks a device, so the mismatch bits are inverted: 0010
    // becomes 1101.
    if (flag) m = static_cast<u16>(~m & 0xF);
    return m;
  };
  const u16* end = codes ? SpecialCodesEnd(codes, m_SpareWords, nullptr) : codes;
  const u16* c = codes;
  u16 result = 0;
  bool decided = false;
  for (; c < end; ++c) {
    if (IsGood(*c) || IsBad(*c)) {
      result = test(*c);
      decided = true;
      break;
    }
    // A code that is neither good nor bad still uses up one word; without this read the later
    // codes would be tested against the wrong words.
    GangRead();
  }
  if (decided) {
    // If the first deciding code is a good one and no device failed it, the remaining words are
    // not read.
    if (IsGood(*c) && !result) {
      CompareMaskSet(saved);
      return 0;
    }
    for (++c; c < end; ++c) {
      if (IsGood(*c)) result &= test(*c);
      else if (IsBad(*c)) result |= test(*c);
      else GangRead();
      if (flag) {
        u16 live = 0;
        // Inversion can turn the quiet bit of an unused socket into a hit, so bits of sockets that
        // are not active are dropped. The numbering runs backwards: bit 0 belongs to socket 4 and
        // bit 3 to socket 1.
        for (int i = 0; i < kDuts; ++i)
          if (m_flash_api_p->SocketStateGet(static_cast<u16>(4 - i)) == ProgAPIConst::SOCKET_ACTIVE)
            live |= static_cast<u16>(1u << i);
        result &= live;
      }
      // An odd code acts as a stopping point once no device is flagged any more.
      if ((*c & 1) && !result) break;
    }
  }
  CompareMaskSet(saved);
  CompareDataSet(0xFFFF);
  return result;
}

// Brings one page to the point where GangRead can fetch its words; the caller loops over
// m_RawPageWords right afterwards. False means that addressing or the busy wait failed and that no
// data may be read. `table` changes just the log text.
bool StdNand::SchemePageRead(u32 blk, u32* die_blk, u32 page, bool table) {
  const int t = static_cast<int>(m_read_timeout);
  // With either of these bits set, the confirm command and the wait are issued here; otherwise
  // BlkAddSet is the whole sequence.
  if (m_parms_p->reserved2 & 0x11u) {
    if (BlkAddSet(0x00, false, blk, die_blk, page, t, false)) {
      ose::dbgprintf(table ? "BBMARK_TABLE BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, "
                             "m_read_timeout) != 0\n"
                           : "BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, "
                             "m_read_timeout) != 0\n");
      return false;
    }
    CmdCycle(0x30);
    if (BusyWait(t, DEV_OP_READ, DeviceAddrCompute(blk, page), true)) {
      ose::dbgprintf("BusyWait(m_read_timeout, READ, addr) != 0\n");
      return false;
    }
    // On NAND devices 0x00 returns the output to page data after the wait, so that the next reads
    // do not deliver status.
    CmdCycle(0x00);
    Spin(10);
    return true;
  }
  if (BlkAddSet(0x00, true, blk, die_blk, page, t, false)) {
    ose::dbgprintf(table ? "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpage, m_read_timeout) != 0\n"
                         : "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpageindex, "
                           "m_read_timeout) != 0\n");
    return false;
  }
  return true;
}

// Lets the scheme choose the pages: it names a block and page for each index, gets the raw page of
// the four devices, and decides whether to go on. Nothing is returned; the caller learns the
// outcome from BB_GetBadBlockInfo.
void StdNand::ScanTableStyle() {
  Buffers buf(m_flash_api_p, 4, m_RawPageWords);
  for (int i = 0; i < 4; ++i)
    if (!buf.p[i]) {
      Err(553, __LINE__, "No enough memory allocated\n");
      return;
    }
  const u32 limit = m_PagesPerBlk * m_DevBlocks;
  // The page count is asked for again on each pass, so the scheme may change it while it analyses.
  // The limit, pages per block times blocks, keeps the loop finite whatever it answers.
  for (u32 i = 0; i < limit && static_cast<int>(i) < m_bb_mgr_p->BB_TableGetNumPages(); ++i) {
    int blk = 0, page = 0;
    m_bb_mgr_p->BB_TableQueryPage(static_cast<int>(i), blk, page);
    if (blk < 0 || static_cast<u32>(blk) >= m_DevBlocks || page < 0 || static_cast<u32>(page) >= m_PagesPerBlk) {
      Err(40, __LINE__, "Parameter out of range: BB_TableQueryPage ");
      break;
    }
    u32 die_blk[kDuts], die_idx[kDuts];
    BlockNumTranslate(static_cast<u32>(blk), nullptr, die_blk, die_idx);
    SwitchToDie(die_idx[0], nullptr);
    if (!m_SafetyIDCheckOff) {
      char text[128];
      std::snprintf(text, sizeof text,
                    "StdNand::BadBlockMemUpdate() BBMARK_TABLE : ID read failed at pageindex=%d on socket(s): ",
                    static_cast<int>(i));
      if (!IDCheckNoDieSwitch(text)) break;
    }
    SwitchToDie(die_idx[0], nullptr);
    if (!SchemePageRead(static_cast<u32>(blk), die_blk, static_cast<u32>(page), true)) break;
    for (u32 w = 0; w < m_RawPageWords; ++w) {
      GangRead();
      // One GangRead clocks the devices together, then each device's word is picked up from its
      // own register. A device without a register delivers 0.
      for (int d = 0; d < kDuts; ++d) buf.p[d][w] = m_DieReadReg[d] ? hw::Rd16(m_DieReadReg[d]) : 0;
    }
    if (!m_bb_mgr_p->BB_TableAnalyzeResult(static_cast<int>(i), buf.p)) break;
  }
}

// Lets the hardware compare do the work: the scheme supplies expected data and masks for a page,
// and gets back a word-by-word list of which devices differed. As in the table style, the verdict
// is fetched by the caller.
void StdNand::ScanPageCheckStyle() {
  Buffers buf(m_flash_api_p, 3, m_RawPageWords);
  static const char* const kNoMem[3] = {"NO enough memory for pcompdata\n", "NO enough memory for pcompmask\n",
                                        "NO enough memory for pcompresult\n"};
  for (int i = 0; i < 3; ++i)
    if (!buf.p[i]) {
      Err(553, __LINE__, kNoMem[i]);
      return;
    }
  u16* expected = buf.p[0];
  u16* masks = buf.p[1];
  u16* results = buf.p[2];
  bool skip_id = false;
  bool go = true;
  for (u32 d = 0; d < DieCount() && go; ++d) {
    const NandDieInfo& die = m_DieInfo_p[d];
    for (u32 blk = die.die_first_blk; blk <= die.die_last_blk && blk < m_DevBlocks && go; ++blk) {
      if (skip_id) {
        skip_id = false;
      } else if (!m_SafetyIDCheckOff) {
        // These devices get a chip-enable toggle before the ID is read.
        if (m_parms_p->reserved2 & 0x20000u) {
          ChipEnable(false);
          ChipEnable(true);
        }
        char text[128];
        std::snprintf(text, sizeof text,
                      "StdNand::BadBlockMemUpdate() BBMARK_PAGECHECK: ID read failed at blk=%d on socket(s): ",
                      static_cast<int>(blk));
        // A device that no longer answers ends the scan, not only this die's walk.
        if (!IDCheckNoDieSwitch(text)) {
          go = false;
          break;
        }
      }
      u32 die_blk[kDuts];
      BlockNumTranslate(blk, nullptr, die_blk, nullptr);
      const int pages = m_bb_mgr_p->BB_MarkGetNumPages(static_cast<int>(blk));
      bool counted = false;
      // The scheme's page count is capped at the block size. A bad page number or a failed page
      // read leaves this loop, and the scan carries on with the next block.
      for (int j = 0; j < static_cast<int>(m_PagesPerBlk) && j < pages && go; ++j) {
        int page = 0;
        m_bb_mgr_p->BB_MarkQueryPage(j, static_cast<int>(blk), page, expected, masks);
        if (page < 0 || static_cast<u32>(page) >= m_PagesPerBlk) {
          Err(40, __LINE__, "Parameter out of range: BB_MarkQueryPage ");
          break;
        }
        if (!SchemePageRead(blk, die_blk, static_cast<u32>(page), false)) break;
        for (u32 k = 0; k < m_RawPageWords; ++k) {
          // Mask and data must be in place before the GangRead that compares word k, since both
          // can differ from word to word.
          CompareMaskSet(masks[k]);
          CompareDataSet(expected[k]);
          results[k] = GangRead();
        }
        // The low byte of the answer reports a finding in this block; the second byte names
        // devices that end the scan. With r = 0x0200 and active mask 0x0003 the scan stops, with
        // active mask 0x0001 it continues.
        const u32 r = m_bb_mgr_p->BB_MarkAnalyzePageResult(j, static_cast<int>(blk), results);
        if (r & 0xFF) counted = true;
        if ((r >> 8) & 0xFF & theLM_Phapi.ActiveDUTMaskGet()) go = false;
      }
      // The flag is used up by the next block, so at most one ID check is left out per block with
      // a finding.
      if (counted && (m_parms_p->reserved4 & 0x2u)) skip_id = true;
    }
  }
}

// 0: done; 1: a busy wait failed (the scan went on); 2: failure that restores
// the compare set-up; 3: failure of the die reset, which leaves it.
u32 StdNand::ScanDefaultStyle(u8* map, bool option8) {
  FlashProgAPI* api = m_flash_api_p;
  const u32 r2 = m_parms_p->reserved2, r3 = m_parms_p->reserved3, r4 = m_parms_p->reserved4;
  const bool polled = (r2 & 0x11u) != 0;
  const bool special = m_bb_mgr_p && m_bb_mgr_p->HasSpecialBBmark();
  const u16* codes = special ? m_bb_mgr_p->GetSpecialBBmark() : nullptr;
  const bool small16 = m_DataWidth == 16 && m_MainWords < 1024;
  // The 0x00 read addresses the whole page, so the spare area starts at column m_MainWords; the
  // 0x50 read counts from the start of the spare area. With 1024 main words and mark offset 0, the
  // columns are 1024 and 0. A special code list starts at the first spare word, so the offset is
  // left out.
  const u32 col = (special ? 0 : m_BadBlkmarkOffset) + (polled ? m_MainWords : 0);
  // Called for its error report alone, once per scan; SpecialBBmarkCompare later cuts the list at
  // the same place without reporting.
  if (codes) SpecialCodesEnd(codes, m_SpareWords, "special bad block mark list");
  const int mark_pages = GetBBMarkPages(0);
  u32 result_code = 0;
  bool skip_id = false;
  ChipEnable(true);
  for (u32 d = 0; d < DieCount(); ++d) {
    SwitchToDie(d, nullptr);
    const NandDieInfo& die = m_DieInfo_p[d];
    for (u32 blk = die.die_first_blk; blk <= die.die_last_blk && blk < m_DevBlocks; ++blk) {
      if ((r4 & 0x2u) && skip_id) {
        skip_id = false;
      } else if (!m_SafetyIDCheckOff) {
        char text[112];
        std::snprintf(text, sizeof text, "StdNand::BadBlockMemUpdate(): ID read failed at blk=%d on socket(s): ",
                      static_cast<int>(blk));
        if (!IDCheckNoDieSwitch(text)) return 2;
      }
      const u16 active = theLM_Phapi.ActiveDUTMaskGet();
      u32 die_blk[kDuts];
      BlockNumTranslate(blk, nullptr, die_blk, nullptr);
      u8 bad = 0;
      for (int n = 0; n < mark_pages; ++n) {
        const u32 page = static_cast<u32>(GetRealBBMarkPage(static_cast<int>(blk), n));
        // Here the devices are reset before each mark page is read. A reset that times out gives
        // up the whole scan.
        if (r3 & 0x40u) {
          ChipEnable(false);
          ChipEnable(true);
          CmdCycle(0xFF);
          if (BusyWait(static_cast<int>(m_reset_timeout), DEV_OP_READ, 0, true)) return 3;
        }
        const u32 addr = DeviceAddrCompute(die_blk[0], page);
        CmdCycle(polled ? 0x00 : 0x50);
        AddrCyclesSend(die_blk, page, col, 0);
        if (polled) CmdCycle(0x30);
        if (BusyWait(static_cast<int>(m_read_timeout), DEV_OP_READ, addr, true)) {
          // The rest of this block's mark pages are skipped; bits already found are kept and still
          // go into the map.
          result_code = 1;
          break;
        }
        if (polled) {
          CmdCycle(0x00);
          if (r2 & 0x10u) CmdCycle(0x30);
        } else {
          // Repeated after the wait so that the following reads come from the spare area.
          CmdCycle(0x50);
        }
        u16 mask = m_BBMarkCompMask;
        // Set bits are not compared, so 0xFF00 checks the low byte of the mark and 0x00FF the high
        // byte.
        if (m_DataWidth == 16 && m_Mark16Bit) mask = option8 ? 0xFF00 : 0x00FF;
        CompareMaskSet(mask);
        // With 0x80 the mark is compared with 0 rather than with the erased value 0xFFFF.
        CompareDataSet((r4 & 0x80u) ? 0 : 0xFFFF);
        if (m_nand_api_p) m_nand_api_p->SetDataPins(0xFFFF, false);
        u16 res;
        if (special) res = SpecialBBmarkCompare(codes);
        else if (small16) res = SpecialBBmarkCompare(default_BBmark_16bitsmallpage);
        else res = GangRead();
        res &= 0xF;
        // Compared with 0, a device without a mismatch is the bad one, so the bits are inverted
        // and limited to active devices: active 1111 and res 1101 give 0010.
        if (r4 & 0x80u) res = static_cast<u16>(active & ~res & 0xF);
        CompareMaskSet(m_CtorMarkMask);
        // Diagnostic output; the verdict in res does not change here.
        for (int i = 0; i < kDuts; ++i) {
          if (!((res >> i) & 1) || !m_DieReadReg[i]) continue;
          u16 v = hw::Rd16(m_DieReadReg[i]);
          if (m_DataWidth == 8) v &= 0xFF;
          if (v)
            ose::dbgprintf("StdNand::BadBlockMemUpdate(): read 0x%X on blk %d, page %d on DUT%d\n", v,
                           static_cast<int>(blk), static_cast<int>(page), i + 1);
        }
        if (res) {
          skip_id = true;
          // One marked page is enough: 0001 from the first page and 0100 from the second make
          // 0101.
          bad |= static_cast<u8>(res);
        }
      }
      // Overwrites the mark pages with zeros, data area included, on just the devices that showed
      // a mark. If the buffer cannot be allocated, the fill is skipped and the block is still
      // recorded as bad.
      if (m_Fill00InitialBB && bad) {
        u8* zeros = static_cast<u8*>(api->MemAlloc(m_RawPageBytes));
        if (zeros) {
          std::memset(zeros, 0, m_RawPageBytes);
          u32 same[kDuts] = {blk, blk, blk, blk};
          for (int i = 0; i < kDuts; ++i) {
            if (!((bad >> i) & 1)) continue;
            for (int n = 0; n < mark_pages; ++n)
              PageProgramDut(i, blk, same, static_cast<u32>(GetRealBBMarkPage(static_cast<int>(blk), n)), zeros,
                             m_RawPageWords);
          }
          api->MemFree(zeros);
        }
      }
      map[blk] = bad;
    }
    SetDutsState(0xFF);
  }
  return result_code;
}

// Fills map with the bad devices of each block and returns 0 on success, 1 on failure. The
// scheme's own style gets the first try, and the default scan runs if there is no scheme or if it
// may stand in for one that failed. ECC is set to 0 before marks are read.
u32 StdNand::BadBlockMemUpdate(u8* map) {
  FlashProgAPI* api = m_flash_api_p;
  if (!api || !map) return 1;
  const bool option8 = api->OptionFlagGet(ProgAPIConst::OPTION_WORDS_IN_MODULE_ORDER);
  api->BBScanDoneSet(false);
  Spin(5000);
  if (ResetDevice()) return 1;
  SetChipECC(0);
  if (m_bb_mgr_p) m_bb_mgr_p->BB_InitialHandleBBMark();

  // Shared exit for failures after set-up: the scan styles leave their own compare mask behind, so
  // the usual one is put back and the scan is reported as finished.
  auto fail = [&]() -> u32 {
    CompareMaskSet(m_CtorMarkMask);
    api->BBScanDoneSet(true);
    return 1;
  };

  bool skip_default = false;
  if (m_BBDetection && m_bb_mgr_p) {
    ChipEnable(true);
    if (m_MarkStyle == BadBlockMgr::BBMARK_TABLE) ScanTableStyle();
    else if (m_MarkStyle == BadBlockMgr::BBMARK_PAGECHECK) ScanPageCheckStyle();
    const u16 active = theLM_Phapi.ActiveDUTMaskGet();
    // The ID checks during the scheme's scan can leave no socket active, and then there is nothing
    // left to judge.
    if (!active) {
      ose::dbgprintf("No active sockets left!\n");
      return fail();
    }
    // True means the scheme has supplied the map itself; running the default scan afterwards would
    // overwrite it.
    if (m_bb_mgr_p->BB_GetBadBlockInfo(map)) {
      ose::dbgprintf("m_bb_mgr_p->BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE\n");
      // From level 2 up, a failed scheme falls back to the default scan after a reset. At level 1
      // the failure is reported against the active sockets and the update ends.
      skip_default = true;
    } else if (m_BBDetection >= 2) {
      api->EvtLogWrite("Use BBMARK_DEFAULT BB mark style As error met\n");
      if (ResetDevice()) return fail();
    } else {
      api->EvtLogWrite("BB mark style As error met\n");
      MisCompare(static_cast<DEV_OP_E>(7), static_cast<u8>(active), 0, 0);
      return fail();
    }
  }
  u32 busy_failed = 0;
  if (!skip_default) {
    const u32 r = ScanDefaultStyle(map, option8);
    if (r == 2) return fail();
    if (r == 3) return 1;
    busy_failed = r;
  }
  const u32 reset_failed = ResetDevice();
  CompareMaskSet(m_CtorMarkMask);
  api->BBScanDoneSet(true);
  // A busy timeout during the default scan still gives 1, although the scan ran on and wrote the
  // map.
  return (reset_failed || busy_failed) ? 1 : 0;
}
