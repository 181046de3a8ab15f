#include "bbm/skip/BBMgr_Skip_Orvel.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/PseudoWindow.h"
#include "bbm/skip/SkipBchCodes.h"
#include "ose.h"

using namespace AlgorithmTypes;

BBM_REGISTER_SCHEME("Skip Orvel", 0x10B, "..\\BBMgr_Skip_Orvel", &BBMgr_Skip_Orvel::Construct)

namespace {
constexpr u32 kHeadAlloc = 1812;
constexpr u32 kHeadClear = 1712;
constexpr u32 kPagePad = 100;
constexpr u32 kMagic = 0xB005F1ADu;
const char* const kNames[BBMgr_Skip_Orvel::kHeadEntries] = {"boot1", "boot2", "ctrl",  "nvdata", "k0",
                                                           "k1",    "root0", "root1", "OrvelFS"};
}  // namespace

BBMgr_Skip_Orvel::~BBMgr_Skip_Orvel() { ose::dbgprintf("BBMgr_Skip_Orvel: dtor\n"); }

BadBlockMgr* BBMgr_Skip_Orvel::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_Orvel>(params); }

const char* BBMgr_Skip_Orvel::File() const { return kSchemeFile; }

void BBMgr_Skip_Orvel::SwapEndianBuff_4BYTE(unsigned char* buf, u32 len) {
  for (u32 i = 0; i + 4 <= len; i += 4) bo::PutLE32(buf + i, bo::GetBE32(buf + i));
}

void BBMgr_Skip_Orvel::DeselectBelow(u64 top, u64 count) {
  // From the device end at most: a partition start is a setting and may lie
  // far past it.
  const u64 low = top - count;
  for (u64 b = top < m_dev_blocks ? top : m_dev_blocks; b > low; --b)
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b - 1), false);
}

void BBMgr_Skip_Orvel::Initialize() {
  BBMgr_Skip::Initialize();
  for (u32 n = 0; n < kParts; ++n) {
    char name[40];
    u32 v = 0;
    std::snprintf(name, sizeof name, "QMP Partition %u Start", n + 1);
    m_dwDevicePartitionStartBlock[n] = m_flashapi_p->SFValueGet(name, &v) ? v : 0xFFFFFFFFu;
    std::snprintf(name, sizeof name, "QMP Partition %u End", n + 1);
    m_dwDevicePartitionEndBlock[n] = m_flashapi_p->SFValueGet(name, &v) ? v : 0xFFFFFFFFu;
    std::snprintf(name, sizeof name, "QMP Partition %u Length", n + 1);
    m_dwPartitionLength[n] = m_flashapi_p->SFValueGet(name, &v) ? v : 0;
  }
  const u64 dev = m_dev_blocks;
  for (u32 n = kParts; n-- > 0;) {
    // Gaps are worked out wide: one that would wrap (a used partition after an
    // unused one, an overlap) deselects nothing.
    s64 gap = 0;
    const auto data_end = [&](u32 i) {
      return static_cast<s64>(m_dwDevicePartitionStartBlock[i]) + m_dwPartitionLength[i];
    };
    if (!Used(n)) {
      if (n > 0 && Used(n - 1)) {
        const s64 tail = static_cast<s64>(dev) - data_end(n - 1);
        if (tail > 0) DeselectBelow(dev, static_cast<u64>(tail));
        gap = tail > 0 ? tail : 0;
      }
    } else {
      if (n == kParts - 1 && data_end(n) < static_cast<s64>(dev))
        DeselectBelow(dev, dev - static_cast<u64>(data_end(n)));
      if (n == 0)
        gap = m_dwDevicePartitionStartBlock[0];
      else if (Used(n - 1))
        gap = static_cast<s64>(m_dwDevicePartitionStartBlock[n]) - data_end(n - 1);
      if (gap < 0) gap = 0;
      DeselectBelow(m_dwDevicePartitionStartBlock[n], static_cast<u64>(gap));
    }
    m_dwPartitionGapBlocks[n] = static_cast<u32>(gap);
    m_flashapi_p->SectorSelectUpdate();
  }
  m_blocksize = m_pages_per_blk * m_mainarea_sz_bytes;
  ose::dbgprintf("m_blocksize = 0x%X\n", m_blocksize);
  m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, 0, true);
  m_flashapi_p->SectorSelectUpdate();
  for (u32 j = 0; j + 1 < kParts; ++j) {
    if (!Used(j) || !Used(j + 1)) continue;
    if (m_dwDevicePartitionStartBlock[j + 1] == m_dwDevicePartitionEndBlock[j] + 1) continue;
    char line[128];
    m_flashapi_p->EvtLogWrite("BBMgr_Skip_Orvel::Initialize===> Partition table check failed!");
    std::snprintf(line, sizeof line, "Partition %d start %d not contiguous with Parition %d end %d\n",
                  static_cast<int>(j + 1), static_cast<int>(m_dwDevicePartitionStartBlock[j + 1]),
                  static_cast<int>(j), static_cast<int>(m_dwDevicePartitionEndBlock[j]));
    m_flashapi_p->EvtLogWrite(line);
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
  }
  if (!m_pHeadBuf && m_pHeadBuf.Alloc(m_flashapi_p, kHeadAlloc)) std::memset(m_pHeadBuf, 0, kHeadClear);
  bool missing = !m_pHeadBuf;
  for (HostMem<unsigned char>& p : m_pPageBuf) {
    if (!p && p.Alloc(m_flashapi_p, m_rawpage_sz_bytes + kPagePad)) std::memset(p, 0xFF, m_rawpage_sz_bytes + kPagePad);
    missing = missing || !p;
  }
  if (missing && !m_refusal) {
    m_refusal = "No Enough Memory!";
    SchemeRaise(bbm_err::kParameter, __LINE__, m_refusal);
  }
}

int BBMgr_Skip_Orvel::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result == 0) GenerateHead();
  return result;
}

int BBMgr_Skip_Orvel::GenerateHead() {
  std::memset(m_pHeadBuf, 0, kHeadClear);
  const u64 bs = m_blocksize;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    unsigned char* head = m_pHeadBuf + kHeadBytes * s;
    bo::PutBE32(head, kMagic);
    bo::PutBE32(head + 4, kHeadEntries);
    u64 start = 0, extent = 0;
    for (u32 j = 0; j < kHeadEntries; ++j) {
      unsigned char* e = head + 8 + 28 * j;
      u64 size = 0;
      start += extent;  // entry 0: 0 + 0
      extent = 0;
      if (Used(j) && m_dwDevicePartitionEndBlock[j] != 0xFFFFFFFFu) {
        u32 phys[4];
        u64 first = bs ? start / bs : 0;
        if (j == 0) {
          BBMgr_Skip::BlockNumTranslate(m_dwDevicePartitionStartBlock[0], phys);
          first = phys[s];
          start = first != kNoBlock ? first * bs : 0;
        }
        BBMgr_Skip::BlockNumTranslate(m_dwDevicePartitionEndBlock[j], phys);
        size = m_dwPartitionLength[j] * bs;
        // An end with no block, or one before the start, extends nowhere.
        if (phys[s] != kNoBlock && first != kNoBlock && phys[s] + 1 > first) extent = (phys[s] - first + 1) * bs;
      }
      bo::PutBE32(e, static_cast<u32>(start));
      bo::PutBE32(e + 4, static_cast<u32>(size));
      bo::PutBE32(e + 8, static_cast<u32>(extent));
    }
    SwapEndianBuff_4BYTE(head, kHeadBytes);
    for (u32 j = 0; j < kHeadEntries; ++j) std::strncpy(reinterpret_cast<char*>(head + 20 + 28 * j), kNames[j], 16);
  }
  return 0;
}

int BBMgr_Skip_Orvel::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                  ImagePageInfo& info) {
  if (blk != 0 || page != 0 || m_refusal) {
    const int r = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
    mode = DATA_MODE_COMMON;
    return r;
  }
  mode = DATA_MODE_PER_DUT;
  // The pages built on the first call stay.
  if (pseudo_window::Is(info)) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pPageBuf[s];
    pseudo_window::Fill(info, data, m_rawpage_sz_bytes);
    return 0;
  }
  const u32 main = m_mainarea_sz_bytes, spare = m_spare_sz_bytes;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    unsigned char* p = m_pPageBuf[s];
    std::memset(p, 0xFF, m_rawpage_sz_bytes);
    std::memcpy(p, m_pHeadBuf + kHeadBytes * s, kHeadBytes < main ? kHeadBytes : main);
    if (spare >= 3) {
      p[main + 1] = 0x85;
      p[main + 2] = 0x19;
    }
    for (u32 q = 0; q < 4; ++q) {
      const u32 from = q * (main / 4), at = main + q * (spare / 4) + 3;
      if (from + 512 <= main && at + 13 <= m_rawpage_sz_bytes) bch_ecc(p + from, 512, p + at, 13, 8);
    }
    data[s] = p;
  }
  return 0;
}
