#include "bbm/skip/BBMgr_MODE4.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Vornetic Mode4 style", 0x35, "..\\BBMgr_MODE4", &BBMgr_MODE4::Construct)

namespace {
const TablePageSkip::Format kFormat = {"NAND128MMODE4", false, 19, false, kSchemeFile};
}

BBMgr_MODE4::~BBMgr_MODE4() { ose::dbgprintf("BBMgr_MODE4: dtor\n"); }

BadBlockMgr* BBMgr_MODE4::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MODE4>(params); }

const TablePageSkip::Format& BBMgr_MODE4::TableFormat() const { return kFormat; }
