// A register file standing in for the board in frame tests: every bus address
// holds what was last written to it; special registers are set by the test.
#pragma once
#include <map>

#include "lm_types.h"

namespace fakebus {
void Reset();
void Set32(u32 addr, u32 v);
u32 Get32(u32 addr);
void SetSPR(u32 spr, u32 v);
u32 Accesses();
}  // namespace fakebus
