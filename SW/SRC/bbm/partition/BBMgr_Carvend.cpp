#include "bbm/partition/BBMgr_Carvend.h"

#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Carvend";
}

const MPFModel::Variant BBMgr_Carvend::kVariant = {
    kFile, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 256,
    "Not enough blocks in partition %d on SKT %d \n", ANNOUNCE_GAPS,
};

BBMgr_Carvend::~BBMgr_Carvend() { ose::dbgprintf("BBMgr_Carvend: dtor\n"); }

BadBlockMgr* BBMgr_Carvend::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Carvend>(params); }

void BBMgr_Carvend::BuildSpecialBBmark() { BuildModelMarkList(m_spare_sz * m_dev_word_size); }

BBM_REGISTER_SCHEME("BBM_Carvend", 0x109, "..\\BBMgr_Carvend", &BBMgr_Carvend::Construct)
