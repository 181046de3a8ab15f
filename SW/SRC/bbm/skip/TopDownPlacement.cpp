#include "bbm/skip/TopDownPlacement.h"

namespace top_down {

u32 Place(const BadBlockMgr& s, int dut, u32 from) {
  u32 v = from;
  // The list ascends: once a bad block lies below the value, all lower ones do.
  for (u32 k = s.ListedCount(dut); k-- > 0;) {
    if (s.ListedBlock(dut, k) < v) break;
    if (v == 0) return BadBlockMgr::kNoBlock;
    --v;
  }
  return v;
}

}  // namespace top_down
