/*
 * Registers the scheme under identifier 0xBE and picks the 64-entry mark table through kVariant;
 * block mapping and page data stay those of MPFModel.
 */
#include "bbm/partition/BBMgr_VeltrinMPF.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Veltrin Multiple Partition style", 0xBE, "..\\BBMgr_VeltrinMPF", &BBMgr_VeltrinMPF::Construct)

const MPFModel::Variant BBMgr_VeltrinMPF::kVariant = {.file = kSchemeFile, .marks = &mark_list::kPartitionMarks64};

BBMgr_VeltrinMPF::~BBMgr_VeltrinMPF() { ose::dbgprintf("BBMgr_VeltrinMPF: dtor\n"); }

BadBlockMgr* BBMgr_VeltrinMPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_VeltrinMPF>(params); }

