/*
 * Turns a constant MarkLayout record into a list of 16-bit mark codes in host memory.
 * BuildMarkList picks the record for the bus width, sizes and allocates the list, reads the user
 * settings through ReadUser, fills everything with SKIP, sets the END code and then places the
 * marks in front of it. A list that is returned belongs to the caller, and a null return means
 * there is none. The layouts at the bottom are the data that drives this.
 */
#include "bbm/BadBlockMarkList.h"

#include <cstdio>

#include "bbm/BadBlockMgr.h"

namespace mark_list {

namespace {

const char kWidthError[] = "device data width specified niether 16 nor 8!?";
const char kOffsetSetting[] = "Bad Block Marker Offset";

struct User {
  bool has_pos;
  u32 pos;
  u16 mask_code;  // 0: none
};

User ReadUser(BadBlockMgr& s, UserRule rule, const char* file) {
  User u{false, 0, SPECIAL_BBMARK_WORD_GOOD};
  FlashProgAPI* host = s.m_flashapi_p;
  u32 valid = 0, offset = 0, masks = 0;
  switch (rule) {
    case kNoUser:
      break;
    case kValidOffsetMasks:
      if (!host->SFValueGet("Special BB Mark Valid", &valid)) valid = 0;
      if (!host->SFValueGet(kOffsetSetting, &offset)) offset = 0;
      if (!host->SFValueGet("Bad Block Mark Masks", &masks)) masks = 0;
      u.has_pos = valid != 0;
      u.pos = offset;
      // Other mask values, or a mark that is not valid, keep the WORD_GOOD code set at the top.
      if (valid && masks == 1) u.mask_code = SPECIAL_BBMARK_LOW_GOOD;
      if (valid && masks == 2) u.mask_code = SPECIAL_BBMARK_HIGH_GOOD;
      break;
    case kOffsetMasks:
      if (!s.SFValueGetPrivate(kOffsetSetting, &offset, __LINE__, file)) offset = 0;
      if (!host->SFValueGet("Bad Block Mark Masks", &masks)) masks = 0;
      u.has_pos = true;
      u.pos = offset;
      // Code 0 for an unknown mask value makes BuildMarkList pass over the mask-coded marks
      // instead of placing a wrong code.
      u.mask_code = masks == 0   ? u16{SPECIAL_BBMARK_WORD_GOOD}
                    : masks == 1 ? u16{SPECIAL_BBMARK_LOW_GOOD}
                    : masks == 2 ? u16{SPECIAL_BBMARK_HIGH_GOOD}
                                 : u16{0};
      break;
    case kMarkPositionHalved:
    case kMarkPosition:
      u.has_pos = host->SFValueGet("BB Mark position", &offset);
      // Halving turns a byte position into a word index on a 16-bit bus: position 10 becomes entry
      // 5.
      u.pos = rule == kMarkPositionHalved && s.m_dev_word_size == 2 ? offset / 2 : offset;
      break;
  }
  return u;
}

}  // namespace

u16* BuildMarkList(BadBlockMgr& s, const MarkLayout& layout, const char* file) {
  const BusMarks* bus = s.m_dev_word_size == 1 ? &layout.byte_bus : s.m_dev_word_size == 2 ? &layout.word_bus : nullptr;
  const bool width_ok = bus && bus->supported;
  if (!width_ok && layout.other_width == kCheckFirst) {
    bbm_err::Raise(file, bbm_err::kParameter, __LINE__, kWidthError);
    return nullptr;
  }
  u32 entries = layout.entries;
  if (layout.length == kSpareWords) entries = s.m_spare_sz;
  if (layout.length == kSpareBytes) entries = s.m_spare_sz * s.m_dev_word_size;
  // Each code takes two bytes. The settings are read next even when this gives null, which keeps
  // the order of host calls the same.
  u16* list = entries ? static_cast<u16*>(s.m_flashapi_p->MemAlloc(entries * 2)) : nullptr;
  const User user = ReadUser(s, layout.user, file);
  if (!list) return nullptr;
  for (u32 k = 0; k < entries; ++k) list[k] = SPECIAL_BBMARK_SKIP;
  u32 end = entries - 1;
  // kLastEntry is larger than any list, so it fails this test and leaves the end on the last
  // entry.
  if (width_ok && bus->end_entry < entries) end = bus->end_entry;
  // The scan takes one code per spare-area word: the end stands among them.
  if (s.m_spare_sz && end >= s.m_spare_sz) end = s.m_spare_sz - 1;
  list[end] = SPECIAL_BBMARK_END;
  bool user_ok = user.has_pos;
  // A "Bad Block Marker Offset" indexes the list only inside it; a "BB Mark
  // position" past the list is simply not placed.
  const bool offset_rule = layout.user == kValidOffsetMasks || layout.user == kOffsetMasks;
  // This tests against the list length, not the end entry. With 64 entries and 16 spare words the
  // end is 15, so position 20 is accepted here and then silently left out below, while 64 is
  // refused.
  if (user_ok && offset_rule && user.pos >= entries) {
    char msg[80];
    std::snprintf(msg, sizeof msg, "Parameter out of range: %s ", kOffsetSetting);
    bbm_err::Raise(file, bbm_err::kParameter, __LINE__, msg);
    user_ok = false;
  }
  if (!width_ok) {
    bbm_err::Raise(file, bbm_err::kParameter, __LINE__, kWidthError);
    if (layout.other_width == kDropList) {
      s.m_flashapi_p->MemFree(list);
      return nullptr;
    }
    return list;
  }
  // The page size counts bus words, so 512 bytes are 512 words on an 8-bit bus and 256 on a 16-bit
  // bus.
  const bool small = s.m_page_size * s.m_dev_word_size == 512;
  for (u32 k = 0; k < bus->n; ++k) {
    // Marks are applied in order, so when two fall on the same entry the later one stands.
    const MarkAt& m = bus->marks[k];
    if (m.when == kSmallPage && !small) continue;
    if (m.when == kLargePage && small) continue;
    const u16 code = m.code == kMaskCode ? user.mask_code : m.code;
    if (m.code == kMaskCode && code == 0) continue;
    if (m.entry == kUserEntry && !user_ok) continue;
    const u32 at = m.entry == kUserEntry ? user.pos : m.entry;
    // Only entries before the end entry: the end code stays where it is.
    if (at < end) list[at] = code;
  }
  return list;
}

}  // namespace mark_list

namespace mark_list {
namespace {
const MarkAt kGenericByte[] = {{0, SPECIAL_BBMARK_LOW_GOOD, kAlways}, {5, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkAt kGenericWord[] = {{0, SPECIAL_BBMARK_WORD_GOOD, kAlways}, {5, SPECIAL_BBMARK_WORD_GOOD, kAlways}};
}  // namespace
const MarkLayout kWords0And5 = {.length = kFixedLength,
                                .entries = 7,
                                .byte_bus = {.marks = kGenericByte, .n = 2},
                                .word_bus = {.marks = kGenericWord, .n = 2},
                                .other_width = kCheckFirst};

namespace {
const MarkAt kUserByte[] = {{0, SPECIAL_BBMARK_LOW_GOOD, kAlways},
                            {5, SPECIAL_BBMARK_LOW_GOOD, kSmallPage},
                            {kUserEntry, SPECIAL_BBMARK_LOW_GOOD, kAlways}};
const MarkAt kUserWord[] = {{0, kMaskCode, kAlways}, {5, kMaskCode, kSmallPage}, {kUserEntry, kMaskCode, kAlways}};
}  // namespace
// With no valid user mark the mask code is WORD_GOOD, so on a 16-bit bus entry 0 is still marked
// and the user's entry is left out.
const MarkLayout kValidUserMark64 = {.length = kFixedLength,
                                     .entries = 64,
                                     .byte_bus = {.marks = kUserByte, .n = 3},
                                     .word_bus = {.marks = kUserWord, .n = 3},
                                     .user = kValidOffsetMasks};
}  // namespace mark_list
