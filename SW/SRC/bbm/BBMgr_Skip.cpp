/*
 * Registers plain skipping under id 0x1; SkipScheme does the placement and File supplies this
 * scheme's text for errors.
 */
#include "bbm/BBMgr_Skip.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Skip Bad Blocks", 0x1, "..\\BBMgr_Skip", &BBMgr_Skip::Construct)

BBMgr_Skip::~BBMgr_Skip() { ose::dbgprintf("BBMgr_Skip: dtor\n"); }

BadBlockMgr* BBMgr_Skip::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip>(params); }

const char* BBMgr_Skip::File() const { return kSchemeFile; }
