#include "bbm/skip/BBMgr_Marvell.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Marvell File System", 0x69, "..\\BBMgr_Marvell", &BBMgr_Marvell::Construct)

const MPFModel::Variant BBMgr_Marvell::kVariant = {
    kSchemeFile, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 16,
    "Not enough blocks in partition %d on DUT%d \n", ANNOUNCE_GAPS_NO_TAIL, &mark_list::kWords0And5,
};

BBMgr_Marvell::~BBMgr_Marvell() { ose::dbgprintf("BBMgr_Marvell: dtor\n"); }

BadBlockMgr* BBMgr_Marvell::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Marvell>(params); }
