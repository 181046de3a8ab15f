#include "FakeBus.h"

#include <cstring>

#include "HwAccess.h"

namespace {
std::map<u32, u32> g_mem;  // 32-bit cells by aligned address
std::map<u32, u32> g_spr;
u32 g_accesses = 0;

u32 Cell(u32 a) { return g_mem[a & ~3u]; }
void SetCell(u32 a, u32 v) { g_mem[a & ~3u] = v; }
// Big-endian byte lanes, as on the target bus.
u32 Shift(u32 addr, u32 width) { return (4 - width - (addr & 3)) * 8; }
}  // namespace

namespace fakebus {
void Reset() { g_mem.clear(); g_spr.clear(); g_accesses = 0; }
void Set32(u32 addr, u32 v) { SetCell(addr, v); }
u32 Get32(u32 addr) { return Cell(addr); }
void SetSPR(u32 spr, u32 v) { g_spr[spr] = v; }
u32 Accesses() { return g_accesses; }
}  // namespace fakebus

namespace hw {
u8 Read8(u32 a) { ++g_accesses; return static_cast<u8>(Cell(a) >> Shift(a, 1)); }
u16 Read16(u32 a) { ++g_accesses; return static_cast<u16>(Cell(a) >> Shift(a, 2)); }
u32 Read32(u32 a) { ++g_accesses; return Cell(a); }
void Write8(u32 a, u8 v) {
  ++g_accesses;
  const u32 s = Shift(a, 1);
  SetCell(a, (Cell(a) & ~(0xFFu << s)) | (static_cast<u32>(v) << s));
}
void Write16(u32 a, u16 v) {
  ++g_accesses;
  const u32 s = Shift(a, 2);
  SetCell(a, (Cell(a) & ~(0xFFFFu << s)) | (static_cast<u32>(v) << s));
}
void Write32(u32 a, u32 v) { ++g_accesses; SetCell(a, v); }
void CopyToBus(u32 addr, const void* src, u32 len) {
  const u8* s = static_cast<const u8*>(src);
  for (u32 i = 0; i < len; ++i) Write8(addr + i, s[i]);
}
void CopyFromBus(void* dst, u32 addr, u32 len) {
  u8* d = static_cast<u8*>(dst);
  for (u32 i = 0; i < len; ++i) d[i] = Read8(addr + i);
}
u32 ReadSPR(u32 spr) { return g_spr[spr]; }
u32 Poll32(u32 addr, u32 mask, u32 want, u32 max_reads) {
  u32 v = Read32(addr);
  for (u32 k = 1; k < max_reads && (v & mask) != want; ++k) v = Read32(addr);
  return v;
}
void WriteEach16(u32 addr, const u8* src, u32 n) {
  for (u32 i = 0; i < n; ++i) Write16(addr, src[i]);
}
u16 CompareEach16(u32 data_addr, u32 result_addr, const u8* src, u32 n) {
  u16 fail = 0;
  for (u32 i = 0; i < n; ++i) {
    Write16(data_addr, src[i]);
    fail |= Read16(result_addr);
  }
  return fail;
}
u32 ReadWhile16(u32 addr, u16 value, u32 max_reads, u16* last) {
  u32 k = 0;
  do *last = Read16(addr);
  while (++k < max_reads && *last == value);
  return k;
}
}  // namespace hw
