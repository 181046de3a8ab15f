// The skip walk of one partition on one socket: its logical blocks go, in
// order, to the blocks from a physical cursor upward that are not listed bad.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace partition_walk {

enum SkipTest : u8 {
  // The list is passed in order from its first entry at or above `list_from`:
  // only those entries are skipped.
  kListInOrder = 0,
  // Every listed block the cursor meets is skipped, wherever it lies.
  kWholeList = 1,
};

// Logical blocks [first, last] of DUT `dut` onto the blocks from `phys` (which
// may start below block 0) upward. A cursor outside the device stores none; no
// entry at or past `map_blocks` is written.
void SkipWalk(const BadBlockMgr& s, int dut, u32 first, u32 last, s64 phys, u32 list_from, SkipTest test,
              u32* map, u32 map_blocks);

}  // namespace partition_walk
