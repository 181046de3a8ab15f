#include "bbm/reserved/BBMgr_Monahans_with_BCH_ECC.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Monahans with BCH ECC", 0xF8, "..\\BBMgr_Monahans_with_BCH_ECC", &BBMgr_Monahans_with_BCH_ECC::Construct)

BBMgr_Monahans_with_BCH_ECC::~BBMgr_Monahans_with_BCH_ECC() { ose::dbgprintf("BBMgr_Monahans: dtor\n"); }
BadBlockMgr* BBMgr_Monahans_with_BCH_ECC::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_Monahans_with_BCH_ECC>(p); }
const char* BBMgr_Monahans_with_BCH_ECC::File() const { return kSchemeFile; }

void BBMgr_Monahans_with_BCH_ECC::Initialize() { InitializeArea(false); }
bool BBMgr_Monahans_with_BCH_ECC::CodeFits() { return BootRomCodeFits(); }
// On a 16-bit bus the code covers all 2080 bytes of the byte-swapped page.
void BBMgr_Monahans_with_BCH_ECC::SpareCode(unsigned char* page) { BootRomCode(page, true); }
