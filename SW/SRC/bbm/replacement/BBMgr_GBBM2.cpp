#include "bbm/replacement/BBMgr_GBBM2.h"

#include "bbm/replacement/Gbbm2Model.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Samsung GBBM2", 0x21, "..\\BBMgr_GBBM2", &BBMgr_GBBM2::Construct)

BadBlockMgr* BBMgr_GBBM2::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_GBBM2>(params); }

BBMgr_GBBM2::~BBMgr_GBBM2() { ose::dbgprintf("BBMgr_GBBM2: dtor\n"); }

const char* BBMgr_GBBM2::File() const { return kSchemeFile; }

void BBMgr_GBBM2::Initialize() { gbbm2::Initialize(*this); }

int BBMgr_GBBM2::BlockNumTranslate(u32 blk, u32* phys) { return gbbm2::BlockNumTranslate(*this, blk, phys); }

u32 BBMgr_GBBM2::NumWordsProgPerPageGet(u32 blk, u32) { return gbbm2::NumWordsProgPerPageGet(*this, blk); }

u32 BBMgr_GBBM2::NumWordsReadPerPageGet(u32, u32) { return gbbm2::NumWordsReadPerPageGet(*this); }

int BBMgr_GBBM2::BadBlocksReadNotify() { return gbbm2::BadBlocksReadNotify(*this); }

u32 BBMgr_GBBM2::PCBBufferGenerate() { return gbbm2::PCBBufferGenerate(*this); }

u32 BBMgr_GBBM2::CalculateReplacementBlks() { return gbbm2::CalculateReplacementBlks(*this); }

void BBMgr_GBBM2::SetSpareAreaValues(unsigned char* page, unsigned char* spare, unsigned char special_block) {
  gbbm2::SetSpareAreaValues(*this, page, spare, special_block);
}

void BBMgr_GBBM2::SetSpareAreaValuesLargeDW(unsigned char*, unsigned char* spare, unsigned char special_block) {
  gbbm2::SetSpareAreaValuesLargeDW(*this, spare, special_block);
}

gbbm2::PageForm BBMgr_GBBM2::SpecialPageForm() const {
  if (m_page_size == 512 || (m_page_size == 1024 && gbbm2::ShapeOf(*this).HoldsSectors()))
    return gbbm2::PageForm::kBuilt;
  return m_page_size == 256 || m_page_size == 2048 ? gbbm2::PageForm::kUnderDevelopment
                                                   : gbbm2::PageForm::kNotDefined;
}

int BBMgr_GBBM2::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  u32 d = 0;
  if (gbbm2::DataPage(*this, blk, page, mode, data, info, &d)) return 0;
  if (gbbm2::CommonSpecialPage(*this, d, blk, page, mode, data, info)) return 0;
  if (d >= gbbm2::kSpecials) {
    gbbm2::HandOut(mode, data, DATA_MODE_COMMON, m_ErasedPageBuf);
    return 0;
  }
  if (page >= 2 || d == 1) {
    gbbm2::HandOut(mode, data, DATA_MODE_PER_DUT, m_ErasedPageBuf);
    return 0;
  }
  const bool locked = d == 2;
  unsigned char* image = nullptr;
  if (locked && page == 0) {
    unsigned char* slots[4] = {nullptr, nullptr, nullptr, nullptr};
    DATA_MODE_E m = DATA_MODE_COMMON;
    BadBlockMgr::PageDataGet(blk, 0, m, slots, info);
    // Without its image page the LPCB's first page is not written.
    if (!slots[0]) {
      gbbm2::HandOut(mode, data, DATA_MODE_COMMON, nullptr);
      return 0;
    }
    image = slots[0];
  }
  mode = DATA_MODE_PER_DUT;
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = gbbm2::Assemble(*this, i, locked, page, image);
  return 0;
}
