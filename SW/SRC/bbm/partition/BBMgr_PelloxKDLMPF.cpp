#include "bbm/partition/BBMgr_PelloxKDLMPF.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Pellox Multiple Partition style", 0x9A, "..\\BBMgr_PelloxKDLMPF", &BBMgr_PelloxKDLMPF::Construct)

const MPFModel::Variant BBMgr_PelloxKDLMPF::kVariant = {
    .file = kSchemeFile, .shortage_fmt = MPFVariant::kSktShortage, .marks = &mark_list::kPartitionMarks};

BBMgr_PelloxKDLMPF::~BBMgr_PelloxKDLMPF() { ose::dbgprintf("BBMgr_PelloxKDLMPF: dtor\n"); }

BadBlockMgr* BBMgr_PelloxKDLMPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_PelloxKDLMPF>(params); }

