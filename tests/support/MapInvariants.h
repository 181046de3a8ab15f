// Invariants of a scheme's per-socket block maps after power-up, for any scheme
// that lays the image into partitions:
//   - inside each partition the mapped physical blocks strictly increase (in
//     the numbering the scheme walks them in);
//   - no logical block maps onto a block listed bad on that socket;
//   - no physical block receives two logical blocks selected for programming;
//   - every selected logical block is mapped on each active socket, or the
//     scheme gives that socket no data for it (a null slot on every page).
//
//   schemekit::MapView v = schemekit::KitMapView(drv, {{0, 99, 90}});
//   EXPECT_EQ(schemekit::MapInvariantFaults(v), std::vector<std::string>{});
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "SchemeKit.h"

namespace schemekit {

struct PartitionSpan {
  u32 start;
  u32 end;  // inclusive
};

struct MapView {
  u32 dev_blocks = 0;
  u32 prog_blocks = 0;  // logical blocks the engine programs (the scheme's count)
  std::vector<PartitionSpan> partitions;
  // The engine's translation of a logical block on the four DUTs.
  std::function<void(u32 blk, u32 phys[4])> translate;
  // Whether the host programs a logical block.
  std::function<bool(u32 blk)> selected;
  // Whether the scheme gives DUT `dut` no data for any page of the block.
  std::function<bool(int dut, u32 blk)> null_slot;
  // The numbering the partitions are walked in, when it is not the device's
  // (the increase is checked there); null: device blocks.
  std::function<u32(u32 phys)> walk_order;
  std::vector<u32> bad[4];  // listed bad blocks per DUT
  u8 duts = 0xF;            // DUTs checked (the active ones)
};

// One line per broken invariant (empty when all hold).
std::vector<std::string> MapInvariantFaults(const MapView& v);

// The view of the driver's scheme after PowerUp: its translation, the host's
// program selection, the scheme's bad-block lists and the active DUTs; null
// slots are probed through PageDataGet over a window of the block (only for
// blocks a DUT has no physical block for).
MapView KitMapView(SchemeDriver& drv, const std::vector<PartitionSpan>& partitions);

}  // namespace schemekit
