/*
 * Places blocks around a socket's bad blocks and fails the socket when they do not fit.
 * CheckLimits turns away a socket with too many bad blocks. WalkRegions places the pattern blocks,
 * then the file-system blocks, and stops at the first fault, which FailWalk turns into a log line
 * and a failed socket. SharedPlacement searches a finished map for a physical block named twice.
 */
#include "bbm/mediatek/MTKRegionWalk.h"

#include <cstdio>

#include "ose.h"

namespace mtk {

// p has 64 bits so that the walk can reach kNoBlock without wrapping. The result may lie past the
// device, so callers compare it with their own limit.
u64 FirstGood(const BadBlockMgr& s, int dut, u64 p) {
  while (p < BadBlockMgr::kNoBlock && s.IsListedBad(dut, static_cast<u32>(p))) ++p;
  return p;
}

u32 SharedPlacement(const u32* map, u32 n, u32* earlier) {
  for (u32 b = 1; b < n; ++b) {
    // Unplaced blocks share the value kNoBlock and are no clash. The map {5, 7, 5} gives 2, with
    // *earlier 0.
    if (map[b] == BadBlockMgr::kNoBlock) continue;
    for (u32 a = 0; a < b; ++a)
      if (map[a] == map[b]) {
        *earlier = a;
        return b;
      }
  }
  return n;
}

bool CheckLimits(BadBlockMgr& s, int dut, u32 fs_first, u32 fs_blocks, u32 regions, u32 fs_image_blocks,
                 int* gone) {
  const int skt = static_cast<int>(BadBlockMgr::SocketNumChange(static_cast<u32>(dut + 1)));
  const u32 listed = s.ListedCount(dut);
  char line[112];
  if (listed > s.m_blk_bad_max) {
    std::snprintf(line, sizeof line, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n",
                  static_cast<int>(listed), skt, static_cast<int>(s.m_blk_bad_max));
  } else {
    if (fs_blocks == 0) return false;
    // Signed, as the limit can fall below zero: two regions hold 488, so 480 blocks allow 8 bad
    // ones, while 500 give -12, which fails even with none and prints as 0.
    const s64 limit = static_cast<s64>(regions) * kRegionCapacity - static_cast<s64>(fs_image_blocks);
    const u32 bad = s.ListedIn(dut, fs_first, u64{fs_first} + fs_blocks);
    if (static_cast<s64>(bad) <= limit) return false;
    std::snprintf(line, sizeof line, "Found too many bad blocks in FS area: %d, on DUT%d, max allowed is %d \n",
                  static_cast<int>(bad), skt, static_cast<int>(limit < 0 ? 0 : limit));
  }
  *gone |= s.FailSocket(dut, line);
  return true;
}

WalkResult WalkRegions(const BadBlockMgr& s, int dut, const Regions& r, ValueRead read, void* ctx, u32* map,
                       u32 map_len, u32* bad_in_region, u32* placed) {
  const auto store = [&](u64 logical, u64 phys) {
    if (logical < map_len) map[logical] = Entry(phys);
  };
  const auto first = [&](u32 k) { return u64{r.phys_first} + u64{kRegionBlocks} * k; };
  u64 total = 0;
  for (u32 k = 0; k < r.count; ++k) {
    bad_in_region[k] = s.ListedIn(dut, first(k), first(k) + kRegionBlocks);
    placed[k] = 0;
    total += bad_in_region[k] < kRegionCapacity ? kRegionCapacity - bad_in_region[k] : 0;
    ose::dbgprintf("MTK region %u: %u bad blocks, capacity up to %llu\n", k, bad_in_region[k],
                   static_cast<unsigned long long>(total));
  }
  // Every region's pattern block is its first good block.
  for (u32 k = 0; k < r.count; ++k) {
    const u64 p = FirstGood(s, dut, first(k));
    if (p >= first(k) + kRegionBlocks) return {WalkFault::kLeavesRegion, k, 0};
    store(u64{r.pattern_first} + k, p);
  }
  for (u32 j = 0; j < r.fs_blocks; ++j) {
    u32 v = 0;
    if (!read(ctx, j, &v)) return {WalkFault::kUnreadable, j, 0};
    // k = the number of regions whose capacity so far is at or below v.
    u32 k = 0;
    u64 d = 0;
    // With capacities 242 and 244, value 241 stops at region 0; 242 passes it and stops at region
    // 1, where the total is 486.
    while (k < r.count) {
      d += bad_in_region[k] < kRegionCapacity ? kRegionCapacity - bad_in_region[k] : 0;
      if (d > v) break;
      ++k;
    }
    if (k >= r.count) return {WalkFault::kNoRegion, j, v};
    // placed[k] is raised first, so the first block aims one past the region start and the pattern
    // block keeps the first good one. The value picks only the region.
    const u64 p = Skip(s, dut, static_cast<u32>(first(k)), first(k) + ++placed[k]);
    if (p >= first(k) + kRegionBlocks) return {WalkFault::kLeavesRegion, j, v};
    store(u64{r.fs_first} + j, p);
  }
  return {WalkFault::kNone, 0, 0};
}

int FailWalk(BadBlockMgr& s, int dut, const WalkResult& w) {
  const int skt = static_cast<int>(BadBlockMgr::SocketNumChange(static_cast<u32>(dut + 1)));
  char line[112];
  switch (w.fault) {
    case WalkFault::kUnreadable:
      std::snprintf(line, sizeof line, "Region table entry %u cannot be read from the image, on DUT%d \n", w.j, skt);
      break;
    case WalkFault::kNoRegion:
      std::snprintf(line, sizeof line, "Region table entry %u = %u lies in no region, on DUT%d \n", w.j, w.value,
                    skt);
      break;
    case WalkFault::kLeavesRegion:
      std::snprintf(line, sizeof line, "FS block or pattern block %u leaves its region, on DUT%d \n", w.j, skt);
      break;
    case WalkFault::kNone:
      return 0;
  }
  return s.FailSocket(dut, line);
}

}  // namespace mtk
