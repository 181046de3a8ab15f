#include "bbm/replacement/BBMgr_GBBM22_TLRImageFormat.h"

#include "bbm/replacement/Gbbm22TlrModel.h"
#include "ose.h"

BBM_REGISTER_SCHEME("GBBM v2.2 for TLR Image Format", 0x5F, "..\\BBMgr_GBBM22_TLRImageFormat", &BBMgr_GBBM22_TLRImageFormat::Construct)

BadBlockMgr* BBMgr_GBBM22_TLRImageFormat::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_GBBM22_TLRImageFormat>(params); }

void BBMgr_GBBM22_TLRImageFormat::AfterPlacement() { ose::dbgprintf("BBMgr_GBBM22_TLRImageFormat::ctor\n"); }

BBMgr_GBBM22_TLRImageFormat::~BBMgr_GBBM22_TLRImageFormat() { ose::dbgprintf("BBMgr_GBBM22_TLRImageFormat: dtor\n"); }

const char* BBMgr_GBBM22_TLRImageFormat::File() const { return kSchemeFile; }

void BBMgr_GBBM22_TLRImageFormat::InitializePartInfo() { gbbm22::InitializePartInfo(*this); }

void BBMgr_GBBM22_TLRImageFormat::Initialize() { gbbm22::Initialize(*this); }

int BBMgr_GBBM22_TLRImageFormat::BlockNumTranslate(u32 blk, u32* phys) { return gbbm22::BlockNumTranslate(*this, blk, phys); }

u32 BBMgr_GBBM22_TLRImageFormat::NumWordsProgPerPageGet(u32 blk, u32) { return gbbm2::NumWordsProgPerPageGet(*this, blk); }

u32 BBMgr_GBBM22_TLRImageFormat::NumWordsReadPerPageGet(u32, u32) { return gbbm2::NumWordsReadPerPageGet(*this); }

int BBMgr_GBBM22_TLRImageFormat::BadBlocksReadNotify() { return gbbm2::BadBlocksReadNotify(*this); }

u32 BBMgr_GBBM22_TLRImageFormat::PCBBufferGenerate() { return gbbm22::PCBBufferGenerate(*this); }

u32 BBMgr_GBBM22_TLRImageFormat::CalculateReplacementBlks() { return gbbm22::CalculateReplacementBlks(*this); }

void BBMgr_GBBM22_TLRImageFormat::SetSpareAreaValues(unsigned char* page, unsigned char* spare, unsigned char special_block) {
  gbbm2::SetSpareAreaValues(*this, page, spare, special_block);
}

void BBMgr_GBBM22_TLRImageFormat::SetSpareAreaValuesLargeDW(unsigned char*, unsigned char* spare, unsigned char special_block) {
  gbbm22::SetSpareAreaValuesLargeDW(*this, spare, special_block);
}

void BBMgr_GBBM22_TLRImageFormat::PutInfoPage(unsigned char* main) const { gbbm22::PutInfoPage(*this, main); }

int BBMgr_GBBM22_TLRImageFormat::PageDataGet(u32 blk, u32 page, DATA_MODE_E& mode, unsigned char* data[4],
                                             ImagePageInfo& info) {
  return gbbm22::PageDataGet(*this, blk, page, mode, data, info);
}
