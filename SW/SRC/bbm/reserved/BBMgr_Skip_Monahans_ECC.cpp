#include "bbm/reserved/BBMgr_Skip_Monahans_ECC.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip With Monahans ECC", 0xC0, "..\\BBMgr_Skip_Monahans_ECC", &BBMgr_Skip_Monahans_ECC::Construct)

BBMgr_Skip_Monahans_ECC::~BBMgr_Skip_Monahans_ECC() { ose::dbgprintf("BBMgr_Skip_Monahans_ECC: dtor\n"); }
BadBlockMgr* BBMgr_Skip_Monahans_ECC::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_Skip_Monahans_ECC>(p); }
const char* BBMgr_Skip_Monahans_ECC::File() const { return kSchemeFile; }
