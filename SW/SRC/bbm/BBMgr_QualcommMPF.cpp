#include "bbm/BBMgr_QualcommMPF.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Qualcomm Multiple Partition style", 0x1A, "..\\BBMgr_QualcommMPF", &BBMgr_QualcommMPF::Construct)

namespace {
using namespace mark_list;
// The factory-mark word (and word 5 on small pages) plus the user's position;
// on a 16-bit bus the user's mask picks the half that carries the mark.
const MarkAt kByteMarks[] = {{0, SPECIAL_BBMARK_LOW_GOOD, kAlways},
                             {5, SPECIAL_BBMARK_LOW_GOOD, kSmallPage},
                             {kUserEntry, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkAt kWordMarks[] = {{0, kMaskCode, kAlways}, {5, kMaskCode, kSmallPage}, {kUserEntry, kMaskCode, kAlways}};
const MarkLayout kMarks = {
    kSpareBytes, 0, {true, kByteMarks, 3, kLastEntry}, {true, kWordMarks, 3, kLastEntry}, kValidOffsetMasks,
    kDropList,
};
}  // namespace

const MPFModel::Variant BBMgr_QualcommMPF::kVariant = {
    kSchemeFile, "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 16,
    "Not enough blocks in partition %d on SKT %d \n", ANNOUNCE_GAPS, &kMarks,
};

BBMgr_QualcommMPF::~BBMgr_QualcommMPF() { ose::dbgprintf("BBMgr_QualcommMPF: dtor\n"); }

BadBlockMgr* BBMgr_QualcommMPF::Construct(BB_SCHEME_PARAMS* params) {
  return PlaceScheme<BBMgr_QualcommMPF>(params);
}

void BBMgr_QualcommMPF::BuildSpecialBBmark() {
  const u32 main_bytes = m_page_size * m_dev_word_size;
  if (main_bytes != 512 && main_bytes != 2048 && main_bytes != 4096 && main_bytes != 8192) {
    SchemeRaise(bbm_err::kParameter, __LINE__, "Page Size is not supported");
    return;
  }
  MPFModel::BuildSpecialBBmark();
}
