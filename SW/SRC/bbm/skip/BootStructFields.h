// Fields of the boot and parameter structures that the top-of-device skip
// schemes patch per socket: little-endian words at 52 (a block number) and 68
// (the socket's bad-block count), and sixteen entries of a tag word followed by
// a block word, 48 bytes apart, entries 9 to 15 moved on by a layout shift.
#pragma once
#include "ByteOrder.h"
#include "lm_types.h"

namespace boot_struct {

constexpr u32 kBlockField = 52;
constexpr u32 kCountField = 68;
constexpr u32 kEntries = 16;
constexpr u32 kUnusedTag = 255;

inline u32 EntryBlockOffset(u32 j, u32 shift) { return 104 + 48 * j + (j >= 9 ? shift : 0); }
inline u32 EntryTagOffset(u32 j, u32 shift) { return EntryBlockOffset(j, shift) - 4; }

inline u32 EntryBlock(const u8* s, u32 j, u32 shift) { return bo::GetLE32(s + EntryBlockOffset(j, shift)); }
inline u32 EntryTag(const u8* s, u32 j, u32 shift) { return bo::GetLE32(s + EntryTagOffset(j, shift)); }
inline void SetEntryBlock(u8* s, u32 j, u32 shift, u32 v) { bo::PutLE32(s + EntryBlockOffset(j, shift), v); }

inline void PatchHeader(u8* s, u32 block, u32 bad_count) {
  bo::PutLE32(s + kBlockField, block);
  bo::PutLE32(s + kCountField, bad_count);
}

}  // namespace boot_struct
