#include "bbm/skip/BBMgr_Ship_With_Segger_Emfile.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip with Segger Emfile", 0x13D, "..\\BBMgr_Ship_With_Segger_Emfile",
                    &BBMgr_Ship_With_Segger_Emfile::Construct)

BBMgr_Ship_With_Segger_Emfile::~BBMgr_Ship_With_Segger_Emfile() {
  ose::dbgprintf("BBMgr_Ship_With_Segger_Emfile: dtor\n");
}

BadBlockMgr* BBMgr_Ship_With_Segger_Emfile::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_Ship_With_Segger_Emfile>(params);
}

void BBMgr_Ship_With_Segger_Emfile::AfterPlacement() { ose::dbgprintf("BBMgr_Ship_With_Segger_Emfile: Ctor\n"); }

int BBMgr_Ship_With_Segger_Emfile::BlockNumTranslate(u32 blk, u32* phys) {
  return BadBlockMgr::BlockNumTranslate_Skip(blk, phys, 0);
}
