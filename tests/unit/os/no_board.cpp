// The bus of a platform without a controller board, so that the module file
// binds all its platform symbols in these tests: reads give 0, writes vanish.
#include "HwAccess.h"

namespace hw {
u8 Read8(u32) { return 0; }
u16 Read16(u32) { return 0; }
u32 Read32(u32) { return 0; }
void Write8(u32, u8) {}
void Write16(u32, u16) {}
void Write32(u32, u32) {}
void CopyToBus(u32, const void*, u32) {}
void CopyFromBus(void*, u32, u32) {}
u32 ReadSPR(u32) { return 0; }
u32 Poll32(u32, u32, u32, u32) { return 0; }
void WriteEach16(u32, const u8*, u32) {}
u16 CompareEach16(u32, u32, const u8*, u32) { return 0; }
u32 ReadWhile16(u32, u16 value, u32 max_reads, u16* last) {
  *last = 0;
  return value == 0 ? (max_reads ? max_reads : 1) : 1;
}
}  // namespace hw
