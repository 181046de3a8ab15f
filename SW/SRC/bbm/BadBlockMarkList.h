// Special bad-block-mark code lists handed to the engine's scan: one code per
// spare-area bus word, ended by SPECIAL_BBMARK_END. A scheme describes its list
// by one MarkLayout record and builds it with BuildMarkList; the lists live in
// host memory.
#pragma once
#include "DevTables.h"
#include "ProgAPI.h"

class BadBlockMgr;

namespace mark_list {

// Entry of a mark position that stands for the user's position (the user rule).
constexpr u16 kUserEntry = 0xFFFF;
// Code of a mark position that stands for the mask rule's code.
constexpr u16 kMaskCode = 0xFFFF;
// End entry "the last entry of the list".
constexpr u32 kLastEntry = 0xFFFFFFFFu;

enum MarkWhen : u8 {
  kAlways = 0,
  kSmallPage = 1,  // only with 512 main-area bytes
  kLargePage = 2,  // only with other main-area sizes
};

// One code at one entry; entries on or past the end entry are not placed.
struct MarkAt {
  u16 entry;  // or kUserEntry
  u16 code;   // or kMaskCode
  u8 when;
};

// The positions and codes of one bus width, placed in this order.
struct BusMarks {
  bool supported = true;  // false: error 553 for this width, as for any other
  const MarkAt* marks = nullptr;
  u32 n = 0;
  // Where SPECIAL_BBMARK_END stands (kLastEntry: the last entry); never past
  // the last spare-area word, the last code the scan takes.
  u32 end_entry = kLastEntry;
};

enum LengthRule : u8 {
  kFixedLength = 0,  // MarkLayout::entries
  kSpareWords = 1,   // m_spare_sz
  kSpareBytes = 2,   // m_spare_sz x bus bytes
};

enum UserRule : u8 {
  kNoUser = 0,
  // "Special BB Mark Valid", "Bad Block Marker Offset", "Bad Block Mark Masks"
  // through the host (each 0 when absent): the user position exists while the
  // mark is valid; the mask code is LOW_GOOD (masks 1) or HIGH_GOOD (masks 2)
  // while it is valid, else WORD_GOOD. A position on or after the end entry is
  // not placed; one outside the list is refused (553 "Parameter out of range: ...").
  kValidOffsetMasks = 1,
  // "Bad Block Marker Offset" through SFValueGetPrivate (absent: 0) and "Bad
  // Block Mark Masks" through the host (absent: 0): the user position always;
  // one outside the list is refused (553 "Parameter out of range: ...") and not
  // placed; the mask code is WORD_GOOD, LOW_GOOD or HIGH_GOOD for masks 0, 1, 2
  // and none (nothing placed) for any other value.
  kOffsetMasks = 2,
  // "BB Mark position" through the host: the user position when present (the
  // list's default positions stand for it when absent), halved on a 16-bit bus.
  // Positions past the list are not placed.
  kMarkPositionHalved = 3,
  // The same, the position taken as given on either bus.
  kMarkPosition = 4,
};

enum WidthRule : u8 {
  kKeepList = 0,     // another bus width: 553 after the list was made; it stays all SKIP
  kDropList = 1,     // the same, then the list is given back (none)
  kCheckFirst = 2,   // the width is checked first: 553 and no list is made
};

// A layout names its length and buses and what it changes of these defaults.
struct MarkLayout {
  LengthRule length;
  u32 entries = 0;  // kFixedLength only
  BusMarks byte_bus;
  BusMarks word_bus;
  UserRule user = kNoUser;
  WidthRule other_width = kKeepList;
};

// The list `layout` describes for scheme s, from the host's memory: all SKIP,
// the bus's codes in order, END at the bus's end entry. Host calls in this
// order: the width check (kCheckFirst), MemAlloc, the user rule's settings.
// Errors carry `file`. Null without host memory, with no entries, or by the
// width rule.
u16* BuildMarkList(BadBlockMgr& s, const MarkLayout& layout, const char* file);

}  // namespace mark_list

namespace mark_list {
// The 7-entry list of the generic partition model: words 0 and 5 on either bus.
extern const MarkLayout kWords0And5;
// 64 entries whatever the spare size: the factory-mark word (and word 5 on
// small pages), and the user's position while "Special BB Mark Valid" is set.
extern const MarkLayout kValidUserMark64;
}  // namespace mark_list
