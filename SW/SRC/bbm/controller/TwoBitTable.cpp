#include "bbm/controller/TwoBitTable.h"

#include <cstdio>
#include <cstring>

#include "bbm/BadBlockMgr.h"
#include "ose.h"

namespace two_bit_table {

namespace {
const u8 kMainSig[kSignatureBytes] = {'B', 'b', 't', '0'};
const u8 kMirrorSig[kSignatureBytes] = {'1', 't', 'b', 'B'};
}  // namespace

const ReadLayout kStraightTable = {.sig_pos = 0,
                                   .check_version = false,
                                   .ff_after_version = 0,
                                   .positions = kStraight,
                                   .own_block = kOwnFlagged,
                                   .found_level = 0};

const u8* Signature(int kind) {
  if (kind == kMain) return kMainSig;
  if (kind == kMirror) return kMirrorSig;
  return nullptr;
}

bool PutSignature(u8* at, int kind, u8 version) {
  const u8* sig = Signature(kind);
  if (!sig) return false;
  std::memcpy(at, sig, kSignatureBytes);
  at[kSignatureBytes] = version;
  return true;
}

int KindAt(const u8* at) {
  if (std::memcmp(at, kMainSig, kSignatureBytes) == 0) return kMain;
  if (std::memcmp(at, kMirrorSig, kSignatureBytes) == 0) return kMirror;
  return 0;
}

u32 PagePosition(PositionRule rule, u32 k) {
  switch (rule) {
    case kSectors528: return SectorPosition(k);
    case kShift16From512: return k < kSectorData ? k : k + (kSectorBytes - kSectorData);
    default: return k;
  }
}

bool QueryTopBlock(u32 dev_blocks, u32 count, bool descending, int i, int& block, int& page) {
  if (i < 0 || static_cast<u32>(i) >= count || count > dev_blocks) return false;
  block = static_cast<int>(descending ? dev_blocks - 1 - static_cast<u32>(i) : dev_blocks - count + static_cast<u32>(i));
  page = 0;
  return true;
}

void TopGoodBlocks(const BadBlockMgr& s, int dut, u32& main, u32& mirror) {
  u32 b = s.m_dev_blocks ? s.m_dev_blocks : 1;
  do --b;
  while (b > 0 && s.IsListedBad(dut, b));
  main = b;
  if (b > 0) do --b;
    while (b > 0 && s.IsListedBad(dut, b));
  mirror = b;
}

bool Reader::AllocFlags(FlashProgAPI* host, u32 blocks) {
  if (!m_pBadBlkFlags) m_pBadBlkFlags.Alloc(host, blocks);
  if (m_pBadBlkFlags && blocks) std::memset(m_pBadBlkFlags, 0, blocks);
  return m_pBadBlkFlags != nullptr;
}

void Reader::Begin(u32 blocks) {
  m_nBBTFoundIndex = -1;
  if (m_pBadBlkFlags) std::memset(m_pBadBlkFlags, 0, blocks);
  for (u32& b : m_dwBBTBlock) b = 0;
}

namespace {

// A reader line: the event log, or the debug console with its closing space.
void Line(FlashProgAPI* host, const ReadLayout& l, const char* msg) {
  if (l.console)
    ose::dbgprintf("%s \n", msg);
  else
    host->EvtLogWrite(msg);
}

// Whether the page in buf carries a table this layout accepts for the DUT.
bool Accepts(const ReadLayout& l, const u8* buf, u32 page_bytes, bool dut_has_table) {
  const u32 need = l.sig_pos + kSignatureBytes + (l.check_version ? 1 : 0) + l.ff_after_version;
  if (need > page_bytes) return false;
  const int kind = KindAt(buf + l.sig_pos);
  if (kind == 0) return false;
  if (kind == kMirror) {
    if (l.mirror == ReadLayout::kMainOnly) return false;
    if (l.mirror == ReadLayout::kMirrorUntabled && dut_has_table) return false;
  }
  u32 at = l.sig_pos + kSignatureBytes;
  if (l.check_version && buf[at++] != 1) return false;
  for (u32 k = 0; k < l.ff_after_version; ++k)
    if (buf[at + k] != 0xFF) return false;
  return true;
}

}  // namespace

u16 Reader::AnalyzePage(BadBlockMgr& s, const ReadLayout& l, int index, u32 block, u16** words,
                        u8* const bufs[4], u32 debug) {
  FlashProgAPI* host = s.m_flashapi_p;
  char msg[160];
  if (l.prefix && !l.console && ((debug != 0 && index == 0) || (debug > 2 && index < 10))) {
    std::snprintf(msg, sizeof msg, "%sSearching BB-tbl pageindex:#%d Blk#:%x Psize:%X", l.prefix, index, block,
                  s.m_page_size);
    host->EvtLogWrite(msg);
  }
  const u16 active = BadBlockMgr::ActiveDUTMask();
  const u32 page_bytes = s.m_page_sz_bytes;
  u16 found = 0;
  for (int d = 0; d < 4; ++d) {
    if (!(active & (1u << d))) continue;
    u8* buf = bufs[d];
    if (!buf || !words || !words[d]) {
      // Nothing to read into or from: the DUT cannot be judged.
      s.FailSocket(d, nullptr);
      continue;
    }
    s.BBTable_Flexmemcpy(buf, reinterpret_cast<const unsigned char*>(words[d]), s.m_page_size + s.m_spare_sz, 0);
    s.BBMgr_SwapEndian(buf, 0, nullptr, 0);
    if (l.prefix && (l.console || debug > 1)) {
      const u32 at = l.sig_pos + 1 < page_bytes ? l.sig_pos : 0;
      std::snprintf(msg, sizeof msg, "%sHello=>Dut:%d Page:%x indx:%d p_size:%x A_dut:%x dut:%x,%X %x", l.prefix, d,
                    block, index, s.m_page_size, active, d, buf[at], buf[at + 1]);
      Line(host, l, msg);
    }
    if (!Accepts(l, buf, page_bytes, HasTable(d))) continue;
    const u32 skt = 4 - static_cast<u32>(d);
    if (l.console || debug >= l.found_level) {
      std::snprintf(msg, sizeof msg, "BB-Signature found in device: %d  block: %d  index: %d", skt, block, index);
      Line(host, l, msg);
    }
    ParseTable(s, l, d, buf, block, index, debug);
    m_dwBBTBlock[d] = block;
    m_nBBTFoundIndex = index;
    found = static_cast<u16>(found | (1u << d));
  }
  return found;
}

void Reader::ParseTable(BadBlockMgr& s, const ReadLayout& l, int d, const u8* buf, u32 block, int index,
                        u32 debug) {
  const u32 page_bytes = s.m_page_sz_bytes;
  const u32 skt = 4 - static_cast<u32>(d);
  for (u32 k = 0; k < s.m_mainarea_sz_bytes && 8ull * k < 2ull * s.m_dev_blocks; ++k) {
    const u32 pos = PagePosition(l.positions, k);
    if (pos >= page_bytes) break;
    const u8 v = buf[pos];
    if (v == 0xFF) continue;
    for (u32 j = 0; j < 4; ++j) {
      if (!(l.bad_pairs & (1u << ((v >> (2 * j)) & 3u)))) continue;
      const u32 b = 4 * k + j;
      if (b >= s.m_dev_blocks) break;
      if (b == block && l.own_block != kOwnFlagged) {
        OwnBlock(s, l, b, static_cast<int>(skt), index, debug);
        continue;
      }
      if (m_pBadBlkFlags) m_pBadBlkFlags[b] |= static_cast<u8>(1u << d);
    }
  }
}

void Reader::OwnBlock(BadBlockMgr& s, const ReadLayout& l, u32 b, int skt, int index, u32 debug) {
  if (l.own_block == kOwnNothing) return;
  FlashProgAPI* host = s.m_flashapi_p;
  const bool on = l.own_block != kOwnDeselectRead;
  if (l.console || debug >= l.found_level) {
    char msg[160];
    std::snprintf(msg, sizeof msg, "BBmark found: s:%d b:%d i:%d, %s Erase & Program for BBTABLE block.", skt, b, index,
                  on ? "Enabling" : "Disabling");
    Line(host, l, msg);
  }
  // The selection never depends on the debug level: a table block that lists
  // itself must be rewritten whatever the log shows.
  const u32 target = l.own_block == kOwnSelectLast ? s.m_dev_blocks - 1 : b;
  host->SectorSelectSet(AlgorithmTypes::ERASE_SECTOR_OP, target, on);
  host->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, target, on);
  host->SectorSelectUpdate();
}

bool Reader::AllActiveTabled() const {
  const u16 active = BadBlockMgr::ActiveDUTMask();
  for (int d = 0; d < 4; ++d)
    if ((active & (1u << d)) && !HasTable(d)) return false;
  return true;
}

bool Reader::GetBadBlockInfo(BadBlockMgr& s, unsigned char* info) {
  if (!info || m_nBBTFoundIndex == -1) return false;
  const u16 active = BadBlockMgr::ActiveDUTMask();
  if (!m_pBadBlkFlags) {
    // Without the flags the tables read cannot be handed on: no socket passes.
    s.FailSockets(static_cast<u8>(active & BadBlockMgr::kAllDuts), nullptr);
    return false;
  }
  for (int d = 0; d < 4; ++d) {
    if (!(active & (1u << d)) || HasTable(d)) continue;
    char msg[80];
    std::snprintf(msg, sizeof msg, "Fresh and Reprogram devices are mixed %x", m_nBBTFoundIndex);
    s.FailSockets(static_cast<u8>(1u << d), msg, kMixedBatchAddress);
  }
  std::memcpy(info, m_pBadBlkFlags, s.m_dev_blocks);
  return true;
}

}  // namespace two_bit_table
