#include "bbm/reserved/BBMgr_BootRom.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Boot Rom", 0xE1, "..\\BBMgr_BootRom", &BBMgr_BootRom::Construct)

BBMgr_BootRom::~BBMgr_BootRom() { ose::dbgprintf("BBMgr_BootRom: dtor\n"); }
BadBlockMgr* BBMgr_BootRom::Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BBMgr_BootRom>(p); }
const char* BBMgr_BootRom::File() const { return kSchemeFile; }

void BBMgr_BootRom::Initialize() { InitializeArea(true); }
bool BBMgr_BootRom::CodeFits() { return BootRomCodeFits(); }
// Computed over the page as it stands, also on a 16-bit bus.
void BBMgr_BootRom::SpareCode(unsigned char* page) { BootRomCode(page, false); }
