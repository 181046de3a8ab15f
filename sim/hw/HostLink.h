// What the stand-in host needs of the board (simhost::BoardLink), answered by
// a simulated board: register addresses, socket states and host delays.
#pragma once
#include "HwAccess.h"
#include "host/SimHost.h"
#include "hw/Board.h"

namespace simhw {

class HostLink : public simhost::BoardLink {
 public:
  explicit HostLink(Board& board) : m_board(board) {}
  void* HWRegAddr(u32 id) override { return hw::Ptr<void>(m_board.HostRegAddr(id)); }
  u32 SktAddr() override { return m_board.SktAddr(); }
  u32 GangSktAddr() override { return m_board.GangSktAddr(); }
  u32 CompareDataAddr() override { return m_board.CompareDataAddr(); }
  u32 CompareMaskAddr() override { return m_board.CompareMaskAddr(); }
  u32 SingleSktAddr() override { return m_board.SingleSktAddr(); }
  void SocketStateChanged(int socket, bool active) override { m_board.SetSocketActive(socket, active); }
  // Host delays count in microseconds of board time.
  void Delay(u32 units, bool) override { m_board.AdvanceNs(static_cast<u64>(units) * 1000); }

 private:
  Board& m_board;
};

}  // namespace simhw
