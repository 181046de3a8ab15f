#include "bbm/partition/BBMgr_InfinionMPF.h"

#include "bbm/BadBlockMarkList.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_InfinionMPF";
}

const MPFModel::Variant BBMgr_InfinionMPF::kVariant = {
    kFile, "IMP Partition %d Start", "IMP Partition %d End", "IMP Partition %d Length", 16,
    "Not enough blocks in partition %d on DUT%d \n", ANNOUNCE_GAPS,
};

BBMgr_InfinionMPF::~BBMgr_InfinionMPF() { ose::dbgprintf("BBMgr_InfinionMPF: dtor\n"); }

BadBlockMgr* BBMgr_InfinionMPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_InfinionMPF>(params); }

void BBMgr_InfinionMPF::BuildSpecialBBmark() {
  if (m_pSpecialBBmark) return;
  constexpr u32 kEntries = 55;
  u16 codes[kEntries] = {};
  if (m_dev_word_size == 1) {
    codes[0] = codes[52] = codes[53] = SPECIAL_BBMARK_LOW_GOOD;
    codes[54] = SPECIAL_BBMARK_END;
  } else if (m_dev_word_size == 2) {
    codes[0] = codes[26] = codes[27] = SPECIAL_BBMARK_WORD_GOOD;
    codes[28] = SPECIAL_BBMARK_END;
  } else {
    mark_list::RaiseWidthError(kFile, __LINE__);
    return;
  }
  // Without host memory there is no list: the engine's default mark test applies.
  m_pSpecialBBmark = mark_list::FixedList(m_flashapi_p, codes, kEntries, kEntries);
}

BBM_REGISTER_SCHEME("Infinion Multiple Partitions style", 0x88, "..\\BBMgr_InfinionMPF", &BBMgr_InfinionMPF::Construct)
