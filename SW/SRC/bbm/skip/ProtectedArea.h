// Pieces of the protected-area skip schemes, shared by them and by the other
// large-page skip schemes.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace protected_area {

// Error 553 "Only Large page devices supportted by this BBM now" (with `file`)
// unless the spare area has 64 words; the scheme carries on.
void LargePageCheck(const BadBlockMgr& s, const char* file);

// ReportBadBlock with a protected range: a bad block inside [start, start +
// size) fails its sockets at once (debug line naming class `cls`, address
// blk x 4096 + 2048, data 0) and is not listed; any other one is listed as by
// default. Before the first Initialize the range is empty. 1 when no socket is left.
int ProtectedReport(BadBlockMgr& s, u16 dut_mask, u32 blk, u32 start, u32 size, const char* cls);

}  // namespace protected_area
