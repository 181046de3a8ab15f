// The translation of the skip schemes that keep logical block 0 in physical
// block 0 of every socket (no walk, no range check); any other block by the
// plain skip walk from `start`.
#pragma once
#include "bbm/BBMgr_Skip.h"

int Block0FixedTranslate(BBMgr_Skip& s, u32 blk, u32* phys, u32 start);
