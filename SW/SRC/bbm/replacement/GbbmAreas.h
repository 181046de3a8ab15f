// The areas of the GBBM replacement family: blocks below the UBA, the locked
// area, the unlocked area and the replacement block area (RBA) at the device
// end, with the data-block translation every member shares.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace gbbm {

struct Areas {
  u32 dev_blocks;
  u32 img_blocks;
  u32 rba_start;
  u32 rba_blocks;
  u32 uba_start;
  u32 unlocked_start;
};

// The event-log texts of the settings as read.
void LogAreas(FlashProgAPI* host, const Areas& a);
void LogUnlockedStart(FlashProgAPI* host, const Areas& a);

// The seven area checks in order, each failing one raised (553, its own text,
// under `file`), then, when they all hold, the layouts whose arithmetic would wrap: an RBA without
// room for `specials` special blocks and one replacement, and an image smaller
// than the UBA start plus the RBA. Answers the text the sockets are refused
// with (the first that failed), or null when the layout holds.
const char* CheckAreas(const Areas& a, u32 specials, const char* file, int line);
// The wrap checks of CheckAreas alone (553 "Parameter out of range: RBA area:
// Number of blocks "); null when the arithmetic holds.
const char* CheckRoom(const Areas& a, u32 specials, const char* file, int line);

// Logical data blocks: the image less the RBA and the blocks below the UBA.
// Only meaningful for a layout CheckAreas accepted.
u32 DataBlockCount(const Areas& a);

// Data block `logical` (below DataBlockCount) on every DUT: its nominal block
// (past the UBA start, over the RBA when it would land there) or the
// replacement listed for it. A nominal block past the device raises 553
// "effective block number exceeds device size" once per DUT.
void TranslateData(const BadBlockMgr& m, const Areas& a, u32 logical, u32* phys, const char* file, int line);

// Selects [from, to) for program and then erase, block by block, and ends
// with one update: the special blocks are always written.
void SelectAlways(FlashProgAPI* host, u32 from, u32 to);

}  // namespace gbbm
