#include "bbm/reserved/BBMgr_Datalight_v33.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Datalight FlashFX Pro 3.3", 0xCE, "..\\BBMgr_Datalight_v33", &BBMgrDatalight_v33::Construct)

namespace {
const FlashFXHeaderVariant kV33 = {.bad_per_1024 = 24, .header_from_end = 2, .upper_takes_header = false};
}  // namespace

BBMgrDatalight_v33::~BBMgrDatalight_v33() { ose::dbgprintf("BBMgrDatalight_v33: dtor\n"); }

BadBlockMgr* BBMgrDatalight_v33::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgrDatalight_v33>(params); }

void BBMgrDatalight_v33::AfterPlacement() { SetUp(kV33, kSchemeFile); }
