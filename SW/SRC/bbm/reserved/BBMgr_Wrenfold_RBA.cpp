#include "bbm/reserved/BBMgr_Wrenfold_RBA.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/reserved/GenerateECCandCRC_512.h"
#include "bbm/reserved/ReservedCountCheck.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Wrenfold RBA style", 0xDE, "..\\BBMgr_Wrenfold_RBA", &BBMgrWrenfoldRBA::Construct)

namespace {
const char kNoMemory[] = "No Enough memory allocated\n";
const char kNextName[] = "Wren: Next Block of Reserved Area";
const char kOverRange[] = "the value of 'Wren: Number of Reserved blocks' is over range!";
const char kNoInfoMap[] = "assert failed: m_BadBlockInfo_p";
// Information page fields.
constexpr u32 kIdAt = 68;
constexpr u32 kEntriesAt = 176;
// Entries of the device's table page.
constexpr u32 kTableEntries = 64;
}  // namespace

BBMgrWrenfoldRBA::~BBMgrWrenfoldRBA() { ose::dbgprintf("BBMgrWrenfoldRBA: dtor\n"); }

BadBlockMgr* BBMgrWrenfoldRBA::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgrWrenfoldRBA>(params); }

u32 BBMgrWrenfoldRBA::TablePage() const {
  if (m_mainarea_sz_bytes == 512) return 30;
  if (m_mainarea_sz_bytes == 2048) return 63;
  return 0;
}

void BBMgrWrenfoldRBA::Initialize() {
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  FlashProgAPI* api = m_flashapi_p;
  auto required = [&](const char* name, u32* v, int line) {
    if (api->SFValueGet(name, v)) return;
    char msg[96];
    std::snprintf(msg, sizeof msg, "Missed Special Feature '%s'", name);
    SchemeRaise(bbm_err::kParameter, line, msg);
  };
  required("Wren: Manufactory ID", &m_ManufID, 253);
  required("Wren: Device ID", &m_DevID, 256);
  required("Wren: Number of Reserved blocks", &m_ReservedBlocks, 261);
  if (m_ReservedBlocks > m_dev_blocks) {
    SchemeRaise(bbm_err::kParameter, 263, kOverRange);
    m_refusal = kOverRange;
  }
  api->SFValueGet(kNextName, &m_NextReservedBlock);
  api->SFValueGet("Wren: Data Swap Mode", &m_DataSwapMode);
  api->SFValueGet("Max Error Bits Per Block", &m_MaxErrBitsPerBlock);
  api->SFValueGet("No Error Bits Area: Start Block", &m_NoErrBitsStart);
  api->SFValueGet("No Error Bits Area: Num Blocks", &m_NoErrBitsNum);

  char line[96];
  std::snprintf(line, sizeof line, "Only #%d error-bits allowed at maximum per block\n",
                static_cast<int>(m_MaxErrBitsPerBlock));
  api->EvtLogWrite(line);
  std::snprintf(line, sizeof line, "#%d Block(s) from #%d DO NOT allow error-bits\n", static_cast<int>(m_NoErrBitsNum),
                static_cast<int>(m_NoErrBitsStart));
  api->EvtLogWrite(line);

  m_InfoOffset = m_mainarea_sz_bytes == 512 ? 15360 : m_mainarea_sz_bytes == 2048 ? 130048 : 0;

  // Replacements come from the area only: on the device, above every
  // programmed block, so a chain can end nowhere else.
  if (!m_refusal && (m_NextReservedBlock > m_dev_blocks || m_NextReservedBlock < m_ReservedBlocks ||
                     m_NextReservedBlock - m_ReservedBlocks < NumBlocksProgGet())) {
    std::snprintf(m_refusal_text, sizeof m_refusal_text, "Parameter out of range: %s ", kNextName);
    SchemeRaise(bbm_err::kParameter, __LINE__, m_refusal_text);
    m_refusal = m_refusal_text;
  }

  if (m_ReservedBlocks <= m_dev_blocks) {
    for (u32 b = m_dev_blocks - m_ReservedBlocks; b < m_dev_blocks; ++b)
      api->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, false);
    api->SectorSelectUpdate();
  }

  // A count over the device is refused above; nothing is sized from it.
  const u32 entries = m_ReservedBlocks && m_ReservedBlocks <= m_dev_blocks ? m_ReservedBlocks : 1;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_ReplaceBlk[s].Alloc(api, entries)) {
      SchemeRaise(bbm_err::kParameter, 322, kNoMemory);
      m_refusal = kNoMemory;
    }
    if (!m_InfoPage[s].Alloc(api, m_rawpage_sz_bytes)) {
      SchemeRaise(bbm_err::kParameter, 327, kNoMemory);
      m_refusal = kNoMemory;
    } else {
      std::memset(m_InfoPage[s], 0xFF, m_rawpage_sz_bytes);
    }
    if (!m_OutPage[s] && !m_OutPage[s].Alloc(api, m_rawpage_sz_bytes)) {
      SchemeRaise(bbm_err::kParameter, 679, kNoMemory);
      m_refusal = kNoMemory;
    }
  }
  if (!m_BadBlockInfo_p.Alloc(api, m_dev_blocks ? m_dev_blocks : 1)) {
    SchemeRaise(bbm_err::kAssert, 340, kNoInfoMap);
    m_refusal = kNoInfoMap;
  } else {
    std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  }
}

u32 BBMgrWrenfoldRBA::NumBlocksProgGet() {
  const u32 below = m_ReservedBlocks <= m_dev_blocks ? m_dev_blocks - m_ReservedBlocks : 0;
  return m_img_blocks < below ? m_img_blocks : below;
}

bool BBMgrWrenfoldRBA::InNoErrorArea(int blk) const {
  const u64 b = static_cast<u32>(blk);
  return b >= m_NoErrBitsStart && b < u64{m_NoErrBitsStart} + m_NoErrBitsNum;
}

int BBMgrWrenfoldRBA::BlockNumTranslate(u32 blk, u32* phys, u32) {
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    // Only the entries given replacements at the last scan are followed.
    const u32 n = m_assigned[s];
    u32 b = blk;
    // A chain visits each listed block at most once; one that is longer loops.
    u32 steps = 0;
    for (u32 k = 0; k < n && steps <= n;) {
      if (ListedBlock(s, k) != b) {
        ++k;
        continue;
      }
      b = m_ReplaceBlk[s][k];
      ++steps;
      k = 0;
      if (b == kNoBlock) break;
    }
    if (steps > n) b = kNoBlock;
    phys[s] = b;
    if (b != kNoBlock && b >= m_dev_blocks) {
      SchemeRaise(bbm_err::kNoBlock, 895);
      result = 1;
    }
  }
  return result;
}

int BBMgrWrenfoldRBA::BB_InitialHandleBBMark() {
  for (int& v : m_TableValid) v = -1;
  if (m_BadBlockInfo_p) std::memset(m_BadBlockInfo_p, 0, m_dev_blocks);
  return 1;
}

int BBMgrWrenfoldRBA::BB_TableQueryPage(int i, int& blk, int& page) {
  if (i != 0 || !TablePage()) return 0;
  blk = 0;
  page = static_cast<int>(TablePage());
  return 1;
}

int BBMgrWrenfoldRBA::BB_TableAnalyzeResult(int i, u16** pages) {
  if (i != 0 || !TablePage()) return 0;
  if (!m_BadBlockInfo_p) return 1;
  const u16 active = ActiveDUTMask();
  const u32 from = m_mainarea_sz_bytes == 2048 ? 1024 : 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !pages || !pages[s] || !m_InfoPage[s]) continue;
    u8* info = m_InfoPage[s];
    std::memset(info, 0xFF, m_rawpage_sz_bytes);
    BBTable_Flexmemcpy(info, reinterpret_cast<const unsigned char*>(pages[s]), 0, 0);
    BBMgr_SwapEndian(info, 0, nullptr, 0);
    // The entries are read from a copy: their new place overlaps the old one.
    u8 table[4 * kTableEntries];
    std::memcpy(table, info + from, sizeof table);
    bool valid = true;
    for (u32 k = 0; k < kTableEntries; ++k) {
      const u8* e = table + 4 * k;
      if (!(e[2] == 0xFF && e[3] == 0xFF) && e[2] + 256u * e[3] >= m_dev_blocks) valid = false;
    }
    // A table naming a block off the device is not the device's: nothing of it is kept.
    m_TableValid[s] = valid ? 1 : 0;
    if (!valid) continue;
    for (u32 k = 0; k < kTableEntries; ++k) {
      const u8* e = table + 4 * k;
      if (e[2] == 0xFF && e[3] == 0xFF) continue;
      std::memcpy(info + kEntriesAt + 4 * k, e, 4);
      m_BadBlockInfo_p[e[2] + 256u * e[3]] |= static_cast<u8>(1u << s);
    }
  }
  return 1;
}

bool BBMgrWrenfoldRBA::BB_GetBadBlockInfo(unsigned char* map) {
  if (!map || !m_BadBlockInfo_p) return false;
  const u16 active = ActiveDUTMask();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    if ((active & (1u << s)) && m_TableValid[s] != 1) return false;
  std::memcpy(map, m_BadBlockInfo_p, m_dev_blocks);
  return true;
}

void BBMgrWrenfoldRBA::Put32(u8* p, u32 v) const {
  if (m_DataSwapMode == 2) {
    bo::PutLE32(p, v);
  } else if (m_DataSwapMode == 1) {
    bo::PutLE16(p, static_cast<u16>(v >> 16));
    bo::PutLE16(p + 2, static_cast<u16>(v));
  } else {
    bo::PutBE32(p, v);
  }
}

u32 BBMgrWrenfoldRBA::EntriesFit() const {
  // Entries sit at 176 on the information page and at 0 (512) or 1024
  // (2048) on the table page.
  const u32 raw = m_rawpage_sz_bytes;
  const u32 to = m_mainarea_sz_bytes == 2048 ? 1024 : 0;
  const u32 a = raw > kEntriesAt ? (raw - kEntriesAt) / 4 : 0;
  const u32 b = raw > to ? (raw - to) / 4 : 0;
  return a < b ? a : b;
}

int BBMgrWrenfoldRBA::AssignReplacements(int s) {
  int none_left = 0;
  m_assigned[s] = 0;
  const u32 n = ListedCount(s);
  const u32 fit = EntriesFit();
  if (!reserved_count::Check(*this, s, m_ReservedBlocks < fit ? m_ReservedBlocks : fit, none_left)) return none_left;
  // In list order: the i-th listed block gets next - 1 - i.
  for (u32 i = 0; i < n; ++i) m_ReplaceBlk[s][i] = m_NextReservedBlock - 1 - i;
  m_assigned[s] = n;
  // A chain that comes back to a listed block never ends. Only the chains of
  // programmed blocks are followed: a reserved block is never programmed, so
  // its own chain (a bad top block replaced by itself) does not matter.
  const u32 area_from = m_NextReservedBlock - m_ReservedBlocks;
  const u32 programmed = NumBlocksProgGet();
  for (u32 i = 0; i < n && ListedBlock(s, i) < programmed; ++i) {
    u32 phys[4];
    BlockNumTranslate(ListedBlock(s, i), phys, 0);
    if (phys[s] == kNoBlock || phys[s] < area_from || phys[s] >= m_NextReservedBlock) {
      char msg[112];
      std::snprintf(msg, sizeof msg, "Replacement chain of block %d ends on no good reserved block on DUT%d \n",
                    static_cast<int>(ListedBlock(s, i)),
                    static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));
      m_assigned[s] = 0;
      return FailSocket(s, msg);
    }
  }
  BuildInfoPage(s);
  return 0;
}

void BBMgrWrenfoldRBA::BuildInfoPage(int s) {
  u8* p = m_InfoPage[s];
  std::memset(p, 0xFF, m_rawpage_sz_bytes);
  const u32 per_block = m_page_size * m_pages_per_blk;
  Put32(p + kIdAt, (m_DevID & 0xFFu) << 8 | (m_ManufID & 0xFFu));
  Put32(p + 72, per_block);
  Put32(p + 76, m_dev_blocks * per_block);
  Put32(p + 104, m_blk_bad_max);
  Put32(p + 108, m_InfoOffset & 0xFFFFFFu);
  Put32(p + 132, m_mainarea_sz_bytes);
  const u32 n = ListedCount(s);
  for (u32 i = 0; i < n; ++i) Put32(p + kEntriesAt + 4 * i, ListedBlock(s, i) << 16 | (m_ReplaceBlk[s][i] & 0xFFFFu));
}

int BBMgrWrenfoldRBA::BadBlocksReadNotify() {
  for (u32& n : m_assigned) n = 0;
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  int none_left = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) none_left |= AssignReplacements(s);
  return none_left ? 1 : 0;
}

void BBMgrWrenfoldRBA::BuildOutPage(int s, u32 page, const u8* image) {
  u8* out = m_OutPage[s];
  const u8* info = m_InfoPage[s];
  std::memcpy(out, image, m_rawpage_sz_bytes);
  const u32 m = m_mainarea_sz_bytes;
  if (page == 0) {
    std::memcpy(out + 68, info + 68, 12);
    std::memcpy(out + 104, info + 104, 8);
    std::memcpy(out + 132, info + 132, 4);
    if (m + 16 <= m_rawpage_sz_bytes) wrenfold::CodeGroup512(out, out + m);
    return;
  }
  const u32 to = m == 2048 ? 1024 : 0;
  std::memcpy(out + to, info + kEntriesAt, 4 * m_assigned[s]);
  // A spare area too small for the code group keeps the image's bytes.
  const u32 code_at = m + (m == 2048 ? 32 : 0);
  if (code_at + 16 <= m_rawpage_sz_bytes) wrenfold::CodeGroup512(out + to, out + code_at);
}

int BBMgrWrenfoldRBA::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                  ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) {
    SchemeRaise(bbm_err::kNoBlock, 639);
    mode = DATA_MODE_COMMON;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
    return 0;
  }
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != 0 || !TablePage() || (page != 0 && page != TablePage())) return result;
  mode = DATA_MODE_PER_DUT;
  if (pseudo_window::Is(info)) {
    pseudo_window::Fill(info, m_OutPage, m_rawpage_sz_bytes);
    return result;
  }
  const u8* image = data[0];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    data[s] = nullptr;
    if (!image || !m_OutPage[s] || !m_InfoPage[s]) continue;
    BuildOutPage(s, page, image);
    data[s] = m_OutPage[s];
  }
  return result;
}

int BBMgrWrenfoldRBA::PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) {
  return BadBlockMgr::PageDataGetRead(blk, page, data, info);
}
