#include "bbm/bbt/BBMgr_MixedStyleMPF.h"

#include <cstdio>
#include <cstring>

#include "bbm/BlockPlacementCheck.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Mixed style Multiple Partition", 0x9C, "..\\BBMgr_MixedStyleMPF", &BBMgr_MixedStyleMPF::Construct)

using namespace AlgorithmTypes;

namespace {
constexpr u32 kSector = 528;
constexpr u32 kBlocksPerSector = 2048;
const char kNoMemory[] = "Malloc is not successful.";
const u8 kLastSig[4] = {'B', 'b', 't', '0'};
const u8 kOtherSig[4] = {'1', 't', 'b', 'B'};
constexpr u32 kOpProgram = 3;
constexpr u32 kOpProgramAlt = 10;
}  // namespace

BBMgr_MixedStyleMPF::~BBMgr_MixedStyleMPF() { ose::dbgprintf("BBMgr_MixedStyleMPF: dtor\n"); }

BadBlockMgr* BBMgr_MixedStyleMPF::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_MixedStyleMPF>(params);
}

void BBMgr_MixedStyleMPF::AfterPlacement() {
  BadBlockMgr::AfterPlacement();
  ose::dbgprintf("BBMgr_MixedStyleMPF: construct\n");
}

bool BBMgr_MixedStyleMPF::IsPartitionUsed(u32 p) const {
  return p < kParts && m_dwDevicePartitionStartBlock[p] != kUnused && m_dwPartitionLength[p] != 0 &&
         m_dwPartitionLength[p] != kUnused;
}

u32 BBMgr_MixedStyleMPF::FindPartition(int block) const {
  const u32 b = static_cast<u32>(block);
  for (u32 p = 0; p < kParts; ++p) {
    if (!IsPartitionUsed(p)) continue;
    // Tested on the device side: with a partition below it that has no
    // padding, the data-file start lies below Start and the whole range moves.
    const u64 e = u64{b} + m_dwDevicePartitionStartBlock[p] - m_dwDataFileStart[p];
    const u64 start = m_dwDevicePartitionStartBlock[p], end = m_dwDevicePartitionEndBlock[p];
    const u64 len = m_dwPartitionLength[p];
    if (b < m_dwDataFileStart[p] || e < start || e > end) continue;
    if (m_dwPartitionStyle[p] == 2 ? e + len > end : e < start + len) return p;
  }
  return kNoPartition;
}

u32 BBMgr_MixedStyleMPF::FirstMapPartition() const {
  for (u32 p = 0; p < kParts; ++p)
    if (IsPartitionUsed(p) && MapStyle(p)) return p;
  return kNoPartition;
}

u32 BBMgr_MixedStyleMPF::Exchanged(u32 blk) const {
  const u32 map = m_dwBBMapBlock;
  if (map == kUnused || (blk != 0 && blk != map)) return blk;
  const u32* op = m_flashapi_p->CurrentOpGet();
  if (!op || (*op != kOpProgram && *op != kOpProgramAlt)) return blk;
  // Only when both take part: otherwise the map block would never be written
  // and block 0's data would land on a block the host left out.
  if (FindPartition(0) == kNoPartition || !m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, 0) ||
      !m_flashapi_p->SectorSelectGet(PROGRAM_SECTOR_OP, map))
    return blk;
  return blk == 0 ? map : 0;
}

void BBMgr_MixedStyleMPF::Initialize() {
  ose::dbgprintf("*******StdNand was built at %s*******************\n", __TIME__);
  BadBlockMgr::Initialize();
  FlashProgAPI* api = m_flashapi_p;
  m_dwBBMapBlock = kUnused;
  m_served.Forget();
  m_refusal = nullptr;
  bool mem_ok = true;
  for (HostMem<u8>& b : m_pBBTPageBuf)
    if (!b && !b.Alloc(api, m_rawpage_sz_bytes ? m_rawpage_sz_bytes : 1)) mem_ok = false;
  if (!m_pSwapPage && !m_pSwapPage.Alloc(api, m_rawpage_sz_bytes ? m_rawpage_sz_bytes : 1)) mem_ok = false;
  if (!mem_ok) Refuse(__LINE__, kNoMemory);

  char name[64];
  for (u32 p = 0; p < kParts; ++p) {
    const int n = static_cast<int>(p + 1);
    u32 start = kUnused, end = kUnused, length = 0, style = kUnused, maxbb = kUnused, attr = 0;
    std::snprintf(name, sizeof name, "QMP Partition %d Start", n);
    if (!api->SFValueGet(name, &start)) start = kUnused;
    std::snprintf(name, sizeof name, "QMP Partition %d End", n);
    if (!api->SFValueGet(name, &end)) end = kUnused;
    std::snprintf(name, sizeof name, "QMP Partition %d Length", n);
    if (!api->SFValueGet(name, &length)) length = 0;
    std::snprintf(name, sizeof name, "QMP Partition %d Style", n);
    if (!api->SFValueGet(name, &style)) style = kUnused;
    std::snprintf(name, sizeof name, "QMP Partition %d maxBB", n);
    if (!api->SFValueGet(name, &maxbb)) maxbb = kUnused;
    std::snprintf(name, sizeof name, "QMP Partition %d Attribute", n);
    const bool has_attr = api->SFValueGet(name, &attr);
    m_dwDevicePartitionStartBlock[p] = start;
    m_dwDataFileStart[p] = start;
    m_dwDevicePartitionEndBlock[p] = end;
    m_dwPartitionLength[p] = length;
    m_bNoPadding[p] = false;
    if (style == kUnused) {
      style = 1;
      if (has_attr && (attr & 0xFFu) != 0xFFu) {
        style = attr & 0x7Fu;
        m_bNoPadding[p] = (attr & 0x80u) != 0;
      }
    }
    if (maxbb == kUnused) {
      if (has_attr && (attr >> 16) != 0xFFFFu) maxbb = attr >> 16;
      else if (style == 0) maxbb = end - start;
      else if (style == 3) maxbb = end == start ? 0 : end - start - 1;
      else maxbb = end - start - length + 1;
    }
    m_dwPartitionStyle[p] = style;
    m_dwPartitionMaxBB[p] = maxbb;
  }

  for (u32 p = 0; p < kParts; ++p) {
    if (!IsPartitionUsed(p) || !m_bNoPadding[p]) continue;
    const u32 unused_part = m_dwDevicePartitionEndBlock[p] - m_dwDevicePartitionStartBlock[p] - m_dwPartitionLength[p] + 1;
    for (u32 q = 0; q < kParts; ++q)
      if (IsPartitionUsed(q) && m_dwDevicePartitionStartBlock[q] > m_dwDevicePartitionStartBlock[p])
        m_dwDataFileStart[q] -= unused_part;
  }

  char line[200];
  for (u32 p = 0; p < kParts; ++p) {
    if (!IsPartitionUsed(p)) continue;
    const u32 end = m_dwDevicePartitionEndBlock[p];
    // End is inclusive: End = device size already names a block that is not there.
    if (end >= m_dev_blocks && end != kUnused) Refuse(__LINE__, "Partition End Address exceeds device size.");
    std::snprintf(line, sizeof line,
                  "Partition#%d: start = 0x%X, end = 0x%X, length = 0x%X, (datafile start = #%d) %sstyle = 0x%X, "
                  "maxBB = #%d [IN BLOCK]\n",
                  static_cast<int>(p), static_cast<unsigned>(m_dwDevicePartitionStartBlock[p]),
                  static_cast<unsigned>(end), static_cast<unsigned>(m_dwPartitionLength[p]),
                  static_cast<int>(m_dwDataFileStart[p]), m_bNoPadding[p] ? "NO PADDING " : "",
                  static_cast<unsigned>(m_dwPartitionStyle[p]), static_cast<int>(m_dwPartitionMaxBB[p]));
    api->EvtLogWrite(line);
  }
  api->EvtLogWrite(
      "style: 0x00, None; 0x01, skip bb; 0x02, BB map skip; 0x03, BB map none; other, not supportted!\n");

  const u32 n = NumBlocksProgGet();
  for (u32 b = 0; b < n; ++b) {
    const u32 p = FindPartition(static_cast<int>(b));
    if (p == kNoPartition) {
      api->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
    } else if (MapStyle(p)) {
      m_dwBBMapBlock = b;
      ose::dbgprintf("Found BBMAP block, setting program flag for block #%d\n", static_cast<int>(b));
      api->SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
    }
  }
  api->SectorSelectUpdate();

  if (!m_BadBlockInfo_p && !m_BadBlockInfo_p.Alloc(api, m_dev_blocks ? m_dev_blocks : 1)) {
    SchemeRaise(bbm_err::kAssert, __LINE__, "assert failed: m_BadBlockInfo_p");
    // Without it the bad blocks the devices' map pages record are not known.
    if (!m_refusal) m_refusal = "assert failed: m_BadBlockInfo_p";
  }

  m_bbmarkmask = 0xFF00;
  m_dwBBMarkLocation = (m_rawpage_sz_bytes / kSector) * kSector - 15;
  if (m_dev_word_size == 2)
    api->EvtLogWrite(
        "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function under "
        "16bit mode.\n");

  const u64 per_page = u64{m_mainarea_sz_bytes} * 4;
  m_BBTablepagesPerBlock = per_page ? static_cast<u32>((m_dev_blocks + per_page - 1) / per_page) : 1;
  const u32 mp = FirstMapPartition();
  // Without a map partition nothing is read back.
  m_BBTablepages = mp == kNoPartition ? 0 : m_BBTablepagesPerBlock * m_dwPartitionLength[mp];
  ose::dbgprintf("m_BBTablepagesPerBlock = #%d, m_BBTablepages = #%d\n", static_cast<int>(m_BBTablepagesPerBlock),
                 static_cast<int>(m_BBTablepages));
  std::snprintf(line, sizeof line, "BB Mark Location = #%d, m_bbmarkmask = 0x%X\n",
                static_cast<int>((m_dwBBMarkLocation - m_page_size) / (m_dev_word_size ? m_dev_word_size : 1)),
                static_cast<unsigned>(m_bbmarkmask));
  api->EvtLogWrite(line);
}

int BBMgr_MixedStyleMPF::Skip_Rev(u32 block, u32* out, u32 end) {
  const u16 active = ActiveDUTMask();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    long long c = block;
    long long h = end;
    for (;;) {
      const u32 j = c <= h && c >= 0 ? ListedIn(s, static_cast<u64>(c), static_cast<u64>(h) + 1) : 0;
      if (j == 0) break;
      h = c - 1;
      c -= j;
      if (c < 0) break;
    }
    out[s] = c < 0 ? kNoBlock : static_cast<u32>(c);
    if (out[s] >= m_dev_blocks && (active & (1u << s))) SchemeRaise(bbm_err::kNoBlock, __LINE__);
  }
  return 0;
}

int BBMgr_MixedStyleMPF::BlockNumTranslate(u32 blk, u32* phys) {
  const u32 b = Exchanged(blk);
  const u32 p = FindPartition(static_cast<int>(b));
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = kNoBlock;
  if (p == kNoPartition) {
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
    return 0;
  }
  const u32 e = Placed(b, p);
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = e;
  switch (m_dwPartitionStyle[p]) {
    case 0:
    case 3:
      return 0;
    case 1:
      return BlockNumTranslate_Skip(e, phys, m_dwDevicePartitionStartBlock[p]);
    case 2:
      return Skip_Rev(e, phys, m_dwDevicePartitionEndBlock[p]);
    default:
      for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = kNoBlock;
      SchemeRaise(bbm_err::kNoBlock, __LINE__);
      return 0;
  }
}

bool BBMgr_MixedStyleMPF::BuildMapPage(int s, u32 e, u32 page, const u8* image) {
  u8* buf = m_pBBTPageBuf[s];
  if (!buf) return false;
  const u32 bytes = m_rawpage_sz_bytes;
  std::memcpy(buf, image, bytes);
  BBMgr_SwapEndian(buf, 0, nullptr, 0);
  if (bytes >= 518) std::memcpy(buf + 514, e == m_dev_blocks - 1 ? kLastSig : kOtherSig, 4);
  const u64 first = u64{page} * m_mainarea_sz_bytes * 4;
  for (u32 k = 0; k < bytes / kSector; ++k) {
    u8* sec = buf + kSector * k;
    std::memset(sec, 0xFF, 512);
    if (k == 1) sec[512] = 0x01;
    const u64 f = kBlocksPerSector * u64{k} + first;
    if (m_dev_blocks >= f)
      for (u32 i = 0; i < ListedCount(s); ++i) {
        const u32 j = ListedBlock(s, i);
        if (j < f || j >= f + kBlocksPerSector) continue;
        const u32 n = static_cast<u32>(j - f);
        sec[n / 4] = static_cast<u8>(sec[n / 4] & ~(3u << (2 * (n % 4))));
      }
    Compute512_ReedSolomon(sec, sec + 518);
  }
  BBMgr_SwapEndian(buf, 0, nullptr, 0);
  return true;
}

int BBMgr_MixedStyleMPF::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                      ImagePageInfo& info) {
  if (m_served.Replay(blk, page, data, info, m_page_sz_bytes)) {
    mode = DATA_MODE_PER_DUT;
    return 0;
  }
  m_served.Forget();
  const u32 b = Exchanged(blk);
  if (b != blk) {
    mode = DATA_MODE_COMMON;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
    if (!m_pSwapPage) {
      SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
      return 0;
    }
    void* dest = m_pSwapPage.get();
    const u64 offset = (u64{page} + u64{b} * m_pages_per_blk) * m_page_sz_bytes;
    // A short read would program the swap page's previous contents.
    if (offset > 0xFFFFFFFFu || m_flashapi_p->ImageBufGet(static_cast<u32>(offset), &dest, m_page_sz_bytes) < m_page_sz_bytes) {
      SchemeRaise(bbm_err::kParameter, __LINE__, "ImageBufGet failed");
      // No socket may pass without the exchanged page.
      for (int s = 0; s < MAX_SOCKET_NUM; ++s)
        if (ActiveDUTMask() & (1u << s)) FailSocket(s, "ImageBufGet failed");
      return 0;
    }
    if (dest != m_pSwapPage.get()) std::memcpy(m_pSwapPage, dest, m_page_sz_bytes);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pSwapPage;
  } else {
    BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  }
  const u32 p = FindPartition(static_cast<int>(b));
  if (p == kNoPartition) {
    // A block in no partition has no place on the device.
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
    return 0;
  }
  const u32 e = Placed(b, p);
  const u32 style = m_dwPartitionStyle[p];
  if (style == 0 || style == 3)
    for (int s = 0; s < MAX_SOCKET_NUM; ++s)
      if (IsListedBad(s, e)) {
        mode = DATA_MODE_PER_DUT;
        data[s] = nullptr;
      }
  if ((style == 2 || style == 3) && u64{m_dev_blocks} >= u64{page} * m_mainarea_sz_bytes * 4) {
    mode = DATA_MODE_PER_DUT;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (!data[s]) continue;
      if (!BuildMapPage(s, e, page, data[s])) {
        SchemeRaise(bbm_err::kParameter, __LINE__, kNoMemory);
        data[s] = nullptr;
        FailSocket(s, nullptr);
        continue;
      }
      data[s] = m_pBBTPageBuf[s];
    }
  }
  if (mode == DATA_MODE_PER_DUT) {
    m_served.Keep(blk, page, data);
    if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_page_sz_bytes);
  }
  return 0;
}

bool BBMgr_MixedStyleMPF::Withheld(const BadBlockMgr& s, u32 blk, int dut) {
  const auto& m = static_cast<const BBMgr_MixedStyleMPF&>(s);
  const u32 b = m.Exchanged(blk);
  const u32 p = m.FindPartition(static_cast<int>(b));
  if (p == kNoPartition || (m.m_dwPartitionStyle[p] != 0 && m.m_dwPartitionStyle[p] != 3)) return false;
  return m.IsListedBad(dut, m.Placed(b, p));
}

void BBMgr_MixedStyleMPF::Refuse(int line, const char* text) {
  SchemeRaise(bbm_err::kParameter, line, text);
  if (!m_refusal) m_refusal = text;
}

int BBMgr_MixedStyleMPF::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  char line[160];
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    u32 count[kParts] = {};
    for (u32 k = 0; k < ListedCount(i); ++k) {
      const u32 b = ListedBlock(i, k);
      for (u32 p = 0; p < kParts; ++p)
        if (IsPartitionUsed(p) && m_dwDevicePartitionStartBlock[p] <= b && b <= m_dwDevicePartitionEndBlock[p]) {
          ++count[p];
          break;
        }
    }
    for (u32 p = 0; p < kParts; ++p) {
      if (!IsPartitionUsed(p) || count[p] <= m_dwPartitionMaxBB[p]) continue;
      std::snprintf(line, sizeof line,
                    "There are too many bad blocks(%d) in partition#%d on DUT%d, only #%d BB allowed\n",
                    static_cast<int>(count[p]), static_cast<int>(p), i, static_cast<int>(m_dwPartitionMaxBB[p]));
      if (FailSockets(static_cast<u8>(1u << i), line, 0, 1, static_cast<DEV_OP_E>(7))) return 1;
    }
  }
  // A maxBB above what a partition can hold lets a skip leave it: such
  // sockets fail here, before anything is programmed.
  return placement_check::Check(
      *this, NumBlocksProgGet(),
      placement_check::Rules{.withheld = &Withheld});
}

int BBMgr_MixedStyleMPF::BBMDisturbBlankCheck() {
  if (m_disturb < 0) {
    m_disturb = 0;
    for (u32 p = 0; p < kParts; ++p)
      if (IsPartitionUsed(p) && (m_dwPartitionStyle[p] == 0 || m_dwPartitionStyle[p] == 3)) m_disturb = 1;
  }
  return m_disturb;
}

int BBMgr_MixedStyleMPF::BB_QueryStyle() { return FirstMapPartition() == kNoPartition ? BBMARK_DEFAULT : BBMARK_TABLE; }

int BBMgr_MixedStyleMPF::BB_InitialHandleBBMark() {
  for (int& f : m_nBBTFoundPage) f = -1;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int BBMgr_MixedStyleMPF::BB_TableQueryPage(int q, int& blk, int& page) {
  const u32 mp = FirstMapPartition();
  if (q < 0 || static_cast<u32>(q) >= m_BBTablepages || mp == kNoPartition || m_BBTablepagesPerBlock == 0) return 0;
  const u32 a = static_cast<u32>(q) / m_BBTablepagesPerBlock;
  page = static_cast<int>(static_cast<u32>(q) % m_BBTablepagesPerBlock);
  if (m_dwPartitionStyle[mp] == 3)
    blk = static_cast<int>(m_dwDevicePartitionStartBlock[mp] + a);
  else
    blk = static_cast<int>(m_dwDevicePartitionEndBlock[mp] - m_BBTablepages / m_BBTablepagesPerBlock + a + 1);
  ose::dbgprintf("BBMgr_MixedStyleMPF::BB_TableQueryPage check blk#%d, page#%d(0 based)\n", blk, page);
  return 1;
}

int BBMgr_MixedStyleMPF::BB_TableAnalyzeResult(int q, u16** words) {
  if (q < 0 || static_cast<u32>(q) >= m_BBTablepages || !words || m_BBTablepagesPerBlock == 0) return 0;
  const u16 active = ActiveDUTMask();
  const u32 index = static_cast<u32>(q) % m_BBTablepagesPerBlock;
  const u64 first = u64{index} * m_mainarea_sz_bytes * 4;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) continue;
    u8* buf = m_pBBTPageBuf[s];
    // Without a buffer or a page this DUT has no valid map.
    if (!buf || !words[s] || !m_BadBlockInfo_p) continue;
    std::memset(buf, 0xFF, m_page_sz_bytes);
    BBTable_Flexmemcpy(buf, reinterpret_cast<const unsigned char*>(words[s]), 0, 0);
    BBMgr_SwapEndian(buf, 0, nullptr, 0);
    for (u32 j = 0; j < m_rawpage_sz_bytes / kSector && m_dev_blocks >= first + u64{kBlocksPerSector} * j; ++j) {
      const u8* sec = buf + kSector * j;
      if (std::memcmp(sec + 514, kLastSig, 4) != 0 && std::memcmp(sec + 514, kOtherSig, 4) != 0) {
        ose::dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult signature check error\n");
        break;
      }
      u8 code[10];
      Compute512_ReedSolomon(sec, code);
      if (std::memcmp(code, sec + 518, sizeof code) != 0) {
        ose::dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult ECC check error\n");
        break;
      }
      for (u32 k = 0; k < 512; ++k) {
        if (sec[k] == 0xFF) continue;
        for (u32 n = 0; n < 4; ++n) {
          if ((sec[k] >> (2 * n) & 3u) == 3u) continue;
          const u64 blk = first + u64{kBlocksPerSector} * j + 4 * k + n;
          if (blk < m_dev_blocks) m_BadBlockInfo_p[blk] = static_cast<u8>(m_BadBlockInfo_p[blk] | 1u << s);
        }
      }
      if (static_cast<int>(index) > m_nBBTFoundPage[s]) m_nBBTFoundPage[s] = static_cast<int>(index);
    }
  }
  return 1;
}

bool BBMgr_MixedStyleMPF::BB_GetBadBlockInfo(unsigned char* info) {
  if (!info || !m_BadBlockInfo_p) return false;
  const u16 active = ActiveDUTMask();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if ((active & (1u << s)) && m_nBBTFoundPage[s] < static_cast<int>(m_BBTablepagesPerBlock) - 1) return false;
  std::memcpy(info, m_BadBlockInfo_p, m_dev_blocks);
  return true;
}
