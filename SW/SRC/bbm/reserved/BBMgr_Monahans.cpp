#include "bbm/reserved/BBMgr_Monahans.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Monahans BBM", 0x6C, "..\\BBMgr_Monahans", &BBMgr_Monahans::Construct)

BBMgr_Monahans::~BBMgr_Monahans() { ose::dbgprintf("BBMgr_Monahans: dtor\n"); }
BadBlockMgr* BBMgr_Monahans::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_Monahans>(p); }
const char* BBMgr_Monahans::File() const { return kSchemeFile; }

void BBMgr_Monahans::Initialize() { InitializeArea(false); }
