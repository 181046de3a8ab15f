#include "bbm/reserved/ReservedAreaModel.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/reserved/ECC_Monahans_6BYTE.h"
#include "bbm/reserved/Monahans_BCH.h"
#include "ose.h"

using namespace AlgorithmTypes;

namespace {
const char kMonCount[] = "MON: Number of Reserved blocks";
const char kMonForceFF[] = "MON: Force filling FF to reserved bad block tables";
const char kMonNextBlock[] = "MON: Next Block of Reserved Area";
const char kDirection[] = "Reserved block direction";
const char kNoSpace[] = "No Enough space for the BB table\n";
const char kNoMemory[] = "No Enough memory allocated\n";
const char kLayoutRefusal[] = "Parameter out of range: spare area layout ";
constexpr u32 kForcedPages = 24;   // pages P - 24 .. P - 2 of logical block 0
constexpr u32 kBootRomCodeAt = 32;  // spare byte of the first boot-ROM code byte
}  // namespace

namespace nr_code {
void OnChipFields(const unsigned char*, u32, unsigned char* p) { std::memset(p, 0xFF, 8); }
}  // namespace nr_code

void ReservedAreaModel::Refuse(const char* text) {
  bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, text);
  if (m_refusal) return;
  std::snprintf(m_refusal_text, sizeof m_refusal_text, "%s", text);
  m_refusal = m_refusal_text;
}

void ReservedAreaModel::InitializeArea(bool boot_rom) {
  m_boot_rom = boot_rom;
  m_refusal = nullptr;
  const char* trace = boot_rom ? "BBMgr_BootRom" : "BBMgr_Monahans";
  ose::dbgprintf("%s::Initialize () m_dev_word_size = #%dByte\n", trace, static_cast<int>(m_dev_word_size));
  BadBlockMgr::Initialize();
  const u32 main = m_mainarea_sz_bytes;
  if (static_cast<u64>(m_spare_sz) * m_dev_word_size != 64)
    bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, "Only Large page devices supportted by this BBM now");

  // The reserved count: refused when above the device or when the table
  // (4N + 4 bytes) would not fit the main area; the preset stands then.
  const char* count_name = boot_rom ? m_spec_func_RBA_size : kMonCount;
  const u32 preset = boot_rom ? 2 * m_dev_blocks / 100 : 16;
  u32 n = preset;
  char text[128];
  if (!m_flashapi_p->SFValueGet(count_name, &n)) {
    std::snprintf(text, sizeof text, "Missed Special Feature '%s'", count_name);
    bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, text);
    n = preset;
  }
  if (n > m_dev_blocks) {
    std::snprintf(text, sizeof text, "the value of '%s' is over range!", count_name);
    Refuse(text);
    n = preset < m_dev_blocks ? preset : m_dev_blocks;
  } else if (4ull * n + 4 >= main) {
    Refuse(kNoSpace);
    n = preset < m_dev_blocks ? preset : m_dev_blocks;
  }
  m_ReservedBlkCnt = n;
  ose::dbgprintf("Number of Reserved blocks=#%d\n", static_cast<int>(n));

  u32 v = 0;
  const char* area_name = nullptr;  // the setting that placed the area
  m_ReservedAreaEnd = m_dev_blocks;
  m_bReserveFromTop = 1;
  if (!boot_rom) {
    m_bUpdateECC = m_flashapi_p->SFValueGet(m_spec_func_spare_area_type, &v) && v != 0;
    if (m_bUpdateECC) ose::dbgprintf("Need to Update ECC field\n");
    ReadCodeSettings();
    v = 0;
    m_bForceFFTables = m_flashapi_p->SFValueGet(kMonForceFF, &v) && v == 1;
    if (m_flashapi_p->SFValueGet(kMonNextBlock, &v)) {
      m_ReservedAreaEnd = v;
      area_name = kMonNextBlock;
    }
    m_ReservedAreaStart = m_ReservedAreaEnd >= n ? m_ReservedAreaEnd - n : 0;
  } else {
    m_bUpdateECC = 1;
    m_bForceFFTables = 0;
    if (m_flashapi_p->SFValueGet(kDirection, &v)) {
      m_bReserveFromTop = v == 1;
      if (!m_bReserveFromTop) area_name = kDirection;
    }
    m_ReservedAreaStart = m_dev_blocks - 2 * m_dev_blocks / 100;
    if (m_flashapi_p->SFValueGet(m_spec_func_RBA_start, &v)) {
      m_ReservedAreaStart = v;
      if (static_cast<u64>(v) + n < m_dev_blocks) m_ReservedAreaEnd = v + n;
      area_name = m_spec_func_RBA_start;
    }
  }
  // Replacements come from the area only: it must lie on the device.
  if (!AreaAccepted()) {
    std::snprintf(text, sizeof text, "Parameter out of range: %s ", area_name ? area_name : count_name);
    Refuse(text);
    m_ReservedAreaEnd = m_dev_blocks;
    m_bReserveFromTop = 1;
    m_ReservedAreaStart = m_dev_blocks - n;
  }

  for (u32 b = m_dev_blocks - n; b < m_dev_blocks; ++b)
    m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  // An area below the top takes the place of image blocks: they leave the
  // program selection too, so no replacement shares a block with image data.
  u32 lo = 0, hi = 0;
  AreaBounds(lo, hi);
  for (u32 b = lo; b < hi && b < m_dev_blocks - n; ++b) m_flashapi_p->SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  m_flashapi_p->SectorSelectUpdate();

  Allocate();
  m_code_fits = m_bUpdateECC && CodeFits();
}

void ReservedAreaModel::AreaBounds(u32& lo, u32& hi) const {
  const u64 n = m_ReservedBlkCnt;
  const u64 from = m_bReserveFromTop ? (m_ReservedAreaEnd >= n ? m_ReservedAreaEnd - n : 0) : m_ReservedAreaStart;
  const u64 to = m_bReserveFromTop ? m_ReservedAreaEnd : from + n;
  lo = static_cast<u32>(from < m_dev_blocks ? from : m_dev_blocks);
  hi = static_cast<u32>(to < m_dev_blocks ? to : m_dev_blocks);
}

bool ReservedAreaModel::AreaAccepted() {
  const u64 n = m_ReservedBlkCnt;
  if (m_bReserveFromTop) return m_ReservedAreaEnd >= n && m_ReservedAreaEnd <= m_dev_blocks;
  return u64{m_ReservedAreaStart} + n <= m_dev_blocks;
}

void ReservedAreaModel::Allocate() {
  // Only what is missing, or lists of another length, are (re)allocated, so
  // a repeated Initialize takes no more host memory.
  const u32 n = m_ReservedBlkCnt ? m_ReservedBlkCnt : 1;
  bool failed = false;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pReplaceBlk[s] || m_alloc_cnt != n) failed |= !m_pReplaceBlk[s].Alloc(m_flashapi_p, n);
    if (!m_pNRPageBuf[s]) failed |= !m_pNRPageBuf[s].Alloc(m_flashapi_p, m_rawpage_sz_bytes);
    m_assigned[s] = 0;
  }
  m_alloc_cnt = n;
  if (failed) Refuse(kNoMemory);
}

u32 ReservedAreaModel::NumBlocksProgGet() {
  const u32 usable = m_dev_blocks - m_ReservedBlkCnt;
  return m_img_blocks < usable ? m_img_blocks : usable;
}

chunk_layout::ChunkLayout ReservedAreaModel::CodeLayout() const {
  return nr_code::SixByteLayout<&ECC_Monahans_6BYTE>(m_dev_word_size);
}

bool ReservedAreaModel::CodeFits() { return chunk_layout::Check(CodeLayout(), *this, File()); }

void ReservedAreaModel::SpareCode(unsigned char* page) {
  chunk_layout::FillPage(CodeLayout(), page, m_mainarea_sz_bytes, m_spare_sz_bytes);
}

bool ReservedAreaModel::BootRomCodeFits() {
  if (m_rawpage_sz_bytes >= kBootRomDataBytes &&
      static_cast<u64>(m_mainarea_sz_bytes) + kBootRomCodeAt + kBootRomEccBytes <= m_rawpage_sz_bytes)
    return true;
  bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, kLayoutRefusal);
  return false;
}

void ReservedAreaModel::BootRomCode(unsigned char* page, bool exchanged) {
  unsigned char ecc[kBootRomEccBytes];
  if (exchanged && m_dev_word_size == 2) {
    HostMem<unsigned char> copy;
    if (!copy.Alloc(m_flashapi_p, kBootRomDataBytes)) {
      bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, kNoMemory);
      return;
    }
    BBMgr_SwapEndian(page, kBootRomDataBytes, copy, 16);
    CalBootRomEcc(copy, ecc);
  } else {
    CalBootRomEcc(page, ecc);
  }
  unsigned char* at = page + m_mainarea_sz_bytes + kBootRomCodeAt;
  for (u32 i = 0; i < kBootRomEccBytes; ++i) {
    // 16-bit bus: the reversed bytes are exchanged in pairs.
    const u32 k = m_dev_word_size == 2 ? (i ^ 1u) : i;
    at[i] = ecc[kBootRomEccBytes - 1 - k];
  }
}

int ReservedAreaModel::BadBlocksReadNotify() {
  if (m_refusal) return RefuseAllSockets(m_refusal);
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  result |= SocketRule();
  const u32 n = m_ReservedBlkCnt;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 c = ListedCount(s);
    m_assigned[s] = 0;
    if (m_boot_rom) ose::dbgprintf("m_usBadBlkFound[skt] %d", static_cast<int>(c));
    if (c > n) {
      char msg[96];
      std::snprintf(msg, sizeof msg, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                    static_cast<int>(c), static_cast<int>(SocketNumChange(static_cast<u32>(s + 1))),
                    static_cast<int>(n));
      result |= FailSocket(s, msg);
      continue;
    }
    if (!m_pReplaceBlk[s] || c > m_alloc_cnt) continue;
    for (u32 j = 0; j < c; ++j) m_pReplaceBlk[s][j] = Replacement(s, j);
    m_assigned[s] = c;
    BuildTable(s);
    result |= CheckReplacements(s);
  }
  return result;
}

int ReservedAreaModel::CheckReplacements(int dut) {
  // An area below the top is followed by image blocks: where its own bad
  // blocks leave too few good ones, a programmed block's replacement would
  // run out of the area onto another block's data.
  u32 lo = 0, hi = 0;
  AreaBounds(lo, hi);
  const u32 programmed = NumBlocksProgGet();
  for (u32 j = 0; j < m_assigned[dut]; ++j) {
    const u32 bad = ListedBlock(dut, j);
    const u32 to = m_pReplaceBlk[dut][j];
    if (bad >= programmed || (bad >= lo && bad < hi) || (to >= lo && to < hi)) continue;
    char msg[96];
    std::snprintf(msg, sizeof msg, "Not enough good blocks in the reserved area for block %d on DUT%d \n",
                  static_cast<int>(bad), static_cast<int>(SocketNumChange(static_cast<u32>(dut + 1))));
    m_assigned[dut] = 0;
    return FailSocket(dut, msg);
  }
  return 0;
}

u32 ReservedAreaModel::Replacement(int dut, u32 j) const {
  // The (j + 1)-th block of the area that is not listed bad, counted down
  // from its end or up from its start.
  if (m_bReserveFromTop) {
    const s64 base = static_cast<s64>(m_ReservedAreaEnd) - static_cast<s64>(j) - 1;
    s64 r = base;
    for (;;) {
      const s64 next = base - ListedIn(dut, r < 0 ? 0 : static_cast<u64>(r), m_ReservedAreaEnd);
      if (next == r || next < 0) return next < 0 ? kNoBlock : static_cast<u32>(next);
      r = next;
    }
  }
  const u64 base = static_cast<u64>(m_ReservedAreaStart) + j;
  u64 r = base;
  for (;;) {
    const u64 next = base + ListedIn(dut, m_ReservedAreaStart, r + 1);
    if (next == r) return r < kNoBlock ? static_cast<u32>(r) : kNoBlock;
    r = next;
  }
}

void ReservedAreaModel::Put16(unsigned char* p, u32 v) const {
  if (m_dev_word_size == 2)
    bo::PutBE16(p, static_cast<u16>(v));
  else
    bo::PutLE16(p, static_cast<u16>(v));
}

void ReservedAreaModel::BuildTable(int dut) {
  unsigned char* p = m_pNRPageBuf[dut];
  if (!p) return;
  std::memset(p, 0xFF, m_rawpage_sz_bytes);
  if (m_dev_word_size != 1 && m_dev_word_size != 2) {
    if (m_boot_rom)
      bbm_err::Raise(File(), bbm_err::kParameter, __LINE__, "Not Supportted A\n");
    else
      ose::dbgprintf("Not Supportted A\n");
    return;
  }
  const u32 c = m_assigned[dut];
  const u64 area_low = m_ReservedAreaEnd - static_cast<u64>(m_ReservedBlkCnt);
  Put16(p, 0x524E);  // "NR"
  Put16(p + 2, c);
  for (u32 j = 0; j < c; ++j) {
    const u32 bad = ListedBlock(dut, j);
    Put16(p + 4 + 4 * j, bad);
    Put16(p + 6 + 4 * j, bad >= area_low ? 0xFFFF : m_pReplaceBlk[dut][j]);
  }
}

int ReservedAreaModel::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                   ImagePageInfo& info) {
  if (blk >= NumBlocksProgGet() || page >= m_pages_per_blk) bbm_err::Raise(File(), bbm_err::kNoBlock, __LINE__);
  mode = DATA_MODE_COMMON;
  BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  if (blk != 0) return 0;
  if (page + 1 == m_pages_per_blk) {
    // The table page: the socket's table, the image's bytes behind it, the code.
    unsigned char* image = data[0];
    const u32 from = 4 * m_ReservedBlkCnt + 4;
    // The streaming path asks again over a pseudo page of its own: the pages
    // built for the first answer stand, and the first is built into that page.
    const bool pseudo = info.data_source == DATA_SOURCE_PSEUDO;
    mode = DATA_MODE_PER_DUT;
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
      unsigned char* buf = m_refusal ? nullptr : m_pNRPageBuf[s].get();
      data[s] = buf;
      if (!buf || pseudo) continue;
      if (image)
        std::memcpy(buf + from, image + from, m_rawpage_sz_bytes - from);
      else
        std::memset(buf + from, 0xFF, m_rawpage_sz_bytes - from);
      if (m_code_fits) SpareCode(buf);
    }
    if (pseudo && data[0] && image) std::memcpy(image, data[0], m_rawpage_sz_bytes);
    return 0;
  }
  if (m_bForceFFTables && page + kForcedPages >= m_pages_per_blk && page + 2 <= m_pages_per_blk) {
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
  }
  return 0;
}

bool ReservedAreaModel::ImageLeftOutByDesign(u32 k, ImageLeftOut* out) const {
  if (!m_pages_per_blk) return false;
  if (k == 0) {
    *out = {0, 1, m_pages_per_blk - 1, 1, "the last page of logical block 0 is the socket's NR table page"};
    return true;
  }
  if (k != 1 || !m_bForceFFTables) return false;
  const u32 first = m_pages_per_blk > kForcedPages ? m_pages_per_blk - kForcedPages : 0;
  if (first + 1 >= m_pages_per_blk) return false;
  *out = {0, 1, first, m_pages_per_blk - 1 - first, "pages of logical block 0 kept erased below the NR table page"};
  return true;
}

int ReservedAreaModel::BlockNumTranslate(u32 blk, u32* phys, u32) {
  int result = 0;
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    phys[s] = blk;
    for (u32 j = 0; j < m_assigned[s]; ++j) {
      if (ListedBlock(s, j) != blk) continue;
      phys[s] = m_pReplaceBlk[s][j];
      break;
    }
  }
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (phys[s] < m_dev_blocks) continue;
    bbm_err::Raise(File(), bbm_err::kNoBlock, __LINE__);
    result = 1;
  }
  return result;
}
