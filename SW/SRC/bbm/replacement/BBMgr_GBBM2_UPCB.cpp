#include "bbm/replacement/BBMgr_GBBM2_UPCB.h"

#include <cstdio>
#include <cstring>

#include "ByteOrder.h"
#include "bbm/replacement/Gbbm2Model.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Samsung GBBM2_UPCB", 0x1C, "..\\BBMgr_GBBM2_UPCB", &BBMgr_GBBM2_UPCB::Construct)

BadBlockMgr* BBMgr_GBBM2_UPCB::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_GBBM2_UPCB>(params); }

BBMgr_GBBM2_UPCB::~BBMgr_GBBM2_UPCB() { ose::dbgprintf("BBMgr_GBBM2_UPCB: dtor\n"); }

const char* BBMgr_GBBM2_UPCB::File() const { return kSchemeFile; }

void BBMgr_GBBM2_UPCB::Initialize() {
  gbbm2::Initialize(*this);
  if (!m_ExtraPageBuf) m_ExtraPageBuf.Alloc(m_flashapi_p, m_page_sz_bytes);
  if (!m_ExtraPageBuf && !m_refusal) {
    SchemeRaise(bbm_err::kParameter, __LINE__, gbbm2::kNoMemory);
    m_refusal = gbbm2::kNoMemory;
    m_DataBlkAmount = 0;
  }
}

void BBMgr_GBBM2_UPCB::ReadVariantSettings() {
  u32 v = 0;
  SFValueGetPrivate(m_LPCB_location_str, &v, __LINE__, kSchemeFile);
  static const char* const kLines[] = {"m_LPCB_Location=0, Next block after UPCB#2",
                                       "m_LPCB_Location=1, Last block of device image",
                                       "m_LPCB_Location=2, Last block of device image (DLL handle)"};
  if (v <= 2) {
    m_LPCB_Location = v;
    m_flashapi_p->EvtLogWrite(kLines[v]);
    return;
  }
  char line[64];
  std::snprintf(line, sizeof line, "Error: m_LPCB_Location = %d is larger than 2", static_cast<int>(v));
  m_flashapi_p->EvtLogWrite(line);
  m_LPCB_Location = 0;
}

int BBMgr_GBBM2_UPCB::BlockNumTranslate(u32 blk, u32* phys) { return gbbm2::BlockNumTranslate(*this, blk, phys); }

u32 BBMgr_GBBM2_UPCB::NumWordsProgPerPageGet(u32 blk, u32) { return gbbm2::NumWordsProgPerPageGet(*this, blk); }

u32 BBMgr_GBBM2_UPCB::NumWordsReadPerPageGet(u32, u32) { return gbbm2::NumWordsReadPerPageGet(*this); }

int BBMgr_GBBM2_UPCB::BadBlocksReadNotify() { return gbbm2::BadBlocksReadNotify(*this); }

u32 BBMgr_GBBM2_UPCB::PCBBufferGenerate() { return gbbm2::PCBBufferGenerate(*this); }

u32 BBMgr_GBBM2_UPCB::CalculateReplacementBlks() { return gbbm2::CalculateReplacementBlks(*this); }

void BBMgr_GBBM2_UPCB::SetSpareAreaValues(unsigned char* page, unsigned char* spare, unsigned char special_block) {
  gbbm2::SetSpareAreaValues(*this, page, spare, special_block);
}

void BBMgr_GBBM2_UPCB::SetSpareAreaValuesLargeDW(unsigned char*, unsigned char* spare, unsigned char special_block) {
  gbbm2::SetSpareAreaValuesLargeDW(*this, spare, special_block);
}

void BBMgr_GBBM2_UPCB::PageDataGetExtra(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                        ImagePageInfo& info) {
  gbbm2::HandOut(mode, data, DATA_MODE_COMMON, nullptr);
  const u64 offset = (u64{page} + u64{blk} * m_pages_per_blk) * m_page_sz_bytes;
  // ImageBufGet takes 32-bit offsets.
  if (offset >= u64{m_img_blocks} * m_pages_per_blk * m_page_sz_bytes || page > m_pages_per_blk ||
      offset + m_page_sz_bytes > 0x100000000ull) {
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
    return;
  }
  const uintptr_t beg = reinterpret_cast<uintptr_t>(info.beg_data_p);
  const uintptr_t end = reinterpret_cast<uintptr_t>(info.end_data_p);
  const bool inside = info.beg_data_p && end >= beg && offset >= info.beg_offset &&
                      offset - info.beg_offset + m_page_sz_bytes - 1 <= end - beg;
  if (inside) {
    gbbm2::HandOut(mode, data, DATA_MODE_COMMON, info.beg_data_p + (offset - info.beg_offset));
    return;
  }
  // A page not wholly in the window is fetched, however the host splits it.
  u32 got = 0;
  while (m_ExtraPageBuf && got < m_page_sz_bytes) {
    void* dest = m_ExtraPageBuf.get() + got;
    const u32 n = m_flashapi_p->ImageBufGet(static_cast<u32>(offset) + got, &dest, m_page_sz_bytes - got);
    if (n == 0 || n > m_page_sz_bytes - got) break;
    got += n;
  }
  if (got != m_page_sz_bytes) {
    SchemeRaise(bbm_err::kNoBlock, __LINE__);
    return;
  }
  gbbm2::HandOut(mode, data, DATA_MODE_COMMON, m_ExtraPageBuf);
}

int BBMgr_GBBM2_UPCB::PageDataGetRead(u32 blk, u32 page, unsigned char*& data, ImagePageInfo& info) {
  unsigned char* slots[4] = {nullptr, nullptr, nullptr, nullptr};
  DATA_MODE_E mode = DATA_MODE_COMMON;
  if (m_LPCB_Location == 1 && blk == m_DataBlkAmount + 2)
    PageDataGetExtra(m_dev_blocks - 1, page, mode, slots, info);
  else
    BadBlockMgr::PageDataGet(blk, page, mode, slots, info);
  data = slots[0];
  return 0;
}

gbbm2::PageForm BBMgr_GBBM2_UPCB::SpecialPageForm() const {
  if (m_page_size == 512 || ((m_page_size == 1024 || m_page_size == 2048) && gbbm2::ShapeOf(*this).HoldsSectors()))
    return gbbm2::PageForm::kBuilt;
  return m_page_size == 256 ? gbbm2::PageForm::kUnderDevelopment : gbbm2::PageForm::kNotDefined;
}

int BBMgr_GBBM2_UPCB::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                  ImagePageInfo& info) {
  u32 d = 0;
  if (gbbm2::DataPage(*this, blk, page, mode, data, info, &d)) return 0;
  if (gbbm2::CommonSpecialPage(*this, d, blk, page, mode, data, info)) return 0;
  if (d >= gbbm2::kSpecials || page >= 2) {
    gbbm2::HandOut(mode, data, DATA_MODE_COMMON, m_ErasedPageBuf);
    return 0;
  }
  const bool locked = d == 2;
  unsigned char* image = nullptr;
  if (page == 0) {
    unsigned char* slots[4] = {nullptr, nullptr, nullptr, nullptr};
    DATA_MODE_E m = DATA_MODE_COMMON;
    if (locked && m_LPCB_Location != 0)
      PageDataGetExtra(m_dev_blocks - 1, 0, m, slots, info);
    else
      BadBlockMgr::PageDataGet(blk, 0, m, slots, info);
    // Without its image page a header page is not written.
    if (!slots[0]) {
      gbbm2::HandOut(mode, data, DATA_MODE_COMMON, nullptr);
      return 0;
    }
    image = slots[0];
  }
  mode = DATA_MODE_PER_DUT;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) {
    // The image page may be the fetch buffer, so it is copied before anything else.
    data[i] = gbbm2::Assemble(*this, i, locked, page, image);
    if (page != 0 || d != 1) continue;
    // UPCB#2's header copy names UPCB#1, in the image's byte order.
    unsigned char field[2];
    bo::PutLE16(field, static_cast<u16>(m_UPCB1Blk[i]));
    gbbm::ToImageOrder(*this, field, 2);
    for (u32 at = 10; at < 2 * gbbm::kSectorBytes; at += gbbm::kSectorBytes) std::memcpy(data[i] + at, field, 2);
  }
  return 0;
}
