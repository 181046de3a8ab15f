// High-speed streaming path: the stream unit loads the host's mass-storage
// stream into page memory ahead of the sequencer, which programs or compares
// each page straight from there. Pages a scheme serves per socket are done by
// the processor.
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

u32 StdNand::PV_QV(ImagePageInfo& info, DEV_OP_E op) {
  FlashProgAPI* api = m_flash_api_p;
  NANDHardwareAPI* hwa = m_nand_api_p;
  const u32 first = info.first_sector;
  const u64 end64 = static_cast<u64>(first) + info.num_sectors;
  const u32 end = end64 > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(end64);
  u32 fail;
  const char* name;
  if (op == DEV_OP_PROGRAM) {
    fail = ALG_PROGRAM_FAIL;
    name = "Program";
  } else if (op == DEV_OP_VERIFY) {
    fail = ALG_VERIFY_FAIL;
    name = "Verify ";
  } else {
    Err(32, __LINE__, nullptr);
    return ALG_NOT_SUPPORTED;
  }
  const u32* cur = api->CurrentOpGet();
  const u32 limit = cur && *cur == kOpReadBackVerify ? m_bb_mgr_p->NumBlocksReadGet() : m_bb_mgr_p->NumBlocksProgGet();
  const u32 last = end < limit ? end : limit;
  ose::dbgprintf("StdNand::PV_QV runs blk %d to %d (paging end block is %d) \n", static_cast<int>(first),
                 static_cast<int>(last) - 1, static_cast<int>(end) - 1);

  const u64 pos = info.stream_pos != STREAM_POS_NONE
                      ? info.stream_pos
                      : (static_cast<u64>(info.beg_offset_hi) << 32 | info.beg_offset);
  // A stream position other than the last run's: byte counts go to the board,
  // failures do not end the run and the window is drained to its end.
  const bool fresh = pos != m_StreamPos;
  StreamFill st{hwa, 0, 0, 0, 0};
  s32 unused = 0;
  QV_Seek(pos, &st.loaded, &st.needed, &unused, &st.read_off);

  u32 r = ResetDevice() ? fail : 0u;
  ChipEnable(true);
  if (api->SysEvtPoll()) r = ALG_ABORTED;
  if (first < last)
    ose::dbgprintf("StdNand::%s_QV() blk %d to %d \n", name, static_cast<int>(first), static_cast<int>(last) - 1);
  hwa->SM_Clear();

  const u32 raw = m_RawPageBytes;
  const u32 ppb = m_PagesPerBlk;
  const int polls = static_cast<int>(m_parms_p->prog_poll_count);
  const u64 win_off = static_cast<u64>(info.beg_offset_hi) << 32 | info.beg_offset;
  // Pages that pass without an operation still move the stream by one raw page.
  auto pass_pages = [&](u32 n) {
    for (u32 k = 0; k < n; ++k) {
      st.Need(raw, "assert failed: nNumPages_MS > 0");
      st.read_off += raw;
    }
  };
  // Reports the failing sockets of a page; false when the run must end. At a
  // new position the run goes on to the window's end, and fails there when no
  // socket is left.
  bool none_left = false;
  auto report = [&](u32 b, u32 page, u32 res, const char* text) -> bool {
    if (op == DEV_OP_VERIFY) res = ProcessVerifyBitFail(b, page, static_cast<u16>(res), nullptr);
    if (!(res & 0xFFFF)) return true;
    ose::dbgprintf(text, static_cast<int>(b), static_cast<int>(page));
    if (api->SocketFailReport(op, static_cast<u8>(res & 0xFF), DeviceAddrCompute(b, page), 0)) return true;
    none_left = true;
    return fresh;
  };

  u32 bank = 0;
  u32 next = first;  // block after the last one whose stop check passed
  for (u32 b = first; b < last && r == 0; ++b) {
    if (api->SysEvtPoll()) {
      r = ALG_ABORTED;
      break;
    }
    next = b + 1;
    if (!api->SectorSelectGet(PROGRAM_SECTOR_OP, b)) {
      pass_pages(ppb);
      continue;
    }
    u32 skip = 0;
    if (op == DEV_OP_VERIFY) {
      GangRead();
      PageLimitsSet(b, true);
      if (m_bb_mgr_p->QueryExpOnChipECCState(static_cast<int>(b))) skip = m_SpareWords;
    }
    u32 phys[kDuts], die_blk[kDuts], die_idx[kDuts];
    BlockNumTranslate(b, phys, die_blk, die_idx);
    SetChipECC(QueryExpOnChipECCState(static_cast<int>(b)));
    bool streamed = false;
    for (u32 d = 0; d < DieCount() && r == 0; ++d) {
      if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
      streamed = true;
      GangRead();
      hwa->SM_SetSwitchMask(2, 0);
      CompareMaskSet(BusCompareMask());
      st.Need(raw, "assert failed: nNumPages_MS > 0");
      const bool full = true;
      // The sequencer page whose status is still to be collected.
      bool pending = false;
      u32 pending_page = 0;
      u32 p = 0;
      for (; p < ppb && r == 0; ++p) {
        const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(b, p);
        if (words != m_RawPageWords) Err(553, __LINE__, "QV des not support  partial page yet ");
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
        u8* data[kDuts] = {nullptr, nullptr, nullptr, nullptr};
        m_bb_mgr_p->PageDataGet(b, p, mode, data, info);
        enum { kStream, kProcessor, kNone } how = kStream;
        if (mode == BadBlockMgr::DATA_MODE_COMMON) {
          const u64 o = static_cast<u64>(raw) * (static_cast<u64>(b) * ppb + p);
          if (data[0] != info.beg_data_p + static_cast<u32>(o - win_off)) {
            ose::dbgprintf("This special BBM might can't run with QV \n");
            Err(553, __LINE__, "buf_p != data_pp[0]");
          }
        } else if (mode == BadBlockMgr::DATA_MODE_PER_DUT) {
          how = kProcessor;
          ImagePageInfo pseudo{};
          pseudo.stream_pos = STREAM_POS_NONE;
          if (CreatePseudoImagePageInfo(pseudo, b, p)) {
            BadBlockMgr::DATA_MODE_E mode2 = BadBlockMgr::DATA_MODE_COMMON;
            u8* scratch[kDuts] = {nullptr, nullptr, nullptr, nullptr};
            m_bb_mgr_p->PageDataGet(b, p, mode2, scratch, pseudo);
            DestroyPseudoImagePageInfo(pseudo);
            if (mode2 == BadBlockMgr::DATA_MODE_COMMON) {
              how = kStream;
            } else if (mode2 != BadBlockMgr::DATA_MODE_PER_DUT) {
              Err(553, __LINE__, nullptr);
              how = kNone;
            }
          }
        } else {
          Err(553, __LINE__, nullptr);
          how = kNone;
        }
        u32 addr[5];
        GenerateDevAddr(die_blk, p, addr);
        hwa->SM_SetNandAddr(addr, bank);
        if (pending) {
          pending = false;
          const u32 res = hwa->SM_VerData_GetResult();
          if (res && !report(b, pending_page, res, "Prog/Verify fail @ blk %d, page %d \n")) r = fail;
        }
        hwa->SD_MassStorageWaitDone();
        if (r == 0 && how == kStream) {
          hwa->QV_StartOp(op, words - skip, st.read_off, full, fresh, bank);
          pending = true;
          pending_page = p;
        } else if (r == 0 && how == kProcessor) {
          hwa->SM_ResetSwitchMask();
          // Sockets without data are left out of the page, as on the other paths.
          const u8 live = CheckDutlife(mode, data) & 0xF;
          const bool narrowed = live && live != 0xF;
          if (live && (!narrowed || SetDutsState(live))) {
            if (op == DEV_OP_PROGRAM) {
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
        }
        if (p < ppb - 1) st.Need(raw, "assert failed: nNumPages_MS > 0");
        st.read_off += raw;
        bank ^= 1;
      }
      // A block left early still moves the stream to its end, so the fill
      // levels and the pages after it stay in step with the window.
      if (p < ppb) {
        pass_pages(ppb - p - 1);
        st.read_off += raw;
      }
      if (pending) {
        const u32 res = hwa->SM_VerData_GetResult();
        if (r == 0 && res && !report(b, pending_page, res, "Final Prog/Verify fail @ blk %d, page %d \n")) r = fail;
      }
      st.CheckBlockEnd();
      hwa->SM_ResetSwitchMask();
    }
    if (!streamed) pass_pages(ppb);
  }

  if (fresh && next < end) {
    ose::dbgprintf("StdNand::%s_QV() blk %d to %d - Calc CRC \n", name, static_cast<int>(next),
                   static_cast<int>(end) - 1);
    // Every drained page lands at the start of the window's buffer (or the
    // module's page buffer when the window holds less than a page).
    const bool fits = info.beg_data_p && info.end_data_p >= info.beg_data_p &&
                      static_cast<u32>(info.end_data_p - info.beg_data_p) + 1 >= raw;
    u8* dest = fits ? info.beg_data_p : m_PageBuf_p;
    for (u32 b = next; b < end; ++b) {
      st.Need(raw, "assert failed: nNumPages_MS>0");
      for (u32 p = 0; p < ppb; ++p) {
        if (p < ppb - 1) st.Need(raw, "assert failed: nNumPages_MS>0");
        if (dest) hwa->QV_CopyBRAMBuffer(dest, raw, st.read_off, true);
        st.read_off += raw;
      }
      st.CheckBlockEnd();
    }
  }

  hwa->SD_MassStorageWaitDone();
  hwa->QV_MassStorageSetAddrWrapMode(false);
  hwa->SD_MassStorageSetNumPages(16);
  hwa->SM_ResetSwitchMask();
  m_StreamPos = pos;
  if (st.sectors) {
    u64 state = 1, at = pos + static_cast<u64>(kSector) * st.sectors, extra = 0;
    api->MassStorageSeek(ProgAPIConst::MSS_REPORT, &state, &at, &extra);
  }
  if (r == 0 && none_left) r = fail;
  if (r == 0) r = ProgStatusCheck();
  if (ResetDevice()) r = fail;
  return r;
}
