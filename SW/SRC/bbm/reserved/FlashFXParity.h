// Odd- or even-parity bit of the FlashFX map page's header fields: one bit
// position of a 16- or 32-bit field carries the parity of all its other bits.
#pragma once
#include "lm_types.h"

namespace ffx {

// Kind 1: the field ends with an odd number of one bits; any other kind: even.
constexpr int kOddParity = 1;

// Clears the bit at `position` and sets it again as `kind` asks. A position
// outside the field raises 553 "parity bit location invalid" (under `file`)
// and leaves the value alone.
void InsertParityBit(u16& value, int kind, int position, const char* file);
void InsertParityBit(u32& value, int kind, int position, const char* file);

}  // namespace ffx
