// Explicit byte-order access to on-device structures and image structures.
// The target is big-endian; never cast a struct over a page buffer.
#pragma once
#include "lm_types.h"

namespace bo {

inline u16 GetBE16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
inline u32 GetBE32(const u8* p) {
  return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) |
         (static_cast<u32>(p[2]) << 8) | p[3];
}
inline u64 GetBE64(const u8* p) { return (static_cast<u64>(GetBE32(p)) << 32) | GetBE32(p + 4); }
inline void PutBE16(u8* p, u16 v) { p[0] = static_cast<u8>(v >> 8); p[1] = static_cast<u8>(v); }
inline void PutBE32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v >> 24); p[1] = static_cast<u8>(v >> 16);
  p[2] = static_cast<u8>(v >> 8);  p[3] = static_cast<u8>(v);
}
inline void PutBE64(u8* p, u64 v) { PutBE32(p, static_cast<u32>(v >> 32)); PutBE32(p + 4, static_cast<u32>(v)); }

inline u16 GetLE16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
inline u32 GetLE32(const u8* p) {
  return p[0] | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}
inline u64 GetLE64(const u8* p) { return GetLE32(p) | (static_cast<u64>(GetLE32(p + 4)) << 32); }
inline void PutLE16(u8* p, u16 v) { p[0] = static_cast<u8>(v); p[1] = static_cast<u8>(v >> 8); }
inline void PutLE32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);       p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16); p[3] = static_cast<u8>(v >> 24);
}
inline void PutLE64(u8* p, u64 v) { PutLE32(p, static_cast<u32>(v)); PutLE32(p + 4, static_cast<u32>(v >> 32)); }

}  // namespace bo
