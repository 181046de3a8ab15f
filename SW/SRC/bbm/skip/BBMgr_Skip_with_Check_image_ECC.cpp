#include "bbm/skip/BBMgr_Skip_with_Check_image_ECC.h"

#include "bbm/skip/Block0Fixed.h"
#include "ose.h"

BBM_REGISTER_SCHEME("Skip with Check image ECC", 0xFE, "..\\BBMgr_Skip_with_Check_image_ECC",
                    &BBMgr_Skip_with_Check_image_ECC::Construct)

const chunk_layout::ChunkLayout BBMgr_Skip_with_Check_image_ECC::kChunks = chunk_layout::kImageCodes;

BBMgr_Skip_with_Check_image_ECC::~BBMgr_Skip_with_Check_image_ECC() {
  ose::dbgprintf("BBMgr_Skip_with_Check_image_ECC: dtor\n");
}

BadBlockMgr* BBMgr_Skip_with_Check_image_ECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_with_Check_image_ECC>(params);
}

void BBMgr_Skip_with_Check_image_ECC::Initialize() {
  BBMgr_Skip::Initialize();
  chunk_layout::Check(kChunks, *this, kSchemeFile);
}

int BBMgr_Skip_with_Check_image_ECC::BlockNumTranslate(u32 blk, u32* phys, u32 start) {
  return Block0FixedTranslate(*this, blk, phys, start);
}

// The default checks without the one of block 0: a listed block 0 is passed
// over by the required-good-area test too.
int BBMgr_Skip_with_Check_image_ECC::BadBlocksReadNotify() { return CheckBadBlockLists(false); }
