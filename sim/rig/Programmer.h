// The simulated programmer: the stand-in host wired to the simulated board.
// The host hands out the board's register addresses, switches its sockets,
// feeds its stream unit from the image, and the OS clock and delays follow
// the board's simulated clock.
#pragma once
#include <memory>

#include "host/SimHost.h"
#include "hw/Board.h"

namespace simrig {

class Programmer : public simhost::BoardLink {
 public:
  explicit Programmer(const simhw::BoardConfig& cfg = simhw::BoardConfig());
  ~Programmer() override;
  Programmer(const Programmer&) = delete;
  Programmer& operator=(const Programmer&) = delete;

  simhost::SimHost& Host() { return host_; }
  simhw::Board& Board() { return *board_; }
  // Simulated hardware time since the board was built.
  double HardwareSeconds() const { return static_cast<double>(board_->NowNs()) * 1e-9; }

  // simhost::BoardLink
  void* HWRegAddr(u32 id) override;
  u32 SktAddr() override { return board_->SktAddr(); }
  u32 GangSktAddr() override { return board_->GangSktAddr(); }
  u32 CompareDataAddr() override { return board_->CompareDataAddr(); }
  u32 CompareMaskAddr() override { return board_->CompareMaskAddr(); }
  u32 SingleSktAddr() override { return board_->SingleSktAddr(); }
  void SocketStateChanged(int socket, bool active) override { board_->SetSocketActive(socket, active); }
  void Delay(u32 units, bool long_delay) override;
  void PinLevel(AlgorithmTypes::PIN_NAME_E pin, AlgorithmTypes::PIN_LEVEL_E level) override;
  void StreamSeek(u64 pos) override { board_->StreamSeek(pos); }
  u64 StreamHandBack() override {
    const u64 at = board_->StreamPos();
    board_->StreamPrefetch(at);
    return at;
  }

 private:
  std::unique_ptr<simhw::Board> board_;
  simhost::SimHost host_;
};

}  // namespace simrig
