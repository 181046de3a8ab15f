#include "bbm/skip/BBMgr_MarvellMPF.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Marvell Multiple Partition style", 0x11B, "..\\BBMgr_MarvellMPF", &MarvellMPF::Construct)

namespace {
using namespace mark_list;
// Sized for a 224-byte spare area on an 8-bit bus, whatever the width.
const MarkAt kByteMarks[] = {{0, SPECIAL_BBMARK_LOW_GOOD, kAlways}, {90, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkAt kWordMarks[] = {{0, SPECIAL_BBMARK_WORD_GOOD, kAlways}, {45, SPECIAL_BBMARK_WORD_GOOD, kAlways}};
const MarkLayout kMarks = {
    kFixedLength, 225, {true, kByteMarks, 2, 224}, {true, kWordMarks, 2, 112}, kNoUser, kCheckFirst,
};
}  // namespace

const MPFModel::Variant MarvellMPF::kVariant = {
    kSchemeFile, "MMP Partition %d Start", "MMP Partition %d End", "MMP Partition %d Length", 16,
    "Not enough blocks in partition %d on SKT %d \n", ANNOUNCE_GAPS, &kMarks,
};

MarvellMPF::~MarvellMPF() { ose::dbgprintf("MarvellMPF: dtor\n"); }

BadBlockMgr* MarvellMPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<MarvellMPF>(params); }
