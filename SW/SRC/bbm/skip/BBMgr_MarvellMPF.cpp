#include "bbm/skip/BBMgr_MarvellMPF.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Marvell Multiple Partition style", 0x11B, "..\\BBMgr_MarvellMPF", &MarvellMPF::Construct)

namespace {
using namespace mark_list;
// Sized for a 224-byte spare area on an 8-bit bus, whatever the width.
const MarkAt kByteMarks[] = {{0, SPECIAL_BBMARK_LOW_GOOD, kAlways}, {90, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkAt kWordMarks[] = {{0, SPECIAL_BBMARK_WORD_GOOD, kAlways}, {45, SPECIAL_BBMARK_WORD_GOOD, kAlways}};
const MarkLayout kMarks = {.length = kFixedLength,
                           .entries = 225,
                           .byte_bus = {.marks = kByteMarks, .n = 2, .end_entry = 224},
                           .word_bus = {.marks = kWordMarks, .n = 2, .end_entry = 112},
                           .other_width = kCheckFirst};
}  // namespace

const MPFModel::Variant MarvellMPF::kVariant = {.file = kSchemeFile,
                                                .start_fmt = "MMP Partition %d Start",
                                                .end_fmt = "MMP Partition %d End",
                                                .length_fmt = "MMP Partition %d Length",
                                                .shortage_fmt = MPFVariant::kSktShortage,
                                                .marks = &kMarks};

MarvellMPF::~MarvellMPF() { ose::dbgprintf("MarvellMPF: dtor\n"); }

BadBlockMgr* MarvellMPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<MarvellMPF>(params); }
