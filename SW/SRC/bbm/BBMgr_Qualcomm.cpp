/*
 * Registers a skip-style scheme under id 0x6 that takes its block placement from BBMgr_Skip and
 * ignores new image data notices.
 */
#include "bbm/BBMgr_Qualcomm.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Qualcomm MSM6100 style", 0x6, "..\\BBMgr_Qualcomm", &BBMgr_Qualcomm::Construct)

BBMgr_Qualcomm::~BBMgr_Qualcomm() { ose::dbgprintf("BBMgr_Qualcomm: dtor\n"); }

BadBlockMgr* BBMgr_Qualcomm::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Qualcomm>(params); }

void BBMgr_Qualcomm::NewImageDataNotify() {}
