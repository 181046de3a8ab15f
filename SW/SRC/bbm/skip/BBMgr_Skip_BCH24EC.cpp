#include "bbm/skip/BBMgr_Skip_BCH24EC.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip BCH24-EC", 0xFB, "..\\BBMgr_Skip_BCH24EC", &BBMgr_Skip_BCH24EC::Construct)

const chunk_layout::ChunkLayout BBMgr_Skip_BCH24EC::kChunks = chunk_layout::kImageCodes;

BBMgr_Skip_BCH24EC::~BBMgr_Skip_BCH24EC() { ose::dbgprintf("BBMgr_Skip_BCH24EC: dtor\n"); }

BadBlockMgr* BBMgr_Skip_BCH24EC::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_BCH24EC>(params); }

void BBMgr_Skip_BCH24EC::Initialize() {
  BBMgr_Skip::Initialize();
  chunk_layout::Check(kChunks, *this, kSchemeFile);
}
