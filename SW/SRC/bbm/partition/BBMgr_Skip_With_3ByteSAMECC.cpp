#include "bbm/partition/BBMgr_Skip_With_3ByteSAMECC.h"

#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Skip_With_3ByteSAMECC";
}

const MPFModel::Variant BBMgr_Skip_With_3ByteSAMECC::kVariant = {
    kFile, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 16,
    "Not enough blocks in partition %d on SKT %d \n", ANNOUNCE_GAPS,
};

BBMgr_Skip_With_3ByteSAMECC::~BBMgr_Skip_With_3ByteSAMECC() { ose::dbgprintf("BBMgr_Skip_With_3ByteSAMECC: dtor\n"); }

BadBlockMgr* BBMgr_Skip_With_3ByteSAMECC::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Skip_With_3ByteSAMECC>(params); }

void BBMgr_Skip_With_3ByteSAMECC::BuildSpecialBBmark() { BuildModelMarkList(m_spare_sz * m_dev_word_size); }

BBM_REGISTER_SCHEME("Skip With 3ByteSAMECC", 0x127, "..\\BBMgr_Skip_With_3ByteSAMECC", &BBMgr_Skip_With_3ByteSAMECC::Construct)
