// Test-only schemes that break the rules the fault matrix holds every
// scheme to, so that its checks are seen to catch them.
#pragma once
#include "lm_types.h"

namespace conformance {
constexpr u32 kCarryOnId = 0x7E5;  // leaves a page out without a word when its allocation fails
}  // namespace conformance
