// Power-up, identification and power-down.
#include <cstdio>
#include <cstring>

#include "LM_Phapi.h"
#include "bbm/BadBlockMgr.h"
#include "nand/NANDAPI.h"
#include "ose.h"
#include "stdnand.h"

using namespace AlgorithmTypes;

namespace {
const char kFile[] = "..\\stdnand_power";

void Err(u32 code, u16 line, const char* text) { LM_Phapi::ExcErrorMsg(code, line, kFile, text); }

// Programmer pins driven around power-up (the host's pin numbering).
constexpr PIN_NAME_E kPinWP = PIN_WP;  // pin code 12
constexpr PIN_NAME_E kPinB3 = static_cast<PIN_NAME_E>(0xB3);
// Socket adapters that leave pin 0xB3 alone.
constexpr u32 kAdaptersWithoutB3[2] = {2401, 2402};

// Adapter 2401 or 2402 gives false, any other number true. Both power-up steps ask this before
// touching the pin.
bool DrivesB3(u32 adapter) { return adapter != kAdaptersWithoutB3[0] && adapter != kAdaptersWithoutB3[1]; }
}  // namespace

// The order matters: state and pins are set first, then the supplies come up, and the device is
// spoken to last, in SetUpPostPowerUp.
void StdNand::PowerUp() {
  ose::dbgprintf("StdNand::PowerUp()\n");
  SetUpPrePowerUp();
  FlashProgAPI* api = m_flash_api_p;
  if (api) {
    // Bit 31 of reserved4 selects parts whose input level is set before VCC; the others get VCC
    // first.
    if (m_parms_p->reserved4 & 0x80000000u) {
      api->VihSet(m_parms_p->voltage_vih, 0);
      api->VccSet(m_parms_p->voltage_vcc, 0);
    } else {
      api->VccSet(m_parms_p->voltage_vcc, 0);
      api->VihSet(m_parms_p->voltage_vih, 0);
    }
    // Here and in PowerDown the last of the three supply calls passes 1 as second argument and the
    // two before it pass 0.
    api->VppSet(m_parms_p->voltage_vpp, 1);
  }
  SetUpPostPowerUp();
  // No stream position matches all ones, so the first streaming run after power-up counts as fresh
  // in QV_StreamOpen.
  m_StreamPos = ~0ull;
}

// Clears what was learned about the previous device, then puts the pins in their idle levels
// before any supply is raised. The state is cleared even when there is no programmer interface.
void StdNand::SetUpPrePowerUp() {
  ose::dbgprintf("StdNand::SetUpPrePowerUp\n");
  // Sets bit 0 among others. Program reads that bit as "first window", does its one-time steps and
  // then clears it.
  m_FirstProgFlags = 0xFF;
  m_ImageTailChecked = false;
  m_ImageTailRefused = false;
  m_LeftOutNoted = false;
  m_SwitchedOffDuts = 0;
  m_ChipECCState = 0xF0;
  m_FirstMapMade = false;
  for (int i = 0; i < kDuts; ++i) {
    m_pdwErrorBitsAllowLeftInBlock[i] = 0xFFFFFFFFu;
    m_pErrorBitsAllowLeftPerChip[i] = m_ChipBitAllow;
    for (u32& c : m_BitErrPageCount[i]) c = 0;
  }
  if (m_PrimaryBadBlockInfo_p) std::memset(m_PrimaryBadBlockInfo_p, 0, m_DevBlocks);
  if (m_SecondaryBadBlockInfo_p) std::memset(m_SecondaryBadBlockInfo_p, 0, m_DevBlocks);
  if (m_nand_api_p) {
    // Sequencer parameters are loaded only with the speed-up installed, whereas the pin assignment
    // below is needed for processor-driven access too.
    if (m_nand_api_p->SpeedUpInstalled()) {
      NAND_API_PARMS p;
      InitAPIParams(&p);
      m_nand_api_p->SetFPGADefaults();
      m_nand_api_p->SM_InitNandParameters(&p);
    }
    m_nand_api_p->InitPins(m_pinCE, m_pinWE, m_pinOE, m_pinALE, m_pinCLE);
  }
  FlashProgAPI* api = m_flash_api_p;
  if (!api) return;
  if (api->PinValidCheck(m_pinSE)) api->PinLevelSet(m_pinSE, PIN_LOW, 0, 0);
  // Write protect is held low while the supplies change, so that the device ignores program and
  // erase commands; SetUpPostPowerUp raises it.
  api->PinLevelSet(kPinWP, PIN_LOW, 0, 0);
  if (DrivesB3(m_parms_p->adapter_id)) api->PinLevelSet(kPinB3, PIN_LOW, 0, 0);
  ChipEnable(false);
}

u32 StdNand::SetUpPostPowerUp() {
  ose::dbgprintf("StdNand::SetUpPostPowerUp\n");
  Spin(10000);
  SwitchToDie(0, nullptr);
  FlashProgAPI* api = m_flash_api_p;
  if (!api) return 0;
  api->PinLevelSet(kPinWP, PIN_HIGH, 0, 0);
  if (DrivesB3(m_parms_p->adapter_id)) api->PinLevelSet(kPinB3, PIN_LOW, 0, 0);
  ChipEnable(false);
  api->PowerStateSet(true);
  ose::delay(10);
  if (ResetDevice()) Err(553, __LINE__, "Unknown error calling ResetDie");
  // Up to 256 rounds on each die. Failing sockets reach the host through MisCompare inside the
  // rounds.
  if (!m_SafetyIDCheckOff) IDCheckLoop(256);
  HandOver();
  if (ResetDevice()) Err(553, __LINE__, "Unknown error calling ResetDie");
  const u32 restored = PreProgVeriBlocksFlagRestore();
  ImageLeftOutNote();
  return restored;
}

// Sends the read-ID command (0x90, address 0x00) and compares the bytes that follow in order, so
// the reads must not be reordered. A non-null text marks the power-up loop, which logs failures; a
// null text adds the extra IDs instead. The caller must have selected the die.
bool StdNand::IDCheckNoDieSwitch(const char* text) {
  const u16 maker = m_parms_p->manufacturer_id;
  const u16 device = m_parms_p->device_id;
  const u32 r2 = m_parms_p->reserved2;
  ChipEnable(true);
  // Bit 1 of reserved4 marks parts that get the command and address twice before the first read.
  if (m_parms_p->reserved4 & 0x2u) {
    CmdCycle(0x90);
    AddrCycle(0x00);
    CompareDataSet(maker);
  }
  CmdCycle(0x90);
  AddrCycle(0x00);
  CompareDataSet(maker);
  // Set mask bits are left out of the compare, so 0xFF00 judges the low byte alone. The usual mask
  // is put back before returning.
  CompareMaskSet((r2 & 0x1000000u) ? 0xFF00 : m_CtorMarkMask);

  bool ok = true;
  u16 failed = 0;
  // A failing byte is reported at once; with a text (the power-up loop and the
  // scan) the event log names the byte first, which the host shows as the
  // report's reason. The host's own identification writes no line.
  const auto report = [&](u16 mask, u32 addr, u16 expect, const char* what) {
    failed |= mask;
    char lead[64], line[96];
    std::snprintf(lead, sizeof lead, "Wrong %s (expected 0x%02X) on socket(s): ", what, static_cast<unsigned>(expect));
    if (text && m_flash_api_p && (mask & 0xF) && SocketsText(line, sizeof line, lead, mask))
      m_flash_api_p->EvtLogWrite(line);
    // ok stays true when MisCompare lets the work go on, so the next ID byte is still compared;
    // otherwise the remaining bytes are not read.
    if (!MisCompare(DEV_OP_IDCHECK, static_cast<u8>(mask), addr, expect)) ok = false;
  };
  u16 m = GangRead();
  if (m) report(m, 0, maker, "maker ID");
  if (ok) {
    CompareDataSet(device);
    m = GangRead();
    if (m) report(m, 1, device, "device ID");
  }
  if (!text && ok) {
    for (u32 i = 0; i < m_ExtraIDCount && ok; ++i) {
      // Extra ID number i is reported at address 0xED00 + i, the third one as 0xED02, which keeps
      // it apart from the maker (0) and device (1) reports.
      CompareDataSet(m_ExtraIDs[i]);
      m = GangRead();
      if (m) report(m, 0xED00 + i, m_ExtraIDs[i], "extra ID");
    }
  }
  // failed has gathered the sockets of both compares, so this one line names a socket that missed
  // either byte.
  if (text && (failed & 0xF) && m_flash_api_p) {
    char line[192];
    SocketsText(line, sizeof line, text, failed);
    m_flash_api_p->EvtLogWrite(line);
  }
  if (r2 & 0x1000000u) CompareMaskSet(m_CtorMarkMask);
  return ok;
}

// Checks each die once, with the extra IDs, and also needs the closing reset to succeed.
bool StdNand::IDCheck() {
  ose::dbgprintf("StdNand::IDCheck()\n");
  SwitchToDie(0, nullptr);
  for (u32 d = 0; d < DieCount(); ++d) {
    SwitchToDie(d, nullptr);
    if (!IDCheckNoDieSwitch(nullptr)) return false;
  }
  return ResetDevice() == 0;
}

// Repeats the check to catch unsteady contacts and stops at the first failed round: two dies and
// 256 rounds make at most 512 checks.
bool StdNand::IDCheckLoop(int rounds) {
  SwitchToDie(0, nullptr);
  CompareMaskSet(m_CtorMarkMask);
  bool all = true;
  for (u32 d = 0; d < DieCount() && all; ++d) {
    SwitchToDie(d, nullptr);
    for (int r = 0; r < rounds && all; ++r) {
      all = IDCheckNoDieSwitch("StdNand::IDCheckLoop(): failed on socket(s): ");
      // ResetDie stands on the left of the && so that the reset is sent even after a failed round.
      if (m_parms_p->reserved3 & 0x2u) all = ResetDie() == 0 && all;
      ChipEnable(false);
    }
  }
  ChipEnable(false);
  return ResetDevice() == 0 && all;
}

// The second bad block scan and the resets need a live device, so they come before the supplies
// are taken away.
void StdNand::PowerDown() {
  ose::dbgprintf("StdNand::PowerDown()\n");
  FlashProgAPI* api = m_flash_api_p;
  if (!api) return;
  u32 v = 0;
  if (api->SFValueGet("Debug Messages in Eventlog", &v) && v) {
    for (int i = 0; i < kDuts; ++i) {
      char line[96];
      // Socket numbers run against the index: entry 0 is shown as Skt4 and entry 3 as Skt1.
      std::snprintf(line, sizeof line, "BitErrors Skt%d-> 1:%03d 2:%03d 3:%03d 4:%03d\n", 4 - i,
                    static_cast<int>(m_BitErrPageCount[i][0]), static_cast<int>(m_BitErrPageCount[i][1]),
                    static_cast<int>(m_BitErrPageCount[i][2]), static_cast<int>(m_BitErrPageCount[i][3]));
      api->EvtLogWrite(line);
    }
  }
  SwitchToDie(0, nullptr);
  ResetDevice();

  u8 bits = 0;
  u8* first = m_PrimaryBadBlockInfo_p;
  u8* second = m_SecondaryBadBlockInfo_p;
  // Without a power-up map there is nothing the second scan could be held against.
  if (m_CheckImageMarks && m_FirstMapMade && first && second && !api->SysEvtPoll() &&
      BadBlockMemUpdate(second) == 0) {
    if (m_MarkBadAnswer == BadBlockMgr::MARKBAD_RECORD_ONLY ||
        (m_MarkBadAnswer == BadBlockMgr::MARKBAD_WRITE && m_ReadRan))
      AddNewBadBlocksToTable(second);
    m_ReadRan = false;
    const u8 active = static_cast<u8>(theLM_Phapi.ActiveDUTMaskGet());
    for (u32 b = 0; b < m_DevBlocks; ++b) {
      // Each byte holds one bit per socket. With 0x1 before, 0x3 now and all sockets active, diff
      // is 0x2; a change on an inactive socket is masked out.
      const u8 diff = static_cast<u8>((first[b] ^ second[b]) & active);
      if (!diff) continue;
      char line[96];
      std::snprintf(line, sizeof line, "Inconsistent Bad Block Info: Block %d was 0x%X, now it's 0x%X\n",
                    static_cast<int>(b), first[b], second[b]);
      api->EvtLogWrite(line);
      bits |= diff;
    }
  }
  // The differences of all blocks are gathered into one report, so a socket is not failed once per
  // block.
  if (bits) MisCompare(DEV_OP_READ, bits, 0, 0);

  if (first) std::memset(first, 0, m_DevBlocks);
  if (second) std::memset(second, 0, m_DevBlocks);
  api->MemFree(m_PrimaryCopy_p);
  m_PrimaryCopy_p = nullptr;
  if (m_PageBuf_p) std::memset(m_PageBuf_p, 0xFF, m_RawPageBytes);
  // The manager gets its lists back first; the pointers are then cleared so that they cannot be
  // handed over a second time.
  if (m_bb_mgr_p && m_MarkBadCount && m_MarkBadBlocks) {
    m_bb_mgr_p->CleanUpGetBlocksToMarkBad(m_MarkBadCount, m_MarkBadBlocks);
    for (int i = 0; i < kDuts; ++i) m_MarkBadCount[i] = 0, m_MarkBadBlocks[i] = nullptr;
  }
  m_MarkBadAnswer = BadBlockMgr::MARKBAD_NONE;
  m_FirstMapMade = false;

  ChipEnable(false);
  // Write protect goes low before the supplies fall, the reverse of the power-up order.
  api->PinLevelSet(kPinWP, PIN_LOW, 0, 0);
  Spin(1000);
  api->PowerStateSet(false);
  api->VccSet(0, 0);
  api->VppSet(0, 0);
  api->VihSet(0, 1);
  if (m_nand_api_p && m_nand_api_p->SpeedUpInstalled()) m_nand_api_p->QV_Reset();
}
