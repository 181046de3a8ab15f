// High-speed streaming path: the stream unit loads the host's mass-storage
// stream into page memory ahead of the sequencer, which programs or compares
// each page straight from there. Pages a scheme serves per socket or from its
// own buffer are done by the processor; pages it leaves out are done on no
// socket. Either way the stream moves on by one page, keeping it in step.
#include <cstring>

#include "HwAccess.h"
#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"
#include "nand/NANDAPI.h"
#include "ose.h"
#include "stdnand.h"

using namespace AlgorithmTypes;

namespace {
const char kFile[] = "..\\stdnand_qv";
constexpr u32 kOpReadBackVerify = 13;
constexpr u32 kSector = 512;
// Sectors a seek (and every run's end) leaves loaded in one half of page memory.
constexpr s32 kPrefill = 0x2000;
constexpr u32 kPseudoFill = 0xDE;
const char kFillAssert[] = "assert failed: nFillLevel_MassStorage == nRequiredFillLevel_MS";

void Err(u32 code, u16 line, const char* text) { LM_Phapi::ExcErrorMsg(code, line, kFile, text); }

// Stream bytes of one run: loaded into page memory (L, counted from the seek),
// needed up to the end of the next page to start (N), the page-memory offset
// of the next page (R) and the sectors the run asked for (S).
struct StreamFill {
  NANDHardwareAPI* hwa;
  s32 loaded;
  s32 needed;
  u32 read_off;
  u32 sectors;

  void Need(u32 bytes, const char* assert_text) {
    needed += static_cast<s32>(bytes);
    if (loaded >= needed) return;
    const s32 n = (needed - loaded + static_cast<s32>(kSector) - 1) / static_cast<s32>(kSector);
    if (n <= 0) {
      Err(32, __LINE__, assert_text);
      return;
    }
    hwa->SD_MassStorageWaitDone();
    hwa->SD_MassStorageLoad(static_cast<u32>(n));
    loaded += static_cast<s32>(kSector) * n;
    sectors += static_cast<u32>(n);
  }
  void CheckBlockEnd() const {
    if (loaded != needed) Err(32, __LINE__, kFillAssert);
  }
};

bool StartsWithFill(const u8* p, u32 n) {
  if (n < 8) return false;
  for (u32 k = 0; k < 8; ++k)
    if (p[k] != kPseudoFill) return false;
  return true;
}
}  // namespace

bool StdNand::QVPathTaken(const ImagePageInfo& info) {
  return info.data_source == DATA_SOURCE_MASS_STORAGE && IsSupported(ALG_SUPPORT_QUORVANE, nullptr);
}

u32 StdNand::QV_Seek(u64 pos, s32* fill, s32* need, s32*, u32* read_off) {
  NANDHardwareAPI* hwa = m_nand_api_p;
  FlashProgAPI* api = m_flash_api_p;
  hwa->SD_MassStorageWaitDone();
  u64 state = 0, at = 0, extra = 0;
  api->MassStorageSeek(ProgAPIConst::MSS_QUERY, &state, &at, &extra);
  if (state != 1) Err(552, __LINE__, nullptr);
  if (at != pos) {
    ose::dbgprintf("StdNand::PV_QV: runnning Seek \n");
    state = 1;
    at = pos;
    extra = 0;
    if (!api->MassStorageSeek(ProgAPIConst::MSS_SEEK, &state, &at, &extra)) Err(689, __LINE__, nullptr);
  }
  const s32 half = hwa->QV_MassStorageGetCurrentBRAMBuffer() == 1 ? kPrefill : 0;
  *fill = kPrefill + half;
  *need = half;
  *read_off = static_cast<u32>(half);
  hwa->SD_MassStorageWaitDone();
  hwa->QV_MassStorageSetAddrWrapMode(true);
  hwa->QV_MassStorageSetBRAMAddr(static_cast<u32>(*fill));
  return 1;
}

u32 StdNand::CreatePseudoImagePageInfo(ImagePageInfo& info, u32 blk, u32 page) {
  const u64 o = static_cast<u64>(m_RawPageBytes) * (static_cast<u64>(blk) * m_PagesPerBlk + page);
  info.beg_data_p = static_cast<u8*>(m_flash_api_p->MemAlloc(m_RawPageBytes));
  if (!info.beg_data_p) {
    Err(32, __LINE__, "assert failed: impi.beg_data_p != NULL");
    info.end_data_p = nullptr;
    return 0;
  }
  std::memset(info.beg_data_p, kPseudoFill, m_RawPageBytes);
  ose::dbgprintf("blk_idx = #%d page_idx = #%d i = 0x%X \n", static_cast<int>(blk), static_cast<int>(page),
                 static_cast<unsigned>(o));
  info.end_data_p = info.beg_data_p + m_RawPageBytes - 1;
  info.beg_offset = static_cast<u32>(o);
  info.beg_offset_hi = static_cast<u32>(o >> 32);
  info.first_sector = blk;
  info.num_sectors = 1;
  info.host_byte_a = 0;
  info.host_byte_b = 1;
  info.host_half_a = 1;
  info.host_half_b = 1;
  info.host_byte_c = 0;
  info.data_source = DATA_SOURCE_PSEUDO;
  info.stream_pos = o;
  return 1;
}

void StdNand::DestroyPseudoImagePageInfo(ImagePageInfo& info) {
  if (!info.beg_data_p) return;
  const u32 n = m_RawPageBytes;
  // A scheme that streams its per-socket pages overwrites the whole page.
  if (n && StartsWithFill(info.beg_data_p, n)) Err(552, __LINE__, "QV not compatible with this BBM ");
  if (n >= 8 && StartsWithFill(info.beg_data_p + n - 8, 8))
    Err(552, __LINE__, "QV not compatible with this BBM ");
  m_flash_api_p->MemFree(info.beg_data_p);
  info.beg_data_p = nullptr;
  info.end_data_p = nullptr;
}

// One streaming run: the window's block range, the stream position and fill
// levels, the bank and the page whose status is still to be collected.
struct StdNand::QVRun {
  DEV_OP_E op = DEV_OP_PROGRAM;
  u32 fail = 0;
  const char* name = nullptr;
  u32 first = 0;
  u32 end = 0;
  u32 last = 0;
  u64 pos = 0;
  // Image offset of the window's first byte.
  u64 win_off = 0;
  // A stream position other than the last run's: byte counts go to the board,
  // failures do not end the run and the window is drained to its end.
  bool fresh = false;
  StreamFill st{nullptr, 0, 0, 0, 0};
  u32 bank = 0;
  u32 next = 0;  // block after the last one whose stop check passed
  // A socket failure left no socket: the run fails at its end.
  bool none_left = false;
  // The sequencer page whose status is still to be collected.
  bool pending = false;
  u32 pending_page = 0;
};

u32 StdNand::PV_QV(ImagePageInfo& info, DEV_OP_E op) {
  QVRun run;
  if (!QV_RunBounds(info, op, run)) return ALG_NOT_SUPPORTED;
  QV_StreamOpen(info, run);
  u32 r = QV_DevicePrepare(run);
  for (u32 b = run.first; b < run.last && r == 0; ++b) {
    if (m_flash_api_p->SysEvtPoll()) {
      r = ALG_ABORTED;
      break;
    }
    run.next = b + 1;
    r = QV_Block(info, run, b);
  }
  QV_Drain(info, run);
  return QV_Close(run, r);
}

bool StdNand::QV_RunBounds(const ImagePageInfo& info, DEV_OP_E op, QVRun& run) {
  run.op = op;
  run.first = info.first_sector;
  const u64 end64 = static_cast<u64>(run.first) + info.num_sectors;
  run.end = end64 > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(end64);
  if (op == DEV_OP_PROGRAM) {
    run.fail = ALG_PROGRAM_FAIL;
    run.name = "Program";
  } else if (op == DEV_OP_VERIFY) {
    run.fail = ALG_VERIFY_FAIL;
    run.name = "Verify ";
  } else {
    Err(32, __LINE__, nullptr);
    return false;
  }
  const u32* cur = m_flash_api_p->CurrentOpGet();
  const u32 limit = cur && *cur == kOpReadBackVerify ? m_bb_mgr_p->NumBlocksReadGet() : m_bb_mgr_p->NumBlocksProgGet();
  run.last = run.end < limit ? run.end : limit;
  run.next = run.first;
  ose::dbgprintf("StdNand::PV_QV runs blk %d to %d (paging end block is %d) \n", static_cast<int>(run.first),
                 static_cast<int>(run.last) - 1, static_cast<int>(run.end) - 1);
  return true;
}

void StdNand::QV_StreamOpen(const ImagePageInfo& info, QVRun& run) {
  run.win_off = static_cast<u64>(info.beg_offset_hi) << 32 | info.beg_offset;
  run.pos = info.stream_pos != STREAM_POS_NONE ? info.stream_pos : run.win_off;
  run.fresh = run.pos != m_StreamPos;
  run.st = StreamFill{m_nand_api_p, 0, 0, 0, 0};
  s32 unused = 0;
  QV_Seek(run.pos, &run.st.loaded, &run.st.needed, &unused, &run.st.read_off);
}

u32 StdNand::QV_DevicePrepare(const QVRun& run) {
  u32 r = ResetDevice() ? run.fail : 0u;
  ChipEnable(true);
  if (m_flash_api_p->SysEvtPoll()) r = ALG_ABORTED;
  if (run.first < run.last)
    ose::dbgprintf("StdNand::%s_QV() blk %d to %d \n", run.name, static_cast<int>(run.first),
                   static_cast<int>(run.last) - 1);
  m_nand_api_p->SM_Clear();
  return r;
}

u32 StdNand::QV_Block(ImagePageInfo& info, QVRun& run, u32 b) {
  if (!m_flash_api_p->SectorSelectGet(PROGRAM_SECTOR_OP, b)) {
    QV_PassPages(run, m_PagesPerBlk);
    return 0;
  }
  u32 skip = 0;
  if (run.op == DEV_OP_VERIFY) {
    GangRead();
    PageLimitsSet(b, true);
    if (m_bb_mgr_p->QueryExpOnChipECCState(static_cast<int>(b))) skip = m_SpareWords;
  }
  u32 phys[kDuts], die_blk[kDuts], die_idx[kDuts];
  BlockNumTranslate(b, phys, die_blk, die_idx);
  SetChipECC(QueryExpOnChipECCState(static_cast<int>(b)));
  bool streamed = false;
  u32 r = 0;
  for (u32 d = 0; d < DieCount() && r == 0; ++d) {
    if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
    streamed = true;
    r = QV_BlockOnDie(info, run, b, die_blk, skip);
  }
  if (!streamed) QV_PassPages(run, m_PagesPerBlk);
  return r;
}

u32 StdNand::QV_BlockOnDie(ImagePageInfo& info, QVRun& run, u32 b, u32* die_blk, u32 skip) {
  NANDHardwareAPI* hwa = m_nand_api_p;
  const u32 raw = m_RawPageBytes;
  const u32 ppb = m_PagesPerBlk;
  GangRead();
  hwa->SM_SetSwitchMask(2, 0);
  CompareMaskSet(BusCompareMask());
  run.st.Need(raw, "assert failed: nNumPages_MS > 0");
  run.pending = false;
  run.pending_page = 0;
  u32 r = 0;
  u32 p = 0;
  for (; p < ppb && r == 0; ++p) r = QV_PageStep(info, run, b, p, die_blk, skip);
  // A block left early still moves the stream to its end, so the fill
  // levels and the pages after it stay in step with the window.
  if (p < ppb) {
    QV_PassPages(run, ppb - p - 1);
    run.st.read_off += raw;
  }
  if (run.pending) {
    const u32 res = hwa->SM_VerData_GetResult();
    if (r == 0 && res && !QV_Report(run, b, run.pending_page, res, "Final Prog/Verify fail @ blk %d, page %d \n"))
      r = run.fail;
  }
  run.st.CheckBlockEnd();
  hwa->SM_ResetSwitchMask();
  return r;
}

u32 StdNand::QV_PageStep(ImagePageInfo& info, QVRun& run, u32 b, u32 p, u32* die_blk, u32 skip) {
  NANDHardwareAPI* hwa = m_nand_api_p;
  const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(b, p);
  if (words != m_RawPageWords) Err(553, __LINE__, "QV des not support  partial page yet ");
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
  u8* data[kDuts] = {nullptr, nullptr, nullptr, nullptr};
  m_bb_mgr_p->PageDataGet(b, p, mode, data, info);
  // A socket whose block is not on the device is failed, and a page no socket
  // is left for fails the run, as on the other paths; the page itself goes
  // out as the scheme gave it, to the sockets still active.
  bool no_socket = false;
  if (~InsideDutsGet(die_blk) & 0xF) {
    BadBlockMgr::DATA_MODE_E m = mode;
    u8* d[kDuts] = {data[0], data[1], data[2], data[3]};
    no_socket = !DropOutsideDuts(b, p, die_blk, m, d, run.op);
  }
  const QVPageWay way = no_socket ? QV_WAY_NONE : QV_PageWay(info, run, b, p, mode, data);
  u32 addr[5];
  GenerateDevAddr(die_blk, p, addr);
  hwa->SM_SetNandAddr(addr, run.bank);
  u32 r = 0;
  if (run.pending) {
    run.pending = false;
    const u32 res = hwa->SM_VerData_GetResult();
    if (res && !QV_Report(run, b, run.pending_page, res, "Prog/Verify fail @ blk %d, page %d \n")) r = run.fail;
  }
  hwa->SD_MassStorageWaitDone();
  if (r == 0 && way == QV_WAY_STREAM) {
    const bool full = true;
    hwa->QV_StartOp(run.op, words - skip, run.st.read_off, full, run.fresh, run.bank);
    run.pending = true;
    run.pending_page = p;
  } else if (r == 0 && way == QV_WAY_PROCESSOR) {
    r = QV_ProcessorPage(run, b, p, die_blk, mode, data, words, skip);
  }
  if (p < m_PagesPerBlk - 1) run.st.Need(m_RawPageBytes, "assert failed: nNumPages_MS > 0");
  run.st.read_off += m_RawPageBytes;
  run.bank ^= 1;
  return r ? r : no_socket ? run.fail : 0;
}

StdNand::QVPageWay StdNand::QV_PageWay(const ImagePageInfo& info, const QVRun& run, u32 b, u32 p,
                                      BadBlockMgr::DATA_MODE_E mode, u8** data) {
  if (mode == BadBlockMgr::DATA_MODE_COMMON) {
    const u64 o = static_cast<u64>(m_RawPageBytes) * (static_cast<u64>(b) * m_PagesPerBlk + p);
    if (data[0] == info.beg_data_p + static_cast<u32>(o - run.win_off)) return QV_WAY_STREAM;
    // A page the scheme leaves out is done on no socket, as on the other
    // paths; the stream still moves past it.
    if (!data[0]) return QV_WAY_NONE;
    // A full page of the scheme's own (words were checked against the raw
    // page): the stream carries the image page instead, so the processor does
    // the page from the scheme's buffer, as the other paths program it.
    for (int i = 1; i < kDuts; ++i) data[i] = data[0];
    return QV_WAY_PROCESSOR;
  }
  if (mode != BadBlockMgr::DATA_MODE_PER_DUT) {
    Err(553, __LINE__, nullptr);
    return QV_WAY_NONE;
  }
  // Asked again over a pseudo page of its own, the scheme's second answer
  // decides: common data goes out from the stream after all.
  ImagePageInfo pseudo{};
  pseudo.stream_pos = STREAM_POS_NONE;
  if (!CreatePseudoImagePageInfo(pseudo, b, p)) return QV_WAY_PROCESSOR;
  BadBlockMgr::DATA_MODE_E mode2 = BadBlockMgr::DATA_MODE_COMMON;
  u8* scratch[kDuts] = {nullptr, nullptr, nullptr, nullptr};
  m_bb_mgr_p->PageDataGet(b, p, mode2, scratch, pseudo);
  DestroyPseudoImagePageInfo(pseudo);
  if (mode2 == BadBlockMgr::DATA_MODE_COMMON) return QV_WAY_STREAM;
  if (mode2 == BadBlockMgr::DATA_MODE_PER_DUT) return QV_WAY_PROCESSOR;
  Err(553, __LINE__, nullptr);
  return QV_WAY_NONE;
}

u32 StdNand::QV_ProcessorPage(const QVRun& run, u32 b, u32 p, u32* die_blk, BadBlockMgr::DATA_MODE_E mode,
                              u8** data, u32 words, u32 skip) {
  NANDHardwareAPI* hwa = m_nand_api_p;
  const int polls = static_cast<int>(m_parms_p->prog_poll_count);
  u32 r = 0;
  hwa->SM_ResetSwitchMask();
  // Sockets without data are left out of the page, as on the other paths.
  const u8 live = CheckDutlife(mode, data) & 0xF;
  const bool narrowed = live && live != 0xF;
  if (live && (!narrowed || SetDutsState(live))) {
    if (run.op == DEV_OP_PROGRAM) {
      if (BlkAddSet(0x80, false, b, die_blk, p, polls, false) == 0) {
        PerDutWrite(data, words);
        CmdCycle(0x10);
        Spin(10);
        BusyWait(polls, DEV_OP_PROGRAM, DeviceAddrCompute(b, p), true);
      }
    } else if (!PageReadStart(b, die_blk, p)) {
      r = ALG_NOT_SUPPORTED;
    } else {
      r = PageVerifySet(b, p, data, words - skip);
    }
  }
  if (narrowed) SetDutsState(0xFF);
  hwa->SM_SetSwitchMask(2, 0);
  return r;
}

void StdNand::QV_PassPages(QVRun& run, u32 n) {
  for (u32 k = 0; k < n; ++k) {
    run.st.Need(m_RawPageBytes, "assert failed: nNumPages_MS > 0");
    run.st.read_off += m_RawPageBytes;
  }
}

bool StdNand::QV_Report(QVRun& run, u32 b, u32 page, u32 res, const char* text) {
  if (run.op == DEV_OP_VERIFY) res = ProcessVerifyBitFail(b, page, static_cast<u16>(res), nullptr);
  if (!(res & 0xFFFF)) return true;
  ose::dbgprintf(text, static_cast<int>(b), static_cast<int>(page));
  SequencerTimeoutNote(run.op == DEV_OP_PROGRAM ? "programming" : "verifying", static_cast<u16>(res));
  if (m_flash_api_p->SocketFailReport(run.op, static_cast<u8>(res & 0xFF), DeviceAddrCompute(b, page), 0))
    return true;
  run.none_left = true;
  return run.fresh;
}

void StdNand::QV_Drain(const ImagePageInfo& info, QVRun& run) {
  if (!run.fresh || run.next >= run.end) return;
  NANDHardwareAPI* hwa = m_nand_api_p;
  const u32 raw = m_RawPageBytes;
  const u32 ppb = m_PagesPerBlk;
  ose::dbgprintf("StdNand::%s_QV() blk %d to %d - Calc CRC \n", run.name, static_cast<int>(run.next),
                 static_cast<int>(run.end) - 1);
  // Every drained page lands at the start of the window's buffer (or the
  // module's page buffer when the window holds less than a page).
  const bool fits = info.beg_data_p && info.end_data_p >= info.beg_data_p &&
                    static_cast<u32>(info.end_data_p - info.beg_data_p) + 1 >= raw;
  u8* dest = fits ? info.beg_data_p : m_PageBuf_p;
  for (u32 b = run.next; b < run.end; ++b) {
    run.st.Need(raw, "assert failed: nNumPages_MS>0");
    for (u32 p = 0; p < ppb; ++p) {
      if (p < ppb - 1) run.st.Need(raw, "assert failed: nNumPages_MS>0");
      if (dest) hwa->QV_CopyBRAMBuffer(dest, raw, run.st.read_off, true);
      run.st.read_off += raw;
    }
    run.st.CheckBlockEnd();
  }
}

u32 StdNand::QV_Close(const QVRun& run, u32 r) {
  NANDHardwareAPI* hwa = m_nand_api_p;
  hwa->SD_MassStorageWaitDone();
  hwa->QV_MassStorageSetAddrWrapMode(false);
  hwa->SD_MassStorageSetNumPages(16);
  hwa->SM_ResetSwitchMask();
  m_StreamPos = run.pos;
  if (run.st.sectors) {
    u64 state = 1, at = run.pos + static_cast<u64>(kSector) * run.st.sectors, extra = 0;
    m_flash_api_p->MassStorageSeek(ProgAPIConst::MSS_REPORT, &state, &at, &extra);
  }
  if (r == 0 && run.none_left) r = run.fail;
  if (r == 0) r = ProgStatusCheck();
  if (ResetDevice()) r = run.fail;
  return r;
}
