#include "bbm/partition/BBMgr_Skip_ECC_BL.h"

#include <cstring>

#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip ECC BL", 0x105, "..\\BBMgr_Skip_ECC_BL", &BBMgr_Skip_ECC_BL::Construct)

const MPFModel::Variant BBMgr_Skip_ECC_BL::kVariant = {
    .file = kSchemeFile, .shortage_fmt = MPFVariant::kSktShortage, .marks = &mark_list::kPartitionMarks};

namespace {

// Column parities of each byte value in bits 0 .. 5, the parity of all its bits in bit 6.
struct ColumnTable {
  u8 t[256];
  ColumnTable() {
    for (u32 v = 0; v < 256; ++v) {
      const u32 x = v;
      auto par = [x](u32 mask) {
        u32 y = x & mask, p = 0;
        while (y) {
          p ^= y & 1u;
          y >>= 1;
        }
        return p;
      };
      t[v] = static_cast<u8>(par(0x55) | par(0xAA) << 1 | par(0x33) << 2 | par(0xCC) << 3 | par(0x0F) << 4 |
                             par(0xF0) << 5 | par(0xFF) << 6);
    }
  }
};

// Bits 7..4 (high) or 3..0 of a and b interleaved, a's bit above b's.
u8 Interleave(u32 a, u32 b, u32 from) {
  u32 out = 0;
  for (int k = 3; k >= 0; --k) out = out << 2 | ((a >> (from + k)) & 1u) << 1 | ((b >> (from + k)) & 1u);
  return static_cast<u8>(out);
}

}  // namespace

void SmartMediaEcc21(const unsigned char* data, unsigned char* code0, unsigned char* code1, unsigned char* code2) {
  static const ColumnTable kT;
  u32 a = 0, b = 0, c = 0;
  for (u32 j = 0; j < 256; ++j) {
    const u8 t = kT.t[data[j]];
    c ^= t & 0x3Fu;
    if (t & 0x40u) {
      a ^= j;
      b ^= ~j & 0xFFu;
    }
  }
  *code0 = static_cast<u8>(~Interleave(a, b, 4));
  *code1 = static_cast<u8>(~Interleave(a, b, 0));
  *code2 = static_cast<u8>((~c & 0x3Fu) << 2 | 3u);
}

BBMgr_Skip_ECC_BL::~BBMgr_Skip_ECC_BL() { ose::dbgprintf("BBMgr_Skip_ECC_BL: dtor\n"); }

BadBlockMgr* BBMgr_Skip_ECC_BL::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_ECC_BL>(params); }

void BBMgr_Skip_ECC_BL::Initialize() {
  MPFModel::Initialize();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBootMapBuf[s]) {
      if (m_pBootMapBuf[s].Alloc(m_flashapi_p, kBootMapBytes))
        std::memset(m_pBootMapBuf[s], 0xFF, kBootMapBytes);
      else
        RaiseNoMemory(__LINE__);
    }
    if (!m_pPageBuf[s]) {
      if (m_pPageBuf[s].Alloc(m_flashapi_p, m_rawpage_sz_bytes + kPageSlack))
        std::memset(m_pPageBuf[s], 0xFF, m_rawpage_sz_bytes + kPageSlack);
      else
        RaiseNoMemory(__LINE__);
    }
  }
}

int BBMgr_Skip_ECC_BL::BadBlocksReadNotify() {
  const int result = MPFModel::BadBlocksReadNotify();
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_pBootMapBuf[s] || !m_dwBlockMap[s]) continue;
    for (u32 i = 0; i + 1 < kBootMapBytes && i + 1 < m_dev_blocks; ++i)
      m_pBootMapBuf[s][i] = static_cast<u8>(m_dwBlockMap[s][i + 1]);
  }
  return result;
}

void BBMgr_Skip_ECC_BL::BuildPage(int dut, const u8* image_page) {
  u8* p = m_pPageBuf[dut];
  std::memset(p, 0xFF, m_rawpage_sz_bytes);
  std::memcpy(p, image_page, m_mainarea_sz_bytes);
  // Main areas shorter than the map or the coded chunks keep what fits.
  const u32 map_bytes = m_mainarea_sz_bytes > kMapAt ? m_mainarea_sz_bytes - kMapAt : 0;
  std::memcpy(p + kMapAt, m_pBootMapBuf[dut], map_bytes < kMapInPage ? map_bytes : kMapInPage);
  u8* spare = p + m_mainarea_sz_bytes;
  for (u32 j = 0; j < kCodedChunks && 256 * (j + 1) <= m_mainarea_sz_bytes && 4 * j + 3 <= m_spare_sz_bytes; ++j) {
    u8 c0, c1, c2;
    SmartMediaEcc21(p + 256 * j, &c0, &c1, &c2);
    spare[4 * j] = c1;
    spare[4 * j + 1] = c0;
    spare[4 * j + 2] = c2;
  }
}

int BBMgr_Skip_ECC_BL::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  if (blk == 0 && page == 0 && pseudo_window::Is(info)) {
    // The pages built on the first call stay; one of them fills the window.
    mode = DATA_MODE_PER_DUT;
    pseudo_window::Fill(info, m_pPageBuf, m_rawpage_sz_bytes);
    for (int s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_pPageBuf[s];
    return 0;
  }
  const int result = BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  mode = DATA_MODE_COMMON;
  if (blk != 0 || page != 0) return result;
  mode = DATA_MODE_PER_DUT;
  // Without the image page (its error raised) nothing is built and no socket gets data.
  const u8* src = data[0];
  for (int s = 0; s < MAX_SOCKET_NUM; ++s) {
    data[s] = nullptr;
    if (!src || !m_pPageBuf[s] || !m_pBootMapBuf[s]) continue;
    BuildPage(s, src);
    data[s] = m_pPageBuf[s];
  }
  return result;
}
