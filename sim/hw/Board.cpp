#include "Board.h"

#include <algorithm>
#include <cstring>

namespace simhw {

namespace detail {
Board* g_attached = nullptr;
}

namespace {

// Sequencer block offsets (FPGA base relative).
constexpr u32 kSeqCtl = 0x80;
constexpr u32 kSeqCfg = 0x84;
constexpr u32 kSeqCount = 0x88;
constexpr u32 kSeqCompQ = 0x8C;
constexpr u32 kSeqSwitch1 = 0x90;
constexpr u32 kSeqSwitch3 = 0x98;
constexpr u32 kSeqPinRoute = 0xA0;
constexpr u32 kSeqBitErr = 0xA4;
constexpr u32 kSeqExtPin = 0xA8;
constexpr u32 kSeqBusyWait = 0xAC;
constexpr u32 kSeqStreamBank = 0xB0;
constexpr u32 kSeqMsAddr = 0x250;
constexpr u32 kAccelRam = 0x10000;
constexpr u32 kAccelRamSize = 0x6000;
constexpr u32 kAddrRegs = 0x12000;
constexpr u32 kAddrRegsSize = 0x40;
constexpr u32 kBank1 = 0x14000;
constexpr u32 kBitErrBlock = 0x16000;
constexpr u32 kBitErrRecords = 255;
constexpr u32 kQvRam = 0x18000;

constexpr u32 kCtlReset = 0x10000;
// Pin-mode bit that hands the data pins to the processor.
constexpr u32 kPinModeDataPins = 0x40;
constexpr u32 kCtlInputSel = 0x20000;
constexpr u32 kCtlStartProg = 0x100;
constexpr u32 kCtlStartRead = 0x200;
constexpr u32 kCtlStartCompare = 0x400;

constexpr u32 kMsBusy = 0x400;
constexpr u32 kMsErrors = 0x3800;
constexpr u32 kMsHalf = 0x4000;
constexpr u32 kMsStart = 0x20000;
constexpr u32 kMsWrap = 0x800000;

FpgaKind Classify(u16 v) {
  if ((v & 0xF000) == 0) return FpgaKind::Standard;
  switch (v) {
    case 0xF019: return FpgaKind::Nandx16;
    case 0xF110: case 0xF111: case 0xF116: return FpgaKind::Accelerated;
    case 0xF112: case 0xF117: return FpgaKind::Quorvane;
    default: return FpgaKind::Other;
  }
}

u32 GetBE(const u8* p, int width) {
  switch (width) {
    case 1: return p[0];
    case 2: return (static_cast<u32>(p[0]) << 8) | p[1];
    default:
      return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) |
             (static_cast<u32>(p[2]) << 8) | p[3];
  }
}
void PutBE(u8* p, u32 v, int width) {
  for (int i = width - 1; i >= 0; --i) {
    p[i] = static_cast<u8>(v);
    v >>= 8;
  }
}

inline u32 Popcount8(u32 v) { return static_cast<u32>(__builtin_popcount(v & 0xFF)); }

}  // namespace

Board::Board(const BoardConfig& cfg)
    : m_cfg(cfg), m_kind(Classify(cfg.fpga_version)), m_biterr_rec(kBitErrRecords, 0),
      m_accel_ram(kAccelRamSize, 0), m_qv_ram(kQvPageRamSize, 0), m_seq_buf(0x20000, 0) {
  const std::shared_ptr<PageShare> share = std::make_shared<PageShare>();
  for (int i = 0; i < 4; ++i)
    if (m_cfg.dut[i].present) {
      m_dev[i] = std::make_unique<NandDevice>(m_cfg.dut[i].faults, m_cfg.timing.device);
      m_dev[i]->SharePages(share);
    }
  const u32 ws = (m_cfg.wait_states & 0xFu) << 4;
  const u32 patch = m_cfg.or3_patch_bit ? 0x8000u : 0u;
  m_br0 = 0xFE000001; m_or0 = 0xFE000000 | (4u << 4);
  m_br3 = 0x80000001; m_or3 = 0xFFFF0000;
  if (m_cfg.board_type == 1) {
    m_br3 = kFpgaBase | 1; m_or3 = 0xFFFF0000 | ws | patch;
  } else if (m_cfg.board_type == 2) {
    m_br0 = kFpgaBase | 1; m_or0 = 0xFFFF0000 | ws | patch;
  }
  m_cle_bit = (m_cfg.cle_pin >= 0xA0 && m_cfg.cle_pin <= 0xBF) ? 1u << (m_cfg.cle_pin - 0xA0) : 0;
  m_ale_bit = (m_cfg.ale_pin >= 0xA0 && m_cfg.ale_pin <= 0xBF) ? 1u << (m_cfg.ale_pin - 0xA0) : 0;
  m_skt_ctrl = 0xF000;  // all sockets active until the host says otherwise
  m_seq_ctl_kept = kCtlReset | kCtlInputSel;
  u32 avail = 0;
  if (HasSequencer() && kSeqCtl >= hostreg::kEnd && !PageMem(kFpgaBase + kSeqCtl, &avail))
    m_seqctl_addr = kFpgaBase + kSeqCtl;
  m_stream_ctl = 15u << 24;
}

Board::~Board() {
  if (detail::g_attached == this) detail::g_attached = nullptr;
}

void Board::Attach() { detail::g_attached = this; }
void Board::Detach() { detail::g_attached = nullptr; }
Board* Board::Attached() { return detail::g_attached; }

u32 Board::HostRegAddr(u32 id) const {
  using namespace hostreg;
  switch (id) {
    case 0: case 1: case 2: case 3: return kFpgaBase + kDutData0 + 4 * id;
    case 4: return kFpgaBase + kControl;
    case 5: return kFpgaBase + kSocketMode;
    case 6: return kFpgaBase + kSocketControl;
    case 7: return kFpgaBase + kSelect;
    case 8: return kFpgaBase + kPinMode;
    case 9: return kFpgaBase + kPinMode2;
    case 12: return kFpgaBase + kFpgaVersion;
    case 13: case 14: case 15: case 16: return kFpgaBase + kDutRead0 + 4 * (id - 13);
    case 21: return kFpgaBase + kStrobe;
    case 26: return kFpgaBase + kNandMode;
    default: return 0;
  }
}

void Board::SetSocketActive(int socket1to4, bool active) {
  if (socket1to4 < 1 || socket1to4 > 4) return;
  const u16 bit = static_cast<u16>(1u << (12 + 4 - socket1to4));
  m_skt_ctrl = active ? (m_skt_ctrl | bit) : (m_skt_ctrl & ~bit);
}

bool Board::SocketActive(int socket1to4) const {
  if (socket1to4 < 1 || socket1to4 > 4) return false;
  return (m_skt_ctrl >> (12 + 4 - socket1to4)) & 1;
}

void Board::SetChipEnable(bool low) { m_host_ce_low = low; }

void Board::SetSingleSocket(int socket1to4) {
  if (socket1to4 < 1 || socket1to4 > 4) return;
  m_skt_ctrl = static_cast<u16>((m_skt_ctrl & ~0x0300u) | (static_cast<u32>(4 - socket1to4) << 8));
}

u8 Board::SampleMask() const {
  const u8 active = static_cast<u8>((m_skt_ctrl >> 12) & 0xF);
  const u8 selected = m_cfg.fpga_ce_adapter ? static_cast<u8>(~m_control & 0xF) : (m_host_ce_low ? 0xF : 0);
  return active & selected;
}

u8 Board::ReachMask() const {
  u8 m = SampleMask();
  for (int i = 0; i < 4; ++i)
    if (!m_dev[i]) m &= static_cast<u8>(~(1u << i));
  return m;
}

// ---------------------------------------------------------------- bus

u32 Board::Read(u32 addr, int width) {
  ++m_stats.accesses;
  if ((addr & 0xFFFE0000u) == kFpgaBase) return FpgaRead(addr - kFpgaBase, width);
  m_now += m_cfg.timing.reg_access_ns;
  if (m_kind == FpgaKind::Quorvane) {
    if (addr >= kQvCpuView && addr < kQvCpuView + kQvCpuViewSize) {
      u8 tmp[4];
      for (int i = 0; i < width; ++i) tmp[i] = m_qv_ram[(addr - kQvCpuView + i) % kQvPageRamSize];
      return GetBE(tmp, width);
    }
  }
  if (addr >= kStreamRegBase && addr < kStreamRegBase + 0x50) return StreamRead(addr - kStreamRegBase);
  switch (addr) {
    case kFreeCounter: return static_cast<u32>((m_now / m_cfg.timing.counter_tick_ns) & 0xFFFF);
    case kMemCtlBR0: return m_br0;
    case kMemCtlOR0: return m_or0;
    case kMemCtlBR3: return m_br3;
    case kMemCtlOR3: return m_or3;
    default: break;
  }
  ++m_stats.unmapped;
  return width == 1 ? 0xFF : (width == 2 ? 0xFFFF : 0xFFFFFFFFu);
}

void Board::Write(u32 addr, u32 v, int width) {
  ++m_stats.accesses;
  if (addr == m_cfg.stuck_addr) v &= ~m_cfg.stuck_bits;
  if ((addr & 0xFFFE0000u) == kFpgaBase) {
    FpgaWrite(addr - kFpgaBase, v, width);
    return;
  }
  m_now += m_cfg.timing.reg_access_ns;
  if (m_kind == FpgaKind::Quorvane) {
    if (addr >= kQvCpuView && addr < kQvCpuView + kQvCpuViewSize) {
      u8 tmp[4];
      PutBE(tmp, v, width);
      for (int i = 0; i < width; ++i) m_qv_ram[(addr - kQvCpuView + i) % kQvPageRamSize] = tmp[i];
      return;
    }
  }
  if (addr >= kStreamRegBase && addr < kStreamRegBase + 0x50) {
    StreamWrite(addr - kStreamRegBase, v);
    return;
  }
  switch (addr) {
    case kMemCtlBR0: m_br0 = v; return;
    case kMemCtlOR0: m_or0 = v; return;
    case kMemCtlBR3: m_br3 = v; return;
    case kMemCtlOR3: m_or3 = v; return;
    default: break;
  }
  ++m_stats.unmapped;
}

u32 Board::ReadSPR(u32 spr) {
  m_now += m_cfg.timing.reg_access_ns;
  return spr == 638 ? kImmrBase : 0;
}

u8* Board::PageMem(u32 addr, u32* avail) {
  if ((addr & 0xFFFE0000u) == kFpgaBase) {
    const u32 off = addr - kFpgaBase;
    if (m_kind == FpgaKind::Accelerated) {
      u32 end = 0;
      if (off >= kAccelRam && off < kAddrRegs) end = kAddrRegs;
      else if (m_cfg.fpga_revision >= 4 && off >= kBank1 && off < kBitErrBlock) end = kBitErrBlock;
      if (end) {
        *avail = end - off;
        return &m_accel_ram[off - kAccelRam];
      }
    }
    if (m_kind == FpgaKind::Quorvane && off >= kQvRam && off < kQvRam + kQvPageRamSize) {
      *avail = kQvRam + kQvPageRamSize - off;
      return &m_qv_ram[off - kQvRam];
    }
    return nullptr;
  }
  if (m_kind == FpgaKind::Quorvane && addr >= kQvCpuView && addr < kQvCpuView + kQvCpuViewSize) {
    const u32 o = (addr - kQvCpuView) % kQvPageRamSize;
    *avail = kQvPageRamSize - o;
    return &m_qv_ram[o];
  }
  return nullptr;
}

u32 Board::Poll(u32 addr, u32 mask, u32 want, u32 max_reads) {
  if (max_reads == 0) max_reads = 1;
  const bool seq = addr == m_seqctl_addr;
  if (!seq && addr != kStreamCtl) {
    u32 v = 0;
    for (u32 k = 0; k < max_reads; ++k)
      if (((v = ReadPolled(addr, 4)) & mask) == want) break;
    return v;
  }
  // Between accesses these statuses change only with the clock, once: busy
  // before the operation's end, settled from then on. Read k (from 1) sees
  // the clock k accesses on.
  const u64 step = m_cfg.timing.reg_access_ns;
  const u64 done = seq ? m_seq_done : m_stream_done;
  auto at = [&](u64 t) { return seq ? SeqStatusAt(t) : StreamStatusAt(t); };
  u64 busy_reads = 0;  // reads that come before the end
  if (done > m_now) busy_reads = step ? (done - m_now - 1) / step : max_reads;
  // The first read, or else the first after the end, is the one that can match.
  u64 reads = max_reads;
  if ((at(m_now + step) & mask) == want) reads = 1;
  else if (busy_reads < max_reads && (at(m_now + (busy_reads + 1) * step) & mask) == want) reads = busy_reads + 1;
  const u32 v = at(m_now + reads * step);
  m_stats.accesses += reads;
  m_now += reads * step;
  return v;
}

// The gang and socket data registers while an access of them is a NAND bus
// cycle (the data pins not held by the processor).
bool Board::DataPort(u32 addr) const {
  return addr != m_cfg.stuck_addr && (addr == kFpgaBase + hostreg::kGang || addr == kFpgaBase + hostreg::kSocket) &&
         !(m_pin_mode & kPinModeDataPins);
}

void Board::WriteEach(u32 addr, const u8* src, u32 n) {
  const bool plain = DataPort(addr) && !(m_control & m_cle_bit) && !(m_control & m_ale_bit) && m_select != 0xFFFF;
  if (!plain || n == 0) {
    for (u32 k = 0; k < n; ++k) Write(addr, src[k], 2);
    return;
  }
  // Data cycles of the bytes to every socket the cycles reach.
  const u64 step = m_cfg.timing.cpu_nand_cycle_ns;
  const u8 reach = ReachMask();
  for (int i = 0; i < 4; ++i)
    if ((reach >> i) & 1) m_dev[i]->WriteDataBurst(src, n, m_now + step, step);
  m_stats.accesses += n;
  m_now += static_cast<u64>(n) * step;
}

u16 Board::CompareEach(u32 data_addr, u32 result_addr, const u8* src, u32 n) {
  const bool plain = data_addr == kFpgaBase + hostreg::kCompareData && data_addr != m_cfg.stuck_addr &&
                     DataPort(result_addr) && !(m_nand_mode & 0x08);
  if (!plain || n == 0) {
    u16 fail = 0;
    for (u32 k = 0; k < n; ++k) {
      Write(data_addr, src[k], 2);
      fail |= static_cast<u16>(Read(result_addr, 2));
    }
    return fail;
  }
  // Each byte: the compare register's write, then a read cycle that every
  // sampled socket answers and the board compares under the mask.
  const u64 step = m_cfg.timing.reg_access_ns + m_cfg.timing.cpu_nand_cycle_ns;
  const u8 sample = SampleMask();
  const u16 keep = static_cast<u16>(~m_cmp_mask);
  if (m_cmp_buf.size() < n) m_cmp_buf.resize(n);
  u8* got = m_cmp_buf.data();
  u16 fail = 0;
  for (int i = 0; i < 4; ++i) {
    if (!((sample >> i) & 1)) continue;
    if (m_dev[i]) m_dev[i]->ReadDataBurst(got, n, m_now + step, step);
    else std::memset(got, 0xFF, n);
    m_dut_read[i] = got[n - 1];
    bool differs = false;
    if ((keep & 0xFF) == 0xFF) {
      differs = std::memcmp(got, src, n) != 0;
    } else {
      for (u32 k = 0; k < n && !differs; ++k) differs = ((got[k] ^ src[k]) & keep) != 0;
    }
    if (differs) fail |= static_cast<u16>(1u << i);
  }
  m_cmp_data = src[n - 1];
  m_stats.accesses += 2ull * n;
  m_now += static_cast<u64>(n) * step;
  return fail;
}

namespace {
// Index of the first byte of p[0..n) that differs from e in the bits of
// keep, or n.
u32 FirstDiffering(const u8* p, u32 n, u8 e, u8 keep) {
  const u64 ee = 0x0101010101010101ull * e, kk = 0x0101010101010101ull * keep;
  u32 k = 0;
  for (; k + 8 <= n; k += 8) {
    u64 w;
    std::memcpy(&w, p + k, 8);
    if ((w ^ ee) & kk) break;
  }
  for (; k < n; ++k)
    if ((p[k] ^ e) & keep) return k;
  return n;
}
}  // namespace

u32 Board::ReadWhile(u32 addr, u16 value, u32 max_reads, u16* last) {
  if (max_reads == 0) max_reads = 1;
  const u8 sample = SampleMask();
  const u64 step = m_cfg.timing.cpu_nand_cycle_ns;
  // Reads that pass on every socket, each device answering from its page
  // register, are found without the cycles; anything else goes read by read.
  const u8* ahead[4] = {};
  // (Bytes have no high half: an expected high half under the mask fails every read.)
  bool plain = value == 0 && DataPort(addr) && !(m_nand_mode & 0x08) && (m_cmp_data & ~m_cmp_mask & 0xFF00) == 0;
  for (int i = 0; i < 4 && plain; ++i)
    if (((sample >> i) & 1) && m_dev[i]) plain = (ahead[i] = m_dev[i]->DataAhead(max_reads, m_now + step)) != nullptr;
  if (!plain) {
    u32 k = 0;
    u16 v = 0;
    do v = static_cast<u16>(Read(addr, 2));
    while (++k < max_reads && v == value);
    *last = v;
    return k;
  }
  const u8 e = static_cast<u8>(m_cmp_data), keep = static_cast<u8>(~m_cmp_mask);
  u32 reads = max_reads;
  for (int i = 0; i < 4; ++i) {
    if (!((sample >> i) & 1)) continue;
    const u32 k = ahead[i] ? FirstDiffering(ahead[i], reads, e, keep) : (((0xFF ^ e) & keep) ? 0 : reads);
    if (k < reads) reads = k + 1;
  }
  u16 fail = 0;
  if (m_cmp_buf.size() < reads) m_cmp_buf.resize(reads);
  for (int i = 0; i < 4; ++i) {
    if (!((sample >> i) & 1)) continue;
    u8 v = 0xFF;
    if (m_dev[i]) {
      m_dev[i]->ReadDataBurst(m_cmp_buf.data(), reads, m_now + step, step);
      v = m_cmp_buf[reads - 1];
    }
    m_dut_read[i] = v;
    if ((v ^ e) & keep) fail |= static_cast<u16>(1u << i);
  }
  m_stats.accesses += reads;
  m_now += static_cast<u64>(reads) * step;
  *last = fail;
  return reads;
}

void Board::CopyToBus(u32 addr, const void* src, u32 len) {
  const u8* s = static_cast<const u8*>(src);
  while (len) {
    u32 avail = 0;
    u8* p = PageMem(addr, &avail);
    if (!p) {  // registers or unmapped: one access a byte
      Write(addr, *s, 1);
      ++addr, ++s, --len;
      continue;
    }
    const u32 n = std::min(len, avail);
    std::memcpy(p, s, n);
    m_stats.accesses += (n + 3) / 4;
    m_now += ((n + 3) / 4) * m_cfg.timing.reg_access_ns;
    addr += n, s += n, len -= n;
  }
}

void Board::CopyFromBus(void* dst, u32 addr, u32 len) {
  u8* d = static_cast<u8*>(dst);
  while (len) {
    u32 avail = 0;
    const u8* p = PageMem(addr, &avail);
    if (!p) {
      *d = static_cast<u8>(Read(addr, 1));
      ++addr, ++d, --len;
      continue;
    }
    const u32 n = std::min(len, avail);
    std::memcpy(d, p, n);
    m_stats.accesses += (n + 3) / 4;
    m_now += ((n + 3) / 4) * m_cfg.timing.reg_access_ns;
    addr += n, d += n, len -= n;
  }
}

// ---------------------------------------------------------------- FPGA block

u32 Board::FpgaRead(u32 off, int width) {
  if (off < hostreg::kEnd) return HostRead(off);
  m_now += m_cfg.timing.reg_access_ns;
  u32 avail = 0;
  if (u8* p = PageMem(kFpgaBase + off, &avail)) {
    if (avail >= static_cast<u32>(width)) return GetBE(p, width);
  }
  if (off == kSeqPinRoute) return m_pin_route;  // every kind routes its pins
  if (HasSequencer()) {
    if (off >= kAddrRegs && off < kAddrRegs + kAddrRegsSize) return m_addr_regs[(off - kAddrRegs) / 4];
    if (HasBitErrBlock() && off >= kBitErrBlock && off < kBitErrBlock + 4 * kBitErrRecords)
      return m_biterr_rec[(off - kBitErrBlock) / 4];
    switch (off) {
      case kSeqCtl: return SeqStatus();
      case kSeqCfg: return m_seq_cfg;
      case kSeqCount: return m_seq_count;
      case kSeqCompQ: return m_now >= m_seq_done ? m_comp_q : 0;
      case kSeqSwitch1: case kSeqSwitch1 + 4: case kSeqSwitch3: return m_switch[(off - kSeqSwitch1) / 4];
      case kSeqPinRoute: return m_pin_route;
      case kSeqBitErr: return m_now >= m_seq_done ? m_biterr_status : 0;
      case kSeqExtPin: return m_ext_pin;
      case kSeqBusyWait: return m_busy_wait;
      case kSeqStreamBank: return m_stream_bank;
      case kSeqMsAddr:
        if (m_kind == FpgaKind::Quorvane) return (m_ms_addr & ~7u) | 5u;  // low bits: unit state
        break;
      default: break;
    }
  }
  ++m_stats.unmapped;
  return width == 1 ? 0xFF : (width == 2 ? 0xFFFF : 0xFFFFFFFFu);
}

void Board::FpgaWrite(u32 off, u32 v, int width) {
  if (off < hostreg::kEnd) {
    HostWrite(off, v, width);
    return;
  }
  m_now += m_cfg.timing.reg_access_ns;
  u32 avail = 0;
  if (u8* p = PageMem(kFpgaBase + off, &avail)) {
    if (avail >= static_cast<u32>(width)) {
      PutBE(p, v, width);
      return;
    }
  }
  if (off == kSeqPinRoute) {
    m_pin_route = v;
    return;
  }
  if (HasSequencer()) {
    if (off >= kAddrRegs && off < kAddrRegs + kAddrRegsSize) {
      m_addr_regs[(off - kAddrRegs) / 4] = v;
      return;
    }
    switch (off) {
      case kSeqCtl:
        m_seq_ctl = v & (kCtlReset | kCtlInputSel);
        if (v & kCtlReset) SeqReset();
        else if (v & (kCtlStartProg | kCtlStartRead | kCtlStartCompare)) SeqStart(v);
        return;
      case kSeqCfg: m_seq_cfg = v; return;
      case kSeqCount: m_seq_count = v; return;
      case kSeqSwitch1: case kSeqSwitch1 + 4: case kSeqSwitch3: m_switch[(off - kSeqSwitch1) / 4] = v; return;
      case kSeqPinRoute: m_pin_route = v; return;
      case kSeqExtPin: m_ext_pin = v; return;
      case kSeqBusyWait: m_busy_wait = v; return;
      case kSeqStreamBank: m_stream_bank = v; return;
      case kSeqMsAddr:
        if (m_kind == FpgaKind::Quorvane) {
          m_ms_addr = v;
          return;
        }
        break;
      case kSeqCompQ: case kSeqBitErr: return;  // read-only
      default: break;
    }
  }
  ++m_stats.unmapped;
}

u32 Board::HostRead(u32 off) {
  using namespace hostreg;
  switch (off) {
    case kGang:
    case kSocket:
      m_now += m_cfg.timing.cpu_nand_cycle_ns;
      // With the data pins switched to the processor, an access only drives
      // or releases them: no strobe reaches a device.
      if (m_pin_mode & kPinModeDataPins) {
        ++m_stats.data_pin_reads;
        return 0;
      }
      return CpuReadCycle(SampleMask());
    case kSingle: {
      m_now += m_cfg.timing.cpu_nand_cycle_ns;
      const int dut = (m_skt_ctrl >> 8) & 3;
      const u8 sel = m_cfg.fpga_ce_adapter ? static_cast<u8>(~m_control & 0xF) : (m_host_ce_low ? 0xF : 0);
      u16 v = 0xFF;
      if ((sel >> dut) & 1) v = m_dev[dut] ? m_dev[dut]->ReadData(m_now) : 0xFF;
      m_dut_read[dut] = v;
      return v;
    }
    default: break;
  }
  m_now += m_cfg.timing.reg_access_ns;
  switch (off) {
    case kControl: return m_control;
    case kSocketMode: return m_skt_mode;
    case kSocketControl: return m_skt_ctrl;
    case kScopePin: return m_scope;
    case kSelect: return m_select;
    case kPinMode: return m_pin_mode;
    case kPinMode2: return m_pin_mode2;
    case kFpgaVersion: return (static_cast<u32>(m_cfg.fpga_revision) << 24) | m_cfg.fpga_version;
    case kStrobe: return m_strobe;
    case kNandMode: return m_nand_mode;
    case kCompareData: return m_cmp_data;
    case kCompareMask: return m_cmp_mask;
    case kDutData0: case kDutData0 + 4: case kDutData0 + 8: case kDutData0 + 12:
      return m_dut_data[(off - kDutData0) / 4];
    case kDutRead0: case kDutRead0 + 4: case kDutRead0 + 8: case kDutRead0 + 12:
      return m_dut_read[(off - kDutRead0) / 4];
    default: break;
  }
  ++m_stats.unmapped;
  return 0xFFFFFFFFu;
}

void Board::HostWrite(u32 off, u32 v, int width) {
  using namespace hostreg;
  switch (off) {
    case kGang:
    case kSocket:
      m_now += m_cfg.timing.cpu_nand_cycle_ns;
      if (m_pin_mode & kPinModeDataPins) {
        ++m_stats.data_pin_writes;
        return;
      }
      CpuWriteCycle(static_cast<u16>(v), ReachMask());
      return;
    case kSingle: {
      m_now += m_cfg.timing.cpu_nand_cycle_ns;
      const int dut = (m_skt_ctrl >> 8) & 3;
      CpuWriteCycle(static_cast<u16>(v), ReachMask() & static_cast<u8>(1u << dut));
      return;
    }
    default: break;
  }
  m_now += m_cfg.timing.reg_access_ns;
  const u16 h = static_cast<u16>(v);
  // A narrower access of a 32-bit register reaches its low bits.
  auto merge = [&](u32 old) {
    return width >= 4 ? v : (width == 2 ? (old & 0xFFFF0000u) | (v & 0xFFFF) : (old & ~0xFFu) | (v & 0xFF));
  };
  switch (off) {
    case kControl: m_control = merge(m_control); return;
    case kSocketMode: m_skt_mode = h; return;
    case kSocketControl: m_skt_ctrl = h; return;
    case kScopePin: m_scope = h; return;
    case kSelect: m_select = h; return;
    case kPinMode: m_pin_mode = merge(m_pin_mode); return;
    case kPinMode2: m_pin_mode2 = h; return;
    case kStrobe: m_strobe = merge(m_strobe); return;
    case kNandMode: m_nand_mode = h; return;
    case kCompareData: m_cmp_data = h; return;
    case kCompareMask: m_cmp_mask = h; return;
    case kDutData0: case kDutData0 + 4: case kDutData0 + 8: case kDutData0 + 12:
      m_dut_data[(off - kDutData0) / 4] = h;
      return;
    case kFpgaVersion:
    case kDutRead0: case kDutRead0 + 4: case kDutRead0 + 8: case kDutRead0 + 12:
      return;  // read-only
    default: break;
  }
  ++m_stats.unmapped;
}

void Board::CpuWriteCycle(u16 v, u8 duts) {
  const bool cle = (m_control & m_cle_bit) != 0;
  const bool ale = (m_control & m_ale_bit) != 0;
  const bool per_dut = m_select == 0xFFFF;
  for (int i = 0; i < 4; ++i) {
    if (!((duts >> i) & 1)) continue;
    const u8 b = static_cast<u8>(per_dut ? m_dut_data[i] : v);
    NandDevice& d = *m_dev[i];
    if (cle) d.Command(b, m_now);
    else if (ale) d.Address(b, m_now);
    else d.WriteData(b, m_now);
  }
}

u16 Board::CpuReadCycle(u8 duts) {
  const bool per_dut = (m_nand_mode & 0x08) != 0;
  u16 fail = 0;
  for (int i = 0; i < 4; ++i) {
    if (!((duts >> i) & 1)) continue;
    const u16 v = m_dev[i] ? m_dev[i]->ReadData(m_now) : 0xFF;
    m_dut_read[i] = v;
    const u16 exp = per_dut ? m_dut_data[i] : m_cmp_data;
    if ((v ^ exp) & ~m_cmp_mask) fail |= static_cast<u16>(1u << i);
  }
  return fail;
}

// ---------------------------------------------------------------- sequencer

void Board::SeqReset() {
  m_seq_done = 0;
  m_seq_timeouts = 0;
  m_comp_q = 0;
  m_biterr_status = 0;
  std::fill(m_biterr_rec.begin(), m_biterr_rec.end(), 0u);
}

void Board::SeqStart(u32 bits) {
  ++m_stats.seq_ops;
  u64 t = m_now;
  if (t < m_seq_done) {
    ++m_stats.seq_start_while_busy;
    t = m_seq_done;
  }
  m_seq_timeouts = 0;
  m_comp_q = 0;
  m_biterr_status = 0;
  std::fill(m_biterr_rec.begin(), m_biterr_rec.end(), 0u);

  const Timing& tm = m_cfg.timing;
  if (m_switch[0] == 0) {  // the bus still belongs to the processor: nothing reaches the devices
    ++m_stats.seq_without_bus;
    m_seq_timeouts = SampleMask();
    m_seq_done = t + tm.seq_read_timeout_ns;
    return;
  }
  const u32 naddr = m_seq_cfg & 7;
  const bool bus16 = (m_seq_cfg & 0x400) != 0;
  const u32 count = m_seq_count & 0xFFFF;
  const bool bank1 = (m_seq_count & 0x20000000u) != 0;
  const u32* addr = &m_addr_regs[bank1 ? 8 : 0];
  const u32 bytes = bus16 ? 2 * count : count;

  // The page's data as the sequencer sees it, bank or stream bank address.
  u8* data = m_seq_buf.data();
  if (m_kind == FpgaKind::Quorvane) {
    // The page memory is a ring: the bytes from start, wrapping to its beginning.
    const u32 start = (bus16 ? 2 * m_stream_bank : m_stream_bank) % kQvPageRamSize;
    for (u32 j = 0; j < bytes;) {
      const u32 o = (start + j) % kQvPageRamSize;
      const u32 n = std::min(bytes - j, kQvPageRamSize - o);
      std::memcpy(data + j, &m_qv_ram[o], n);
      j += n;
    }
  } else {
    // Revision 4 and later keep bank 1 in a memory of its own; earlier ones
    // take it at the offset of the count register's bits 16-28.
    const u32 b1 = m_cfg.fpga_revision >= 4 ? kBank1 - kAccelRam : (m_seq_count >> 16) & 0x1FFF;
    const u32 start = bank1 ? (m_cfg.fpga_revision < 4 && bus16 ? 2 * b1 : b1) : 0;
    const u32 in_ram = start < kAccelRamSize ? std::min(bytes, kAccelRamSize - start) : 0;
    if (in_ram) std::memcpy(data, &m_accel_ram[start], in_ram);
    if (in_ram < bytes) std::memset(data + in_ram, 0xFF, bytes - in_ram);
  }

  const u8 reach = ReachMask();
  const u8 floating = static_cast<u8>(SampleMask() & ~reach);  // active empty sockets
  auto cmd = [&](u8 c) {
    for (int i = 0; i < 4; ++i)
      if ((reach >> i) & 1) m_dev[i]->Command(c, t);
    t += tm.seq_cycle_ns;
  };
  auto addr_cycles = [&]() {
    for (u32 k = 0; k < naddr && k < 5; ++k) {
      for (int i = 0; i < 4; ++i)
        if ((reach >> i) & 1) m_dev[i]->Address(static_cast<u8>(addr[k] >> (8 * i)), t);
      t += tm.seq_cycle_ns;
    }
  };
  const u64 first_poll = (static_cast<u64>(m_busy_wait) * 1000) / 48;
  u8 timed_out = floating;
  u64 limit = tm.seq_timeout_ns;
  auto wait_ready = [&]() {
    const u64 from = t + first_poll;
    u64 done = from;
    for (int i = 0; i < 4; ++i) {
      if (!((reach >> i) & 1) || ((timed_out >> i) & 1)) continue;
      const u64 r = m_dev[i]->BusyUntil();
      if (r == ~0ull || r > from + limit) {
        timed_out |= static_cast<u8>(1u << i);
        done = std::max(done, from + limit);
      } else {
        done = std::max(done, r);
      }
    }
    t = done;
  };
  auto compare = [&]() {
    const u16 keep = static_cast<u16>(~m_cmp_mask);
    u32 totals[4] = {};
    u32 nrec = 0;
    const u32 words = count;
    const u8 live = reach & static_cast<u8>(~timed_out);
    // Each live device's bytes of the page, read in one burst per device.
    const u32 per_word = bus16 ? 2 : 1;
    const u32 nbytes = words * per_word;
    if (m_cmp_buf.size() < 4u * nbytes) m_cmp_buf.resize(4u * nbytes);
    for (int i = 0; i < 4; ++i) {
      if (!((live >> i) & 1)) continue;
      u8* got = m_cmp_buf.data() + static_cast<size_t>(i) * nbytes;
      if (bus16) {
        // Both bytes of a word at one cycle time.
        for (u32 w = 0; w < words; ++w) {
          got[2 * w] = m_dev[i]->ReadData(t + w * tm.seq_cycle_ns);
          got[2 * w + 1] = m_dev[i]->ReadData(t + w * tm.seq_cycle_ns);
        }
      } else {
        m_dev[i]->ReadDataBurst(got, nbytes, t, tm.seq_cycle_ns);
      }
    }
    // Where every live device holds the page exactly (the usual verify), no
    // word has a bit error to count or record: only the cycles pass.
    bool all_same = bus16 ? keep == 0xFFFF : (keep & 0xFF) == 0xFF;
    for (int i = 0; i < 4 && all_same; ++i)
      if ((live >> i) & 1) all_same = std::memcmp(m_cmp_buf.data() + static_cast<size_t>(i) * nbytes, data, nbytes) == 0;
    if (all_same) {
      t += static_cast<u64>(words) * tm.seq_cycle_ns;
      return;
    }
    for (u32 w = 0; w < words; ++w) {
      u32 rec = 0;
      const u16 exp = bus16 ? static_cast<u16>((data[2 * w] << 8) | data[2 * w + 1]) : data[w];
      for (int i = 0; i < 4; ++i) {
        if (!((live >> i) & 1)) continue;
        const u8* got = m_cmp_buf.data() + static_cast<size_t>(i) * nbytes + w * per_word;
        const u16 v = bus16 ? static_cast<u16>((got[0] << 8) | got[1]) : got[0];
        const u16 diff = static_cast<u16>((v ^ exp) & keep);
        if (!diff) continue;
        const u32 n = Popcount8(diff) + Popcount8(diff >> 8u);
        totals[i] += n;
        rec |= std::min<u32>(n, 15) << (4 * i);
      }
      t += tm.seq_cycle_ns;
      if (rec && nrec < kBitErrRecords) m_biterr_rec[nrec++] = (w << 16) | rec;
    }
    for (int i = 0; i < 4; ++i) {
      if (!totals[i]) continue;
      m_comp_q |= 1u << i;
      if (HasBitErrBlock()) m_biterr_status |= std::min<u32>(totals[i], 0xFF) << (8 * i);
      else m_biterr_status |= std::min<u32>(totals[i], 0xF) << (4 * i);
    }
  };
  auto read_cmd = [&]() {
    limit = tm.seq_read_timeout_ns;
    cmd(0x00);
    addr_cycles();
    cmd(0x30);
    wait_ready();
  };

  if (bits & kCtlStartProg) {
    cmd(0x80);
    addr_cycles();
    for (int i = 0; i < 4; ++i)
      if ((reach >> i) & 1) m_dev[i]->WriteDataBurst(data, bytes, t, tm.seq_cycle_ns);
    t += static_cast<u64>(bytes) * tm.seq_cycle_ns;
    cmd(0x10);
    wait_ready();
    if (m_seq_cfg & 0x20) {  // compare while programming
      read_cmd();
      compare();
    }
  } else if (bits & kCtlStartRead) {
    read_cmd();
    compare();
  } else {
    compare();
  }
  m_seq_timeouts = timed_out;
  m_seq_done = t;
}

// ---------------------------------------------------------------- stream unit

u32 Board::StreamStatusAt(u64 t) const {
  u32 v = m_stream_ctl & ~(kMsBusy | kMsErrors | kMsHalf | kMsStart);
  if (t < m_stream_done) v |= kMsBusy;
  v |= m_stream_err;
  if (m_stream_half) v |= kMsHalf;
  return v;
}

u32 Board::StreamRead(u32 off) {
  if (off == kStreamCtl - kStreamRegBase) return StreamStatus();
  return m_stream_regs[off / 4 & 15];
}

void Board::StreamWrite(u32 off, u32 v) {
  if (off == kStreamCtl - kStreamRegBase) {
    m_stream_ctl = v & ~(kMsBusy | kMsErrors | kMsHalf | kMsStart);
    if ((v & kMsStart) && m_kind == FpgaKind::Quorvane) StreamLoad(((v >> 24) & 0x3F) + 1);
    return;
  }
  m_stream_regs[off / 4 & 15] = v;
}

void Board::StreamLoad(u32 sectors) {
  ++m_stats.stream_loads;
  u64 t = m_now;
  if (t < m_stream_done) {
    ++m_stats.stream_start_while_busy;
    t = m_stream_done;
  }
  m_stream_err = 0;
  const u32 len = sectors * 512;
  // The stream's bytes go straight into page memory, piece by piece of the
  // ring; past a short delivery they read as 0xFF. Bytes a load without wrap
  // has no room for are still taken from the stream.
  const bool wrap = (m_stream_ctl & kMsWrap) != 0;
  u32 a = m_ms_addr / 2;
  bool dry = !m_stream_reader;
  u32 j = 0;
  while (j < len) {
    if (a >= kQvPageRamSize) {
      if (!wrap) break;
      a = 0;
    }
    const u32 n = std::min(len - j, kQvPageRamSize - a);
    const u32 got = dry ? 0 : m_stream_reader(m_stream_pos + j, &m_qv_ram[a], n);
    if (got < n) {
      std::memset(&m_qv_ram[a + got], 0xFF, n - got);
      dry = true;
    }
    a += n;
    j += n;
  }
  if (j < len && !dry) {
    if (m_stream_buf.size() < len - j) m_stream_buf.resize(len - j);
    dry = m_stream_reader(m_stream_pos + j, m_stream_buf.data(), len - j) < len - j;
  }
  if (dry) m_stream_err |= 0x800;
  m_stream_pos += len;
  if (wrap) a %= kQvPageRamSize;
  m_ms_addr = a * 2;
  m_stream_done = t + sectors * m_cfg.timing.sector_load_ns;
}

void Board::StreamSeek(u64 pos) {
  m_stream_pos = pos;
  m_stream_half = m_cfg.stream_start_half & 1;
  m_ms_addr = m_stream_half * 0x2000u * 2u;
  StreamLoad(((m_stream_ctl >> 24) & 0x3F) + 1);
}

void Board::StreamPrefetch(u64 pos) {
  StreamSeek(pos);
  m_stream_err &= ~0x800u;
}

}  // namespace simhw
