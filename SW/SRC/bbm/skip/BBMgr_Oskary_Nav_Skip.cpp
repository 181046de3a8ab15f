#include "bbm/skip/BBMgr_Oskary_Nav_Skip.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Oskary Navigation Skip", 0x17, "..\\BBMgr_Oskary_Nav_Skip", &BBMgr_Oskary_Nav_Skip::Construct)

BBMgr_Oskary_Nav_Skip::~BBMgr_Oskary_Nav_Skip() { ose::dbgprintf("BBMgr_Oskary_Nav_Skip: dtor\n"); }

BadBlockMgr* BBMgr_Oskary_Nav_Skip::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Oskary_Nav_Skip>(params);
}

int BBMgr_Oskary_Nav_Skip::BlockNumTranslate(u32 blk, u32* phys) {
  return SkipTranslate(blk, phys, 0, kAllDuts, kSchemeFile, __LINE__);
}
