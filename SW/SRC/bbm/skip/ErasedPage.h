// An image page that holds nothing an erased page does not already hold.
#pragma once
#include "lm_types.h"

namespace erased_page {

// True when all `bytes` at p are 0xFF.
inline bool Is(const u8* p, u32 bytes) {
  for (u32 k = 0; k < bytes; ++k)
    if (p[k] != 0xFF) return false;
  return true;
}

}  // namespace erased_page
