#include "bbm/skip/BBMgr_MarvellMPF.h"

#include "bbm/BadBlockMarkList.h"
#include "ose.h"

namespace {
const char kFile[] = "..\\BBMgr_MarvellMPF";
}

const MPFModel::Variant MarvellMPF::kVariant = {
    kFile, "MMP Partition %d Start", "MMP Partition %d End", "MMP Partition %d Length", 16,
    "Not enough blocks in partition %d on SKT %d \n", ANNOUNCE_GAPS,
};


MarvellMPF::~MarvellMPF() { ose::dbgprintf("MarvellMPF: dtor\n"); }

BadBlockMgr* MarvellMPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<MarvellMPF>(params); }

void MarvellMPF::BuildSpecialBBmark() {
  if (m_pSpecialBBmark) return;
  // Sized for a 224-byte spare area on an 8-bit bus, whatever the width.
  constexpr u32 kEntries = 225;
  u16 codes[kEntries] = {};
  if (m_dev_word_size == 1) {
    codes[0] = codes[90] = SPECIAL_BBMARK_LOW_GOOD;
    codes[224] = SPECIAL_BBMARK_END;
  } else if (m_dev_word_size == 2) {
    codes[0] = codes[45] = SPECIAL_BBMARK_WORD_GOOD;
    codes[112] = SPECIAL_BBMARK_END;
  } else {
    mark_list::RaiseWidthError(kFile, __LINE__);
    return;
  }
  m_pSpecialBBmark = mark_list::FixedList(m_flashapi_p, codes, kEntries, kEntries);
}

BBM_REGISTER_SCHEME("Marvell Multiple Partition style", 0x11B, "..\\BBMgr_MarvellMPF", &MarvellMPF::Construct)
