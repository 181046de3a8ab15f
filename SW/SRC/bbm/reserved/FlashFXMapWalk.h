// The map walk of the Marvell FlashFX schemes: the run of bad blocks at the
// top of the device and the map pair below it, then replacements handed out
// downwards from below the pair, bad candidates passed over.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace ffx_map {

// The map entry of a replacement for bad block `bad` (first_block: the walk's
// first block).
typedef u32 (*ReplacementEntry)(u32 bad, u32 first_block);

// Map entry 0x80000000 OR bad.
u32 V3Replacement(u32 bad, u32 first_block);

// Builds DUT `dut`'s map into `map` (`entries` entries, filled 0xFF here; no
// entry is written outside it) and the replacement blocks of its list entries
// from `first_block` up to the reserved area's first block (kNoBlock for a
// candidate below block 0). Returns the lower map block.
u32 MarvellWalk(BadBlockMgr& s, int dut, u32* map, u32 entries, u32 first_block, ReplacementEntry code);

}  // namespace ffx_map
