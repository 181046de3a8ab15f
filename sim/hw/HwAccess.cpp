// hw:: accessors of the module, bound to the attached simulated board.
#include "HwAccess.h"

#include "Board.h"

namespace simhw::detail {
extern Board* g_attached;
}

namespace hw {
using simhw::detail::g_attached;

u8 Read8(u32 addr) { return g_attached ? static_cast<u8>(g_attached->Read(addr, 1)) : 0xFF; }
u16 Read16(u32 addr) { return g_attached ? static_cast<u16>(g_attached->Read(addr, 2)) : 0xFFFF; }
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

}  // namespace hw
