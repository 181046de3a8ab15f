#include "bbm/reserved/ReservedCountCheck.h"

#include <cstdio>

namespace reserved_count {

bool Check(BadBlockMgr& s, int dut, u32 allowed, int& none_left) {
  const u32 c = s.ListedCount(dut);
  if (c <= allowed) return true;
  char msg[96];
  std::snprintf(msg, sizeof msg, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", static_cast<int>(c),
                static_cast<int>(BadBlockMgr::SocketNumChange(static_cast<u32>(dut + 1))), static_cast<int>(allowed));
  none_left |= s.FailSocket(dut, msg);
  return false;
}

}  // namespace reserved_count
