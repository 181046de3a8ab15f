// The kit's stand-in board: just enough of the controller for the host-service
// wrapper (board detection and the socket register, whose bits 12-15 mirror the
// kit host's active sockets). Every other access reads 0 and writes nothing.
#include "KitBoard.h"

#include "HwAccess.h"

namespace schemekit {
namespace {

constexpr u32 kImmr = 0x50000000u;
constexpr u32 kBR3 = kImmr + 0x118, kOR3 = kImmr + 0x11C;
constexpr u32 kRegBase = 0x40000000u;
constexpr u32 kSocketControl = kRegBase + 0x06;

KitHost* g_host = nullptr;

class Board : public simhost::BoardLink {
 public:
  void* HWRegAddr(u32 id) override { return hw::Ptr<void>(kRegBase + (id == 6 ? 0x06 : 0x100 + 4 * id)); }
  u32 SktAddr() override { return kRegBase + 0x1000; }
  u32 GangSktAddr() override { return kRegBase + 0x2000; }
  u32 CompareDataAddr() override { return kRegBase + 0x3000; }
  u32 CompareMaskAddr() override { return kRegBase + 0x3004; }
  u32 SingleSktAddr() override { return kRegBase + 0x4000; }
  void SocketStateChanged(int, bool) override {}
  void Delay(u32, bool) override {}
  void PinLevel(AlgorithmTypes::PIN_NAME_E, AlgorithmTypes::PIN_LEVEL_E) override {}
  void StreamSeek(u64) override {}
};

}  // namespace

simhost::BoardLink* KitBoardLink() {
  static Board board;
  return &board;
}

void KitBoardAttach(KitHost* host) { g_host = host; }
void KitBoardDetach(KitHost* host) {
  if (g_host == host) g_host = nullptr;
}

}  // namespace schemekit

namespace hw {

u8 Read8(u32) { return 0; }
u16 Read16(u32 addr) {
  if (addr == schemekit::kSocketControl && schemekit::g_host)
    return static_cast<u16>(schemekit::g_host->ActiveDutMask() << 12);
  return 0;
}
u32 Read32(u32 addr) {
  if (addr == schemekit::kBR3) return 0xFA4u << 20;
  if (addr == schemekit::kOR3) return 8u << 4;
  return 0;
}
void Write8(u32, u8) {}
void Write16(u32, u16) {}
void Write32(u32, u32) {}
void CopyToBus(u32, const void*, u32) {}
void CopyFromBus(void* dst, u32, u32 len) {
  u8* d = static_cast<u8*>(dst);
  for (u32 i = 0; i < len; ++i) d[i] = 0;
}
u32 ReadSPR(u32 spr) { return spr == 638 ? schemekit::kImmr : 0; }
// Registers hold still here, so a poll ends at its first read.
u32 Poll32(u32 addr, u32, u32, u32) { return Read32(addr); }
void WriteEach16(u32, const u8*, u32) {}
u16 CompareEach16(u32, u32, const u8*, u32) { return 0; }
u32 ReadWhile16(u32 addr, u16 value, u32 max_reads, u16* last) {
  *last = Read16(addr);
  return *last == value && max_reads ? max_reads : 1;
}

}  // namespace hw
