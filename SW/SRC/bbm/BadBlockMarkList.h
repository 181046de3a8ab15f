// Special bad-block-mark code lists handed to the engine's scan: one code per
// spare-area bus word, ended by SPECIAL_BBMARK_END. Shared by every scheme that
// builds such a list; the lists live in host memory.
#pragma once
#include "DevTables.h"
#include "ProgAPI.h"

namespace mark_list {

// The user's extra mark position: "Special BB Mark Valid", "Bad Block Marker
// Offset" and "Bad Block Mark Masks", each 0 when absent.
struct UserMark {
  u32 valid;
  u32 offset;
  u32 masks;
};
UserMark ReadUserMark(FlashProgAPI* host);

// A list of `entries` codes from the host: all SKIP, the last one END.
// Null when the host has no memory or entries is 0.
u16* AllocList(FlashProgAPI* host, u32 entries);
// A list of `entries` codes from the host holding `codes` (n of them) from
// entry 0 on, SKIP after them. Null when the host has no memory.
u16* FixedList(FlashProgAPI* host, const u16* codes, u32 n, u32 entries);

// The partition model's fill of a list of `entries` codes: the factory-mark
// word (and word 5 on small pages) plus the user's position, by bus width.
// A position on or past the end entry is not applied. False (error 553 raised
// with `file`) for a bus neither 8 nor 16 bits wide; the list is then unchanged.
bool FillModelList(u16* list, u32 entries, u32 word_size, u32 page_size, const UserMark& user, const char* file);

// The 7-entry list of the generic partition model: words 0 and 5 on either bus.
// Null with error 553 raised (with `file`) for a bus neither 8 nor 16 bits wide.
u16* GenericList(FlashProgAPI* host, u32 word_size, const char* file);

// Error 553 for a bus neither 8 nor 16 bits wide.
void RaiseWidthError(const char* file, u16 line);

}  // namespace mark_list
