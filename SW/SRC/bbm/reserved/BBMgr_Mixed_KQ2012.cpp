#include "bbm/reserved/BBMgr_Mixed_KQ2012.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ByteOrder.h"
#include "bbm/BlockPlacementCheck.h"
#include "bbm/reserved/ReservedCountCheck.h"
#include "ose.h"

BBM_REGISTER_SCHEME("BBM Mixed KQ2012", 0x11F, "..\\BBMgr_Mixed_KQ2012", &BBMgr_Mixed_KQ2012::Construct)

namespace {
const char kNoMemory[] = "No Enough memory allocated\n";
const char kOverDevice[] = "Partition start block over the device size\n";
constexpr u32 kEnd = 0xFFFFFFFFu;
constexpr u32 kDescBytes = 2048;

// Boot header words 5 to 19 of versions 0, 1 and 2.
constexpr u32 kHeaderTail[3][15] = {
    {0x40900000, 0x12345678, 0xA1ACEDEF, 0x0104886C, 0x700, 0x00800000, 0x80, 0x12923252, 0x000A0006, 0x1F20011F,
     0x02F25F13, 0x0000C621, 0x759, 0x10912A0A, 0x00090005},
    {0x40900000, 0x12345678, 0xA1ACEDEF, 0x0104886C, 0x700, 0x00800000, 0x80, 0x12923252, 0x000A0006, 0x1F300016,
     0x03F27F13, 0x0001C621, 0x7DF, 0x10912A0A, 0x00090005},
    {0x40900000, 0x12345678, 0xA1ACEDEF, 0x01080840, 0x200, 0x00800000, 0x80, 0x12923252, 0x000A0006, 0x1F200119,
     0x02F24F22, 0x0000C621, 0x759, 0x0A492189, 0x00070004},
};
}  // namespace

BBMgr_Mixed_KQ2012::~BBMgr_Mixed_KQ2012() { ose::dbgprintf("BBMgr_Mixed_KQ2012: dtor\n"); }

BadBlockMgr* BBMgr_Mixed_KQ2012::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Mixed_KQ2012>(params); }

void BBMgr_Mixed_KQ2012::Refuse(int line, const char* text) {
  SchemeRaise(bbm_err::kParameter, line, text);
  if (!m_refusal) {
    std::snprintf(m_refusal_text, sizeof m_refusal_text, "%s", text);
    m_refusal = m_refusal_text;
  }
}

bool BBMgr_Mixed_KQ2012::ReadPart(u32 n, const char* what, KqPart& p, bool derived) {
  char name[64];
  const char* fields[3] = {"StartBlk", "StartPage", "SizeByte"};
  u32* into[3] = {&p.start_blk, &p.start_page, &p.size_byte};
  const u32 count = std::strcmp(what, "RAW") == 0 ? 1 : 3;
  for (u32 f = 0; f < count; ++f) {
    std::snprintf(name, sizeof name, "KQ2012 Partition %d %s", static_cast<int>(n), fields[f]);
    SFValueGetPrivate(name, into[f], static_cast<u16>(__LINE__), kSchemeFile);
  }
  if (derived) {
    const u32 m = m_mainarea_sz_bytes ? m_mainarea_sz_bytes : 1;
    const u32 ppb = m_pages_per_blk ? m_pages_per_blk : 1;
    p.pages = static_cast<u32>((u64{p.size_byte} + m - 1) / m);
    p.end = static_cast<u32>(u64{p.start_blk} + (u64{p.pages} + ppb - 1) / ppb);
  }
  p.used = 1;
  return p.start_blk <= m_dev_blocks;
}

void BBMgr_Mixed_KQ2012::ReadPartitions() {
  KqLayout& L = *m_layout;
  std::memset(&L, 0, sizeof L);
  char text[96];
  for (u32 n = 1; n <= 256; ++n) {
    const u32 a = m_PartAttr[n - 1];
    if (a == kEnd) break;
    const u32 kind = a >> 24;
    auto too_many = [&]() {
      std::snprintf(text, sizeof text, "Parameter out of range: KQ2012 Partition %d Attribute ", static_cast<int>(n));
      Refuse(__LINE__, text);
    };
    if (kind >= 0x20 && kind <= 0x2F) {
      if (L.n_boot >= KqLayout::kBoot) { too_many(); continue; }
      if (!ReadPart(n, "boot", L.boot[L.n_boot++], true)) SchemeRaise(bbm_err::kParameter, 463, kOverDevice);
    } else if (kind == 0x30) {
      KqPart raw{};
      if (!ReadPart(n, "RAW", raw, false))
        SchemeRaise(bbm_err::kParameter, 487, "Partition RAW start block over the device size\n");
      L.raw_start = raw.start_blk;
      L.has_raw = 1;
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
        m_startRaw[s] = raw.start_blk;
        m_endRaw[s] = raw.start_blk + 2;
      }
    } else if (kind >= 0x40 && kind <= 0x6F) {
      if (L.n_rsc >= KqLayout::kRsc) { too_many(); continue; }
      KqPart& p = L.rsc[L.n_rsc++];
      if (!ReadPart(n, "RSC", p, true))
        SchemeRaise(bbm_err::kParameter, 507, "Partition RSC start block over the device size\n");
      p.extra = a & 0xFFFFFFu;
    } else if (kind >= 0x70 && kind <= 0x9F) {
      ReadPart(n, "RSC companion", L.rsc_comp[kind - 0x70], false);
    } else if (kind >= 0xA0 && kind <= 0xAF) {
      if (L.n_dsp >= KqLayout::kDsp) { too_many(); continue; }
      if (!ReadPart(n, "DSP", L.dsp[L.n_dsp++], true)) SchemeRaise(bbm_err::kParameter, 557, kOverDevice);
    } else if (kind >= 0xB0 && kind <= 0xBF) {
      if (!ReadPart(n, "DSP companion", L.dsp_comp[kind - 0xB0], true))
        SchemeRaise(bbm_err::kParameter, 585, kOverDevice);
    }
  }
  // Windows are mapped entry by entry: each must lie on the device, and a
  // partition must fit its window.
  auto window = [&](const KqPart& p, u32 w, const char* label, u32 j) {
    if (u64{p.start_blk} + w <= m_dev_blocks && p.end <= u64{p.start_blk} + w) return;
    std::snprintf(text, sizeof text, "Parameter out of range: %s %d StartBlk ", label, static_cast<int>(j));
    Refuse(__LINE__, text);
  };
  for (u32 j = 0; j < L.n_rsc; ++j) window(L.rsc[j], kRscWindow, "RSC Partition", j);
  for (u32 j = 0; j < L.n_dsp; ++j) window(L.dsp[j], kDspWindow, "ARM DSP instance", j);
  if (L.has_raw && u64{L.raw_start} + 3 > m_dev_blocks) Refuse(__LINE__, "Parameter out of range: RAW StartBlk ");
}

void BBMgr_Mixed_KQ2012::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  FlashProgAPI* api = m_flashapi_p;
  if (!m_PartAttr.Alloc(api, 256) || !m_layout.Alloc(api, 1)) {
    Refuse(__LINE__, kNoMemory);
    return;
  }
  // Absent attributes end the table.
  for (u32 n = 0; n < 256; ++n) m_PartAttr[n] = kEnd;
  char name[64];
  for (u32 n = 1; n <= 256; ++n) {
    std::snprintf(name, sizeof name, "KQ2012 Partition %d Attribute", static_cast<int>(n));
    SFValueGetPrivate(name, &m_PartAttr[n - 1], static_cast<u16>(__LINE__), kSchemeFile);
  }
  ReadPartitions();
  const KqLayout& L = *m_layout;

  if (m_spare_sz_bytes != 64) SchemeRaise(bbm_err::kParameter, 614, "Only Large page devices supportted by this BBM now");
  if (m_rawpage_sz_bytes < kDescBytes) Refuse(__LINE__, "Parameter out of range: page size ");
  if (!api->SFValueGet("MON: Number of Reserved blocks", &m_ReservedBlocks))
    SchemeRaise(bbm_err::kParameter, 617, "Missed Special Feature 'MON: Number of Reserved blocks'");
  if (m_ReservedBlocks > m_dev_blocks) {
    Refuse(619, "the value of 'MON: Number of Reserved blocks' is over range!");
    m_ReservedBlocks = 0;
  }
  if (4ull * m_ReservedBlocks + 4 >= m_mainarea_sz_bytes)
    SchemeRaise(bbm_err::kParameter, 621, "No Enough space for the BB table\n");

  api->SFValueGet("bootHeaderVersion", &m_bootHeaderVersion);
  // Without a header of a known version the boot blocks cannot be started.
  if (m_bootHeaderVersion > 2) Refuse(1104, "Not valid bootloader header version \n");
  api->SFValueGet("StartBootAddr", &m_StartBootAddr);
  for (u32 i = 0; i < L.n_dsp; ++i) {
    std::snprintf(name, sizeof name, "ARMDSP Checksum %d ", static_cast<int>(i));
    SFValueGetPrivate(name, &m_layout.get()->dsp[i].extra, static_cast<u16>(__LINE__), kSchemeFile);
  }

  for (u32 b = m_dev_blocks - m_ReservedBlocks; b < m_dev_blocks; ++b)
    api->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, false);
  api->SectorSelectUpdate();

  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwBlockMap[s].Alloc(api, m_dev_blocks ? m_dev_blocks : 1)) Refuse(__LINE__, kNoMemory);
    else for (u32 b = 0; b < m_dev_blocks; ++b) m_dwBlockMap[s][b] = b;
    if (!m_withheld[s].Alloc(api, m_dev_blocks ? m_dev_blocks : 1)) Refuse(__LINE__, kNoMemory);
    else std::memset(m_withheld[s], 0, m_dev_blocks);
    if (!m_DescPage[s].Alloc(api, m_rawpage_sz_bytes)) Refuse(__LINE__, kNoMemory);
    else std::memset(m_DescPage[s], 0xFF, m_rawpage_sz_bytes);
  }
  for (int k = 0; k < 3; ++k) {
    if (!m_header[k].Alloc(api, kHeaderWords)) Refuse(__LINE__, kNoMemory);
    if (!m_bootPage[k].Alloc(api, m_rawpage_sz_bytes)) Refuse(__LINE__, kNoMemory);
    else std::memset(m_bootPage[k], 0xFF, m_rawpage_sz_bytes);
  }
  m_last.Forget();
}

u32 BBMgr_Mixed_KQ2012::NumBlocksProgGet() {
  const u32 below = m_ReservedBlocks <= m_dev_blocks ? m_dev_blocks - m_ReservedBlocks : 0;
  return m_img_blocks < below ? m_img_blocks : below;
}

int BBMgr_Mixed_KQ2012::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_dwBlockMap[s] && blk < m_dev_blocks ? m_dwBlockMap[s][blk] : kNoBlock;
  return 0;
}

int BBMgr_Mixed_KQ2012::BadBlocksReadNotify() {
  m_last.Forget();
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  int none_left = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (reserved_count::Check(*this, s, m_ReservedBlocks, none_left) && ListedCount(s) >= 3 &&
        ListedBlock(s, 0) == 1 && ListedBlock(s, 1) == 2 && ListedBlock(s, 2) == 3)
      none_left |= FailSocket(s, "All three bootloader block are bad. Bad device \n");
    std::memset(m_DescPage[s], 0xFF, m_rawpage_sz_bytes);
    std::memset(m_withheld[s], 0, m_dev_blocks);
  }
  if (none_left) return 1;
  none_left = MapBlocks();
  // A RAW move or a window's skip can land on a block that another image block
  // keeps as its own, and a block kept in place can be bad: an erased one is
  // left out there; with data, fail that socket rather than program one block
  // twice or into a bad block.
  for (int s = 0; s < MAX_SOCKET_NUM && !none_left; ++s)
    if (ActiveDUTMask() & (1u << s)) WithholdBlankBlocks(s);
  if (!none_left)
    none_left = placement_check::Check(
        *this, m_img_blocks, placement_check::Rules{.withheld = &Unmapped});
  // A bad boot-loader block gets nothing: its data must be blank or reach the
  // socket in another boot-loader block, the boot ROM starting from any good one.
  if (!none_left)
    none_left = placement_check::WithheldData(
        *this, m_img_blocks,
        placement_check::Rules{.withheld = &BadBootBlock, .data_lost = true, .copies = &BootCopies});
  BuildBootPages();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) BuildDescPage(s);
  return none_left ? 1 : 0;
}

bool BBMgr_Mixed_KQ2012::Unmapped(const BadBlockMgr& s, u32 blk, int dut) {
  const BBMgr_Mixed_KQ2012& kq = static_cast<const BBMgr_Mixed_KQ2012&>(s);
  const u32* map = kq.m_dwBlockMap[dut].get();
  const u8* held = kq.m_withheld[dut].get();
  return !map || blk >= s.m_dev_blocks || map[blk] >= s.m_dev_blocks || (held && held[blk]);
}

bool BBMgr_Mixed_KQ2012::BadBootBlock(const BadBlockMgr& s, u32 blk, int dut) {
  const BBMgr_Mixed_KQ2012& kq = static_cast<const BBMgr_Mixed_KQ2012&>(s);
  return blk >= kFirstBoot && blk < kEndBoot && kq.m_dwBlockMap[dut] && kq.m_dwBlockMap[dut][blk] == kNoBlock;
}

bool BBMgr_Mixed_KQ2012::BootCopies(const BadBlockMgr&, u32 blk, u32* first, u32* end) {
  if (blk < kFirstBoot || blk >= kEndBoot) return false;
  *first = kFirstBoot;
  *end = kEndBoot;
  return true;
}

bool BBMgr_Mixed_KQ2012::PlainImageBlock(u32 blk) const {
  const KqLayout& L = *m_layout;
  return InPlainWindow(blk) || !(blk <= 3 || (L.has_raw && blk == L.raw_start));
}

void BBMgr_Mixed_KQ2012::WithholdBlankBlocks(int s) {
  u8* held = m_withheld[s];
  const u32* map = m_dwBlockMap[s];
  if (!held || !map) return;
  std::memset(held, 0, m_dev_blocks);
  HostMem<u32> owner;
  if (!owner.Alloc(m_flashapi_p, m_dev_blocks ? m_dev_blocks : 1)) return;
  for (u32 b = 0; b < m_dev_blocks; ++b) owner[b] = kNoBlock;
  const u32 blocks = m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks;
  for (u32 l = 0; l < blocks; ++l) {
    if (!m_flashapi_p->SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, l) || Unmapped(*this, l, s)) continue;
    const u32 p = map[l];
    // A block kept in place on a bad block: an erased one loses nothing there.
    if (IsListedBad(s, p)) {
      if (PlainImageBlock(l) && placement_check::ImageBlockBlank(*this, l)) held[l] = 1;
      continue;
    }
    const u32 o = owner[p];
    if (o == kNoBlock) {
      owner[p] = l;
    } else if (PlainImageBlock(l) && placement_check::ImageBlockBlank(*this, l)) {
      held[l] = 1;
    } else if (PlainImageBlock(o) && placement_check::ImageBlockBlank(*this, o)) {
      held[o] = 1;
      owner[p] = l;
    }
  }
}

bool BBMgr_Mixed_KQ2012::MapWindow(int s, const KqPart& p, u32 window, const KqPart* check, int line,
                                   const char* text, int& none_left) {
  u32* map = m_dwBlockMap[s];
  const u32 c = p.start_blk;
  for (u32 j = c; j < c + window; ++j) {
    const u64 w = SkipWalk(s, j, c);
    map[j] = w >= kNoBlock ? kNoBlock : static_cast<u32>(w);
  }
  // The report looks one block past the partition, as the platform's tool
  // does; the socket fails only when the partition's own blocks leave the window.
  const KqPart& q = check ? *check : p;
  if (q.used && q.end < m_dev_blocks && map[q.end] >= c + window) SchemeRaise(bbm_err::kParameter, line, text);
  bool out = p.end > c && map[p.end - 1] >= c + window;
  if (check && check->used && check->end > c && check->end - 1 < m_dev_blocks)
    out |= map[check->end - 1] >= c + window;
  if (!out) return false;
  char msg[96];
  std::snprintf(msg, sizeof msg, "Partition at block %d leaves its window on DUT%d \n", static_cast<int>(c),
                static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));
  none_left |= FailSocket(s, msg);
  return true;
}

int BBMgr_Mixed_KQ2012::MapBlocks() {
  const KqLayout& L = *m_layout;
  const u16 active = ActiveDUTMask();
  int none_left = 0;
  m_endDsp = L.n_dsp ? L.dsp[L.n_dsp - 1].start_blk + kDspWindow : 0;
  m_lastBlock = m_dev_blocks - 1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_dwBlockMap[s];
    for (u32 b = 0; b < m_dev_blocks; ++b) map[b] = b;
    if (!(active & (1u << s))) continue;
    for (u32 b = 0; b < 4 && b < m_dev_blocks; ++b)
      if (IsListedBad(s, b)) map[b] = kNoBlock;
    m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, 0, true);
    if (L.has_raw) {
      u32 start = L.raw_start, end = L.raw_start + 2;
      for (u32 k = 0; k < ListedCount(s); ++k) {
        const u32 a = ListedBlock(s, k);
        if (a >= start && a <= end) {
          start = a + 1;
          end = a + 3;
        }
      }
      m_startRaw[s] = start;
      m_endRaw[s] = end;
      const bool into_rsc = L.n_rsc && end >= L.rsc[0].start_blk;
      if (into_rsc) SchemeRaise(bbm_err::kParameter, 1288, "Too many bad blocks in RAW Persitence Partition\n");
      for (u32 k = 0; k < 3; ++k) map[L.raw_start + k] = start + k;
      if (start < m_dev_blocks) m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, start, true);
      if (into_rsc || end >= m_dev_blocks) {
        char msg[96];
        std::snprintf(msg, sizeof msg, "RAW partition runs to block %d on DUT%d \n", static_cast<int>(end),
                      static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));
        none_left |= FailSocket(s, msg);
        continue;
      }
    }
    bool failed = false;
    for (u32 j = 0; j < L.n_rsc && !failed; ++j)
      failed = MapWindow(s, L.rsc[j], kRscWindow, nullptr, 1321, "Too many bad blocks in RSC Partition\n", none_left);
    for (u32 i = 0; i < L.n_dsp && !failed; ++i) {
      char text[64];
      std::snprintf(text, sizeof text, "Too many bad blocks in ARM DSP instance %d Partition\n", static_cast<int>(i));
      failed = MapWindow(s, L.dsp[i], kDspWindow, &L.dsp_comp[i], 1354, text, none_left);
    }
  }
  m_flashapi_p->SectorSelectUpdate();
  return none_left;
}

void BBMgr_Mixed_KQ2012::BuildBootPages() {
  const KqLayout& L = *m_layout;
  for (int k = 0; k < 3; ++k) std::memset(m_bootPage[k], 0xFF, m_rawpage_sz_bytes);
  if (m_bootHeaderVersion > 2) return;  // refused at Initialize
  for (u32 k = 0; k < L.n_boot; ++k) {
    u32* h = m_header[k];
    std::memset(h, 0, kHeaderWords * 4);
    h[0] = 0xA1ACED00;
    h[1] = m_StartBootAddr;
    h[2] = L.boot[k].pages;
    h[3] = L.boot[k].start_blk;
    h[4] = 1;
    for (u32 w = 0; w < 15; ++w) h[5 + w] = kHeaderTail[m_bootHeaderVersion][w];
    for (u32 w = 0; w < kHeaderWords; ++w) bo::PutLE32(m_bootPage[k] + 4 * w, h[w]);
  }
}

void BBMgr_Mixed_KQ2012::BuildDescPage(int s) {
  const KqLayout& L = *m_layout;
  u8* d = m_DescPage[s];
  const u32* map = m_dwBlockMap[s];
  auto mapped = [&](u32 b) { return b < m_dev_blocks ? map[b] : kNoBlock; };
  auto put = [&](u32 at, std::initializer_list<u32> v) {
    for (u32 x : v) {
      bo::PutLE32(d + at, x);
      at += 4;
    }
  };
  for (u32 j = 0; j < L.n_dsp; ++j) {
    const KqPart& p = L.dsp[j];
    put(200 * j, {mapped(p.start_blk), p.pages, p.size_byte, p.extra});
    const KqPart& c = L.dsp_comp[j];
    if (c.used) put(200 * j + 100, {mapped(c.start_blk), 0, c.pages, c.size_byte, 1, 1});
  }
  put(400, {m_startRaw[s], m_endRaw[s], m_endDsp, m_lastBlock});
  if (L.n_rsc) {
    d[416] = static_cast<u8>(L.n_rsc);
    d[417] = d[418] = d[419] = 0;
  }
  for (u32 j = 0; j < L.n_rsc; ++j) {
    const KqPart& p = L.rsc[j];
    const KqPart& c = L.rsc_comp[j];
    put(420 + 32 * j, {p.extra, c.start_blk, c.start_page, c.size_byte, mapped(p.start_blk), p.start_page, p.pages,
                       p.size_byte});
  }
  if (L.n_dsp) {
    const u8 tail[4] = {0x34, 0x12, 0x55, 0xAA};
    std::memcpy(d + 2044, tail, 4);
  }
}

bool BBMgr_Mixed_KQ2012::InPlainWindow(u32 blk) const {
  const KqLayout& L = *m_layout;
  if (L.n_rsc && blk >= L.rsc[0].start_blk && blk < u64{L.rsc[0].start_blk} + kRscWindow) return true;
  for (u32 i = 0; i < L.n_dsp; ++i)
    if (blk >= L.dsp[i].start_blk && blk < u64{L.dsp[i].start_blk} + kDspWindow) return true;
  return false;
}

int BBMgr_Mixed_KQ2012::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                    ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) {
    SchemeRaise(bbm_err::kNoBlock, 1386);
    mode = DATA_MODE_COMMON;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
    return 0;
  }
  if (m_last.Replay(blk, page, data, info, m_rawpage_sz_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 0;
  }
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (m_refusal || !m_layout) return result;
  if (PlainImageBlock(blk)) {
    bool held = false;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) held |= m_withheld[s] && blk < m_dev_blocks && m_withheld[s][blk];
    if (!held) return result;
    mode = DATA_MODE_PER_DUT;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      if (m_withheld[s] && m_withheld[s][blk]) data[s] = nullptr;
    m_last.Keep(blk, page, data);
    if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_rawpage_sz_bytes);
    return result;
  }
  const KqLayout& L = *m_layout;
  const bool raw_block = L.has_raw && blk == L.raw_start;
  if (blk == 0 || raw_block) {
    const bool desc_page = blk == 0 ? page == m_pages_per_blk - 1 : page == 0;
    if (!desc_page) {
      mode = DATA_MODE_COMMON;
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
      return result;
    }
    mode = DATA_MODE_PER_DUT;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_DescPage[s];
  } else if (blk >= 1 && blk <= 3) {
    unsigned char* src = nullptr;
    if (page == 0) {
      src = m_bootPage[blk - 1];
    } else {
      unsigned char* prev[4];
      DATA_MODE_E m = DATA_MODE_COMMON;
      BadBlockMgr::PageDataGet(blk, page - 1, m, prev, info);
      src = prev[0];
    }
    mode = DATA_MODE_PER_DUT;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_dwBlockMap[s][blk] == kNoBlock ? nullptr : src;
  } else {
    return result;
  }
  m_last.Keep(blk, page, data);
  if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_rawpage_sz_bytes);
  return result;
}

int BBMgr_Mixed_KQ2012::PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) {
  return BadBlockMgr::PageDataGetRead(blk, page, data, info);
}
