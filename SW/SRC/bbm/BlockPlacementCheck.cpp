#include "bbm/BlockPlacementCheck.h"

#include <cstdio>

#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

namespace placement_check {

namespace {
bool IsTableBlock(const Rules& r, u32 blk) {
  for (u32 k = 0; k < r.table_count; ++k)
    if (r.table_blocks[k] == blk) return true;
  return false;
}
}  // namespace

int Check(BadBlockMgr& s, u32 blocks, const Rules& rules) {
  FlashProgAPI* host = s.m_flashapi_p;
  if (blocks > s.m_dev_blocks) blocks = s.m_dev_blocks;
  HostMem<u8> used;
  const bool have_used = used.Alloc(host, s.m_dev_blocks ? s.m_dev_blocks : 1) != nullptr;
  int none_left = 0;
  for (int d = 0; d < 4; ++d) {
    if (!(BadBlockMgr::ActiveDUTMask() & (1u << d))) continue;
    if (have_used)
      for (u32 b = 0; b < s.m_dev_blocks; ++b) used[b] = 0;
    const char* why = have_used ? nullptr : "no memory";
    u32 bad_logical = 0, bad_phys = 0;
    bool table = false;
    for (u32 l = 0; l < blocks && !why; ++l) {
      if (!host->SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, l)) continue;
      if (rules.withheld && rules.withheld(s, l, d)) continue;
      u32 phys[4] = {BadBlockMgr::kNoBlock, BadBlockMgr::kNoBlock, BadBlockMgr::kNoBlock, BadBlockMgr::kNoBlock};
      s.BlockNumTranslate(l, phys);
      const u32 p = phys[d];
      if (p >= s.m_dev_blocks) why = "beyond the device";
      else if (s.IsListedBad(d, p)) why = "on a bad block";
      else if (used[p]) why = "on a block used twice";
      else used[p] = 1;
      if (why) {
        bad_logical = l;
        bad_phys = p;
        table = IsTableBlock(rules, l);
        // The other block on p may be the table copy.
        if (!table && p < s.m_dev_blocks && used[p])
          for (u32 k = 0; k < rules.table_count && !table; ++k) {
            u32 t[4] = {0, 0, 0, 0};
            if (rules.table_blocks[k] >= blocks) continue;
            s.BlockNumTranslate(rules.table_blocks[k], t);
            table = t[d] == p;
          }
      }
    }
    if (!why) continue;
    char msg[120];
    std::snprintf(msg, sizeof msg, "Block placement failed on Skt%d: block %d mapped to %d %s", 4 - d, bad_logical,
                  bad_phys, why);
    const u8 mask = static_cast<u8>(1u << d);
    if (table ? s.FailSockets(mask, msg, s.ListedCount(d), 0x4444) : s.FailSockets(mask, msg)) none_left = 1;
  }
  return none_left;
}

}  // namespace placement_check
