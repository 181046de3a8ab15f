#include "bbm/skip/BBMgr_MODE5.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Vornetic Mode5 style", 0x48, "..\\BBMgr_MODE5", &BBMgr_MODE5::Construct)

namespace {
const TablePageSkip::Format kFormat = {.signature = "NAND002GMODE5",
                                       .wide_count = true,
                                       .list_at = 20,
                                       .table_in_last_image_block = true,
                                       .file = kSchemeFile};
}

BBMgr_MODE5::~BBMgr_MODE5() { ose::dbgprintf("BBMgr_MODE5: dtor\n"); }

BadBlockMgr* BBMgr_MODE5::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MODE5>(params); }

const TablePageSkip::Format& BBMgr_MODE5::TableFormat() const { return kFormat; }
