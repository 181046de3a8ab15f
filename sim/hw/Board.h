// The simulated programmer board: controller-board registers, the FPGA NAND
// sequencer with its page memory, compare and bit-error units, the stream unit
// of the Quorvane kinds, the processor's memory controller (board detection)
// and one NAND device model per socket. Everything is reached through bus
// accesses (hw:: of HwAccess.h dispatch to the attached board); a simulated
// clock advances with every access, sequencer cycle and device operation.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "NandDevice.h"
#include "lm_types.h"

namespace simhw {

// Fixed board addresses.
constexpr u32 kImmrBase = 0xFA200000;         // answered by special register 638
constexpr u32 kMemCtlBR0 = kImmrBase + 0x100;
constexpr u32 kMemCtlOR0 = kImmrBase + 0x104;
constexpr u32 kMemCtlBR3 = kImmrBase + 0x118;
constexpr u32 kMemCtlOR3 = kImmrBase + 0x11C;
constexpr u32 kFreeCounter = 0xFA20099C;      // free-running 16-bit counter
constexpr u32 kFpgaBase = 0xFA400000;
constexpr u32 kStreamRegBase = 0xFA800200;
constexpr u32 kStreamCtl = 0xFA800218;
constexpr u32 kQvCpuView = 0xFA824000;        // processor view of the Quorvane page memory
constexpr u32 kQvCpuViewSize = 0xC000;
constexpr u32 kQvPageRamSize = 0x4800;

// Offsets of the host registers inside the FPGA block (ids of HWRegAddrGet).
namespace hostreg {
constexpr u32 kControl = 0x00;        // id 4
constexpr u32 kSocketMode = 0x04;     // id 5 (also the board pin-configuration register)
constexpr u32 kSocketControl = 0x08;  // id 6
constexpr u32 kScopePin = 0x0C;       // id-6 address with low half 0x000C
constexpr u32 kSelect = 0x10;         // id 7
constexpr u32 kPinMode = 0x14;        // id 8 (also the oscillator control)
constexpr u32 kPinMode2 = 0x18;       // id 9
constexpr u32 kFpgaVersion = 0x1C;    // id 12
constexpr u32 kStrobe = 0x20;         // id 21 (also the oscillator frequency)
constexpr u32 kNandMode = 0x24;       // id 26 (also the compare-mode register)
constexpr u32 kGang = 0x28;
constexpr u32 kSingle = 0x2C;
constexpr u32 kCompareData = 0x30;
constexpr u32 kCompareMask = 0x34;
constexpr u32 kSocket = 0x38;         // SktAddrGet: gang data, as seen by the base interface
constexpr u32 kDutData0 = 0x40;       // ids 0..3, 4 bytes apart
constexpr u32 kDutRead0 = 0x50;       // ids 13..16, 4 bytes apart
constexpr u32 kEnd = 0x60;
}  // namespace hostreg

struct Timing {
  u64 reg_access_ns = 100;       // one processor access of an FPGA or board register
  u64 cpu_nand_cycle_ns = 1000;  // one processor-driven NAND bus cycle (gang/single data)
  u64 seq_cycle_ns = 25;         // one sequencer bus cycle
  u64 seq_timeout_ns = 10000000; // sequencer's wait for ready after a program before a DUT time-out
  u64 seq_read_timeout_ns = 1000000;  // the same after a page read
  u64 sector_load_ns = 10240;    // stream unit: one 512-byte sector into page memory
  u64 counter_tick_ns = 1000;    // period of the free-running counter
  DeviceTiming device;
};

struct SocketConfig {
  bool present = true;   // false: empty socket (reads float high)
  DeviceFaults faults;
};

struct BoardConfig {
  u16 fpga_version = 0xF116;  // low half of the version register
  u8 fpga_revision = 6;       // top byte of the version register
  int board_type = 1;         // 1: FPGA on chip select 3; 2: on chip select 0; other: unrecognised
  u8 wait_states = 8;         // wait-state field of the FPGA chip select
  bool or3_patch_bit = false; // option register 3 starts with bit 0x8000 set
  bool fpga_ce_adapter = false;  // the adapter takes chip enable per socket from the FPGA
  u8 cle_pin = 0xBD;          // pins wired to the devices' CLE and ALE (control bit = pin - 0xa0)
  u8 ale_pin = 0xBC;
  SocketConfig dut[4];        // by DUT index: DUT i is socket 4 - i
  Timing timing;
  // Fault of the board itself: writes to this address lose these bits.
  u32 stuck_addr = 0;
  u32 stuck_bits = 0;
  u8 stream_start_half = 0;   // half of page memory that a stream seek fills
};

enum class FpgaKind { Standard, Nandx16, Accelerated, Quorvane, Other };

struct BoardStats {
  u64 accesses = 0;
  u64 unmapped = 0;             // accesses to no register
  u64 seq_ops = 0;
  u64 seq_without_bus = 0;      // sequencer started while the processor owned the bus
  u64 seq_start_while_busy = 0;
  u64 stream_loads = 0;
  u64 stream_start_while_busy = 0;
  u64 data_pin_reads = 0;        // gang accesses while the data pins were the processor's
  u64 data_pin_writes = 0;
};

// Bytes of the host's mass-storage stream: fills dst with up to len bytes at
// pos and answers how many it delivered.
using StreamReader = std::function<u32(u64 pos, u8* dst, u32 len)>;

class Board {
 public:
  explicit Board(const BoardConfig& cfg = BoardConfig());
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // hw:: accesses go to the attached board.
  void Attach();
  static void Detach();
  static Board* Attached();

  FpgaKind Kind() const { return m_kind; }
  const BoardConfig& Config() const { return m_cfg; }

  // Addresses the host hands out.
  u32 HostRegAddr(u32 id) const;  // 0 for unknown ids
  u32 SktAddr() const { return kFpgaBase + hostreg::kSocket; }
  u32 GangSktAddr() const { return kFpgaBase + hostreg::kGang; }
  u32 CompareDataAddr() const { return kFpgaBase + hostreg::kCompareData; }
  u32 CompareMaskAddr() const { return kFpgaBase + hostreg::kCompareMask; }
  u32 SingleSktAddr() const { return kFpgaBase + hostreg::kSingle; }

  // Host side of the socket state and of the chip-enable pin.
  void SetSocketActive(int socket1to4, bool active);
  bool SocketActive(int socket1to4) const;
  void SetChipEnable(bool low);            // host-driven CE (adapters without FPGA CE)
  void SetSingleSocket(int socket1to4);    // which socket the single-socket register reads

  // Host mass-storage stream.
  void SetStreamReader(StreamReader r) { m_stream_reader = std::move(r); }
  void StreamSeek(u64 pos);                // repositions the stream and prefills one half
  // The same as a prefetch of its own: running dry at the stream's end is no fault.
  void StreamPrefetch(u64 pos);
  u64 StreamPos() const { return m_stream_pos; }
  void InjectStreamError(u32 flags) { m_stream_err = flags & 0x3800; }

  // Devices, by DUT index (0..3) or socket (1..4); null for an empty socket.
  NandDevice* Dut(int dut) { return m_dev[dut & 3].get(); }
  NandDevice* Socket(int socket1to4) { return Dut(4 - socket1to4); }

  // Simulated clock.
  u64 NowNs() const { return m_now; }
  void AdvanceNs(u64 ns) { m_now += ns; }
  const BoardStats& Stats() const { return m_stats; }

  // Bus.
  u32 Read(u32 addr, int width);
  // Read, with the status registers the module polls while a page is in
  // flight or a stream loads (the sequencer's and the mass-storage unit's)
  // answered here: the same time and answer, no dispatch.
  u32 ReadPolled(u32 addr, int width) {
    if (addr == m_seqctl_addr) {
      ++m_stats.accesses;
      m_now += m_cfg.timing.reg_access_ns;
      return SeqStatus();
    }
    if (addr == kStreamCtl) {
      ++m_stats.accesses;
      m_now += m_cfg.timing.reg_access_ns;
      return StreamStatus();
    }
    return Read(addr, width);
  }
  void Write(u32 addr, u32 v, int width);
  // The loops of HwAccess.h: each the same clock, answers and device cycles
  // as its single accesses, without one dispatch per access.
  u32 Poll(u32 addr, u32 mask, u32 want, u32 max_reads);
  void WriteEach(u32 addr, const u8* src, u32 n);
  u16 CompareEach(u32 data_addr, u32 result_addr, const u8* src, u32 n);
  u32 ReadWhile(u32 addr, u16 value, u32 max_reads, u16* last);
  void CopyToBus(u32 addr, const void* src, u32 len);
  void CopyFromBus(void* dst, u32 addr, u32 len);
  u32 ReadSPR(u32 spr);

 private:
  struct Seq;
  u32 FpgaRead(u32 off, int width);
  void FpgaWrite(u32 off, u32 v, int width);
  u8* PageMem(u32 addr, u32* avail);
  u32 HostRead(u32 off);
  void HostWrite(u32 off, u32 v, int width);
  u8 ReachMask() const;       // sockets a cycle reaches (active, selected, holding a device)
  u8 SampleMask() const;      // sockets a read samples (active, selected)
  void CpuWriteCycle(u16 v, u8 dut_mask);
  u16 CpuReadCycle(u8 dut_mask);
  void SeqStart(u32 bits);
  void SeqReset();
  u32 SeqStatus() const { return SeqStatusAt(m_now); }
  u32 SeqStatusAt(u64 t) const {
    const u32 stored = m_seq_ctl & m_seq_ctl_kept;
    return t < m_seq_done ? stored | 0x01 : stored | (static_cast<u32>(m_seq_timeouts) << 4);
  }
  void StreamWrite(u32 off, u32 v);
  u32 StreamRead(u32 off);
  u32 StreamStatus() const { return StreamStatusAt(m_now); }
  u32 StreamStatusAt(u64 t) const;
  bool DataPort(u32 addr) const;
  void StreamLoad(u32 sectors);
  bool HasSequencer() const { return m_kind == FpgaKind::Accelerated || m_kind == FpgaKind::Quorvane; }
  bool HasBitErrBlock() const { return m_cfg.fpga_version == 0xF116 || m_cfg.fpga_version == 0xF117; }

  BoardConfig m_cfg;
  FpgaKind m_kind;
  std::unique_ptr<NandDevice> m_dev[4];
  u64 m_now = 0;
  BoardStats m_stats;

  // Memory controller.
  u32 m_br0, m_or0, m_br3, m_or3;

  // Host registers.
  u32 m_control = 0;
  u16 m_skt_mode = 0, m_skt_ctrl = 0, m_scope = 0, m_select = 0, m_pin_mode2 = 0, m_nand_mode = 0;
  u32 m_pin_mode = 0, m_strobe = 0;
  u16 m_cmp_data = 0, m_cmp_mask = 0;
  u16 m_dut_data[4] = {};
  u16 m_dut_read[4] = {};
  bool m_host_ce_low = true;
  u32 m_cle_bit, m_ale_bit;

  // Sequencer.
  u32 m_seq_ctl = 0;      // stored bits: reset, data-input select
  u32 m_seq_cfg = 0, m_seq_count = 0, m_switch[3] = {}, m_pin_route = 0;
  u32 m_ext_pin = 0, m_busy_wait = 0, m_stream_bank = 0, m_ms_addr = 0;
  u64 m_seq_done = 0;
  u32 m_seqctl_addr = ~0u;  // the status register's address where ReadPolled answers it
  u32 m_seq_ctl_kept = 0;
  u8 m_seq_timeouts = 0;  // DUT bits of the last operation
  u32 m_comp_q = 0;
  u32 m_biterr_status = 0;
  u32 m_addr_regs[16] = {};
  std::vector<u32> m_biterr_rec;    // 255 records
  std::vector<u8> m_accel_ram;      // B+0x10000 .. B+0x15FFF
  std::vector<u8> m_qv_ram;         // QV page memory
  std::vector<u8> m_seq_buf;        // one page of a sequencer compare, reused
  std::vector<u8> m_cmp_buf;        // the devices' bytes of that page, reused

  // Stream unit.
  u32 m_stream_ctl = 0;
  u32 m_stream_regs[16] = {};
  u64 m_stream_done = 0;
  u64 m_stream_pos = 0;
  u8 m_stream_half = 0;
  u32 m_stream_err = 0;
  StreamReader m_stream_reader;
  std::vector<u8> m_stream_buf;
};

}  // namespace simhw
