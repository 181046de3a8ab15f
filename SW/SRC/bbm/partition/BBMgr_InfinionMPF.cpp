#include "bbm/partition/BBMgr_InfinionMPF.h"

#include "ose.h"

BBM_REGISTER_SCHEME("Infinion Multiple Partitions style", 0x88, "..\\BBMgr_InfinionMPF", &BBMgr_InfinionMPF::Construct)

namespace {
using namespace mark_list;
// Spare bytes 0, 52 and 53 (words 0, 26 and 27), whatever the spare size; no
// mark settings. Another bus width: 553 and no list.
const MarkAt kByteMarks[] = {{0, SPECIAL_BBMARK_LOW_GOOD, kAlways},
                             {52, SPECIAL_BBMARK_LOW_GOOD, kAlways},
                             {53, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkAt kWordMarks[] = {{0, SPECIAL_BBMARK_WORD_GOOD, kAlways},
                             {26, SPECIAL_BBMARK_WORD_GOOD, kAlways},
                             {27, SPECIAL_BBMARK_WORD_GOOD, kAlways}};
const MarkLayout kInfinionMarks = {.length = kFixedLength,
                                   .entries = 55,
                                   .byte_bus = {.marks = kByteMarks, .n = 3, .end_entry = 54},
                                   .word_bus = {.marks = kWordMarks, .n = 3, .end_entry = 28},
                                   .other_width = kCheckFirst};
}  // namespace

const MPFModel::Variant BBMgr_InfinionMPF::kVariant = {.file = kSchemeFile,
                                                       .start_fmt = "IMP Partition %d Start",
                                                       .end_fmt = "IMP Partition %d End",
                                                       .length_fmt = "IMP Partition %d Length",
                                                       .marks = &kInfinionMarks};

BBMgr_InfinionMPF::~BBMgr_InfinionMPF() { ose::dbgprintf("BBMgr_InfinionMPF: dtor\n"); }

BadBlockMgr* BBMgr_InfinionMPF::Construct(BB_SCHEME_PARAMS* params) { return PlaceScheme<BBMgr_InfinionMPF>(params); }
