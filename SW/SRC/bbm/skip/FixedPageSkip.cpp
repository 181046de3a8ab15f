/*
 * Applies a fixed page set to logical block 0: one function reports the set as runs of consecutive
 * pages, the other withholds the data of those pages.
 */
#include "bbm/skip/FixedPageSkip.h"

namespace fixed_pages {

namespace {
const u32 kMlc2[] = {4, 5, 6, 7, 8, 9, 126, 127};
}
const PageSet kMlc2Pages = {.pages = kMlc2, .n = sizeof kMlc2 / sizeof kMlc2[0]};

bool LeftOut(const BadBlockMgr& s, const PageSet& set, u32 k, BadBlockMgr::ImageLeftOut* out) {
  u32 run = 0;
  // Groups ascending neighbours: kMlc2 gives run 0 as 4 to 9 (six pages) and run 1 as 126 and 127.
  for (u32 i = 0; i < set.n;) {
    const u32 first = set.pages[i];
    u32 n = 1;
    while (i + n < set.n && set.pages[i + n] == first + n) ++n;
    i += n;
    // A run starting past the block's end is not counted: with 64 pages per block, k = 1 returns
    // false.
    if (first >= s.m_pages_per_blk) continue;
    if (run++ != k) continue;
    *out = {0, 1, first, n, "pages of logical block 0 the MLC scheme leaves empty"};
    return true;
  }
  return false;
}

int SkipFixedPages(BadBlockMgr& s, u32 blk, u32 page, BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4],
                   ImagePageInfo& info, const PageSet& set) {
  const int result = s.BadBlockMgr::PageDataGet(blk, page, mode, data, info);
  // Overrides whatever mode the base call chose, for every block.
  mode = BadBlockMgr::DATA_MODE_COMMON;
  if (blk != 0) return result;
  for (u32 k = 0; k < set.n; ++k) {
    if (set.pages[k] != page) continue;
    for (int i = 0; i < MAX_SOCKET_NUM; ++i) data[i] = nullptr;
    break;
  }
  return result;
}

}  // namespace fixed_pages
