#include "bbm/skip/BBMgr_Skip_with_Check_image_ECC.h"

#include <cstdio>

#include "LM_Phapi.h"
#include "ose.h"

using namespace AlgorithmTypes;

BBMgr_Skip_with_Check_image_ECC::~BBMgr_Skip_with_Check_image_ECC() {
  ose::dbgprintf("BBMgr_Skip_with_Check_image_ECC: dtor\n");
}

BadBlockMgr* BBMgr_Skip_with_Check_image_ECC::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Skip_with_Check_image_ECC>(params);
}

int BBMgr_Skip_with_Check_image_ECC::Block0FixedTranslate(BBMgr_Skip* s, u32 blk, u32* phys, u32 start) {
  if (blk != 0) return s->BBMgr_Skip::BlockNumTranslate(blk, phys, start);
  for (int i = 0; i < MAX_SOCKET_NUM; ++i) phys[i] = 0;
  return 0;
}

int BBMgr_Skip_with_Check_image_ECC::BlockNumTranslate(u32 blk, u32* phys, u32 start) {
  return Block0FixedTranslate(this, blk, phys, start);
}

// The default checks without the one of block 0: a listed block 0 is passed
// over by the required-good-area test too.
int BBMgr_Skip_with_Check_image_ECC::BadBlocksReadNotify() { return CheckBadBlockLists(false); }

BBM_REGISTER_SCHEME("Skip with Check image ECC", 0xFE, "..\\BBMgr_Skip_with_Check_image_ECC",
                    &BBMgr_Skip_with_Check_image_ECC::Construct)
