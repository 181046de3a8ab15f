#include "bbm/skip/BBMgr_Marvell.h"

#include "bbm/BadBlockMarkList.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_Marvell";
}

const MPFModel::Variant BBMgr_Marvell::kVariant = {
    kFile, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 16,
    "Not enough blocks in partition %d on DUT%d \n", ANNOUNCE_GAPS_NO_TAIL,
};


BBMgr_Marvell::~BBMgr_Marvell() { ose::dbgprintf("BBMgr_Marvell: dtor\n"); }

BadBlockMgr* BBMgr_Marvell::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_Marvell>(params); }

void BBMgr_Marvell::BuildSpecialBBmark() {
  if (!m_pSpecialBBmark) m_pSpecialBBmark = mark_list::GenericList(m_flashapi_p, m_dev_word_size, kFile);
}

BBM_REGISTER_SCHEME("Marvell File System", 0x69, "..\\BBMgr_Marvell", &BBMgr_Marvell::Construct)
