#include "Programmer.h"

#include "HwAccess.h"
#include "os/simos.h"

namespace simrig {

Programmer::Programmer(const simhw::BoardConfig& cfg) : board_(new simhw::Board(cfg)) {
  board_->Attach();
  host_.SetBoard(this);
  for (int s = 1; s <= simhost::SimHost::kSockets; ++s)
    board_->SetSocketActive(s, host_.SocketState(s) == ProgAPIConst::SOCKET_ACTIVE);
  board_->SetStreamReader([this](u64 pos, u8* dst, u32 len) -> u32 {
    return static_cast<u32>(host_.ImageRead(pos, dst, len));
  });
  simhw::Board* b = board_.get();
  simos::SetClockSource([b]() { return b->NowNs() / 1000; });
  simos::SetDelayHook([b](u32 ms) { b->AdvanceNs(static_cast<u64>(ms) * 1000000); });
}

Programmer::~Programmer() {
  simos::SetClockSource(nullptr);
  simos::SetDelayHook(nullptr);
  host_.SetBoard(nullptr);
  if (simhw::Board::Attached() == board_.get()) simhw::Board::Detach();
}

void* Programmer::HWRegAddr(u32 id) { return hw::Ptr<void>(board_->HostRegAddr(id)); }

// Host delays: long ones in milliseconds, short ones in microseconds.
void Programmer::Delay(u32 units, bool long_delay) {
  board_->AdvanceNs(static_cast<u64>(units) * (long_delay ? 1000000u : 1000u));
}

void Programmer::PinLevel(AlgorithmTypes::PIN_NAME_E pin, AlgorithmTypes::PIN_LEVEL_E level) {
  if (pin == AlgorithmTypes::PIN_CE) board_->SetChipEnable(level == AlgorithmTypes::PIN_LOW);
}

}  // namespace simrig
