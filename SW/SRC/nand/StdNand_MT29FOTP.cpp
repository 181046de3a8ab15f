/*
 * Handles the one-time-programmable area of these NAND devices with processor-driven gang cycles
 * for program, verify, blank check, read and protect. Each operation is bracketed by OTPBegin()
 * and OTPEnd(). The flag returned by OTPBegin() picks one of two command sets: the device is
 * switched into OTP mode with Set Features and takes ordinary page commands, or it stays in array
 * mode and takes dedicated OTP opcodes. That flag has to reach both the page commands and
 * OTPEnd(), or the device gets the wrong opcode or stays in OTP mode.
 */
#include "StdNand_MT29FOTP.h"

#include "LM_Phapi.h"
#include "ose.h"

StdNand_MT29FOTP* StdNand_MT29FOTP::CreateObj(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                                              const StdNandParamsPins* params, NAND_OTP_Info* otp,
                                              NandDieInfo* dies, DEVPARMS_64* parms64, u32 algo_type,
                                              u64 die_bound1, u64 die_bound2, u64 die_bound3, u64 die_bound4,
                                              u64 die_bound5, bool mark16bit) {
  // The object is built by placement new in a block supplied by the host interface. If no block is
  // available the result is nullptr, so callers must test it.
  void* block = LM_Phapi::AlignedBufGet(sizeof(StdNand_MT29FOTP));
  if (!block) return nullptr;
  return new (block) StdNand_MT29FOTP(parms, pins, groups, params, otp, dies, parms64, algo_type, die_bound1,
                                      die_bound2, die_bound3, die_bound4, die_bound5, mark16bit);
}

StdNand_MT29FOTP::StdNand_MT29FOTP(DEVPARMS* parms, DEVPINS* pins, DEVSECTORGROUPS* groups,
                                   const StdNandParamsPins* params, NAND_OTP_Info* otp, NandDieInfo* dies,
                                   DEVPARMS_64* parms64, u32 algo_type, u64 die_bound1, u64 die_bound2,
                                   u64 die_bound3, u64 die_bound4, u64 die_bound5, bool mark16bit)
    : StdNand(parms, pins, groups, params, otp, dies, parms64, algo_type, die_bound1, die_bound2, die_bound3,
              die_bound4, die_bound5, mark16bit) {}

StdNand_MT29FOTP::~StdNand_MT29FOTP() = default;

// ---------------------------------------------------------------- one-time-programmable area

namespace {
const char kSetting[] = "MT29FCMD";
constexpr u8 kSetFeatures = 0xEF;
constexpr u8 kFeatArrayMode = 0x90;
}  // namespace

bool StdNand_MT29FOTP::OTPBegin() {
  u32 v = 0;
  // A setting that is absent or zero selects the dedicated opcodes.
  const bool features = m_flash_api_p->SFValueGet(kSetting, &v) && v != 0;
  SwitchToDie(0, nullptr);
  // Die 0 is selected and chip enable asserted before any command, including the Set Features
  // sequence.
  ChipEnable(true);
  if (features) EnterOTPMode();
  return features;
}

void StdNand_MT29FOTP::OTPEnd(bool entered) {
  // The mode is left only if it was entered; with the dedicated opcodes there is nothing to undo.
  if (entered) ExitOTPMode();
}

void StdNand_MT29FOTP::EnterOTPMode() {
  CmdCycle(kSetFeatures);
  AddrCycle(kFeatArrayMode);
  // Set Features takes four parameter bytes. A first byte of 0x01 at address 0x90 selects OTP
  // operation and 0x00 returns to the normal array.
  static const u8 kParams[4] = {0x01, 0x00, 0x00, 0x00};
  for (u8 p : kParams) GangWrite(p);
}

// Without this step, later page commands would still address the OTP area instead of the main
// array.
void StdNand_MT29FOTP::ExitOTPMode() {
  CmdCycle(kSetFeatures);
  AddrCycle(kFeatArrayMode);
  for (int i = 0; i < 4; ++i) GangWrite(0x00);
}

void StdNand_MT29FOTP::CmdAddrLatch(u8 cmd, const u32* blocks, u16 page, u16 column, bool row_only) {
  CmdCycle(cmd);
  // Devices with this flag get a chip-enable pulse between the command and its address cycles.
  if (m_parms_p->reserved2 & 0x10000u) {
    ChipEnable(false);
    ChipEnable(true);
  }
  // For row_only the number of column cycles is handed over as the last argument; otherwise it is
  // 0.
  AddrCyclesSend(blocks, page, column, row_only ? ColumnCycleCount() : 0);
}

// Polls the status until no DUT differs from the expected value and returns 0, or returns the mask
// of DUTs still differing at the last poll. Expected are the two ready bits set and the two fail
// bits clear: 0xE0 normally, 0x60 for the protect operation. In that second case bit 7, the
// write-protect bit, is taken out of the expected value and added to the mask.
u8 StdNand_MT29FOTP::StatusCheck(bool otp) {
  CmdCycle(0x70);
  CompareDataSet(otp ? 0x60 : 0xE0);
  CompareMaskSet(otp ? 0xFF9C : 0xFF1C);
  u16 v = 0;
  const u32 polls = m_parms_p->prog_poll_count;
  for (u32 i = 0; i < polls; ++i) {
    v = GangRead();
    if (!(v & 0xFF)) return 0;
    Spin(10);
  }
  if (!otp && polls) m_flash_api_p->EvtLogWrite("MT29OTP pages are protected.");
  return static_cast<u8>(v & 0xFF);
}

u32 StdNand_MT29FOTP::ProgStatusCheck() {
  const u8 mask = StatusCheck(false);
  if (!mask) return 0;
  // MisCompare() decides whether the operation may go on with the failing DUTs; a false answer
  // becomes the program failure code.
  return MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, mask, 0, 0xE0) ? 0u : u32{AlgorithmTypes::ALG_PROGRAM_FAIL};
}

void StdNand_MT29FOTP::OTPPageRead(bool features, const OTPSector& rec) {
  // OTP records hold one block number, so all sockets get the same address.
  const u32 blocks[kDuts] = {rec.device_block, rec.device_block, rec.device_block, rec.device_block};
  // 0x00 with 0x30 is the ordinary page read, which reaches the OTP area only in OTP mode; 0xAF is
  // the dedicated opcode.
  CmdAddrLatch(features ? 0x00 : 0xAF, blocks, static_cast<u16>(rec.device_page), static_cast<u16>(rec.column), false);
  CmdCycle(0x30);
  // At least the page-read time: a fixed wait, no status poll.
  m_flash_api_p->DelayShort((m_read_timeout + 20) / 100);
}

// Compares the page just opened by OTPPageRead() word by word. A null expect means a blank check,
// where each word must be 0xFFFF. The given fail code is returned as soon as MisCompare() refuses
// to continue.
u32 StdNand_MT29FOTP::OTPCompare(const OTPSector& rec, const u8* expect, u32 words, AlgorithmTypes::DEV_OP_E op,
                                 u32 fail) {
  // Status polling leaves its own mask behind, so the data mask is set again here.
  CompareMaskSet(BusCompareMask());
  const u32 base = DeviceAddrCompute(rec.device_block, rec.device_page) + rec.column;
  const bool w16 = m_DataWidth == 16;
  for (u32 w = 0; w < words; ++w) {
    // On a 16-bit bus the first buffer byte is the high half: 0x12, 0x34 is compared as 0x1234.
    const u16 exp = !expect ? 0xFFFF : (w16 ? static_cast<u16>(expect[2 * w] << 8 | expect[2 * w + 1]) : expect[w]);
    CompareDataSet(exp);
    const u16 m = GangRead();
    if (m && !MisCompare(op, static_cast<u8>(m & 0xFF), base + w, exp)) return fail;
  }
  return 0;
}

u32 StdNand_MT29FOTP::ProgramOTP(ImagePageInfo& info) {
  const bool features = OTPBegin();
  const u32 r = ForEachOTPSectorOfWindow(info, true, [&](u32 i, const OTPSector& rec, u8* data, u32 size) -> u32 {
    ose::dbgprintf("StdNand_MT29FOTP::ProgramOTP() sector #%d \n", static_cast<int>(i));
    const u32 blocks[kDuts] = {rec.device_block, rec.device_block, rec.device_block, rec.device_block};
    // The opcode has to match the mode set by OTPBegin(): 0x80 in OTP mode, 0xA0 otherwise. Both
    // are confirmed with 0x10 after the data.
    CmdAddrLatch(features ? 0x80 : 0xA0, blocks, static_cast<u16>(rec.device_page), static_cast<u16>(rec.column), false);
    PageProgramGang(data, size / WordBytes());
    CmdCycle(0x10);
    Spin(10);
    const u8 mask = StatusCheck(false);
    if (mask && !MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, mask, 0, 0xE0)) return AlgorithmTypes::ALG_PROGRAM_FAIL;
    return 0;
  });
  // Runs after failures too, so a failed sector does not leave the device in OTP mode.
  OTPEnd(features);
  return r;
}

u32 StdNand_MT29FOTP::VerifyOTP(ImagePageInfo& info) {
  const bool features = OTPBegin();
  const u32 r = ForEachOTPSectorOfWindow(info, true, [&](u32 i, const OTPSector& rec, u8* data, u32 size) -> u32 {
    ose::dbgprintf("StdNand_MT29FOTP::VerifyOTP() sector #%d \n", static_cast<int>(i));
    OTPPageRead(features, rec);
    return OTPCompare(rec, data, size / WordBytes(), AlgorithmTypes::DEV_OP_VERIFY, AlgorithmTypes::ALG_VERIFY_FAIL);
  });
  OTPEnd(features);
  return r;
}

// Walks the OTP table directly instead of an image window, as there is no data to compare with,
// and ends at the first record that fails.
u32 StdNand_MT29FOTP::BlankCheckOTP() {
  ose::dbgprintf("StdNand_MT29FOTP::BlankCheckOTP() \n");
  const bool features = OTPBegin();
  const NAND_OTP_Info* otp = m_otp_info_p;
  u32 r = 0;
  for (u32 i = 0; i < otp->otp_pages && r == 0; ++i) {
    const OTPSector& rec = otp->otp_sectors[i];
    // Sectors not selected for programming are skipped unless the check is forced.
    if (m_ForceOTPBlankCheck || m_flash_api_p->SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, rec.host_sector)) {
      u64 at = 0;
      u32 size = 0;
      // Only the size is used; the page address comes from the OTP record itself.
      SectorLocate(m_groups_p, rec.host_sector, &at, &size);
      OTPPageRead(features, rec);
      r = OTPCompare(rec, nullptr, size / WordBytes(), AlgorithmTypes::DEV_OP_BLANKCHECK,
                     AlgorithmTypes::ALG_BLANKCHECK_FAIL);
    }
    if (i + 1 == otp->otp_pages) ose::dbgprintf("StdNand_MT29FOTP::BlankCheck()  BlankCheck OTP pages finished \n");
  }
  OTPEnd(features);
  return r;
}

u32 StdNand_MT29FOTP::ReadOTP(ImagePageInfo& info) { return ReadOTP(info, false); }

u32 StdNand_MT29FOTP::ReadOTP(ImagePageInfo& info, bool all) {
  const bool features = OTPBegin();
  // With all set, the selection filter is turned off. Reading compares nothing, so the method
  // returns 0.
  ForEachOTPSectorOfWindow(info, !all, [&](u32 i, const OTPSector& rec, u8* data, u32 size) -> u32 {
    ose::dbgprintf("StdNand_MT29FOTP::ReadOTP() sector #%d \n", static_cast<int>(i));
    OTPPageRead(features, rec);
    SingleSocketRead(data, size / WordBytes());
    return 0;
  });
  OTPEnd(features);
  return 0;
}

u32 StdNand_MT29FOTP::Protect() {
  ose::dbgprintf("StdNand_MT29FOTP::Protect() \n");
  const bool features = OTPBegin();
  const NAND_OTP_Info* otp = m_otp_info_p;
  u32 r = 0;
  for (u32 i = 0; otp && i < otp->otp_pages; ++i) {
    if (!m_flash_api_p->SectorSelectGet(AlgorithmTypes::PROTECT_SECTOR_OP, otp->otp_sectors[i].host_sector)) continue;
    // The first selected record locks the whole area, once.
    const u32 zero[kDuts] = {0, 0, 0, 0};
    // The lock is a program operation at block 0, page 1, column 0, not at the address of the
    // selected record.
    CmdAddrLatch(features ? 0x80 : 0xA5, zero, 1, 0, false);
    // In OTP mode the lock needs a data byte of 0x00 before the confirm; the dedicated 0xA5
    // command goes without one.
    if (features) GangWrite(0x00);
    CmdCycle(0x10);
    Spin(10);
    const u8 mask = StatusCheck(true);
    if (mask && !MisCompare(AlgorithmTypes::DEV_OP_PROTECT, mask, 0, 0x60)) r = AlgorithmTypes::ALG_PROTECT_FAIL;
    ose::dbgprintf("StdNand_MT29FOTP::Protect() Done \n");
    break;
  }
  OTPEnd(features);
  return r;
}
