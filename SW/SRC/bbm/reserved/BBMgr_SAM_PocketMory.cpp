#include "bbm/reserved/BBMgr_SAM_PocketMory.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "ModHeap.h"
#include "bbm/BlankPageSkip.h"
#include "bbm/reserved/enc_reg.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Samsung PocketMory Filesystem", 0x6F, "..\\BBMgr_SAM_PocketMory",
                    &BBMgr_SAMSUNG_Pocketmory::Construct)

namespace {
const char kAllocFailed[] = "Unable to allocate PocketMory memory";
const char kTocShort[] = "Not enough blocks in TOC on DUT%d \n";
const char kReserveShort[] = "Not enough blocks in VFS reserved area on DUT%d \n";
const char kPairsShort[] = "Not enough good block pairs in partition 3 on DUT%d \n";
const char kNoContextBlock[] = "No good context block on DUT%d \n";
// Page of the bank's first block that carries the context states.
constexpr u32 kStatePage = 126;
constexpr u32 kPartition5Blocks = 2 * vfl_cxt::kStateBytes;
}  // namespace

const char* BBMgr_SAMSUNG_Pocketmory::Refusal(int n, const char* field) {
  std::snprintf(m_refusal_text, sizeof m_refusal_text, "Parameter out of range: PocketMory %d %s ", n, field);
  return m_refusal_text;
}

BBMgr_SAMSUNG_Pocketmory::~BBMgr_SAMSUNG_Pocketmory() {
  ose::dbgprintf("BBMgr_SAMSUNG_Pocketmory: dtor\n");
  for (unsigned char*& p : m_pPageBuf) {
    modheap::DeleteArray(p, m_page_sz_bytes);
    p = nullptr;
  }
  blank_page::DeleteBlank(m_pBlankPage, m_page_sz_bytes);
}

BadBlockMgr* BBMgr_SAMSUNG_Pocketmory::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_SAMSUNG_Pocketmory>(params);
}

void BBMgr_SAMSUNG_Pocketmory::AfterPlacement() {
  BadBlockMgr::AfterPlacement();
  ose::dbgprintf("BBMgr_SAMSUNG_Pocketmory: ctor\n");
}

u32 BBMgr_SAMSUNG_Pocketmory::NumBlocksProgGet() { return m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks; }

void BBMgr_SAMSUNG_Pocketmory::Initialize() {
  ose::dbgprintf("BBMgr_SAMSUNG_Pocketmory: Initialize\n");
  BadBlockMgr::Initialize();
  m_refusal = nullptr;
  for (int n = 1; n <= kParts; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "PocketMory %d Start", n);
    SFValueGetPrivate(name, &m_dwStart[n - 1], 287, kSchemeFile);
    std::snprintf(name, sizeof name, "PocketMory %d End", n);
    SFValueGetPrivate(name, &m_dwEnd[n - 1], 288, kSchemeFile);
    std::snprintf(name, sizeof name, "PocketMory %d Length", n);
    SFValueGetPrivate(name, &m_dwLength[n - 1], 289, kSchemeFile);
    std::snprintf(name, sizeof name, "PocketMory %d Option", n);
    SFValueGetPrivate(name, &m_dwOption[n - 1], 290, kSchemeFile);
    if (m_dwEnd[n - 1] > m_dev_blocks && m_dwEnd[n - 1] != 0xFFFFFFFFu)
      SchemeRaise(bbm_err::kParameter, 293, "Partition End Address exceeds device size.");
  }
  const u32 opt = m_dwOption[0];
  const u32 chips = (opt & 0xF0000000u) ? 2 : 1;
  m_dwTotBankNum = chips * ((opt & 0x0F000000u) ? 2 : 1);
  m_planes = (opt & 0x000F0000u) ? 2 : 1;
  m_chip_half = m_dev_blocks / chips / 2;
  m_bank_blocks = m_dev_blocks / m_dwTotBankNum;
  ose::dbgprintf("m_dwTotBankNum = %d\n", static_cast<int>(m_dwTotBankNum));
  for (u32 k = 0; k < 4; ++k) {
    m_dwBankStart[k] = k < m_dwTotBankNum ? k * m_bank_blocks : 0;
    m_dwBankMapOffset[k] = k < m_dwTotBankNum ? k * (E(7) + 1) : 0;
  }
  // Nothing is built from a layout whose indexes would leave the context or
  // the maps, or whose pads would wrap.
  if (const char* r = CheckLayout()) {
    SchemeRaise(bbm_err::kParameter, __LINE__, r);
    m_refusal = r;
    return;
  }
  SelectForProgram();
  if (!Allocate()) {
    SchemeRaise(bbm_err::kParameter, __LINE__, kAllocFailed);
    m_refusal = kAllocFailed;
  }
}

const char* BBMgr_SAMSUNG_Pocketmory::CheckLayout() {
  if (m_bank_blocks == 0) return Refusal(1, "Option");
  for (int n = 1; n <= kParts; ++n) {
    if (n > 1 && S(n) <= E(n - 1)) return Refusal(n, "Start");
    if (S(n) > E(n)) return Refusal(n, "End");
    if (u64{S(n)} + L(n) > u64{E(n)} + 1) return Refusal(n, "Length");
  }
  // The last partition ends inside its bank, so every bank's map entries stay
  // below the device's block count.
  if (u64{E(7)} + 1 > m_bank_blocks) return Refusal(7, "End");
  // The context holds four state bytes (two blocks each) and 800 reserved-area entries.
  if (S(6) - S(5) > kPartition5Blocks) return Refusal(6, "Start");
  if (S(7) - S(6) > vfl_cxt::kListEntries) return Refusal(7, "Start");
  return nullptr;
}

void BBMgr_SAMSUNG_Pocketmory::SelectForProgram() {
  for (int n = kParts; n >= 1; --n) {
    if (n == 7)
      m_dwPad[6] = E(7) - (S(7) + L(7)) + 1;
    else if (n == 1)
      m_dwPad[0] = S(1);
    else
      m_dwPad[n - 1] = S(n) - (S(n - 1) + L(n - 1));
    const u32 pad = m_dwPad[n - 1];
    for (u32 k = 0; k < m_dwTotBankNum; ++k) {
      const u32 o = m_dwBankMapOffset[k];
      ose::dbgprintf("dwBankCnt = %d, dwStart = %d, m_dwPad[%d] = %d\n", static_cast<int>(k), static_cast<int>(o),
                     n - 1, static_cast<int>(pad));
      for (u32 j = 1; j <= pad; ++j) {
        // Partition 7 leaves out the blocks after its data, S7 + L7 .. E7.
        const u32 b = n == 7 ? o + E(7) + 1 - j : o + S(n) - j;
        m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, false);
      }
      m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, o + S(5), true);
    }
    m_flashapi_p->SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, 0, true);
  }
  m_flashapi_p->SectorSelectUpdate();
}

bool BBMgr_SAMSUNG_Pocketmory::Allocate() {
  bool ok = true;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_dwMap[s]) {
      if (m_dwMap[s].Alloc(m_flashapi_p, m_dev_blocks))
        std::memset(m_dwMap[s], 0xFF, 4u * m_dev_blocks);
      else
        ok = false;
    }
    if (!m_pPageBuf[s]) m_pPageBuf[s] = modheap::NewArray<unsigned char>(m_page_sz_bytes);
    if (m_pPageBuf[s])
      std::memset(m_pPageBuf[s], 0xFF, m_page_sz_bytes);
    else
      ok = false;
    for (u32 k = 0; k < m_dwTotBankNum; ++k) {
      if (m_pVFLCxt[s][k]) continue;
      if (m_pVFLCxt[s][k].Alloc(m_flashapi_p, vfl_cxt::kSize))
        std::memset(m_pVFLCxt[s][k], 0xFF, vfl_cxt::kSize);
      else
        ok = false;
    }
  }
  if (!m_pBlankPage) m_pBlankPage = blank_page::NewBlank(m_page_sz_bytes);
  return ok && m_pBlankPage;
}

int BBMgr_SAMSUNG_Pocketmory::BlockNumTranslate(u32 blk, u32* phys) {
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_dwMap[s] && blk < m_dev_blocks ? m_dwMap[s][blk] : kNoBlock;
  return 0;
}

int BBMgr_SAMSUNG_Pocketmory::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  const int r = BadBlockMgr::BadBlocksReadNotify();
  if (r) return r;
  int none_left = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 k = 0; k < m_dwTotBankNum; ++k) {
      if (CheckInitialBad(m_dwBankStart[k], s)) continue;
      char msg[80];
      std::snprintf(msg, sizeof msg, "System block is bad, %d bad block in socket %d \n",
                    static_cast<int>(m_dwBankStart[k]), static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));
      none_left |= FailSocket(s, msg);
    }
  if (none_left) return 1;
  MapBlocks();
  return 0;
}

void BBMgr_SAMSUNG_Pocketmory::MakeVFLCxtLs() {
  using namespace vfl_cxt;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 k = 0; k < m_dwTotBankNum; ++k) {
      u8* c = m_pVFLCxt[s][k];
      const u32 base = m_dwBankStart[k];
      auto bad = [&](u32 b) { return !CheckInitialBad(base + b, s); };
      bo::PutLE32(c + kBank, k);
      for (u32 e = 0; e < kEntryCount; ++e)
        bo::PutLE16(c + kEntries + 2 * e, static_cast<u16>(e < 10 ? S(7) / m_planes + e : 0xFFFF));
      bo::PutLE16(c + kZero134, 0);
      bo::PutLE32(c + kAllOnes, 0xFFFFFFFFu);
      bo::PutLE32(c + kCxtIndex, 3);
      std::memset(c + kBadCount, 0, kList + 2 * kListEntries - kBadCount);
      std::memset(c + kGroupMap, 0xFF, kGroupMapBytes);
      u32 count = 0;
      u32 i = 0;
      for (u32 b = S(6); b < S(7); ++b) {
        const bool is_bad = bad(b);
        count += is_bad;
        bo::PutLE16(c + kList + 2 * (b - S(6)), is_bad ? 0xFFFF : 0);
      }
      auto listed = [&](u32 from, u32 to) {
        for (u32 b = from; b < to; ++b) {
          if (!bad(b)) continue;
          ++count;
          if (i < kListEntries) bo::PutLE16(c + kList + 2 * i, static_cast<u16>(b));
          ++i;
          if (b / 64 < kGroupMapBytes) c[kGroupMap + b / 64] &= static_cast<u8>(~(0x80u >> ((b / 8) % 8)));
        }
      };
      listed(S(4), S(5));
      for (u32 b = S(5); b < S(6); b += m_planes) {
        const bool is_bad = bad(b);
        count += is_bad;
        c[kStates + (b - S(5)) / 2] = is_bad ? 1 : 0;
      }
      // Partition 7 runs to the end of its own bank.
      listed(S(7), m_bank_blocks);
      m_replaced[s][k] = i < kListEntries ? i : kListEntries;
      bo::PutLE16(c + kBadCount, static_cast<u16>(count));
      bo::PutLE16(c + kPlaneCount, static_cast<u16>(m_planes == 2 ? (count + 1) / 2 : count));
    }
}

bool BBMgr_SAMSUNG_Pocketmory::Fail(int s, const char* format, bool& done) {
  if (done) return false;
  done = true;
  char msg[96];
  std::snprintf(msg, sizeof msg, format, static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))));
  FailSocket(s, msg);
  return true;
}

void BBMgr_SAMSUNG_Pocketmory::MapReplaced(int s, int n, bool& reserve_failed) {
  u32* map = m_dwMap[s];
  for (u32 b = S(n); b <= S(n) + L(n); b += 2)
    for (u32 k = 0; k < m_dwTotBankNum; ++k)
      for (u32 x = b; x <= b + 1 && x <= E(n); ++x) {
        const u32 base = m_dwBankStart[k];
        u32 p = base + x;
        if (!CheckInitialBad(p, s)) {
          // The context lists bank-relative blocks: the i-th found goes to S6 + i.
          const u8* c = m_pVFLCxt[s][k];
          u32 i = 0;
          while (i < m_replaced[s][k] && bo::GetLE16(c + vfl_cxt::kList + 2 * i) != x) ++i;
          if (i == m_replaced[s][k] || i > E(6) - S(6) || !CheckInitialBad(base + S(6) + i, s)) {
            Fail(s, kReserveShort, reserve_failed);
            p = kNoBlock;
          } else {
            p = base + S(6) + i;
          }
        }
        map[m_dwBankMapOffset[k] + x] = p;
      }
}

void BBMgr_SAMSUNG_Pocketmory::MapBlocks() {
  MakeVFLCxtLs();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32* map = m_dwMap[s];
    bool toc_failed = false;
    bool reserve_failed = false;
    bool pairs_failed = false;
    bool cxt_failed = false;
    std::memset(map, 0xFF, 4u * m_dev_blocks);
    for (u32 k = 0; k < m_dwTotBankNum; ++k)
      for (u32 b = 0; b < m_bank_blocks; ++b) map[m_dwBankMapOffset[k] + b] = m_dwBankStart[k] + b;

    if (E(2) - S(2) - L(2) + 1 < ListedIn(s, S(2), u64{E(2)} + 1)) Fail(s, kTocShort, toc_failed);
    const u32 spare = E(6) - S(6);
    if (spare < ListedIn(s, S(4), u64{E(4)} + 1) || spare < ListedIn(s, S(7), u64{E(7)} + 1))
      Fail(s, kReserveShort, reserve_failed);

    for (u32 k = 0; k < m_dwTotBankNum; ++k) {
      const u32 base = m_dwBankStart[k];
      u32 b = S(2);
      while (b < E(2) && !CheckInitialBad(base + b, s)) ++b;
      if (!CheckInitialBad(base + b, s)) Fail(s, kTocShort, toc_failed);
      map[m_dwBankMapOffset[k] + S(2)] = CheckInitialBad(base + b, s) ? base + b : kNoBlock;
    }

    // Partition 3 (bank 0): its image blocks onto good pairs within S3 .. E3.
    u32 w = S(3);
    const u32 end3 = S(3) + L(3);
    for (u32 b = S(3); w < end3 && b < E(3); b += 2) {
      if (!CheckInitialBad(b, s) || !CheckInitialBad(b + 1, s)) continue;
      map[w] = b;
      if (w + 1 < end3) map[w + 1] = b + 1;
      w += 2;
    }
    if (w < end3) {
      Fail(s, kPairsShort, pairs_failed);
      for (; w < end3; ++w) map[w] = kNoBlock;
    }

    MapReplaced(s, 4, reserve_failed);

    for (u32 k = 0; k < m_dwTotBankNum; ++k) {
      const u32 base = m_dwBankStart[k];
      u8* c = m_pVFLCxt[s][k];
      u32 chosen = vfl_cxt::kStateBytes;
      // State byte C covers blocks S5 + 2C (and S5 + 2C + 1 with one plane);
      // a listed block is never chosen.
      for (u32 i = 0; i < vfl_cxt::kStateBytes && chosen == vfl_cxt::kStateBytes; ++i)
        if (c[vfl_cxt::kStates + i] == 0 && CheckInitialBad(base + S(5) + 2 * i, s)) chosen = i;
      if (chosen < vfl_cxt::kStateBytes) {
        bo::PutLE32(c + vfl_cxt::kCxtIndex, (chosen + 3) % 4);
        map[m_dwBankMapOffset[k] + S(5)] = base + S(5) + 2 * chosen;
      } else if (!CheckInitialBad(base + S(5), s)) {
        Fail(s, kNoContextBlock, cxt_failed);
        map[m_dwBankMapOffset[k] + S(5)] = kNoBlock;
      }
    }

    MapReplaced(s, 7, reserve_failed);
  }
}

void BBMgr_SAMSUNG_Pocketmory::MakeSpareData(const u8* data, u8* spare, u32 kind) const {
  const u32 main = m_page_size * m_dev_word_size;
  const u32 spare_bytes = m_spare_sz * m_dev_word_size;
  u32 sectors = 0;
  u32 codes_at = 0;
  if (main == 4096) {
    sectors = 8;
    codes_at = 24;
  } else if (main == 2048) {
    sectors = 4;
    codes_at = 16;
  }
  // Sector codes, the code of the spare bytes before them and its copy.
  const u32 spare_code = codes_at + 8 * sectors;
  if (spare_bytes < 4 || (sectors && spare_bytes < spare_code + 16)) return;
  spare[1] = 0x00;
  if (!sectors) return;
  spare[8] = kind == 0 ? 0xFF : 0x00;
  for (u32 i = 0; i < sectors; ++i) {
    pocketmory::enc_reg(512, data + 512 * i, spare + codes_at + 8 * i);
    spare[codes_at + 8 * i + 7] = 0x00;
  }
  u8 block[512];
  std::memset(block, 0xFF, sizeof block);
  std::memcpy(block, spare + 4, spare_code - 4);
  pocketmory::enc_reg(512, block, spare + spare_code);
  spare[spare_code + 7] = 0x00;
  std::memcpy(spare + spare_code + 8, spare + spare_code, 8);
}

void BBMgr_SAMSUNG_Pocketmory::ContextPage(int s, u32 bank) {
  u8* p = m_pPageBuf[s];
  const u32 main = m_page_size * m_dev_word_size;
  std::memset(p, 0xFF, m_page_sz_bytes);
  std::memset(p, 0x00, main);
  std::memcpy(p, m_pVFLCxt[s][bank], main < vfl_cxt::kSize ? main : vfl_cxt::kSize);
  MakeSpareData(p, p + main, 1);
  ToImageOrder(p);
}

void BBMgr_SAMSUNG_Pocketmory::ContextStatePage(int s, u32 bank) {
  u8* p = m_pPageBuf[s];
  const u32 main = m_page_size * m_dev_word_size;
  std::memset(p, 0xFF, m_page_sz_bytes);
  std::memcpy(p, m_pVFLCxt[s][bank].get() + vfl_cxt::kStates, main < 4 ? main : 4);
  MakeSpareData(p, p + main, 0);
  ToImageOrder(p);
}

// A 16-bit device whose image words are swapped (option 8 false) gets the
// generated page with the bytes of every word exchanged, as its image pages are.
void BBMgr_SAMSUNG_Pocketmory::ToImageOrder(u8* page) {
  if (m_dev_word_size == 2 && !m_flashapi_p->OptionFlagGet(8)) BBMgr_SwapEndian(page, m_page_sz_bytes, nullptr, 16);
}

int BBMgr_SAMSUNG_Pocketmory::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                          ImagePageInfo& info) {
  mode = DATA_MODE_COMMON;
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (m_refusal) return result;
  for (u32 k = 0; k < m_dwTotBankNum; ++k) {
    const u32 o = m_dwBankMapOffset[k];
    const bool state_page = blk == o && page == kStatePage;
    if (!state_page && !(blk == o + S(5) && page == 0)) continue;
    mode = DATA_MODE_PER_DUT;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (state_page)
        ContextStatePage(s, k);
      else
        ContextPage(s, k);
      data[s] = m_pPageBuf[s];
    }
    if (pseudo_window::Is(info)) pseudo_window::Fill(info, data, m_page_sz_bytes);
    return result;
  }
  // The image page may be absent (past the image or the window): compare only one that is there.
  // A blank reserved block may hold a replaced block's data, so blank pages
  // are left out of every operation, not only of programming.
  blank_page::SkipBlank(m_pBlankPage, m_page_sz_bytes, data, blk, page);
  return result;
}
