#include "bbm/partition/BBMgr_VeltrinMPF.h"

#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_VeltrinMPF";
}

const MPFModel::Variant BBMgr_VeltrinMPF::kVariant = {
    kFile, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 16,
    "Not enough blocks in partition %d on DUT%d \n", ANNOUNCE_GAPS,
};

BBMgr_VeltrinMPF::~BBMgr_VeltrinMPF() { ose::dbgprintf("BBMgr_VeltrinMPF: dtor\n"); }

BadBlockMgr* BBMgr_VeltrinMPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_VeltrinMPF>(params); }

void BBMgr_VeltrinMPF::BuildSpecialBBmark() { BuildModelMarkList(64); }

BBM_REGISTER_SCHEME("Veltrin Multiple Partition style", 0xBE, "..\\BBMgr_VeltrinMPF", &BBMgr_VeltrinMPF::Construct)
