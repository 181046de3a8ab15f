/*
 * Fills one socket's map for one partition, moving the logical block and physical cursor up
 * together and pushing only the cursor past listed bad blocks.
 */
#include "bbm/partition/PartitionSkipWalk.h"

namespace partition_walk {

void SkipWalk(const BadBlockMgr& s, int dut, u32 first, u32 last, s64 phys, u32 list_from, SkipTest test,
              u32* map, u32 map_blocks) {
  if (!map || first > last) return;
  const u32 cnt = s.ListedCount(dut);
  u32 k = 0;
  while (k < cnt && s.ListedBlock(dut, k) < list_from) ++k;
  const u32 stop = last < map_blocks ? last : map_blocks - 1;
  for (u64 l = first; l <= stop; ++l, ++phys) {
    if (test == kWholeList) {
      while (phys >= 0 && phys < s64{0xFFFFFFFF} && s.IsListedBad(dut, static_cast<u32>(phys))) ++phys;
    } else {
      while (k < cnt && s64{s.ListedBlock(dut, k)} == phys) ++phys, ++k;
    }
    // With first and phys 10 and block 11 listed, logical 11 lands on 12.
    map[l] = phys >= 0 && phys < s64{s.m_dev_blocks} ? static_cast<u32>(phys) : BadBlockMgr::kNoBlock;
  }
}

}  // namespace partition_walk
