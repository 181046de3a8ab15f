#include "bbm/partition/MbbsPartitions.h"

#include <cstdio>

#include "bbm/BBMErrors.h"
#include "bbm/partition/PartitionSkipWalk.h"

namespace mbbs {

void ReadPartitions(BadBlockMgr& s, const Table& t, const char* file, partition_refusal::Refusal& refusal) {
  for (u32 n = 0; n < kParts; ++n) {
    char name[64];
    const int k = static_cast<int>(n);
    u32 start = 0, length = 0, size = 0;
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Start", k);
    bool used = s.m_flashapi_p->SFValueGet(name, &start);
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Length", k);
    used = used && s.m_flashapi_p->SFValueGet(name, &length);
    std::snprintf(name, sizeof name, "ALG_MBBS: Partition %d Size", k);
    used = used && s.m_flashapi_p->SFValueGet(name, &size);
    if (used && length > size) {
      // The blocks past the partition would be selected but never mapped.
      refusal.Raise(file, __LINE__, "Partition size too small for data.");
      length = size;
    }
    // A partition over its predecessor (an unused one counts as ending past
    // every block) would share blocks with it or never be programmed.
    // Partitions 0 and 1 may share blocks: partition 1 is placed after
    // partition 0 and takes the shared image blocks over.
    if (used && n >= 2 && u64{t.start[n - 1]} + t.size[n - 1] > start) {
      refusal.Raise(file, __LINE__, "Partition overlap.");
      used = false;
    }
    const u64 end = u64{start} + size - 1;
    if (used && size && end >= s.m_dev_blocks) {
      refusal.Raise(file, __LINE__, "Partition End Address exceeds device size.");
      used = false;
    }
    t.start[n] = used ? start : kUnused;
    t.end[n] = used ? static_cast<u32>(end) : kUnused;
    t.length[n] = used ? length : kUnused;
    t.size[n] = used ? size : kUnused;
  }
}

void Short(BadBlockMgr& s, int dut, u32 n) {
  char msg[96];
  std::snprintf(msg, sizeof msg, "Not enough blocks in partition %d on SKT %d \n", static_cast<int>(n),
                static_cast<int>(BadBlockMgr::SocketNumChange(static_cast<u32>(dut + 1))));
  s.FailSocket(dut, msg);
}

void PlaceInPlace(BadBlockMgr& s, const Table& t, const InPlaceRule& rule, int dut, u32 first, u32 last,
                  const unsigned char* flags, u32* map) {
  const u64 blocks = s.m_dev_blocks;
  for (u32 n = first; n <= last && n < kParts; ++n) {
    if (!t.Used(n)) {
      if (!rule.unused_fails) continue;
      Short(s, dut, n);
      return;
    }
    if (rule.unit == 0) {
      // No unit can be placed.
      Short(s, dut, n);
      return;
    }
    // An empty partition (Size 0) has no block at all.
    const u64 start = t.start[n];
    const u64 stop = t.size[n] ? u64{t.end[n]} + 1 : start;
    u32 usable_units = 0;
    for (u64 c = start; c < stop; c += rule.unit) {
      const u64 unit_end = c + rule.unit;
      if (!rule.last_unit_past_end && unit_end > stop) break;
      // A unit may reach far past the device end (its size is a setting):
      // the first block missing or bad settles it.
      bool all_good = true;
      for (u64 b = c; b < unit_end && all_good; ++b) all_good = b < blocks && !flags[b];
      u32 used = 0;
      // Blocks past the device end get no entry.
      for (u64 b = c; b < unit_end && b < blocks; ++b) {
        const bool good = rule.whole_units ? all_good : !flags[b];
        map[b] = good ? static_cast<u32>(b) : BadBlockMgr::kNoBlock;
        used += good;
      }
      if (used) ++usable_units;
      if (!used && rule.every_unit) {
        Short(s, dut, n);
        return;
      }
    }
    if (!rule.every_unit && usable_units == 0) {
      Short(s, dut, n);
      return;
    }
  }
}

void PlaceSkipping(BadBlockMgr& s, const Table& t, int dut, u32 first, u32* map, const char* file) {
  for (u32 n = first; n < kParts; ++n) {
    if (!t.Used(n)) continue;
    const u32 start = t.start[n], end = t.end[n];
    const u64 room = t.size[n];
    const u64 bad = room ? s.ListedIn(dut, start, u64{end} + 1) : 0;
    if (bad + t.length[n] > room) Short(s, dut, n);
    if (room == 0) continue;
    if (end >= s.m_dev_blocks) bbm_err::Raise(file, bbm_err::kAssert, __LINE__, "assert failed: endPart<m_dev_blocks");
    if (static_cast<s32>(start) < 0) {
      bbm_err::Raise(file, bbm_err::kAssert, __LINE__, "assert failed: logBlock>=0");
      continue;
    }
    partition_walk::SkipWalk(s, dut, start, end, start, start, partition_walk::kListInOrder, map, s.m_dev_blocks);
  }
}

}  // namespace mbbs
