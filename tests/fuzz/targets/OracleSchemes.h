// Test-only schemes that break the fuzz property on a crafted first image
// byte, so that its checks are seen to catch them.
#pragma once
#include "lm_types.h"

namespace fuzzkit {
constexpr u32 kLoopingId = 0x7E6;  // walks the host far past any bound
constexpr u8 kLoopByte = 0x5A;
}  // namespace fuzzkit
