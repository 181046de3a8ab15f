// Blank check (standard and sequencer paths) and erase (the whole device with
// its initial bad blocks protected, or the blocks the scheme maps).
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"
#include "nand/NANDAPI.h"
#include "ose.h"
#include "stdnand.h"

using namespace AlgorithmTypes;

namespace {
const char kFile[] = "..\\stdnand_erase";

void Err(u32 code, u16 line, const char* text) { LM_Phapi::ExcErrorMsg(code, line, kFile, text); }
}  // namespace

// ---------------------------------------------------------------- blank check

// The scheme's page-0 answer decides which sockets blank-check a block.
class StdNand::DisturbedSelection {
 public:
  DisturbedSelection(FlashProgAPI* api, BadBlockMgr* s, u32 raw_bytes, u32 ppb)
      : api_(api), scheme_(s), raw_(raw_bytes), ppb_(ppb), buf_(nullptr), on_(s && s->BBMDisturbBlankCheck()) {
    if (!on_) return;
    buf_ = static_cast<u8*>(api->MemAlloc(2 * raw_bytes));
    if (!buf_) {
      Err(553, __LINE__, "No Enough Memory!");
      // Without the buffer the scheme is not asked, and Narrow filters by the device's size alone.
      on_ = false;
      return;
    }
    std::memset(buf_, 0xFF, 2 * raw_bytes);
  }
  ~DisturbedSelection() { api_->MemFree(buf_); }
  // A copy would free buf_ a second time in its destructor.
  DisturbedSelection(const DisturbedSelection&) = delete;
  DisturbedSelection& operator=(const DisturbedSelection&) = delete;

  // Translates blk and narrows the sockets to those that check it: the
  // scheme's page-0 answer (when it disturbs the blank check) and the sockets
  // whose block lies on the device. False when none checks it (sockets
  // already restored).
  bool Narrow(StdNand& e, u32 b, u32* phys, u32* die_blk, u32* die_idx, bool* narrowed) {
    *narrowed = false;
    u8 keep = 0xF;
    if (on_) {
      u8* data[4];
      const BadBlockMgr::DATA_MODE_E mode = Page0(b, data);
      keep = e.CheckDutlife(mode, data) & 0xF;
    }
    if (keep) {
      e.BlockNumTranslate(b, phys, die_blk, die_idx);
      // Must follow BlockNumTranslate, which fills phys. If the block lies outside the device for
      // bit 2, 0xF becomes 0xB.
      keep &= e.InsideDutsGet(phys);
    }
    if (!keep) return false;
    if (keep == 0xF) return true;
    *narrowed = true;
    // SetDutsState answers false when none of the kept sockets is active; the sockets it has just
    // turned off then come back before the block is skipped.
    if (e.SetDutsState(keep)) return true;
    e.SetDutsState(0xFF);
    *narrowed = false;
    return false;
  }

 private:
  // The scheme's data of page 0 of blk (a window over the scratch pages).
  BadBlockMgr::DATA_MODE_E Page0(u32 blk, u8** data) {
    ImagePageInfo w;
    std::memset(&w, 0, sizeof w);
    w.stream_pos = STREAM_POS_NONE;
    w.num_sectors = 1;
    w.beg_data_p = buf_;
    // The window ends where the scratch pages end, so nothing reads past them.
    w.end_data_p = buf_ + 2 * raw_ - 1;
    w.first_sector = blk;
    w.beg_offset = blk * ppb_ * raw_;
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
    // Slots the scheme leaves alone reach CheckDutlife as null instead of stray pointers.
    for (int i = 0; i < 4; ++i) data[i] = nullptr;
    scheme_->PageDataGet(blk, 0, mode, data, w);
    return mode;
  }

  FlashProgAPI* api_;
  BadBlockMgr* scheme_;
  u32 raw_, ppb_;
  u8* buf_;
  bool on_;
};

u32 StdNand::BlankCheck() {
  if (!m_flash_api_p || !m_bb_mgr_p) {
    LM_Phapi::ExcErrorMsg(32, __LINE__, kFile, "BlankCheck before initialisation");
    return ALG_BLANKCHECK_FAIL;
  }
  SwitchToDie(0, nullptr);
  u32 r = StdPathForced() ? BlankCheck_Std() : BlankCheck_SM();
  if (r == 0 && HasOTPArea()) r = BlankCheckOTP();
  // Both paths above end with a reset of their own; this one also covers the OTP check, and is
  // left out when r already holds a failure.
  if (r == 0 && ResetDevice()) r = ALG_BLANKCHECK_FAIL;
  return r;
}

// Walks the selected blocks and, within each, the dies that hold it on some socket, until a page
// check answers nonzero. The check is a member pointer, so the processor and sequencer paths share
// the selection, abort and socket handling.
u32 StdNand::BlankCheckBlocks(DisturbedSelection& sel, u32 blocks, u32 sector_base, u32 pages,
                              BlankPageCheck check) {
  FlashProgAPI* api = m_flash_api_p;
  u32 r = 0;
  for (u32 b = 0; b < blocks && r == 0; ++b) {
    if (!api->SectorSelectGet(PROGRAM_SECTOR_OP, b + sector_base)) continue;
    if (api->SysEvtPoll()) {
      r = ALG_ABORTED;
      break;
    }
    u32 phys[kDuts], die_blk[kDuts], die_idx[kDuts];
    bool narrowed = false;
    if (!sel.Narrow(*this, b, phys, die_blk, die_idx, &narrowed)) continue;
    for (u32 d = 0; d < DieCount() && r == 0; ++d) {
      if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
      for (u32 page = 0; page < pages && r == 0; ++page) r = (this->*check)(b, die_blk, page);
    }
    // Reached after a failed page too, since r only ends the inner loops; whatever runs next must
    // find the sockets back on.
    if (narrowed) SetDutsState(0xFF);
  }
  return r;
}

u32 StdNand::BlankCheck_Std() {
  ose::dbgprintf("StdNand::BlankCheck_Std() \n");
  const u32 n = m_bb_mgr_p->NumBlocksProgGet();
  SwitchToDie(0, nullptr);
  ChipEnable(true);
  DisturbedSelection sel(m_flash_api_p, m_bb_mgr_p, m_RawPageBytes, m_PagesPerBlk);
  u32 r = BlankCheckBlocks(sel, n, m_SectorBase, m_PagesPerBlk, &StdNand::BlankCheckPage_Std);
  // The reset runs whatever the check found, and its own failure replaces an earlier result,
  // ALG_ABORTED included.
  if (ResetDevice()) r = ALG_BLANKCHECK_FAIL;
  return r;
}

// The processor reads every word of the page against all ones.
u32 StdNand::BlankCheckPage_Std(u32 b, u32* die_blk, u32 page) {
  if (!PageReadStart(b, die_blk, page, false)) return ALG_BLANKCHECK_FAIL;
  // Loaded anew for each page, since status polls through BusyWait use the same two registers.
  CompareMaskSet(BusCompareMask());
  CompareDataSet(0xFFFF);
  // w advances by the reads made, so a tolerated miss does not hide later ones. If word 10 of a
  // page misses, n is 11, the report names word 10 and reading resumes at word 11.
  for (u32 w = 0, n = 0; w < m_RawPageWords; w += n) {
    const u16 m = GangReadWhilePass(m_RawPageWords - w, &n);  // n reads, the last answering m
    if (m && !MisCompare(DEV_OP_BLANKCHECK, static_cast<u8>(m & 0xFF), DeviceAddrCompute(b, page) + w + n - 1, 0xFFFF))
      return ALG_BLANKCHECK_FAIL;
  }
  return 0;
}

u32 StdNand::BlankCheck_SM() {
  FlashProgAPI* api = m_flash_api_p;
  NANDHardwareAPI* hwa = m_nand_api_p;
  ose::dbgprintf("StdNand::BlankCheck_SM() \n");
  // A divisor of 0 counts as 1. With 128 pages and a divisor of 2, pages 0 to 63 of each block are
  // checked.
  const u32 pages = m_PagesPerBlk / (m_VerifyDivisor ? m_VerifyDivisor : 1);
  if (pages != m_PagesPerBlk)
    ose::dbgprintf("StdNand::BlankCheck_SM() - Checking %d device pages per device block \n", static_cast<int>(pages));
  if (ResetDevice()) return ALG_BLANKCHECK_FAIL;
  if (api->SysEvtPoll()) return ALG_ABORTED;
  auto bus_setup = [&]() {
    GangRead();
    ChipEnable(true);
    hwa->SM_Clear();
    hwa->SM_SetSwitchMask(2, 1);
    CompareMaskSet(BusCompareMask());
  };
  bus_setup();
  u8* ff = static_cast<u8*>(api->MemAlloc(m_RawPageBytes + 10));
  if (!ff) {
    Err(553, __LINE__, "No Enough Memory!");
    // bus_setup has already set the switch mask, so this exit has to undo it as well.
    hwa->SM_ResetSwitchMask();
    return ALG_BLANKCHECK_FAIL;
  }
  std::memset(ff, 0xFF, m_RawPageBytes + 10);
  // This page of 0xFF is the reference for each sequencer compare of the run; once it is copied
  // the host memory can go.
  hwa->CopyData2BRAM(ff, 0, m_RawPageBytes);
  api->MemFree(ff);
  bus_setup();

  DisturbedSelection sel(api, m_bb_mgr_p, m_RawPageBytes, m_PagesPerBlk);
  const u32 n = m_bb_mgr_p->NumBlocksProgGet();
  u32 r = BlankCheckBlocks(sel, n, 0, pages, &StdNand::BlankCheckPage_SM);
  hwa->SM_ResetSwitchMask();
  if (ResetDevice()) r = ALG_BLANKCHECK_FAIL;
  return r;
}

// The sequencer compares the page with the page of 0xFF in bank 0.
u32 StdNand::BlankCheckPage_SM(u32 b, u32* die_blk, u32 page) {
  NANDHardwareAPI* hwa = m_nand_api_p;
  u32 addr[5];
  GenerateDevAddr(die_blk, page, addr);
  hwa->SM_SetNandAddr(addr, 0);
  hwa->SM_DataCompareBuff8(m_RawPageWords, 0, true);
  const u8 res = hwa->SM_VerData_GetResult();
  if (!res) return 0;
  ose::dbgprintf("BlankCheck fail, blk %d, page %d \n", static_cast<int>(b), static_cast<int>(page));
  // The sequencer's answer gives the sockets that missed but no word, so the report carries the
  // address of the page.
  return MisCompare(DEV_OP_BLANKCHECK, res, DeviceAddrCompute(b, page), 0xFFFF) ? 0u : u32{ALG_BLANKCHECK_FAIL};
}

// ---------------------------------------------------------------- erase

u32 StdNand::Erase() {
  if (!m_flash_api_p || !m_bb_mgr_p) {
    LM_Phapi::ExcErrorMsg(32, __LINE__, kFile, "Erase before initialisation");
    return ALG_ERASE_FAIL;
  }
  SwitchToDie(0, nullptr);
  // EraseUsingBBM erases where the scheme maps each logical block; EraseFullDevice goes through
  // physical blocks and spares those in the initial bad-block map.
  if ((m_parms_p->reserved4 & 0x1u) || m_bb_mgr_p->NeedBBMStyleErase()) return EraseUsingBBM();
  return EraseFullDevice();
}

u32 StdNand::EraseFullDevice() {
  FlashProgAPI* api = m_flash_api_p;
  ose::dbgprintf("StdNand::EraseFullDevice() \n");
  const u32 n = m_bb_mgr_p->NumBlocksProgGet();
  ChipEnable(false);
  u32 r = 0;
  for (u32 die = 0; die < DieCount() && r == 0; ++die) {
    SwitchToDie(die, nullptr);
    const NandDieInfo& di = m_DieInfo_p[die];
    for (u32 b = di.die_first_blk; b <= di.die_last_blk && b < m_DevBlocks && r == 0; ++b) {
      // Blocks from n up are not checked against the selection and are erased regardless: with n =
      // 1000 on a 1024-block device, blocks 1000 to 1023 go too.
      if (b < n && !api->SectorSelectGet(ERASE_SECTOR_OP, b + m_SectorBase)) continue;
      if (api->SysEvtPoll()) {
        r = ALG_ABORTED;
        break;
      }
      // Blocks found bad at power-up are left as the factory marked them.
      u8 off = 0;
      if (m_SchemeId != 0 && m_PrimaryBadBlockInfo_p) {
        for (int i = 0; i < kDuts; ++i) {
          const u32 socket = static_cast<u32>(4 - i);
          // Sockets already off are not noted in off, so the restore below cannot wake one that
          // failed earlier.
          if (IsBlockBad(static_cast<u32>(i), b) &&
              api->SocketStateGet(static_cast<u16>(socket)) == ProgAPIConst::SOCKET_ACTIVE) {
            api->SocketStateSet(ProgAPIConst::SOCKET_OFF, socket);
            off |= static_cast<u8>(1u << i);
          }
        }
      }
      u32 die_blk[kDuts];
      // With phys null the scheme is not asked, so b counts as a physical block.
      BlockNumTranslate(b, nullptr, die_blk, nullptr);
      u32 shown[kDuts] = {b, b, b, b};
      // While a socket is held off for a bad block, a failure of the others does not end the run,
      // as the held-off socket still has blocks to erase.
      if (EraseBlock(b, die_blk, shown)) r = off ? 0u : u32{ALG_ERASE_FAIL};
      for (int i = 0; i < kDuts; ++i)
        if ((off >> i) & 1) api->SocketStateSet(ProgAPIConst::SOCKET_ACTIVE, static_cast<u32>(4 - i));
    }
  }
  // The run's one reset stands in for the per-block die resets, failed or not.
  if ((m_parms_p->reserved3 & 0x8u) && ResetDevice()) r = ALG_ERASE_FAIL;
  SwitchToDie(0, nullptr);
  return r;
}

u32 StdNand::EraseUsingBBM() {
  FlashProgAPI* api = m_flash_api_p;
  ose::dbgprintf("StdNand::EraseUsingBBM() \n");
  ChipEnable(true);
  const u32 n = m_bb_mgr_p->NumBlocksProgGet();
  u32 r = 0;
  for (u32 b = 0; b < n && r == 0; ++b) {
    if (!api->SectorSelectGet(ERASE_SECTOR_OP, b + m_SectorBase)) continue;
    if (api->SysEvtPoll()) {
      r = ALG_ABORTED;
      break;
    }
    u32 phys[kDuts], die_blk[kDuts], die_idx[kDuts];
    BlockNumTranslate(b, phys, die_blk, die_idx);
    // A socket whose block lies outside the device keeps out of the erase.
    bool narrowed = false;
    if (NarrowToInside(phys, &narrowed)) {
      for (u32 d = 0; d < DieCount(); ++d) {
        if (!CheckDieExist(d, die_idx) || !SwitchToDie(d, die_idx)) continue;
        if (EraseBlock(b, die_blk, phys)) {
          r = ALG_ERASE_FAIL;
          break;
        }
      }
    }
    if (narrowed) SetDutsState(0xFF);
  }
  if ((m_parms_p->reserved3 & 0x8u) && ResetDevice()) r = ALG_ERASE_FAIL;
  return r;
}

// die_blk goes on the bus, shown goes into the log line, and blk makes up the address in the
// report.
u32 StdNand::EraseBlock(u32 blk, u32* die_blk, u32* shown) {
  ChipEnable(false);
  ChipEnable(true);
  if (BlkAddSet(0x60, false, blk, die_blk, 0, static_cast<int>(m_read_timeout), true)) return ALG_ERASE_FAIL;
  CmdCycle(0xD0);
  Spin(10);
  CmdCycle(0x70);
  const u16 expect = static_cast<u16>(m_ReadyMask | 0x80);
  CompareDataSet(expect);
  // With m_ReadyMask 0x40 the data is 0xC0 and the mask 0xFF3E, so bits 7, 6 and 0 count: not
  // write-protected, ready, no erase failure. Status 0xC0 passes, while 0xC1 keeps missing until
  // the polls run out.
  CompareMaskSet(static_cast<u16>(~(m_ReadyMask | 0x81)));
  u16 v = 0;
  for (u32 i = 0; i < m_parms_p->erase_poll_count; ++i) {
    v = GangRead();
    if (!v) break;
    Spin(100);
  }
  u32 r = 0;
  if (v) {
    ose::dbgprintf(
        "StdNand::EraseBlock(): Erase fail on logblock = #%d, die blocks num: DUT1=#%d, DUT2=#%d, DUT3=#%d, DUT4=#%d \n",
        static_cast<int>(blk), static_cast<int>(shown[0]), static_cast<int>(shown[1]), static_cast<int>(shown[2]),
        static_cast<int>(shown[3]));
    if (!MisCompare(DEV_OP_ERASE, static_cast<u8>(v & 0xFF), DeviceAddrCompute(blk, 0), expect)) r = ALG_ERASE_FAIL;
  }
  // Unless the run resets once at its end, each block closes with a die reset, which also takes
  // the device from status back to read mode.
  if (!(m_parms_p->reserved3 & 0x8u) && ResetDie()) r = ALG_ERASE_FAIL;
  return r;
}
