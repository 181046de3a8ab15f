// Pieces of the plain skip translation shared by the skip schemes that are
// built directly on BadBlockMgr (the walk itself is BadBlockMgr::SkipWalk).
#pragma once
#include "bbm/BadBlockMgr.h"

namespace skip_common {

// Stores the four walked blocks; one at or beyond the device is no block and
// raises error 40 (no text, with `file`) for that socket, active or not.
// Returns 1 when any socket had no block, else 0.
int StoreWalks(const u64 walked[4], u32* phys, u32 dev_blocks, const char* file, u16 line);

// The plain skip program count: min(image blocks, device blocks - maximum bad blocks).
u32 ProgBlocks(const BadBlockMgr& s);

// Entries of a DUT's bad-block list that hold blocks (ascending).
inline u32 ListCount(const BadBlockMgr& s, int dut) {
  if (!s.m_bad_blk_table[dut]) return 0;
  return s.m_bad_blk_cnt[dut] < s.m_bad_blk_list_len ? s.m_bad_blk_cnt[dut] : s.m_bad_blk_list_len;
}

}  // namespace skip_common
