// Special blocks and replacements of one socket in the GBBM replacement
// family: the lowest good blocks from the RBA start and the highest good
// blocks from the device end are the socket's special blocks; between them a
// locked-area bad block is replaced from the top downwards and an
// unlocked-area bad block from the bottom upwards.
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/replacement/GbbmAreas.h"

namespace gbbm {

// Where a member keeps its special blocks: low[i] is the i-th good block at or
// above the RBA start, high[i] the i-th good block from the device end down;
// each names a member array indexed by DUT.
struct SpecialBlocks {
  u32* low[4];
  u32 n_low;
  u32* high[2];
  u32 n_high;
};

// One socket's pass: the count check against the scheme's limit ("Reserved
// block array too small, need:%d blocks on DUT%d \n" and the socket failed),
// the special blocks, each listed block's replacement, and the crossing check
// ("RBA table overflow", 552, and the socket failed, since its replacements
// then reach the special blocks or the data). Answers 1 when a failure left
// no socket active. `passed` tells whether the socket got its blocks; listed
// blocks below `keep_below` get no replacement.
int ReplaceOnSocket(BadBlockMgr& m, int dut, const Areas& a, const SpecialBlocks& sb, const char* file, int line,
                    bool* passed = nullptr, u32 keep_below = 0);

// Block of a socket's list entry k as the replacement maps store it.
inline u32 ReplacementOf(const BadBlockMgr& m, int dut, u32 k) { return m.m_bad_blk_table[dut][k].replace_blk; }

}  // namespace gbbm
