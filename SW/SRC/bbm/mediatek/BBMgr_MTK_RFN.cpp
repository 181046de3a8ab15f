/*
 * Registers a factory for this scheme and leaves the bad-block and page work to the shared
 * MTKRfnModel base class.
 */
#include "bbm/mediatek/BBMgr_MTK_RFN.h"

#include "ose.h"

BBM_REGISTER_SCHEME("MTK RFN/TB4/DU7 Style", 0xB2, "..\\BBMgr_MTK_RFN", &BBMgr_MTK_RFN::Construct)

BBMgr_MTK_RFN::~BBMgr_MTK_RFN() { ose::dbgprintf("BBMgr_MTK_RFN: dtor\n"); }

BadBlockMgr* BBMgr_MTK_RFN::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_MTK_RFN>(params); }

const char* BBMgr_MTK_RFN::File() const { return kSchemeFile; }
