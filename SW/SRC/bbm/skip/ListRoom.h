// A socket whose bad-block list does not fit the structure it is written into
// fails as a socket with too many bad blocks.
#pragma once
#include <cstdio>

#include "bbm/BadBlockMgr.h"

namespace list_room {

// True when DUT `dut` lists at most `room` blocks; otherwise the socket is
// failed (when still in the job) and `none_left` set when the host has no
// socket left.
inline bool Fits(BadBlockMgr& s, int dut, u32 room, bool& none_left) {
  const u32 listed = s.ListedCount(dut);
  if (listed <= room) return true;
  // A socket already out of the job is not reported again.
  if (!(BadBlockMgr::ActiveDUTMask() & (1u << dut))) return false;
  char msg[64];
  std::snprintf(msg, sizeof msg, "To many bad blocks on Skt%d, need:%d blocks",
                static_cast<int>(BadBlockMgr::SocketNumChange(static_cast<u32>(dut) + 1)), static_cast<int>(listed + 1));
  if (s.FailSocket(dut, msg)) none_left = true;
  return false;
}

}  // namespace list_room
