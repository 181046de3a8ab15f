#include "bbm/reserved/FlashFXMapWalk.h"

#include "bbm/reserved/FlashFXMapPage.h"

namespace ffx_map {

u32 V3Replacement(u32 bad, u32) { return kReplaces | bad; }

u32 MarvellWalk(BadBlockMgr& s, int dut, u32* map, u32 entries, u32 first_block, ReplacementEntry code) {
  for (u32 i = 0; i < entries; ++i) map[i] = kFree;
  u64 k = 0;
  const auto put = [&](u64 at, u32 v) {
    if (at < entries) map[at] = v;
  };
  const s64 top = static_cast<s64>(s.m_dev_blocks) - 1;
  const s64 r = static_cast<s64>(s.m_dev_blocks) - s.m_blk_bad_max;
  const u32 n = s.ListedCount(dut);

  // The top run: a bad upper candidate moves the pair down by one; a bad
  // block just below it costs the good one above as well.
  s64 c = top;
  s64 used = 2;
  for (u32 idx = n; idx-- > 0;) {
    const s64 b = s.ListedBlock(dut, idx);
    if (b == c) {
      put(k++, kBadReserved);
      put(k, kMapBlock);
      put(k + 1, kMapBlock);
      c -= 1;
      used += 1;
    } else if (b == c - 1) {
      put(k++, kBadReserved);
      put(k++, kBadReserved);
      put(k, kMapBlock);
      put(k + 1, kMapBlock);
      c -= 2;
      used += 2;
    } else {
      break;
    }
  }
  // The pair stands once the run is over, also when the list ended in it, so
  // no replacement entry lands on it.
  put(k, kMapBlock);
  put(k + 1, kMapBlock);
  k += 2;

  // Replacements, lowest bad block first, from below the pair downwards.
  s64 e = 0, l = 0;
  for (u32 idx = 0; idx < n; ++idx) {
    const s64 b = s.ListedBlock(dut, idx);
    if (b < static_cast<s64>(first_block)) continue;
    if (b > r) break;
    for (u32 j = n; j-- > 0;)
      if (static_cast<s64>(s.ListedBlock(dut, j)) == top - used - l - e) {
        put(k++, kBadReserved);
        ++e;
      }
    const s64 cand = top - used - l - e;
    s.m_bad_blk_table[dut][idx].replace_blk = cand >= 0 ? static_cast<u32>(cand) : BadBlockMgr::kNoBlock;
    if (b < r) put(k++, code(static_cast<u32>(b), first_block));
    ++l;
  }
  return c >= 1 ? static_cast<u32>(c - 1) : 0;
}

}  // namespace ffx_map
