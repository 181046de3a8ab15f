// Verify paths and the bit-error accounting: page, sector, block and device
// limits judged per socket.
#include <cstdio>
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
// Passed to ExcErrorMsg with each error as the source name, next to the __LINE__ that the caller
// supplies.
const char kFile[] = "..\\stdnand_verify";
// Limits at or above this value count as unlimited. Finite ones are reported as unsupported on the
// standard path.
constexpr u32 kNoLimit = 0x0FFFFFFFu;
// Host operation code of a verify that follows programming in the same job.
constexpr u32 kOpProgramJob = 10;
// Operation code for which VerifyLimit takes the number of blocks read instead of the number
// programmed.
constexpr u32 kOpReadBackVerify = 13;

void Err(u32 code, u16 line, const char* text) { LM_Phapi::ExcErrorMsg(code, line, kFile, text); }
}  // namespace

// Starts an array read and leaves the page ready to be clocked out. It returns true on success,
// unlike the methods here that return 0, so callers turn false into an error code themselves. With
// neither bit of 0x11 set in reserved2, BlkAddSet does the whole job; otherwise the confirm
// command and the wait are issued here.
bool StdNand::PageReadStart(u32 blk, u32* die_blk, u32 page, bool reread) {
  const u32 r2 = m_parms_p->reserved2;
  const int t = static_cast<int>(m_read_timeout);
  if (!(r2 & 0x11u)) return BlkAddSet(0x00, true, blk, die_blk, page, t, false) == 0;
  if (BlkAddSet(0x00, false, blk, die_blk, page, t, false)) return false;
  CmdCycle(0x30);
  if (BusyWait(t, DEV_OP_READ, DeviceAddrCompute(blk, page), true)) return false;
  // After a status read a NAND device keeps putting out status. Command 00h without an address
  // switches it back to page data, so it must come after the wait and before the first data cycle.
  CmdCycle(0x00);
  if (reread && (r2 & 0x10u)) CmdCycle(0x30);
  Spin(10);
  return true;
}

// Sets the bit-error limits for one block and must run before its pages are judged. With
// block_allowance the per-socket allowance is refilled; without it those counters stay as they
// are, and a finite block limit is only reported.
void StdNand::PageLimitsSet(u32 blk, bool block_allowance) {
  const u32 scheme = static_cast<u32>(m_bb_mgr_p->ErrorBitsAllowedPerPage(static_cast<int>(blk)));
  // The stricter limit wins: a device limit of 4 and a scheme limit of 1 give 1. A negative scheme
  // value turns into a huge unsigned one, so the device limit then holds.
  m_PageErrBitsLimit = m_PageBitLimit[0] < scheme ? m_PageBitLimit[0] : scheme;
  const u32 in_block = static_cast<u32>(m_bb_mgr_p->TotallyErrorBitsAllowedInBlock(static_cast<int>(blk)));
  if (block_allowance) {
    for (u32& left : m_pdwErrorBitsAllowLeftInBlock) left = in_block;
  } else if (in_block < kNoLimit) {
    ose::dbgprintf("TotallyErrorBitsAllowedInBlock needs to run with FPGA. \n");
    Err(552, __LINE__, "TotallyErrorBitsAllowedInBlock not supported on KRV");
  }
}

// ---------------------------------------------------------------- judgement

u16 StdNand::ProcessVerifyBitFail(u32 blk, u32 page, u16 fail_mask, const s32* counts) {
  // Turns raw mismatches into a verdict per socket and returns the mask of those that failed. With
  // counts the errors were counted by the processor, the mask starts empty and fail_mask is not
  // used. Without counts they come from the hardware, and fail_mask is the start from which
  // passing sockets are cleared.
  FlashProgAPI* api = m_flash_api_p;
  u8 table[NANDHardwareAPI::kErrSectors][4];
  // The table stays zero when counts are passed in, so the sector check at the end then finds
  // nothing.
  std::memset(table, 0, sizeof table);
  u32 status = 0;
  u16 mask = 0;
  const bool wide = m_nand_api_p && m_nand_api_p->HasBitErrBlock();
  if (!counts) {
    if (!m_nand_api_p) return fail_mask;
    status = m_nand_api_p->GetBitErrStatus(table, static_cast<u16>(m_MainWords * WordBytes()),
                                           static_cast<u16>(m_SpareWords * WordBytes()));
    // Without any error counts there is nothing to weigh against the limits, so the hardware's own
    // mask stands.
    if (!status) return fail_mask;
    mask = fail_mask;
  }
  char text[160];
  const int b = static_cast<int>(blk), p = static_cast<int>(page);
  for (int i = 0; i < kDuts; ++i) {
    const u16 bit = static_cast<u16>(1u << i);
    u32 e;
    // Bits 0 to 3 flag a mismatch and bits 4 to 7 a timeout. With 0x22, socket index 1 is skipped
    // here and keeps its failed bit.
    if (!counts) {
      // A socket that timed out stays failed without judgement.
      if (!(fail_mask & bit) || ((fail_mask >> (i + 4)) & 1)) continue;
      // Each socket has 8 bits in the wide form and 4 in the narrow one. A status of 0x0300 means
      // 3 errors at index 1 when wide, but at index 2 when narrow.
      e = wide ? (status >> (8 * i)) & 0xFF : (status >> (4 * i)) & 0xF;
    } else {
      if (counts[i] <= 0) continue;
      e = static_cast<u32>(counts[i]);
    }
    // Log texts number the sockets backwards: index 0 is shown as Skt4 and index 3 as Skt1. The
    // "Dut#" texts of the page compares print the plain index.
    const int skt = 4 - i, ei = static_cast<int>(e);
    u32& in_block = m_pdwErrorBitsAllowLeftInBlock[i];
    // Read as signed because the allowance may go below zero further down.
    const s32 chip = static_cast<s32>(m_pErrorBitsAllowLeftPerChip[i]);
    const bool page_ok = m_PageErrBitsLimit >= e, block_ok = in_block >= e, chip_ok = chip >= ei;
    // All three limits must hold, and each one that is broken gets its own log line. The errors
    // are charged afterwards in either case, so a failing page uses up allowance too.
    if (page_ok && block_ok && chip_ok) {
      mask &= static_cast<u16>(~bit);
      ose::dbgprintf("Verify blk %d page %d - pass Skt%d (%d bit-errors) \n", b, p, skt, ei);
    } else {
      mask |= bit;
      if (!page_ok) {
        std::snprintf(text, sizeof text,
                      "Verify blk %d page %d - fail Skt%d (%d bit-errors) - PageErrorBitsAllowed %d \n", b, p, skt,
                      ei, static_cast<int>(m_PageBitLimit[0]));
        api->EvtLogWrite(text);
      }
      if (!block_ok) {
        std::snprintf(text, sizeof text,
                      "Verify blk %d page %d - fail Skt%d (%d bit-errors) - m_pdwErrorBitsAllowLeftInBlock left #%d \n",
                      b, p, skt, ei, static_cast<int>(in_block));
        api->EvtLogWrite(text);
      }
      if (!chip_ok) {
        std::snprintf(text, sizeof text,
                      "Verify blk %d page %d - fail Skt%d (%d bit-errors) - m_pErrorBitsAllowLeftPerChip left #%d \n",
                      b, p, skt, ei, static_cast<int>(chip));
        api->EvtLogWrite(text);
      }
    }
    // The block allowance stops at zero because it is unsigned and would wrap. With 10 left, 4
    // errors leave 6; with 3 left, they leave 0.
    if (in_block >= e) {
      in_block -= e;
    } else {
      std::snprintf(text, sizeof text,
                    "Verify blk %d page %d - fail Skt%d (%d bit-errors, only %d bit-errors left allowed in this block) \n",
                    b, p, skt, ei, static_cast<int>(in_block));
      api->EvtLogWrite(text);
      in_block = 0;
    }
    // The chip allowance is not clamped: 2 left minus 5 errors is stored as -3 in unsigned form.
    // Read back as signed, it fails every later page of that socket that has errors.
    m_pErrorBitsAllowLeftPerChip[i] = static_cast<u32>(chip - ei);
    // Counts pages by their number of errors: a page with 3 goes to entry 2. Pages with more than
    // 4 are not counted.
    if (e >= 1 && e <= 4) ++m_BitErrPageCount[i][e - 1];
  }
  const u32 per_sector = m_nand_api_p ? m_nand_api_p->ErrBitsAllowedPerSectorGet() : 0;
  // The sector limit can only add failures, even for a socket that passed the page, block and chip
  // limits. It needs the wide form, whose table holds a count per sector and socket.
  if (wide && per_sector) {
    // Only main-area sectors are checked: 2048 main bytes give 4 sectors.
    const u32 sectors = m_MainWords * WordBytes() / 512;
    for (int i = 0; i < kDuts; ++i) {
      for (u32 s = 0; s < sectors && s < NANDHardwareAPI::kErrSectors; ++s) {
        if (table[s][i] <= per_sector) continue;
        mask |= static_cast<u16>(1u << i);
        std::snprintf(text, sizeof text,
                      "Verify blk %d page %d sector %d - fail Skt%d (%d bit-errors)- ErrBitsAllowedPerSector %d \n", b,
                      p, static_cast<int>(s), 4 - i, table[s][i], static_cast<int>(per_sector));
        api->EvtLogWrite(text);
        // One bad sector settles the socket, so only its first one is logged.
        break;
      }
    }
  }
  return mask;
}

// ---------------------------------------------------------------- processor compares

u32 StdNand::PageVerifyGang(u32 blk, u32 page, const u8* data, u32 words) {
  // Compares one page when all sockets should hold the same data. A result of 0 means that the job
  // may go on, not that every socket matched: failed sockets are handed to MisCompare, whose
  // answer decides.
  NANDHardwareAPI* hwa = m_nand_api_p;
  CompareMaskSet(BusCompareMask());
  const bool w16 = m_DataWidth == 16;
  u16 mask = 0;
  u32 rec[kDuts] = {0, 0, 0, 0};
  const u32 limit = m_PageErrBitsLimit;
  if (w16) {
    // Big-endian words of the image, compared one by one.
    s32 errs[kDuts] = {0, 0, 0, 0};
    for (u32 w = 0; w < words; ++w) {
      const u16 exp = bo::GetBE16(data + 2 * w);
      CompareDataSet(exp);
      const u16 m = GangRead();
      mask |= m;
      // Without a bit limit the mismatch mask alone decides, so the slower fetch of each socket's
      // value is left out.
      if (!limit || !m) continue;
      u16 got[kDuts];
      GetDutsValue(got);
      for (int i = 0; i < kDuts; ++i) {
        // A socket over the limit is no longer counted, so its record keeps the word where the
        // limit was crossed. With a limit of 4, a count of 3 and two more wrong bits give 5, which
        // is recorded; later words are ignored.
        if (!((m >> i) & 1) || errs[i] > static_cast<s32>(limit)) continue;
        errs[i] += __builtin_popcount(static_cast<u16>(got[i] ^ exp));
        // The count goes in the top byte and the word index in the low 24 bits: 5 errors at word
        // 0x210 become 0x05000210.
        if (errs[i] > static_cast<s32>(limit)) rec[i] = w | static_cast<u32>(errs[i]) << 24;
      }
    }
  } else if (!limit) {
    mask = hwa->DataCompareBuff8(data, words);
  } else {
    mask = hwa->DataCompareBuff8(data, words, static_cast<s32>(limit), rec);
  }
  if (limit) {
    s32 counts[kDuts];
    // In the 16-bit loop a record is written only above the limit. A socket within it has a count
    // of 0 here, so it passes and is not charged to the block or chip allowance.
    for (int i = 0; i < kDuts; ++i) counts[i] = static_cast<s32>(rec[i] >> 24);
    mask = ProcessVerifyBitFail(blk, page, mask, counts);
  }
  if (!mask) return 0;
  const bool alive =
      MisCompare(DEV_OP_VERIFY, static_cast<u8>(mask & 0xFF), DeviceAddrCompute(blk, page), CompareDataGet());
  if (limit) {
    for (int i = 0; i < kDuts; ++i) {
      if (!((mask >> i) & 1)) continue;
      char text[160];
      std::snprintf(text, sizeof text,
                    "Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page=#%d", i,
                    static_cast<int>(rec[i] >> 24), static_cast<int>(rec[i] & 0xFFFFFF), static_cast<int>(blk),
                    static_cast<int>(page));
      m_flash_api_p->EvtLogWrite(text);
    }
  }
  return alive ? 0u : u32{ALG_VERIFY_FAIL};
}

// Compares one page when each socket has its own data. Since the sockets differ, errors are
// counted per socket and each is judged on its own, while the read goes on for the others.
u32 StdNand::PageVerifySet(u32 blk, u32 page, u8* const* data, u32 words) {
  NANDHardwareAPI* hwa = m_nand_api_p;
  CompareMaskSet(BusCompareMask());
  const bool w16 = m_DataWidth == 16;
  const u16 bits = w16 ? 0xFFFF : 0xFF;
  const u32 limit = m_PageErrBitsLimit;
  s32 counts[kDuts] = {0, 0, 0, 0};
  u8 judged = 0;
  // Each socket's page is judged once: when its count first passes the page
  // limit (at that word), or with its total at the end of the page.
  auto judge = [&](u8 which, u32 w) -> u32 {
    s32 c[kDuts];
    // Sockets not being judged get a count of 0, which ProcessVerifyBitFail skips. Passing their
    // running counts would charge their allowances twice.
    for (int i = 0; i < kDuts; ++i) c[i] = ((which >> i) & 1) ? counts[i] : 0;
    judged |= which;
    const u16 m = ProcessVerifyBitFail(blk, page, 0, c);
    if (!m) return 0;
    if (limit) {
      for (int i = 0; i < kDuts; ++i) {
        if (!((m >> i) & 1)) continue;
        char text[160];
        std::snprintf(text, sizeof text,
                      "Dut#%d found ErrorBits#%d till byte#%d (in one page), block=#%d, page =#%d", i, counts[i],
                      static_cast<int>(w), static_cast<int>(blk), static_cast<int>(page));
        m_flash_api_p->EvtLogWrite(text);
      }
    }
    return MisCompare(DEV_OP_VERIFY, static_cast<u8>(m & 0xFF), DeviceAddrCompute(blk, page) + w, 0)
               ? 0u : u32{ALG_VERIFY_FAIL};
  };
  for (u32 w = 0; w < words; ++w) {
    u16 exp[kDuts];
    // A socket without data expects all ones, the erased state.
    for (int i = 0; i < kDuts; ++i)
      exp[i] = !data[i] ? 0xFFFF : (w16 ? bo::GetBE16(data[i] + 2 * w) : data[i][w]);
    // Sockets already judged are dropped, so later mismatches cannot charge or report them again.
    const u16 m = hwa->DataCompareSet(exp) & static_cast<u16>(~judged) & 0xF;
    if (!m) continue;
    u16 got[kDuts];
    GetDutsValue(got);
    u8 over = 0;
    for (int i = 0; i < kDuts; ++i) {
      if (!((m >> i) & 1) || counts[i] > static_cast<s32>(limit)) continue;
      // On an 8-bit bus only the low byte counts. A socket without data expects 0xFFFF; if 0x00FF
      // is read, the difference 0xFF00 is masked to 0 and is no error.
      counts[i] += __builtin_popcount(static_cast<u16>((got[i] ^ exp[i]) & bits));
      if (counts[i] > static_cast<s32>(limit)) over |= static_cast<u8>(1u << i);
    }
    // A failed socket does not end the loop by itself. Only a nonzero result from judge does,
    // which is when MisCompare returns false.
    if (over && judge(over, w)) return ALG_VERIFY_FAIL;
  }
  // Sockets that had errors but stayed within the page limit are judged now, so their errors still
  // reach the block and chip allowances. With a limit of 4, a socket with 3 errors arrives here.
  u8 rest = 0;
  for (int i = 0; i < kDuts; ++i)
    if (counts[i] > 0 && !((judged >> i) & 1)) rest |= static_cast<u8>(1u << i);
  return rest ? judge(rest, words ? words - 1 : 0) : 0;
}

// ---------------------------------------------------------------- Verify

namespace {
u32 VerifyLimit(FlashProgAPI* api, BadBlockMgr* s) {
  // A null operation pointer falls back to the number of programmed blocks.
  const u32* op = api->CurrentOpGet();
  return op && *op == kOpReadBackVerify ? s->NumBlocksReadGet() : s->NumBlocksProgGet();
}
}  // namespace

u32 StdNand::Verify(ImagePageInfo& info) {
  if (!m_flash_api_p || !m_bb_mgr_p) {
    LM_Phapi::ExcErrorMsg(32, __LINE__, kFile, "Verify before initialisation");
    return ALG_VERIFY_FAIL;
  }
  // With every socket failed nothing can be verified: never a pass.
  if (!(theLM_Phapi.ActiveDUTMaskGet() & 0xF)) return ALG_VERIFY_FAIL;
  // A verify without a program before it in the power cycle passes no image
  // whose data the scheme would not have programmed.
  if (const u32 refused =
          UnprogrammedImageCheck(DEV_OP_VERIFY, VerifyLimit(m_flash_api_p, m_bb_mgr_p), ALG_VERIFY_FAIL))
    return refused;
  // Start from die 0, as the block loops below switch dies as they go.
  SwitchToDie(0, nullptr);
  // A forced standard path goes first, then the QV path; the sequencer takes what is left. The OTP
  // area and the final reset follow only after a result of 0.
  u32 r = StdPathForced() ? Verify_Std(info) : QVPathTaken(info) ? PV_QV(info, DEV_OP_VERIFY) : Verify_SM(info);
  if (r == 0 && HasOTPArea()) r = VerifyOTP(info);
  if (r == 0 && ResetDevice()) r = ALG_VERIFY_FAIL;
  return r;
}

// Verifies the blocks with processor-driven reads. Any error from a block becomes ALG_VERIFY_FAIL
// and ends the run, while a pending system event ends it with ALG_ABORTED.
u32 StdNand::Verify_Std(ImagePageInfo& info) {
  FlashProgAPI* api = m_flash_api_p;
  const u32 first = info.first_sector;
  const u32 end = BlockRangeEnd(info, VerifyLimit(api, m_bb_mgr_p));
  ose::dbgprintf("StdNand::Verify() blk %d to %d (same as paging end block) \n", static_cast<int>(first),
                 static_cast<int>(first + info.num_sectors - 1));
  ChipEnable(true);
  if (m_ChipBitAllow > 0 && m_ChipBitAllow < kNoLimit) {
    ose::dbgprintf("Error bits allowed per chip needs to run with FPGA. \n");
    Err(552, __LINE__, "Error bits allowed per chip not supported on KRV");
  }
  u32 r = 0;
  for (u32 b = first; b < end && r == 0; ++b) {
    if (!api->SectorSelectGet(PROGRAM_SECTOR_OP, b + m_SectorBase)) continue;
    if (api->SysEvtPoll()) {
      r = ALG_ABORTED;
      break;
    }
    u32 phys[kDuts], die_blk[kDuts], die_idx[kDuts];
    BlockNumTranslate(b, phys, die_blk, die_idx);
    // The ECC state can differ from block to block, so it is set before any die of this block is
    // read.
    SetChipECC(QueryExpOnChipECCState(static_cast<int>(b)));
    for (u32 d = 0; d < DieCount(); ++d) {
      if (CheckDieExist(d, die_idx) && SwitchToDie(d, die_idx) && VerifyBlock_Std(info, b, die_blk)) {
        r = ALG_VERIFY_FAIL;
        break;
      }
    }
  }
  // This reset also runs after a failure or an abort; if it fails, its result replaces
  // ALG_ABORTED.
  if (ResetDevice()) r = ALG_VERIFY_FAIL;
  return r;
}

u32 StdNand::VerifyBlock_Std(ImagePageInfo& info, u32 blk, u32* die_blk) {
  PageLimitsSet(blk, false);
  const bool ecc = QueryExpOnChipECCState(static_cast<int>(blk)) != 0;
  u32 r = 0;
  for (u32 page = 0; page < m_PagesPerBlk && r == 0; ++page) {
    PageJob pj;
    const PagePrep prep = PagePrepare(info, blk, page, die_blk, DEV_OP_VERIFY, pj);
    if (prep == PAGE_NO_SOCKET) return ALG_VERIFY_FAIL;
    if (prep == PAGE_SKIP) continue;
    // On-chip correction rewrites the spare area, which is then not compared.
    const u32 words = ecc && pj.words > m_SpareWords ? pj.words - m_SpareWords : pj.words;
    // The value 2 marks a read that did not start. It only has to be nonzero, as the caller
    // reports ALG_VERIFY_FAIL for it.
    if (!PageReadStart(blk, die_blk, page)) r = 2;
    else if (pj.mode == BadBlockMgr::DATA_MODE_COMMON) r = PageVerifyGang(blk, page, pj.data[0], words);
    else r = PageVerifySet(blk, page, pj.data, words);
    // Pairs with a PagePrepare that delivered a page, and runs after a failed compare too. Skipped
    // pages do not get here.
    PageFinish(pj);
  }
  if (r == 0 && (m_parms_p->reserved3 & 0x10u) && ResetDie()) r = ALG_VERIFY_FAIL;
  return r;
}

u32 StdNand::Verify_SM(ImagePageInfo& info) {
  FlashProgAPI* api = m_flash_api_p;
  const u32 first = info.first_sector;
  const u32 end = BlockRangeEnd(info, VerifyLimit(api, m_bb_mgr_p));
  ose::dbgprintf("StdNand::Verify_SM() blk %d to %d (paging end block is %d) \n", static_cast<int>(first),
                 static_cast<int>(end) - 1, static_cast<int>(first + info.num_sectors - 1));
  if (m_VerifyDivisor != 1)
    ose::dbgprintf("StdNand::Verify_SM() - Verifying %d device pages per device block \n",
                   static_cast<int>(m_PagesPerBlk / m_VerifyDivisor));
  // An empty range passes before the hardware is touched.
  if (first >= end) return 0;
  const u32* op = api->CurrentOpGet();
  // In a programming job with verify after programming switched on, a separate pass is not run and
  // counts as passed.
  if (m_VerifyAfterProg && op && *op == kOpProgramJob) {
    ose::dbgprintf("%s - Skip separate Verify \n", "Verify After Programming");
    return 0;
  }
  if (ResetDevice()) return ALG_VERIFY_FAIL;
  if (api->SysEvtPoll()) return ALG_ABORTED;
  NANDHardwareAPI* hwa = m_nand_api_p;
  GangRead();
  ChipEnable(true);
  hwa->SM_Clear();
  hwa->SM_SetSwitchMask(2, 1);
  CompareMaskSet(BusCompareMask());
  u32 r = 0;
  for (u32 b = first; b < end && r == 0; ++b) {
    if (!api->SectorSelectGet(PROGRAM_SECTOR_OP, b)) continue;
    if (api->SysEvtPoll()) {
      // Leave by break, not return, so that the switch mask is released and the device reset
      // below.
      r = ALG_ABORTED;
      break;
    }
    u32 phys[kDuts], die_blk[kDuts], die_idx[kDuts];
    BlockNumTranslate(b, phys, die_blk, die_idx);
    // The processor needs the bus for the ECC setting, so the sequencer's switch mask is lifted
    // around it and set again before the pages.
    hwa->SM_ResetSwitchMask();
    SetChipECC(QueryExpOnChipECCState(static_cast<int>(b)));
    hwa->SM_SetSwitchMask(2, 1);
    for (u32 d = 0; d < DieCount(); ++d) {
      if (CheckDieExist(d, die_idx) && SwitchToDie(d, die_idx) && VerifyBlock_SM(info, b, die_blk)) {
        r = ALG_VERIFY_FAIL;
        break;
      }
    }
  }
  hwa->SM_ResetSwitchMask();
  if (ResetDevice()) r = ALG_VERIFY_FAIL;
  return r;
}

// Verifies a block through the sequencer with two overlapping pages: while one compare runs, the
// next page is loaded into the other bank. Each result is therefore collected one page late, and
// pages with data per socket fall back to the processor compare.
u32 StdNand::VerifyBlock_SM(ImagePageInfo& info, u32 blk, u32* die_blk) {
  NANDHardwareAPI* hwa = m_nand_api_p;
  PageLimitsSet(blk, true);
  const bool ecc = QueryExpOnChipECCState(static_cast<int>(blk)) != 0;
  // A divisor of 0 counts as 1. With 128 pages and a divisor of 2, 64 pages are verified.
  const u32 pages = m_PagesPerBlk / (m_VerifyDivisor ? m_VerifyDivisor : 1);
  const u32 wb = WordBytes();
  u32 bank = 0, r = 0, verified = 0;
  // The compare started last, collected when the next page starts or at the end.
  bool pending = false;
  u32 pending_page = 0;
  // Fetches the result of the compare in flight, at most once, since pending is cleared first. The
  // verdict belongs to pending_page; shown only goes into the debug text.
  auto collect = [&](u32 shown) -> u32 {
    if (!pending) return 0;
    pending = false;
    const u8 res = hwa->SM_VerData_GetResult();
    if (!res) return 0;
    const u16 m = ProcessVerifyBitFail(blk, pending_page, res, nullptr);
    if (!m) return 0;
    ose::dbgprintf("Verify fail, blk %d, page %d \n", static_cast<int>(blk), static_cast<int>(shown));
    SequencerTimeoutNote("verifying", m);
    return MisCompare(DEV_OP_VERIFY, static_cast<u8>(m & 0xFF), DeviceAddrCompute(blk, pending_page),
                      CompareDataGet())
               ? 0u : u32{ALG_VERIFY_FAIL};
  };
  for (u32 page = 0; page < pages && r == 0; ++page) {
    PageJob pj;
    const PagePrep prep = PagePrepare(info, blk, page, die_blk, DEV_OP_VERIFY, pj);
    if (prep == PAGE_NO_SOCKET) {
      r = ALG_VERIFY_FAIL;
      break;
    }
    if (prep == PAGE_SKIP) continue;
    // With on-chip ECC the spare words are left out: 2112 words with 64 spare give 2048. The size
    // test keeps the unsigned subtraction from wrapping.
    const u32 words = ecc && pj.words > m_SpareWords ? pj.words - m_SpareWords : pj.words;
    const bool common = pj.mode == BadBlockMgr::DATA_MODE_COMMON;
    u32 addr[5];
    GenerateDevAddr(die_blk, page, addr);
    // Address and data go into the idle bank before the running compare is collected. Page 0 uses
    // bank 0, page 1 bank 1, and page 2 can reuse bank 0 because page 0 was collected during page
    // 1.
    hwa->SM_SetNandAddr(addr, bank);
    if (common) hwa->CopyData2BRAM(pj.data[0], bank, words * wb);
    r = collect(page);
    if (r == 0) {
      if (common) {
        hwa->SM_DataCompareBuff8(words, bank, true);
        pending = true;
        pending_page = page;
      } else {
        // The last sequencer compare has been collected by now, so the processor can take the bus
        // for this page and then hand it back.
        hwa->SM_ResetSwitchMask();
        r = PageReadStart(blk, die_blk, page) ? PageVerifySet(blk, page, pj.data, words) : 2;
        hwa->SM_SetSwitchMask(2, 1);
      }
      ++verified;
      bank ^= 1;
    }
    PageFinish(pj);
  }
  // The last compare has no following page to collect it. After a PAGE_NO_SOCKET exit one may
  // still be pending; its result is dropped because the block has failed already.
  if (r == 0) r = collect(verified);
  pending = false;
  return r;
}
