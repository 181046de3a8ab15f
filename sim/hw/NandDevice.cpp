#include "NandDevice.h"

#include <algorithm>
#include <cstring>

namespace simhw {

const u8 NandDevice::kDefaultId[5] = {0x2C, 0xAC, 0x90, 0x26, 0x76};

namespace {
// Where the on-chip ECC keeps its parity: 8 bytes per sector in the spare area.
constexpr u32 kEccSpareBase = 0x20;
constexpr u32 kEccSpareStride = 16;
constexpr u32 kEccParityOffset = 8;
constexpr u32 kEccParityBytes = 8;
}  // namespace

void NandDevice::SetId(const std::vector<u8>& id) {
  m_id_len = static_cast<u32>(std::min<size_t>(id.size(), sizeof m_id));
  std::memcpy(m_id, id.data(), m_id_len);
}

NandDevice::NandDevice(const DeviceFaults& faults, const DeviceTiming& timing)
    : m_faults(faults), m_t(timing), m_blocks(kBlocks), m_block_ops(kBlocks, 0), m_block_erases(kBlocks, 0) {
  std::memset(m_reg, 0xFF, sizeof m_reg);
  const u8* id = kDefaultId;
  u32 n = 5;
  if (!m_faults.id_bytes.empty()) {
    id = m_faults.id_bytes.data();
    n = static_cast<u32>(std::min<size_t>(m_faults.id_bytes.size(), sizeof m_id));
  }
  std::memcpy(m_id, id, n);
  m_id_len = n;
  // The maker's mark is on the first page only; a target's own marks sit on
  // the same page.
  for (u32 b : m_faults.factory_bad_blocks) {
    if (b >= kBlocks) continue;
    u8* pg = PageFor(b, 0);
    pg[kBadBlockMarkByte] = 0x00;
    for (u32 m : m_faults.extra_mark_bytes)
      if (m < kSpareBytes) pg[kMainBytes + m] = 0x00;
  }
}

size_t NandDevice::AllocatedBlocks() const {
  return static_cast<size_t>(std::count_if(m_blocks.begin(), m_blocks.end(),
                                           [](const std::unique_ptr<Block>& b) { return b != nullptr; }));
}

void NandDevice::Record(BreachKind k, u32 block, u32 page, const char* text) {
  m_breaches.push_back(Breach{k, block, page, text});
}

// A word of every 32 bytes: enough to tell pages apart, and Find compares the
// whole page anyway.
u64 PageShare::Hash(const u8* raw) {
  u64 h = 0x9E3779B97F4A7C15ull;
  for (u32 i = 0; i + 8 <= kRawPageBytes; i += 32) {
    u64 w;
    std::memcpy(&w, raw + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  return h;
}

PageShare::Page PageShare::Find(const u8* raw, u64 hash) const {
  const auto it = m_pages.find(hash);
  if (it == m_pages.end()) return nullptr;
  Page p = it->second.lock();
  return p && std::memcmp(p.get(), raw, kRawPageBytes) == 0 ? p : nullptr;
}

void PageShare::Add(const Page& p, u64 hash) { m_pages[hash] = p; }

// A page of this device only, to be written: a shared one is copied first.
u8* NandDevice::PageFor(u32 block, u32 page) {
  std::unique_ptr<Block>& b = m_blocks[block];
  if (!b) b = std::make_unique<Block>();
  PageShare::Page& p = b->page[page];
  if (!p) {
    p = PageShare::Page(new u8[kRawPageBytes]);
    std::memset(p.get(), 0xFF, kRawPageBytes);
  } else if (p.use_count() > 1) {
    PageShare::Page own(new u8[kRawPageBytes]);
    std::memcpy(own.get(), p.get(), kRawPageBytes);
    p = std::move(own);
  }
  return p.get();
}

// A fresh page that a socket holds with the same bytes is shared rather than
// stored again; otherwise the page programmed here may be shared later.
bool NandDevice::ProgramShared(Block& b, u32 block, u32 page) {
  if (!m_share || b.page[page]) return false;
  const u64 hash = PageShare::Hash(m_reg);
  if (PageShare::Page same = m_share->Find(m_reg, hash)) {
    b.page[page] = std::move(same);
    ++b.nprog[page];  // the first program of an erased page: within every limit
    return true;
  }
  ProgramInto(PageFor(block, page), b.nprog[page], block, page);
  m_share->Add(b.page[page], hash);
  return true;
}

u8 NandDevice::RawByte(u32 block, u32 page, u32 col) const {
  if (block >= kBlocks || page >= kPagesPerBlock || col >= kRawPageBytes) return 0xFF;
  const Block* b = m_blocks[block].get();
  if (!b || !b->page[page]) return 0xFF;
  return b->page[page][col];
}

void NandDevice::ReadRaw(u32 block, u32 page, u8* out) const {
  const Block* b = block < kBlocks ? m_blocks[block].get() : nullptr;
  if (b && page < kPagesPerBlock && b->page[page])
    std::memcpy(out, b->page[page].get(), kRawPageBytes);
  else
    std::memset(out, 0xFF, kRawPageBytes);
}

bool NandDevice::PageErased(u32 block, u32 page) const {
  const Block* b = block < kBlocks ? m_blocks[block].get() : nullptr;
  if (!b || page >= kPagesPerBlock || !b->page[page]) return true;
  const u8* p = b->page[page].get();
  return std::all_of(p, p + kRawPageBytes, [](u8 v) { return v == 0xFF; });
}

u32 NandDevice::ProgramCount(u32 block, u32 page) const {
  const Block* b = block < kBlocks ? m_blocks[block].get() : nullptr;
  return (b && page < kPagesPerBlock) ? b->nprog[page] : 0;
}

void NandDevice::ReadOtpRaw(u32 otp_page, u8* out) const {
  if (otp_page < kOtpPages && m_otp[otp_page])
    std::memcpy(out, m_otp[otp_page].get(), kRawPageBytes);
  else
    std::memset(out, 0xFF, kRawPageBytes);
}

void NandDevice::Preload(u32 block, u32 page, const u8* raw, u32 len) {
  if (block >= kBlocks || page >= kPagesPerBlock) return;
  u8* p = PageFor(block, page);
  std::memcpy(p, raw, std::min(len, kRawPageBytes));
  Block& b = *m_blocks[block];
  b.nprog[page] = 1;
  b.highest = std::max<s32>(b.highest, static_cast<s32>(page));
}

u32 NandDevice::Row() const {
  // Column cycles first, then three row cycles; fewer cycles drop the column.
  const u8* r = m_addr;
  if (m_naddr >= 5) r = m_addr + 2;
  else if (m_naddr == 4) r = m_addr + 1;
  return static_cast<u32>(r[0]) | (static_cast<u32>(r[1]) << 8) | (static_cast<u32>(r[2]) << 16);
}

bool NandDevice::FactoryBad(u32 block) const {
  return std::find(m_faults.factory_bad_blocks.begin(), m_faults.factory_bad_blocks.end(), block) !=
         m_faults.factory_bad_blocks.end();
}

// Writing a bad-block mark or filling a bad block with zeros programs it on
// purpose; any other byte is data the target would read from a bad block.
bool NandDevice::MarkOrFill() const {
  return std::all_of(m_reg, m_reg + kRawPageBytes, [](u8 v) { return v == 0x00 || v == 0xFF; });
}

bool NandDevice::BlockFails(u32 block, u32 page) const {
  if (FactoryBad(block)) return true;
  for (const WearFault& w : m_faults.grows_bad)
    if (w.block == block && m_block_ops[block] >= w.ops) return true;
  (void)page;
  return false;
}

void NandDevice::CountOp(u32 block) { ++m_block_ops[block]; }

void NandDevice::Command(u8 cmd, u64 now) {
  if (m_record_cmds) m_cmds.push_back(cmd);
  if (!Ready(now) && cmd != 0x70 && cmd != 0xFF) {
    Record(BreachKind::CommandWhileBusy, 0, 0, "command while busy");
    return;
  }
  m_cmd = cmd;
  switch (cmd) {
    case 0xFF:
      m_state = St::Idle;
      m_out = Out::Status;
      m_status = kStatusRdy | kStatusArdy | kStatusWpN;
      Busy(now, m_t.tRST_ns);
      return;
    case 0x70:
      m_out = Out::Status;
      return;
    case 0x00:
      m_state = St::ReadAddr;
      m_naddr = 0;
      m_out = m_data_out;
      return;
    case 0x30:
      if (m_state == St::ReadAddr && m_naddr > 0) DoRead(false, now);
      else if (m_state == St::LegacyReadAddr) DoRead(true, now);
      else m_out = m_data_out;
      m_state = St::Idle;
      return;
    case 0x05:
      m_state = St::ColChangeAddr;
      m_naddr = 0;
      return;
    case 0xE0:
      if (m_state == St::ColChangeAddr) m_col = Col();
      m_out = m_data_out = Out::Data;
      m_state = St::Idle;
      return;
    case 0x80:
    case 0xA0:
      m_state = cmd == 0x80 ? St::ProgAddr : St::LegacyProgAddr;
      m_naddr = 0;
      m_col = 0;
      m_data_started = false;
      std::memset(m_reg, 0xFF, sizeof m_reg);
      return;
    case 0x85:
      if (m_state == St::ProgAddr) {
        m_prog_naddr = m_naddr;
        std::memcpy(m_prog_addr, m_addr, sizeof m_addr);
        m_state = St::ColChangeAddr;
        m_naddr = 0;
      }
      return;
    case 0x10:
      if (m_state == St::ProgAddr) DoProgram((m_feat90 & (kFeatOtp | kFeatOtpProtect)) != 0, now);
      else if (m_state == St::LegacyProgAddr) DoProgram(true, now);
      else if (m_state == St::LegacyLockAddr) DoLock(now);
      else Record(BreachKind::UnexpectedCycle, 0, 0, "0x10 without program");
      m_state = St::Idle;
      return;
    case 0x60:
      m_state = St::EraseAddr;
      m_naddr = 0;
      return;
    case 0xD0:
      if (m_state == St::EraseAddr) DoErase(now);
      else Record(BreachKind::UnexpectedCycle, 0, 0, "0xD0 without erase");
      m_state = St::Idle;
      return;
    case 0x90:
      m_state = St::IdAddr;
      return;
    case 0xEF:
      m_state = St::FeatSetAddr;
      return;
    case 0xEE:
      m_state = St::FeatGetAddr;
      return;
    case 0xAF:
      m_state = St::LegacyReadAddr;
      m_naddr = 0;
      return;
    case 0xA5:
      m_state = St::LegacyLockAddr;
      m_naddr = 0;
      return;
    default:
      m_state = St::Idle;
      return;
  }
}

void NandDevice::Address(u8 a, u64 now) {
  (void)now;
  switch (m_state) {
    case St::ReadAddr:
    case St::ProgAddr:
    case St::EraseAddr:
    case St::LegacyReadAddr:
    case St::LegacyProgAddr:
    case St::LegacyLockAddr:
    case St::ColChangeAddr:
      if (m_naddr < 5) m_addr[m_naddr] = a;
      ++m_naddr;
      if (m_state == St::ColChangeAddr && m_naddr == 2 && m_cmd == 0x85) {
        m_col = Col();
        m_state = St::ProgAddr;
        m_naddr = m_prog_naddr;  // the program's row stays
        std::memcpy(m_addr, m_prog_addr, sizeof m_addr);
        m_data_started = true;
      }
      return;
    case St::IdAddr:
      m_out = m_data_out = a == 0x20 ? Out::Onfi : Out::Id;
      m_idx = 0;
      m_state = St::Idle;
      return;
    case St::FeatSetAddr:
      m_feat_addr = a;
      m_idx = 0;
      m_state = St::FeatSetData;
      return;
    case St::FeatGetAddr:
      m_feat_addr = a;
      m_idx = 0;
      m_out = m_data_out = Out::Features;
      m_state = St::Idle;
      Busy(now, m_t.tFEAT_ns);
      return;
    default:
      Record(BreachKind::UnexpectedCycle, 0, 0, "address cycle without command");
      return;
  }
}

void NandDevice::WriteData(u8 d, u64 now) {
  switch (m_state) {
    case St::ProgAddr:
    case St::LegacyProgAddr:
      if (!m_data_started) {
        m_col = StartColumn();
        m_data_started = true;
      }
      if (m_col < kRawPageBytes) m_reg[m_col] = d;
      ++m_col;
      return;
    case St::LegacyLockAddr:
      return;  // the lock takes no data; a stray byte does no harm
    case St::FeatSetData:
      m_feat_in[m_idx++ & 3] = d;
      if (m_idx == 4) {
        if (m_feat_addr == kFeatArrayMode) m_feat90 = m_feat_in[0];
        m_state = St::Idle;
        Busy(now, m_t.tFEAT_ns);
      }
      return;
    default:
      Record(BreachKind::UnexpectedCycle, 0, 0, "data write without command");
      return;
  }
}

u8 NandDevice::ReadDataCycle(u64 now) {
  switch (m_out) {
    case Out::Status: {
      if (!Ready(now)) return static_cast<u8>(m_status & kStatusWpN);
      return m_status;
    }
    case Out::Id:
      return m_idx < m_id_len ? m_id[m_idx++] : 0x00;
    case Out::Onfi: {
      static const char kSig[] = "ONFI";
      return m_idx < 4 ? static_cast<u8>(kSig[m_idx++]) : 0x00;
    }
    case Out::Features: {
      const u8 v = (m_idx == 0 && m_feat_addr == kFeatArrayMode) ? m_feat90 : 0x00;
      ++m_idx;
      return v;
    }
    case Out::Data:
      if (!Ready(now)) Record(BreachKind::UnexpectedCycle, 0, 0, "data read while busy");
      return m_col < kRawPageBytes ? m_reg[m_col++] : (++m_col, 0xFF);
    case Out::None:
      break;
  }
  return 0xFF;
}

void NandDevice::WriteDataBurst(const u8* d, u32 n, u64 now, u64 step) {
  if (m_state != St::ProgAddr && m_state != St::LegacyProgAddr) {
    for (u32 k = 0; k < n; ++k) WriteData(d[k], now + k * step);
    return;
  }
  if (!m_data_started) {
    m_col = StartColumn();
    m_data_started = true;
  }
  if (m_col < kRawPageBytes) std::memcpy(m_reg + m_col, d, std::min<u32>(n, kRawPageBytes - m_col));
  m_col += n;
}

void NandDevice::ReadDataBurst(u8* out, u32 n, u64 now, u64 step) {
  // Readiness only grows with time: ready at the first cycle, ready at all.
  if (m_out != Out::Data || !Ready(now)) {
    for (u32 k = 0; k < n; ++k) out[k] = ReadData(now + k * step);
    return;
  }
  const u32 avail = m_col < kRawPageBytes ? std::min<u32>(n, kRawPageBytes - m_col) : 0;
  if (avail) std::memcpy(out, m_reg + m_col, avail);
  if (avail < n) std::memset(out + avail, 0xFF, n - avail);
  m_col += n;
}

void NandDevice::DoRead(bool otp_legacy, u64 now) {
  ++m_reads;
  m_col = StartColumn();
  const u32 row = Row();
  const u32 block = row / kPagesPerBlock, page = row % kPagesPerBlock;
  m_out = m_data_out = Out::Data;
  m_status = kStatusRdy | kStatusArdy | kStatusWpN;
  Busy(now, m_t.tR_ns);
  const bool otp = otp_legacy || (m_feat90 & (kFeatOtp | kFeatOtpProtect)) != 0;
  if (otp) {
    const bool in_otp = block == 0 && page >= kOtpFirstPage && page < kOtpFirstPage + kOtpPages;
    if (in_otp) ReadOtpRaw(page - kOtpFirstPage, m_reg);
    else std::memset(m_reg, 0xFF, sizeof m_reg);
    return;
  }
  if (block >= kBlocks) {
    Record(BreachKind::AddressOutOfRange, block, page, "read beyond the device");
    std::memset(m_reg, 0xFF, sizeof m_reg);
    return;
  }
  ReadRaw(block, page, m_reg);
  ApplyReadErrors(block, page);
}

void NandDevice::ApplyReadErrors(u32 block, u32 page) {
  const bool ecc = (m_feat90 & kFeatEcc) != 0;
  for (const ReadErrorFault& f : m_faults.read_errors) {
    if (f.block != block || f.page != page) continue;
    const u32 bits = std::min<u32>(f.bits, 512);
    u32 per_sector[kSectors] = {};
    for (u32 k = 0; k < bits; ++k) ++per_sector[f.correctable ? k % kSectors : 0];
    for (u32 k = 0; k < bits; ++k) {
      const u32 s = f.correctable ? k % kSectors : 0;
      const u32 n = f.correctable ? k / kSectors : k;
      if (ecc && per_sector[s] <= kEccStrength) continue;  // corrected by the device
      m_reg[s * 512 + (37 * n + 11) % 512] ^= static_cast<u8>(1u << (n % 8));
    }
    if (!ecc) continue;
    for (u32 s = 0; s < kSectors; ++s) {
      if (per_sector[s] == 0) continue;
      m_status |= per_sector[s] <= kEccStrength ? kStatusRewrite : kStatusFail;
    }
  }
}

void NandDevice::ProgramInto(u8* dst, u8& nprog, u32 block, u32 page) {
  // A word at a time: bits the register would set, then the AND.
  static_assert(kRawPageBytes % 8 == 0, "whole words");
  u64 needs = 0;
  for (u32 i = 0; i < kRawPageBytes; i += 8) {
    u64 r, d;
    std::memcpy(&r, m_reg + i, 8);
    std::memcpy(&d, dst + i, 8);
    needs |= r & ~d;
    d &= r;
    std::memcpy(dst + i, &d, 8);
  }
  const bool needs_set = needs != 0;
  if (needs_set) Record(BreachKind::ProgramNeedsBitsSet, block, page, "program needs bits set");
  if (++nprog > kPartialProgramLimit)
    Record(BreachKind::PartialProgramLimit, block, page, "partial-program limit exceeded");
}

void NandDevice::AddEccParity() {
  for (u32 s = 0; s < kSectors; ++s) {
    u8 par[kEccParityBytes] = {};
    for (u32 i = 0; i < 512; ++i) par[i % kEccParityBytes] ^= m_reg[s * 512 + i];
    u8* dst = m_reg + kMainBytes + kEccSpareBase + s * kEccSpareStride + kEccParityOffset;
    for (u32 k = 0; k < kEccParityBytes; ++k) dst[k] = static_cast<u8>(~par[k]);
  }
}

void NandDevice::DoProgram(bool otp, u64 now) {
  ++m_programs;
  const u32 row = Row();
  const u32 block = row / kPagesPerBlock, page = row % kPagesPerBlock;
  m_status = kStatusRdy | kStatusArdy | kStatusWpN;
  Busy(now, m_t.tPROG_ns);
  if (otp) {
    if (block == 0 && page == kOtpLockPage && m_cmd == 0x10 && m_state == St::ProgAddr) {
      DoLock(now);
      return;
    }
    const bool in_otp = block == 0 && page >= kOtpFirstPage && page < kOtpFirstPage + kOtpPages;
    if (!in_otp || m_otp_locked) {
      m_status |= kStatusFail;
      return;
    }
    const u32 i = page - kOtpFirstPage;
    if (!m_otp[i]) {
      m_otp[i] = std::make_unique<u8[]>(kRawPageBytes);
      std::memset(m_otp[i].get(), 0xFF, kRawPageBytes);
    }
    ProgramInto(m_otp[i].get(), m_otp_nprog[i], block, page);
    return;
  }
  if (block >= kBlocks) {
    Record(BreachKind::AddressOutOfRange, block, page, "program beyond the device");
    m_status |= kStatusFail;
    return;
  }
  bool fail = BlockFails(block, page);
  for (const PageFault& f : m_faults.program_fail)
    if (f.block == block && (f.page < 0 || static_cast<u32>(f.page) == page)) fail = true;
  CountOp(block);
  if (FactoryBad(block) && !MarkOrFill())
    Record(BreachKind::DataOnBadBlock, block, page, "program of a bad block");
  if (fail) {
    m_status |= kStatusFail;
    return;
  }
  if (m_feat90 & kFeatEcc) AddEccParity();
  std::unique_ptr<Block>& bp = m_blocks[block];
  if (!bp) bp = std::make_unique<Block>();
  Block& b = *bp;
  if (b.highest > static_cast<s32>(page))
    Record(BreachKind::PageOrder, block, page, "page programmed below a programmed page");
  b.highest = std::max<s32>(b.highest, static_cast<s32>(page));
  if (ProgramShared(b, block, page)) return;
  ProgramInto(PageFor(block, page), b.nprog[page], block, page);
}

void NandDevice::DoErase(u64 now) {
  ++m_erases;
  const u32 row = static_cast<u32>(m_addr[0]) | (static_cast<u32>(m_addr[1]) << 8) |
                  (static_cast<u32>(m_addr[2]) << 16);
  const u32 block = row / kPagesPerBlock;
  m_status = kStatusRdy | kStatusArdy | kStatusWpN;
  Busy(now, m_t.tBERS_ns);
  if (block >= kBlocks) {
    Record(BreachKind::AddressOutOfRange, block, 0, "erase beyond the device");
    m_status |= kStatusFail;
    return;
  }
  ++m_block_erases[block];
  bool fail = BlockFails(block, 0);
  for (u32 b : m_faults.erase_fail)
    if (b == block) fail = true;
  CountOp(block);
  if (fail) {
    m_status |= kStatusFail;
    return;
  }
  m_blocks[block].reset();
}

void NandDevice::DoLock(u64 now) {
  m_status = kStatusRdy | kStatusArdy | kStatusWpN;
  Busy(now, m_t.tPROG_ns);
  m_otp_locked = true;
}

}  // namespace simhw
