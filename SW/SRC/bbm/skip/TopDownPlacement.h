// Top-down placement of a device's last logical blocks: from a start block,
// move down past the socket's listed bad blocks at or above the value, so that
// the highest start lands on the highest good block, the next on the next
// lower one, and so on.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace top_down {

// The block reached from `from` on DUT `dut`; kNoBlock when it would run below block 0.
u32 Place(const BadBlockMgr& s, int dut, u32 from);

}  // namespace top_down
