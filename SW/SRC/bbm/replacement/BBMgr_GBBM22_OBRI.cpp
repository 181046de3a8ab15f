#include "bbm/replacement/BBMgr_GBBM22_OBRI.h"

#include "bbm/replacement/Gbbm22TlrModel.h"
#include "bbm/PseudoWindow.h"
#include "ose.h"

BBM_REGISTER_SCHEME("OBRI GBBM v2.2", 0x70, "..\\BBMgr_GBBM22_OBRI", &BBMgr_GBBM22_OBRI::Construct)

BadBlockMgr* BBMgr_GBBM22_OBRI::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_GBBM22_OBRI>(params); }

void BBMgr_GBBM22_OBRI::AfterPlacement() { ose::dbgprintf("BBMgr_GBBM22_OBRI::ctor\n"); }

BBMgr_GBBM22_OBRI::~BBMgr_GBBM22_OBRI() { ose::dbgprintf("BBMgr_GBBM22_OBRI: dtor\n"); }

const char* BBMgr_GBBM22_OBRI::File() const { return kSchemeFile; }

void BBMgr_GBBM22_OBRI::InitializePartInfo() { gbbm22::InitializePartInfo(*this); }

void BBMgr_GBBM22_OBRI::Initialize() { gbbm22::Initialize(*this); }

int BBMgr_GBBM22_OBRI::BlockNumTranslate(u32 blk, u32* phys) { return gbbm22::BlockNumTranslate(*this, blk, phys); }

u32 BBMgr_GBBM22_OBRI::NumWordsProgPerPageGet(u32 blk, u32) { return gbbm2::NumWordsProgPerPageGet(*this, blk); }

u32 BBMgr_GBBM22_OBRI::NumWordsReadPerPageGet(u32, u32) { return gbbm2::NumWordsReadPerPageGet(*this); }

int BBMgr_GBBM22_OBRI::BadBlocksReadNotify() { return gbbm2::BadBlocksReadNotify(*this); }

u32 BBMgr_GBBM22_OBRI::PCBBufferGenerate() { return gbbm22::PCBBufferGenerate(*this); }

u32 BBMgr_GBBM22_OBRI::CalculateReplacementBlks() { return gbbm22::CalculateReplacementBlks(*this); }

void BBMgr_GBBM22_OBRI::SetSpareAreaValues(unsigned char* page, unsigned char* spare, unsigned char special_block) {
  gbbm2::SetSpareAreaValues(*this, page, spare, special_block);
}

void BBMgr_GBBM22_OBRI::SetSpareAreaValuesLargeDW(unsigned char*, unsigned char* spare, unsigned char special_block) {
  gbbm22::SetSpareAreaValuesLargeDW(*this, spare, special_block);
}

void BBMgr_GBBM22_OBRI::PutInfoPage(unsigned char* main) const { gbbm22::PutInfoPage(*this, main); }

int BBMgr_GBBM22_OBRI::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4], ImagePageInfo& info) {
  // The first page of the image rebuilds every control page from the lists
  // as they are now; its result is not passed on. The streaming path's second
  // look at that page rebuilds nothing.
  if (blk == 0 && page == 0 && !pseudo_window::Is(info)) PCBBufferGenerate();
  return gbbm22::PageDataGet(*this, blk, page, mode, data, info);
}
