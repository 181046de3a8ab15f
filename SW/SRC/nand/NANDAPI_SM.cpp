// FPGA NAND sequencer driver: processor-driven cycles, page-memory banks,
// program and compare, result and bit-error readout, and the stream unit.
#include <cstdio>

#include "ByteOrder.h"
#include "HwAccess.h"
#include "LM_Phapi.h"
#include "nand/NANDAPI.h"
#include "ose.h"

namespace {

const char kFile[] = "..\\NANDAPI";

constexpr u32 kCtlBusy = 0x01;
constexpr u32 kCtlStartProg = 0x100;
constexpr u32 kCtlStartRead = 0x200;
constexpr u32 kCtlStartCompare = 0x400;
constexpr u32 kCtlReset = 0x10000;
constexpr u32 kCtlInputSel = 0x20000;
// Bit 29 of the count register selects bank 1; it sits above the word count in the low 16 bits.
constexpr u32 kCountBank1 = 0x20000000;

constexpr u32 kMsBusy = 0x400;
// Tested only once kMsBusy has dropped.
constexpr u32 kMsErrFlags[3] = {0x800, 0x1000, 0x2000};
constexpr u32 kMsHalf = 0x4000;
constexpr u32 kMsStart = 0x20000;
constexpr u32 kMsWrap = 0x800000;
// Six-bit field that holds the page count minus one, so it covers 1 to 64 pages.
constexpr u32 kMsNumMask = 0x3F000000;
constexpr u32 kMsMuxMask = 0xC0000000;

constexpr u32 kProgPolls = 1000001;
constexpr u32 kVerPolls = 100001;
constexpr u32 kWaitDonePolls = 750002;
// Bound of the wait for one tick of the free-running counter, so a counter
// that does not run cannot hang the driver.
constexpr u32 kCounterPolls = 1000000;

inline void Err32(u16 line, const char* text) { LM_Phapi::ExcErrorMsg(32, line, kFile, text); }

inline u32 Bits(u32 v) { return static_cast<u32>(__builtin_popcount(v)); }

}  // namespace

// ---------------------------------------------------------------- processor-driven cycles

void NANDHardwareAPI::SetCLE(bool on) {
  // The control register is shared with other signals, so the line is changed by
  // read-modify-write.
  const u32 c = hw::Read32(m_Control_p);
  hw::Write32(m_Control_p, on ? (c | m_CLE_mask) : (c & ~m_CLE_mask));
}

void NANDHardwareAPI::SetALE(bool on) {
  const u32 c = hw::Read32(m_Control_p);
  hw::Write32(m_Control_p, on ? (c | m_ALE_mask) : (c & ~m_ALE_mask));
}

// Sends one address cycle with a different value to each socket. The values are loaded first, then
// a single gang write under ALE strobes all four at once. The select register is saved and
// restored around the cycle, and the data registers are returned to 0 so that no per-socket value
// is left behind.
void NANDHardwareAPI::AddrWriteSet(const u16 values[4]) {
  for (int i = 0; i < 4; ++i) hw::Write16(m_DutData_p[i], values[i]);
  const u16 sel = hw::Read16(m_Select_p);
  hw::Write16(m_Select_p, 0xFFFF);
  // ALE is raised only around the strobe; left high, the next data write would be latched as an
  // address.
  SetALE(true);
  hw::Write16(m_GangSkt_p, 0);
  SetALE(false);
  hw::Write16(m_Select_p, sel);
  for (int i = 0; i < 4; ++i) hw::Write16(m_DutData_p[i], 0);
}

void NANDHardwareAPI::DataWriteSet(const u16 values[4]) {
  for (int i = 0; i < 4; ++i) hw::Write16(m_DutData_p[i], values[i]);
  const u16 sel = hw::Read16(m_Select_p);
  hw::Write16(m_Select_p, 0xFFFF);
  hw::Write16(m_GangSkt_p, 0);
  hw::Write16(m_Select_p, sel);
  for (int i = 0; i < 4; ++i) hw::Write16(m_DutData_p[i], 0);
}

u16 NANDHardwareAPI::DataCompareSet(const u16 expected[4]) {
  for (int i = 0; i < 4; ++i) hw::Write16(m_DutData_p[i], expected[i]);
  const u16 mode = hw::Read16(m_CmpMode_p);
  // Bit 0x08 is set for this one read so that each socket is compared with its own data register;
  // the old mode is put back before returning.
  hw::Write16(m_CmpMode_p, static_cast<u16>(mode | 0x08));
  const u16 fail = hw::Read16(m_GangSkt_p);
  hw::Write16(m_CmpMode_p, mode);
  for (int i = 0; i < 4; ++i) hw::Write16(m_DutData_p[i], 0);
  return fail;
}

void NANDHardwareAPI::DataWriteBuff8(const u8* data, u32 count) { hw::WriteEach16(m_GangSkt_p, data, count); }

void NANDHardwareAPI::DataWriteBuff16(const u16* data, u32 count) {
  for (u32 i = 0; i < count; ++i) hw::Write16(m_GangSkt_p, data[i]);
}

u16 NANDHardwareAPI::DataCompareBuff8(const u8* data, u32 count) {
  return hw::CompareEach16(m_CmpData_p, m_GangSkt_p, data, count);
}

// Failures are ORed over the whole buffer without stopping early, so the result names each DUT
// that missed at least one word. The expected value must be written before the read that compares
// against it.
u16 NANDHardwareAPI::DataCompareBuff16(const u16* data, u32 count) {
  u16 fail = 0;
  for (u32 i = 0; i < count; ++i) {
    hw::Write16(m_CmpData_p, data[i]);
    fail |= hw::Read16(m_GangSkt_p);
  }
  return fail;
}

template <class T>
u16 NANDHardwareAPI::CompareCounting(const T* data, u32 count, s32 limit, u32 record[4], u16 bits) {
  u16 fail = 0;
  s32 errs[4] = {0, 0, 0, 0};
  for (u32 w = 0; w < count; ++w) {
    const u16 exp = data[w];
    hw::Write16(m_CmpData_p, exp);
    const u16 m = hw::Read16(m_GangSkt_p);
    fail |= m;
    for (int i = 0; i < 4; ++i) {
      // A DUT past its limit is no longer counted, which keeps its record at the word where the
      // limit was crossed. Its later mismatches still reach the returned mask.
      if (!((m >> i) & 1) || errs[i] > limit) continue;
      // The XOR leaves the wrong bits: 0xF0 expected and 0xF3 read adds 2. The bits mask keeps the
      // upper byte of the read register out of the count on an 8-bit bus.
      errs[i] += static_cast<s32>(Bits((hw::Read16(m_DutRead_p[i]) ^ exp) & bits));
      // The word index takes the low 24 bits and the error count the top 8. With limit 4, a fifth
      // wrong bit at word 0x105 gives 0x05000105.
      if (errs[i] > limit) record[i] = w | (static_cast<u32>(errs[i]) << 24);
    }
  }
  return fail;
}

u16 NANDHardwareAPI::DataCompareBuff8(const u8* data, u32 count, s32 limit, u32 record[4]) {
  return CompareCounting(data, count, limit, record, 0xFF);
}

u16 NANDHardwareAPI::DataCompareBuff16(const u16* data, u32 count, s32 limit, u32 record[4]) {
  return CompareCounting(data, count, limit, record, 0xFFFF);
}

// ---------------------------------------------------------------- sequencer

void NANDHardwareAPI::SM_Clear() {
  hw::Write32(m_SM_CTRL_REG, hw::Read32(m_SM_CTRL_REG) | kCtlReset);
  const u16 t0 = hw::Read16(FREE_COUNTER);
  for (u32 i = 0; i < kCounterPolls; ++i)
    if (static_cast<u16>(hw::Read16(FREE_COUNTER) - t0) >= 1) break;
  hw::Write32(m_SM_CTRL_REG, 0);
  hw::Write32(m_SM_COUNT_REG, 0);
  // Reading back proves the reset took effect. A leftover compare or bit-error result would
  // otherwise be charged to the next page.
  const u32 st = hw::Read32(m_SM_CTRL_REG);
  if (st & kCtlBusy) Err32(__LINE__, "Clear: SM busy fail");
  if (st != 0) Err32(__LINE__, "Clear: SM reset failed");
  if (hw::Read32(m_SM_COMP_Q_REG) != 0) Err32(__LINE__, "Clear: Compare result reset failed");
  if (hw::Read32(m_BitErrStatus_p) != 0) Err32(__LINE__, "Clear: BitError result reset failed");
}

void NANDHardwareAPI::SM_SetInterleavedVerify(bool on) {
  const u32 c = hw::Read32(m_SM_CONFIG_REG);
  hw::Write32(m_SM_CONFIG_REG, on ? (c | 0x20) : (c & ~0x20u));
}

// The routing masks go in before the input and memory multiplexers are switched.
// SM_ResetSwitchMask() undoes all of it.
void NANDHardwareAPI::SM_SetSwitchMask(u32 mux, u32 input) {
  hw::Write32(m_SM_SWITCH_REG[0], m_DataMask);
  hw::Write32(m_SM_SWITCH_REG[1], m_FpgaPinRouting);
  hw::Write32(m_SM_SWITCH_REG[2], m_HostStrobeRouting);
  QV_DataInputSel(input);
  QV_SetBRAM_Mux(mux);
}

void NANDHardwareAPI::SM_ResetSwitchMask() {
  for (u32 r : m_SM_SWITCH_REG) hw::Write32(r, 0);
  QV_DataInputSel(0);
  QV_SetBRAM_Mux(0);
}

void NANDHardwareAPI::SM_SetNandAddr(const u32 addr[5], u32 bank) {
  // Each bank has its own address registers, bank 1 starting 0x20 bytes after bank 0. All five
  // words are written, whatever number of address cycles the device uses.
  const u32 dst = m_AddrRegs_p + (bank ? 0x20 : 0);
  for (u32 i = 0; i < 5; ++i) hw::Write32(dst + 4 * i, addr[i]);
}

u32 NANDHardwareAPI::Bank1Addr() const {
  // FPGAs below revision 4, other than the two IsQuorvane() versions, have bank 1 at 0x1000 bytes
  // above bank 0; the rest use the separate address.
  return (!IsQuorvane() && m_FpgaRevision < 4) ? m_FPGA_BRAM_p + 0x1000 : m_FPGA_BRAM3_p;
}

void NANDHardwareAPI::CopyData2BRAM(const u8* data, u32 bank, u32 bytes) {
  const u32 dst = bank ? Bank1Addr() : m_FPGA_BRAM_p;
  // The bus copy works in 32-bit words. For 2110 bytes, 2108 are copied directly and the last two
  // go out in a padded word.
  const u32 whole = bytes & ~3u;
  hw::CopyToBus(dst, data, whole);
  if (bytes != whole) {
    // The last word carries the remaining bytes; nothing is read past the buffer.
    u8 tail[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    for (u32 i = whole; i < bytes; ++i) tail[i - whole] = data[i];
    hw::CopyToBus(dst + whole, tail, 4);
  }
}

u32 NANDHardwareAPI::CountRegValue(u32 count, u32 bank) const {
  // Only 16 bits of count fit. A count of 0x840 in bank 1 with m_Bank1Offset 0x400 gives
  // 0x24000840.
  u32 v = count & 0xFFFF;
  if (bank) v |= kCountBank1 | (m_Bank1Offset << 16);
  return v;
}

// Starts programming from a bank and returns at once; SM_ProgData_GetResult() waits for the end.
// Count and bank address are written before the start bit because the sequencer works from them
// once started.
void NANDHardwareAPI::SM_DataWriteBuff8(u32 count, u32 bank) {
  hw::Write32(m_SM_COUNT_REG, CountRegValue(count, bank));
  if (IsQuorvane()) hw::Write32(m_StreamBankAddr_p, bank ? m_StreamBank1Addr : 0);
  hw::Write32(m_SM_CTRL_REG, hw::Read32(m_SM_CTRL_REG) | kCtlStartProg);
}

// The returned 0 only means the compare was started; the failing DUTs come from
// SM_VerData_GetResult(). full picks the read start bit instead of the compare one.
u32 NANDHardwareAPI::SM_DataCompareBuff8(u32 count, u32 bank, bool full) {
  hw::Write32(m_SM_COUNT_REG, CountRegValue(count, bank));
  if (IsQuorvane()) hw::Write32(m_StreamBankAddr_p, bank ? m_StreamBank1Addr : 0);
  hw::Write32(m_SM_CTRL_REG, hw::Read32(m_SM_CTRL_REG) | (full ? kCtlStartRead : kCtlStartCompare));
  return 0;
}

// Setting and then clearing the reset bit by read-modify-write keeps the other control bits,
// unlike SM_Clear(), which zeroes the register.
void NANDHardwareAPI::PulseReset() {
  hw::Write32(m_SM_CTRL_REG, hw::Read32(m_SM_CTRL_REG) | kCtlReset);
  hw::Write32(m_SM_CTRL_REG, hw::Read32(m_SM_CTRL_REG) & ~kCtlReset);
}

// Waits for the sequencer; 0 when it ended idle and passed, else the failing-DUT
// answer of the time-out (texts: SM time-out, DUT time-out, anything else).
u8 NANDHardwareAPI::WaitSeqResult(u32 polls, const char* const texts[3]) {
  // All eight low bits must drop: bit 0 is the sequencer's busy flag and bits 4 to 7 are one
  // time-out flag per DUT.
  const u32 s = hw::Poll32(m_SM_CTRL_REG, 0xFF, 0, polls) & 0xFF;
  if (s == 0) return 0;
  u8 r;
  if (s & kCtlBusy) {
    ose::dbgprintf("%s", texts[0]);
    r = 0xFF;
  } else if (s & 0xF0) {
    ose::dbgprintf(texts[1], static_cast<unsigned>((s >> 4) & 0xF));
    // The DUT mask is returned in both nibbles: status 0x30, DUTs 0 and 1, gives 0x33. A sequencer
    // time-out cannot be pinned on a DUT, so it returns 0xFF and fails all of them.
    r = static_cast<u8>(((s >> 4) & 0xF) | (s & 0xF0));
  } else {
    ose::dbgprintf("%s", texts[2]);
    r = 0xFF;
  }
  return r;
}

u8 NANDHardwareAPI::SM_ProgData_GetResult() {
  static const char* const kTexts[3] = {"ProgData_GetResult: SM timeout ",
                                        "ProgData_GetResult: DUT timeout, mask 0x%X ",
                                        "ProgData_GetResult: unexpected failure  "};
  const u8 r = WaitSeqResult(kProgPolls, kTexts);
  // After a time-out the sequencer is reset so that the next start does not find it still busy.
  if (r) PulseReset();
  return r;
}

u8 NANDHardwareAPI::SM_VerData_GetResult() {
  static const char* const kTexts[3] = {"VerData_GetResult: SM timeout ",
                                        "VerData_GetResult: DUT timeout, mask 0x%X ",
                                        "VerData_GetResult: unexpected failure  "};
  u32 r = WaitSeqResult(kVerPolls, kTexts);
  if (r) {
    // The compare result is collected before the reset pulse, so mismatches found up to the
    // time-out are kept.
    r |= hw::Read32(m_SM_COMP_Q_REG);
    PulseReset();
  }
  r |= hw::Read32(m_SM_COMP_Q_REG);
  // Valid results fit in 8 bits; anything higher means the compare register did not hold a DUT
  // mask.
  if (r > 0xFF) {
    ose::dbgprintf("VerData_GetResult: SM_COMP_Q_REG return 0x%X ", static_cast<unsigned>(r));
    Err32(__LINE__, "VerData_GetResult: invalid SM_COMP_Q_REG");
  }
  return static_cast<u8>(r);
}

// Reads the error totals and, where the FPGA keeps error records, spreads them over sectors and
// DUTs. The raw status is returned on each path: one byte per DUT, so 0x00000203 means 3 wrong
// bits on DUT 0 and 2 on DUT 1.
u32 NANDHardwareAPI::GetBitErrStatus(u8 table[kErrSectors][4], u16 main_bytes, u16 spare_bytes) {
  const u32 status = hw::Read32(m_BitErrStatus_p);
  if (!m_BitErrBlock || status == 0 || ErrBitsAllowedPerSector == 0 || !table) return status;
  const u16 active = theLM_Phapi.ActiveDUTMaskGet();
  u32 sum = 0;
  for (int j = 0; j < 4; ++j)
    if ((active >> j) & 1) sum += (status >> (8 * j)) & 0xFF;
  // Errors of inactive DUTs are left out of the sum; if no others exist, there is nothing to
  // locate.
  if (sum == 0) return status;
  ose::dbgprintf("dwErrBRegValue = 0x%X ", static_cast<unsigned>(status));

  // For 4096 + 224 bytes, n is 8, a whole sector is 540 bytes and its spare share is 28. If the
  // sizes give no usable split, 528 and 16 are used.
  const u32 n = (main_bytes >> 9) & 0xFF;
  const u32 len = (n && n < spare_bytes) ? (main_bytes + spare_bytes) / n : 528;
  const u32 spare_per_sector = len > 512 ? len - 512 : 16;
  if (m_SectorStructure > 3) {
    Raise553(__LINE__, "!Not supported option of 'sector structure for error bits' ! ");
    return status;
  }
  u32 located = 0;
  // Stops as soon as the located errors add up to the total, or after 255 records.
  for (u32 i = 0; i < 255 && located < sum; ++i) {
    const u32 rec = hw::Read32(m_BitErrBlock + 4 * i);
    ose::dbgprintf("ErrBRecord = 0x%X ", static_cast<unsigned>(rec));
    // The upper half of a record is a position in bus words, turned into a byte offset here: word
    // 0x400 on a 16-bit bus is byte 0x800.
    const u32 o = (rec >> 16) * (m_BusWidth / 8u);
    u32 s = 0;
    switch (m_SectorStructure) {
      case 0: s = o / 528; break;
      // With 2048 main bytes, offset 600 is in sector 1, and offset 2068 is spare byte 20, which
      // also belongs to sector 1.
      case 1: s = o < main_bytes ? o >> 9 : (o - main_bytes) / 16; break;
      case 2: s = o / len; break;
      default: s = o < main_bytes ? o >> 9 : (o - main_bytes) / spare_per_sector; break;
    }
    for (int j = 0; j < 4; ++j) {
      // The low 16 bits hold one 4-bit error count per DUT.
      const u32 c = (rec >> (4 * j)) & 0xF;
      if (!((active >> j) & 1) || !c) continue;
      located += c;
      // Errors beyond the last row are dropped from the table, but they were already added to
      // located, so the loop still ends.
      if (s < kErrSectors) table[s][j] = static_cast<u8>(table[s][j] + c);
    }
  }
  return status;
}

// ---------------------------------------------------------------- stream unit

void NANDHardwareAPI::QV_StartOp(u32 op, u32 count, u32 offset, bool full, bool count_bytes, u32 bank) {
  // Changing count and address under a running operation would corrupt it, so the sequencer must
  // be idle.
  if (hw::Read32(m_SM_CTRL_REG) & kCtlBusy) Err32(__LINE__, "QV_StartOp: SM is busy!");
  if (count_bytes) {
    // The stream unit counts bytes while the sequencer counts bus words, so a 16-bit bus doubles
    // the number.
    const u32 n = m_BusWidth == 16 ? count * 2 : count;
    hw::Write32(MS_BYTE_COUNT_REG, n);
    hw::Write32(MS_BYTE_COUNT2_REG, n);
  }
  hw::Write32(m_SM_COUNT_REG, (count & 0xFFFF) | (bank ? kCountBank1 : 0));
  // The offset wraps in the page memory and is then turned into bus words: 0x5000 becomes 0x800,
  // or 0x400 on a 16-bit bus.
  u32 a = offset % QV_PAGE_RAM_SIZE;
  if (m_BusWidth == 16) a /= 2;
  hw::Write32(m_StreamBankAddr_p, a);
  u32 start = 0;
  if (op == AlgorithmTypes::DEV_OP_PROGRAM) start = kCtlStartProg;
  else if (op == AlgorithmTypes::DEV_OP_VERIFY) start = full ? kCtlStartRead : kCtlStartCompare;
  // For an op other than program or verify, start stays 0 and nothing is started.
  hw::Write32(m_SM_CTRL_REG, hw::Read32(m_SM_CTRL_REG) | start);
}

void NANDHardwareAPI::SD_MassStorageWaitDone() {
  const u32 v = hw::Poll32(MS_CTRL_REG, kMsBusy, 0, kWaitDonePolls);
  if (v & kMsBusy) {
    Raise553(__LINE__, nullptr);
    return;  // still loading: its error flags are not final
  }
  for (u32 f : kMsErrFlags)
    if (v & f) Raise553(__LINE__, nullptr);
}

void NANDHardwareAPI::SD_MassStorageLoad(u32 n) {
  const u32 v = hw::Read32(MS_CTRL_REG);
  if (v & kMsBusy) Raise553(__LINE__, nullptr);
  // The field holds n - 1: 16 pages are written as 0x0F000000. n must be 1 to 64, since 0 would
  // wrap to the code for 64. The start bit goes out in the same write.
  hw::Write32(MS_CTRL_REG, (v & ~kMsNumMask) | (((n - 1) & 0x3F) << 24) | kMsStart);
}

void NANDHardwareAPI::SD_MassStorageSetNumPages(u32 n) {
  const u32 v = hw::Read32(MS_CTRL_REG);
  // The start bit is cleared in the value written back, so changing the page count cannot trigger
  // a load.
  hw::Write32(MS_CTRL_REG, ((v & ~kMsNumMask) | (((n - 1) & 0x3F) << 24)) & ~kMsStart);
}

void NANDHardwareAPI::QV_MassStorageSetBRAMAddr(u32 addr) {
  if (hw::Read32(MS_CTRL_REG) & kMsBusy) Raise553(__LINE__, "SM_BUSY ");
  // The register takes twice the given address. The check below ignores the three lowest bits read
  // back, so addr must be a multiple of 4 to match.
  const u32 want = addr * 2;
  hw::Write32(m_MsAddr_p, want);
  char msg[32];
  for (int i = 0; i < 10; ++i) {
    if (hw::Read32(MS_CTRL_REG) & kMsBusy) {
      std::snprintf(msg, sizeof msg, "SM_BUSY: i=%03d ", i);
      Raise553(__LINE__, msg);
    }
  }
  // This is a stability check, not a wait: the address must match on the first read and on each of
  // the 10000 reads.
  for (int i = 0; i < 10000; ++i) {
    if ((hw::Read32(m_MsAddr_p) & ~7u) != want) {
      std::snprintf(msg, sizeof msg, "i=%03d ", i);
      Raise553(__LINE__, msg);
    }
  }
}

void NANDHardwareAPI::QV_MassStorageSetAddrWrapMode(bool on) {
  const u32 v = hw::Read32(MS_CTRL_REG) & ~kMsStart;
  hw::Write32(MS_CTRL_REG, on ? (v | kMsWrap) : (v & ~kMsWrap));
}

u32 NANDHardwareAPI::QV_MassStorageGetCurrentBRAMBuffer() {
  // Tells which half of the page memory the stream unit is on.
  return (hw::Read32(MS_CTRL_REG) & kMsHalf) ? 1 : 0;
}

void NANDHardwareAPI::QV_CopyBRAMBuffer(u8* dest, u32 bytes, u32 offset, bool count_bytes) {
  if (bytes % 4) Err32(__LINE__, "assert failed: (nBytes%4)==0");
  if (offset % 4) Err32(__LINE__, "assert failed: (byte_addr%4)==0");
  if (count_bytes) {
    hw::Write32(MS_BYTE_COUNT_REG, bytes);
    hw::Write32(MS_BYTE_COUNT2_REG, bytes);
  }
  // Copying wraps at the end of the memory: 8 bytes from offset 0x47FC take the last word and then
  // word 0.
  u32 o = offset % QV_PAGE_RAM_SIZE;
  for (u32 k = 0; k < bytes / 4; ++k) {
    // Each word is stored most significant byte first, whatever the byte order of the processor.
    bo::PutBE32(dest + 4 * k, hw::Read32(QV_CPU_BRAM + o));
    o = (o + 4) % QV_PAGE_RAM_SIZE;
  }
}

void NANDHardwareAPI::QV_SetBRAM_Mux(u32 mode) {
  // Both mux bits are cleared first, so mode 0 needs no further step; the start bit is masked out
  // so this write does not start a load.
  u32 v = hw::Read32(MS_CTRL_REG) & ~(kMsMuxMask | kMsStart);
  if (mode == 2) v |= 0x80000000u;
  else if (mode != 0) Err32(__LINE__, "assert failed: false");
  hw::Write32(MS_CTRL_REG, v);
}

void NANDHardwareAPI::QV_DataInputSel(u32 input) {
  // The low status byte is written back as 0, so flags that were just read are not set again.
  const u32 v = hw::Read32(m_SM_CTRL_REG) & ~0xFFu;
  if (input == 0) hw::Write32(m_SM_CTRL_REG, v & ~kCtlInputSel);
  else if (input == 1) hw::Write32(m_SM_CTRL_REG, v | kCtlInputSel);
  else Err32(__LINE__, "assert failed: false");
}

// Returns the stream unit to its resting setup: no address wrap, switches released and a page
// count of 16.
void NANDHardwareAPI::QV_Reset() {
  QV_MassStorageSetAddrWrapMode(false);
  SM_ResetSwitchMask();
  SD_MassStorageSetNumPages(16);
}
