// Engine primitives: command and address cycles on every socket at once, busy
// waits, resets, die switching, socket switching, single-socket page program,
// on-chip ECC switch and the reporting of failing sockets.
#include <cstdio>
#include <cstring>

#include "HwAccess.h"
#include "LM_Phapi.h"
#include "nand/NANDAPI.h"
#include "ose.h"
#include "stdnand.h"

using namespace AlgorithmTypes;

// ---------------------------------------------------------------- cycles

void StdNand::Spin(u32 rounds) {
  // A volatile counter keeps the delay loop from being optimised away.
  for (volatile u32 i = 0; i < rounds;) i = i + 1;
}

void StdNand::GangWrite(u16 v) { hw::Write16(m_gang_addr1, v); }
u16 StdNand::GangRead() { return hw::Read16(m_gang_addr1); }
// Reading stops at the first compare miss or after n reads. *reads includes the missing read, so
// the failing word lies at the caller's start + *reads - 1.
u16 StdNand::GangReadWhilePass(u32 n, u32* reads) {
  u16 fail = 0;
  *reads = hw::ReadWhile16(m_gang_addr1, 0, n, &fail);
  return fail;
}
void StdNand::CompareDataSet(u16 v) { hw::Write16(m_cmp_data_addr, v); }
u16 StdNand::CompareDataGet() { return hw::Read16(m_cmp_data_addr); }
// A 1 in the mask takes that bit out of the compare. For m_ReadyMask 0x40, BusyWait loads data
// 0x0040 and mask 0xFFBF, so bit 6 alone decides.
void StdNand::CompareMaskSet(u16 v) { hw::Write16(m_cmp_mask_addr, v); }
u16 StdNand::CompareMaskGet() { return hw::Read16(m_cmp_mask_addr); }

void StdNand::CmdCycle(u8 cmd) {
  if (!m_nand_api_p) return;
  m_nand_api_p->SetCLE(true);
  GangWrite(cmd);
  m_nand_api_p->SetCLE(false);
}

void StdNand::AddrCycle(u8 a) {
  if (!m_nand_api_p) return;
  m_nand_api_p->SetALE(true);
  GangWrite(a);
  m_nand_api_p->SetALE(false);
}

void StdNand::ChipEnable(bool low) {
  if (m_nand_api_p) m_nand_api_p->PinSet(m_pinCE, low ? PIN_LOW : PIN_HIGH);
}

u32 StdNand::AddrCycleCount() const {
  switch (m_AleStyle) {
    case 0: return 3;
    case 1: case 2: case 4: return 4;
    case 3: case 5: case 6: case 7: return 5;
    default: return 0;
  }
}

bool StdNand::AddrCyclesSend(const u32* phys, u32 page, u32 col, u32 start) {
  const u32 total = AddrCycleCount();
  if (!total || !m_nand_api_p) return false;
  u8 bytes[kDuts][6];
  const u32 ncol = ColumnCycleCount();
  for (int i = 0; i < kDuts; ++i) {
    // Each socket gets its own row, since the scheme can map one logical block to different
    // physical ones. With 64 pages per block, block 5, page 3 is row 323 (0x143). With two column
    // cycles and five in total the bus carries 00 00 43 01 00, and start = 2 leaves 43 01 00.
    const u32 row = phys[i] * m_PagesPerBlk + (page & 0xFFFF);
    u32 k = 0;
    bytes[i][k++] = static_cast<u8>(col);
    if (ncol == 2) bytes[i][k++] = static_cast<u8>(col >> 8);
    for (int sh = 0; k < 6; sh += 8) bytes[i][k++] = static_cast<u8>(row >> sh);
  }
  for (u32 c = start; c < total; ++c) {
    u16 v[kDuts];
    for (int i = 0; i < kDuts; ++i) v[i] = bytes[i][c];
    m_nand_api_p->AddrWriteSet(v);
  }
  return true;
}

// ---------------------------------------------------------------- commands

u32 StdNand::BlkAddSet(u8 cmd, bool wait, u32 blk, u32* phys, u32 page, int timeout, bool col_skip) {
  const u32 addr = DeviceAddrCompute(blk, page);
  if (BusyWait(timeout, DEV_OP_READ, addr, true)) return 1;
  if ((m_ResetBeforeProg && cmd == 0x80) || (m_ResetBeforeRead && (cmd == 0x00 || cmd == 0x30))) {
    ChipEnable(false);
    ChipEnable(true);
    CmdCycle(0xFF);
    if (BusyWait(static_cast<int>(m_reset_timeout), DEV_OP_READ, 0, true)) return 1;
  }
  if (AddrCycleCount()) {
    CmdCycle(cmd);
    if (m_parms_p->reserved2 & 0x10000u) {
      ChipEnable(false);
      ChipEnable(true);
    }
    // A block erase takes row cycles alone; starting at ColumnCycleCount() drops the column bytes.
    AddrCyclesSend(phys, page, 0, col_skip ? ColumnCycleCount() : 0);
  }
  if (!wait) return 0;
  if (BusyWait(timeout, DEV_OP_READ, addr, true)) return 1;
  CmdCycle(cmd);  // back into read mode after the status polls
  return 0;
}

// Answers 1 only for a reported time-out that MisCompare will not let pass. With report false, or
// a count of zero or less, the answer is 0 whatever the state. Both compare registers are
// overwritten and the device is left answering status, so a caller must set both up again before
// it compares data.
u32 StdNand::BusyWait(int count, DEV_OP_E op, u32 addr, bool report) {
  CompareDataSet(m_ReadyMask);
  CompareMaskSet(static_cast<u16>(~m_ReadyMask));
  CmdCycle(0x70);
  if (count <= 0) return 0;
  u16 m = 0;
  for (int i = 0; i < count; ++i) {
    m = GangRead();
    if (!m) return 0;
    if (m_parms_p->reserved4 & 0x2u) CmdCycle(0x70);
    Spin(10);
  }
  if (!report) return 0;
  // The host shows the line before a report as the failure's reason.
  char line[112];
  char lead[80];
  std::snprintf(lead, sizeof lead, "Busy time-out after %d status polls on socket(s): ", count);
  if (m_flash_api_p && (m & 0xF) && SocketsText(line, sizeof line, lead, m)) m_flash_api_p->EvtLogWrite(line);
  return MisCompare(op, static_cast<u8>(m & 0xFF), addr, 0) ? 0 : 1;
}

// With several dies, switching with nullptr also brings back sockets that SetDutsState had turned
// off. The method ends with chip enable high, so a caller that goes on must pull it low again.
u32 StdNand::ResetDevice() {
  u32 fail = 0;
  for (u32 d = 0; d < DieCount() && !fail; ++d) {
    SwitchToDie(d, nullptr);
    fail |= ResetDie();
  }
  SwitchToDie(0, nullptr);
  ChipEnable(false);
  return fail;
}

u32 StdNand::ResetDie() {
  ChipEnable(false);
  ChipEnable(true);
  CmdCycle(0xFF);
  if (BusyWait(static_cast<int>(m_reset_timeout), DEV_OP_READ, 0, true)) return 1;
  u32 zero[kDuts] = {0, 0, 0, 0};
  const u32 r = BlkAddSet(0x00, true, 0, zero, 0, static_cast<int>(m_read_timeout), false);
  ChipEnable(false);
  return r ? 1 : 0;
}

// ---------------------------------------------------------------- dies and sockets

bool StdNand::SwitchToDie(u32 die, u32* dies_of_dut) {
  if (DieCount() == 1) return true;
  if (die >= DieCount()) return false;
  // Chip enable goes high on the old die's pin before m_pinCE changes; afterwards ChipEnable could
  // no longer reach that pin and two dies would stay selected.
  ChipEnable(false);
  u32 mask = 0xFF;
  if (dies_of_dut) {
    // Only sockets whose block lies on this die take part: dies_of_dut {0,1,0,1} with die 1 gives
    // mask 0xA, which is sockets 3 and 1.
    mask = 0;
    for (int i = 0; i < kDuts; ++i)
      if (dies_of_dut[i] == die) mask |= 1u << i;
  }
  if (!SetDutsState(mask)) return false;
  m_pinCE = static_cast<PIN_NAME_E>(m_DieInfo_p[die].die_pin_ce);
  ChipEnable(true);
  m_parms_p->device_id = static_cast<u16>(m_DieInfo_p[die].die_device_id);
  return true;
}

bool StdNand::CheckDieExist(u32 die, u32* dies_of_dut) {
  if (DieCount() == 1 || !dies_of_dut) return true;
  for (int i = 0; i < kDuts; ++i)
    if (dies_of_dut[i] == die) return true;
  return false;
}

// Bit i of the mask is socket 4 - i. Only sockets recorded in m_SwitchedOffDuts are turned back
// on, so one that went off for another reason stays off. From four active sockets, mask 0x5 turns
// off sockets 3 and 1 and records 0xA; a later 0xFF brings those two back. The answer tells
// whether any wanted socket is on.
bool StdNand::SetDutsState(u32 mask) {
  if (m_parms_p->reserved3 & 0x20u) GangWrite(0xFF);
  const u16 active = theLM_Phapi.ActiveDUTMaskGet();
  int counted = 0;
  for (int i = 0; i < kDuts; ++i) {
    const u32 bit = 1u << i;
    const u32 socket = static_cast<u32>(4 - i);
    if (active & bit) {
      if (mask & bit) {
        ++counted;
        continue;
      }
      m_flash_api_p->SocketStateSet(ProgAPIConst::SOCKET_OFF, socket);
      m_SwitchedOffDuts |= bit;
      if (m_PerSocketCE) {
        ChipEnable(false);
        ChipEnable(true);
      }
    } else if ((mask & bit) && (m_SwitchedOffDuts & bit)) {
      m_flash_api_p->SocketStateSet(ProgAPIConst::SOCKET_ACTIVE, socket);
      m_SwitchedOffDuts &= ~bit;
      ++counted;
      if (m_PerSocketCE) ChipEnable(true);
    }
  }
  return counted > 0;
}

// switched records just the sockets this call turned off, and the caller must turn those back on.
// m_SwitchedOffDuts is left alone, so SetDutsState does not know of them.
void StdNand::DisableAllDutsExcept(int dut, bool* switched) {
  for (int i = 0; i < kDuts; ++i) {
    switched[i] = false;
    if (i == dut) continue;
    const u16 socket = static_cast<u16>(4 - i);
    if (m_flash_api_p->SocketStateGet(socket) == ProgAPIConst::SOCKET_ACTIVE) {
      m_flash_api_p->SocketStateSet(ProgAPIConst::SOCKET_OFF, socket);
      switched[i] = true;
    }
  }
}

// ---------------------------------------------------------------- pages

void StdNand::PageProgramGang(const u8* data, u32 words) {
  if (!m_nand_api_p) return;
  if (m_DataWidth == 16) {
    // 16-bit buses take the page as big-endian words.
    for (u32 i = 0; i < words; ++i)
      GangWrite(static_cast<u16>(static_cast<u16>(data[2 * i]) << 8 | data[2 * i + 1]));
  } else {
    m_nand_api_p->DataWriteBuff8(data, words);
  }
}

// Answers 0, or 1 when the event poll asks to stop, or 2 when the address phase fails. On each of
// these paths the sockets turned off above come back on and chip enable ends low.
u32 StdNand::PageProgramDut(int dut, u32 blk, u32* phys, u32 page, const u8* data, u32 words) {
  ChipEnable(false);
  bool switched[kDuts];
  DisableAllDutsExcept(dut, switched);
  ChipEnable(false);
  ChipEnable(true);
  u32 r = 0;
  if (BlkAddSet(0x80, false, blk, phys, page, static_cast<int>(m_parms_p->prog_poll_count), false)) {
    r = 2;
  } else if (m_flash_api_p->SysEvtPoll()) {
    r = 1;
  } else {
    PageProgramGang(data, words);
    CmdCycle(0x10);
    Spin(10);
    // FillBadBlock and MarkBadBlock aim this at blocks already known bad, so a time-out must not
    // count against the socket.
    BusyWait(static_cast<int>(m_parms_p->prog_poll_count), DEV_OP_PROGRAM, DeviceAddrCompute(blk, page), false);
  }
  for (int i = 0; i < kDuts; ++i)
    if (switched[i]) m_flash_api_p->SocketStateSet(ProgAPIConst::SOCKET_ACTIVE, static_cast<u32>(4 - i));
  ChipEnable(false);
  ChipEnable(true);
  return r;
}

void StdNand::GetDutsValue(u16* out) {
  for (int i = 0; i < kDuts; ++i) out[i] = m_DieReadReg[i] ? hw::Rd16(m_DieReadReg[i]) : 0;
}

void StdNand::SetChipECC(u8 mask) {
  if (mask == m_ChipECCState || !m_nand_api_p) return;
  for (u32 d = 0; d < DieCount(); ++d) {
    SwitchToDie(d, nullptr);
    ChipEnable(true);
    // A device still busy with the previous block's last page would ignore
    // SET FEATURES and keep the old on-chip ECC setting for the new block.
    const u16 cmp_data = hw::Read16(m_cmp_data_addr), cmp_mask = CompareMaskGet();
    // BusyWait overwrites both compare registers, hence the save before it and the restore after.
    BusyWait(static_cast<int>(m_parms_p->prog_poll_count), DEV_OP_PROGRAM, 0, false);
    hw::Write16(m_cmp_data_addr, cmp_data);
    CompareMaskSet(cmp_mask);
    CmdCycle(0xEF);
    AddrCycle(0x90);
    u16 p[kDuts];
    // SET FEATURES takes four parameter bytes, and bit 3 of the first one switches the ECC per
    // socket. Mask 0x5 gives the four sockets 08 00 08 00; three zero bytes for each follow.
    for (int i = 0; i < kDuts; ++i) p[i] = (mask >> i) & 1 ? 0x08 : 0x00;
    m_nand_api_p->DataWriteSet(p);
    std::memset(p, 0, sizeof p);
    for (int k = 0; k < 3; ++k) m_nand_api_p->DataWriteSet(p);
    m_flash_api_p->DelayShort(1);
    CmdCycle(0xEE);
    AddrCycle(0x90);
    m_flash_api_p->DelayShort(1);
    GangRead();
    u16 v[kDuts];
    GetDutsValue(v);
    ose::dbgprintf("SetChipECC die%d, dut(0~3) value is 0x%X 0x%X 0x%X 0x%X \n", static_cast<int>(d), v[0], v[1],
                   v[2], v[3]);
    for (int k = 0; k < 3; ++k) GangRead();
  }
  m_ChipECCState = mask;
}

// ---------------------------------------------------------------- failures

bool StdNand::SocketsText(char* out, size_t size, const char* lead, u16 duts) {
  int n = std::snprintf(out, size, "%s", lead);
  // Counting down from bit 3 lists the sockets in rising order: duts 0x5 adds "2, 4, ".
  for (int dut = kDuts - 1; dut >= 0; --dut) {
    if (n < 0 || static_cast<size_t>(n) >= size) return false;
    if ((duts >> dut) & 1) n += std::snprintf(out + n, size - static_cast<size_t>(n), "%d, ", 4 - dut);
  }
  return n >= 0 && static_cast<size_t>(n) < size;
}

void StdNand::SequencerTimeoutNote(const char* what, u16 result) {
  // The high nibble holds time-outs, the low one compare failures. 0x33 names sockets 3 and 4;
  // 0x13 writes nothing, since bit 1 failed without a time-out.
  const u16 late = static_cast<u16>((result >> 4) & 0xF);
  // A compare failure beside the time-outs leaves no one reason for them all.
  if (!late || (result & 0xF & ~late) || !m_flash_api_p) return;
  char lead[64], line[96];
  std::snprintf(lead, sizeof lead, "Sequencer time-out %s on socket(s): ", what);
  if (SocketsText(line, sizeof line, lead, late)) m_flash_api_p->EvtLogWrite(line);
}

// True means the run may go on: the host accepts the failure, or sockets in m_SwitchedOffDuts
// still wait for their turn. An empty dut_mask reports nothing.
bool StdNand::MisCompare(DEV_OP_E op, u8 dut_mask, u32 addr, u16 data) {
  if (!dut_mask) return m_SwitchedOffDuts != 0;
  if (!LM_Phapi::IsInitialized()) theLM_Phapi.Initialize();
  theLM_Phapi.SocketFailStatusSet(op, dut_mask, addr);
  const bool r = m_flash_api_p && m_flash_api_p->SocketFailReport(op, dut_mask, addr, data);
  return r || m_SwitchedOffDuts != 0;
}
