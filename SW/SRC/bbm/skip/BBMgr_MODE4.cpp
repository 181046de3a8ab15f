#include "bbm/skip/BBMgr_MODE4.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Vornetic Mode4 style", 0x35, "..\\BBMgr_MODE4", &BBMgr_MODE4::Construct)

namespace {
const TablePageSkip::Format kFormat = {.signature = "NAND128MMODE4",
                                       .wide_count = false,
                                       .list_at = 19,
                                       .table_in_last_image_block = false,
                                       .file = kSchemeFile};
}

BBMgr_MODE4::~BBMgr_MODE4() { ose::dbgprintf("BBMgr_MODE4: dtor\n"); }

BadBlockMgr* BBMgr_MODE4::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MODE4>(params); }

const TablePageSkip::Format& BBMgr_MODE4::TableFormat() const { return kFormat; }
