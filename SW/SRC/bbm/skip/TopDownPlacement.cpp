#include "bbm/skip/TopDownPlacement.h"

#include "bbm/skip/SkipCommon.h"

namespace top_down {

u32 PlaceBelow(const BadBlockMgr::BadBlkTable* list, u32 cnt, u32 from) {
  u32 v = from;
  for (u32 k = cnt; k-- > 0;) {
    if (list[k].bad_blk < v) break;
    if (v == 0) return BadBlockMgr::kNoBlock;
    --v;
  }
  return v;
}

u32 Place(const BadBlockMgr& s, int dut, u32 from) {
  return PlaceBelow(s.m_bad_blk_table[dut], skip_common::ListCount(s, dut), from);
}

}  // namespace top_down
