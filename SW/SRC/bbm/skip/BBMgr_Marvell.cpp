#include "bbm/skip/BBMgr_Marvell.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Marvell File System", 0x69, "..\\BBMgr_Marvell", &BBMgr_Marvell::Construct)

const MPFModel::Variant BBMgr_Marvell::kVariant = {
    .file = kSchemeFile, .announce = ANNOUNCE_GAPS_NO_TAIL, .marks = &mark_list::kWords0And5};

BBMgr_Marvell::~BBMgr_Marvell() { ose::dbgprintf("BBMgr_Marvell: dtor\n"); }

BadBlockMgr* BBMgr_Marvell::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Marvell>(params); }
