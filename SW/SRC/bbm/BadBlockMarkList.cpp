#include "bbm/BadBlockMarkList.h"

#include "LM_Phapi.h"

namespace mark_list {

namespace {
const char kWidthError[] = "device data width specified niether 16 nor 8!?";
}

void RaiseWidthError(const char* file, u16 line) { LM_Phapi::ExcErrorMsg(553, line, file, kWidthError); }

UserMark ReadUserMark(FlashProgAPI* host) {
  UserMark m{0, 0, 0};
  if (!host->SFValueGet("Special BB Mark Valid", &m.valid)) m.valid = 0;
  if (!host->SFValueGet("Bad Block Marker Offset", &m.offset)) m.offset = 0;
  if (!host->SFValueGet("Bad Block Mark Masks", &m.masks)) m.masks = 0;
  return m;
}

u16* AllocList(FlashProgAPI* host, u32 entries) {
  if (entries == 0) return nullptr;
  u16* list = static_cast<u16*>(host->MemAlloc(entries * 2));
  if (!list) return nullptr;
  for (u32 k = 0; k < entries; ++k) list[k] = SPECIAL_BBMARK_SKIP;
  list[entries - 1] = SPECIAL_BBMARK_END;
  return list;
}

u16* FixedList(FlashProgAPI* host, const u16* codes, u32 n, u32 entries) {
  if (entries == 0 || n > entries) return nullptr;
  u16* list = static_cast<u16*>(host->MemAlloc(entries * 2));
  if (!list) return nullptr;
  for (u32 k = 0; k < entries; ++k) list[k] = k < n ? codes[k] : static_cast<u16>(SPECIAL_BBMARK_SKIP);
  return list;
}

bool FillModelList(u16* list, u32 entries, u32 word_size, u32 page_size, const UserMark& user, const char* file) {
  // Entries below the end entry only: the end code stays where it is.
  auto set = [&](u32 k, u16 code) {
    if (k + 1 < entries) list[k] = code;
  };
  if (word_size == 1) {
    set(0, SPECIAL_BBMARK_LOW_GOOD);
    if (page_size == 512) set(5, SPECIAL_BBMARK_LOW_GOOD);
    if (user.valid) set(user.offset, SPECIAL_BBMARK_LOW_GOOD);
    return true;
  }
  if (word_size == 2) {
    const bool small = page_size == 256;
    set(0, SPECIAL_BBMARK_WORD_GOOD);
    if (small) set(5, SPECIAL_BBMARK_WORD_GOOD);
    if (user.valid) {
      set(user.offset, SPECIAL_BBMARK_WORD_GOOD);
      u16 half = SPECIAL_BBMARK_WORD_GOOD;
      if (user.masks == 1) half = SPECIAL_BBMARK_LOW_GOOD;
      if (user.masks == 2) half = SPECIAL_BBMARK_HIGH_GOOD;
      if (half != SPECIAL_BBMARK_WORD_GOOD) {
        set(user.offset, half);
        set(0, half);
        if (small) set(5, half);
      }
    }
    return true;
  }
  RaiseWidthError(file, __LINE__);
  return false;
}

u16* GenericList(FlashProgAPI* host, u32 word_size, const char* file) {
  static const u16 kByteBus[7] = {SPECIAL_BBMARK_LOW_GOOD, 0, 0, 0, 0, SPECIAL_BBMARK_LOW_GOOD, SPECIAL_BBMARK_END};
  static const u16 kWordBus[7] = {SPECIAL_BBMARK_WORD_GOOD, 0, 0, 0, 0, SPECIAL_BBMARK_WORD_GOOD, SPECIAL_BBMARK_END};
  if (word_size == 1) return FixedList(host, kByteBus, 7, 7);
  if (word_size == 2) return FixedList(host, kWordBus, 7, 7);
  RaiseWidthError(file, __LINE__);
  return nullptr;
}

}  // namespace mark_list
