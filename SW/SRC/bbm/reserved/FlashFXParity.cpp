/*
 * Gives a field odd or even parity through one chosen bit. Both overloads share one template,
 * which masks that bit out before counting, so its old value has no influence.
 */
#include "bbm/reserved/FlashFXParity.h"

#include "bbm/BBMErrors.h"

namespace ffx {

namespace {

u32 Ones(u32 v) {
  u32 n = 0;
  // v & (v - 1) drops the lowest one bit, so the loop runs once per one bit.
  for (; v; v &= v - 1) ++n;
  return n;
}

template <class T>
void Insert(T& value, int kind, int position, const char* file) {
  constexpr int kBits = static_cast<int>(sizeof(T) * 8);
  if (position < 0 || position >= kBits) {
    bbm_err::Raise(file, bbm_err::kParameter, __LINE__, "parity bit location invalid");
    return;
  }
  const u32 bit = 1u << position;
  const u32 rest = static_cast<u32>(value) & ~bit;
  const bool even = (Ones(rest) & 1u) == 0;
  // Odd parity at position 15 of 0x0003: two ones are even, so the bit is set, giving 0x8003.
  const bool set = kind == kOddParity ? even : !even;
  value = static_cast<T>(set ? rest | bit : rest);
}

}  // namespace

void InsertParityBit(u16& value, int kind, int position, const char* file) { Insert(value, kind, position, file); }
void InsertParityBit(u32& value, int kind, int position, const char* file) { Insert(value, kind, position, file); }

}  // namespace ffx
