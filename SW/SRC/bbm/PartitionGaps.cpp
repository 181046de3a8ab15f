#include "bbm/PartitionGaps.h"

using namespace AlgorithmTypes;

namespace partition_gaps {

namespace {
// [lo, hi) off, highest first; nothing past the device.
void Off(FlashProgAPI* host, u32 dev_blocks, u64 lo, u64 hi) {
  if (hi > dev_blocks) hi = dev_blocks;
  for (u64 b = hi; b > lo; --b) host->SectorSelectSet(PROGRAM_SECTOR_OP, static_cast<u32>(b - 1), false);
}
}  // namespace

void Announce(FlashProgAPI* host, u32 dev_blocks, const Table& t, bool tail_and_updates, GapNoted noted,
              void* ctx) {
  const u64 dev = dev_blocks;
  const auto used = [&](u32 n) { return t.start[n] != kUnused; };
  const auto data_start = [&](u32 n) { return t.data_start ? t.data_start[n] : t.start[n]; };
  const auto data_end = [&](u32 n) { return u64{data_start(n)} + t.length[n]; };
  bool any_used = false;
  for (u32 n = 0; n < t.parts; ++n) any_used |= used(n);
  for (u32 n = t.parts; n-- > 0;) {
    // Gap blocks are [lo, hi); a gap that would be negative announces nothing.
    u64 lo = 0, hi = 0;
    if (used(n)) {
      if (tail_and_updates && n + 1 == t.parts && data_end(n) < dev) Off(host, dev_blocks, data_end(n), dev);
      if (!tail_and_updates && n + 1 == t.parts && t.end) {
        const u64 after_end = u64{t.end[n]} + 1;
        Off(host, dev_blocks, after_end > data_end(n) ? after_end : data_end(n), dev);
      }
      hi = data_start(n);
      for (u32 m = n; m-- > 0;) {
        if (!used(m)) continue;
        lo = data_end(m);
        break;
      }
    } else if (n >= 1 && used(n - 1)) {
      hi = dev;
      lo = data_end(n - 1);
    } else if (n == 0 && !any_used) {
      hi = dev;
    }
    const u64 gap = hi > lo ? hi - lo : 0;
    t.gaps[n] = static_cast<u32>(gap);
    if (noted) noted(ctx, n);
    if (gap) Off(host, dev_blocks, lo, hi);
    if (tail_and_updates) host->SectorSelectUpdate();
  }
}

}  // namespace partition_gaps
