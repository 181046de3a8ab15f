// The mark-offset rule several schemes apply once placed: "Bad Block Marker
// Offset" = 1 moves the bad-block mark to word `offset` of a 2048-word page;
// on any other page size error 553 (with `file`) and the offset stays.
#pragma once
#include "bbm/BadBlockMgr.h"

void ApplyMarkOffsetRule(BadBlockMgr& s, u32 offset, const char* file);
