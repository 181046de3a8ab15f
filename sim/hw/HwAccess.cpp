// hw:: accessors of the module, bound to the attached simulated board.
#include "HwAccess.h"

#include "Board.h"

namespace simhw::detail {
// Null while no board is attached; the accessors below then answer reads themselves and drop
// writes.
extern Board* g_attached;
}

namespace hw {
using simhw::detail::g_attached;

u8 Read8(u32 addr) { return g_attached ? static_cast<u8>(g_attached->Read(addr, 1)) : 0xFF; }
u16 Read16(u32 addr) { return g_attached ? static_cast<u16>(g_attached->Read(addr, 2)) : 0xFFFF; }
// Only 32-bit reads take the ReadPolled shortcut, which answers the two polled status registers
// directly and hands any other address to Read.
u32 Read32(u32 addr) { return g_attached ? g_attached->ReadPolled(addr, 4) : 0xFFFFFFFFu; }
void Write8(u32 addr, u8 v) {
  if (g_attached) g_attached->Write(addr, v, 1);
}
void Write16(u32 addr, u16 v) {
  if (g_attached) g_attached->Write(addr, v, 2);
}
void Write32(u32 addr, u32 v) {
  if (g_attached) g_attached->Write(addr, v, 4);
}
void CopyToBus(u32 addr, const void* src, u32 len) {
  if (g_attached) g_attached->CopyToBus(addr, src, len);
}
void CopyFromBus(void* dst, u32 addr, u32 len) {
  if (g_attached) g_attached->CopyFromBus(dst, addr, len);
}
u32 ReadSPR(u32 spr) { return g_attached ? g_attached->ReadSPR(spr) : 0; }
// Without a board this gives all ones at once instead of spending max_reads.
u32 Poll32(u32 addr, u32 mask, u32 want, u32 max_reads) {
  return g_attached ? g_attached->Poll(addr, mask, want, max_reads) : 0xFFFFFFFFu;
}
void WriteEach16(u32 addr, const u8* src, u32 n) {
  if (g_attached) g_attached->WriteEach(addr, src, n);
}
// With no board the result reads as 0xFFFF, but n of 0 reads nothing and so gives 0.
u16 CompareEach16(u32 data_addr, u32 result_addr, const u8* src, u32 n) {
  if (g_attached) return g_attached->CompareEach(data_addr, result_addr, src, n);
  return n ? 0xFFFF : 0;
}
u32 ReadWhile16(u32 addr, u16 value, u32 max_reads, u16* last) {
  if (g_attached) return g_attached->ReadWhile(addr, value, max_reads, last);
  *last = 0xFFFF;  // every read floats high
  // Waiting on 0xFFFF uses up max_reads, so 5 gives 5; any other value ends at the first read,
  // giving 1, as does max_reads of 0.
  return value == 0xFFFF && max_reads ? max_reads : 1;
}

}  // namespace hw
