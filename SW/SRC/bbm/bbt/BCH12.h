// The replacement-table page's code: BCH correcting 12 bits over GF(2^13)
// (x^13 + x^4 + x^3 + x + 1, generator of degree 156), message bytes most
// significant bit first, the remainder left-aligned in 20 bytes (low half of
// the last byte 0). A face over the shared engine.
#pragma once
#include "lm_types.h"

class BCH12 {
 public:
  static constexpr u32 kCodeBytes = 20;
  // The code of len message bytes into code.
  static void Encode(const u8* data, u32 len, u8* code);
};
