#include "bbm/skip/FS__ECC256_Calc.h"

#include "bbm/Hamming.h"

namespace segger {

namespace {

// Forms the code from the line and column parities.
u32 _ParityToECC(u32 lines, u32 columns) { return (lines | columns << 16) ^ 0xFCFFFFu; }

}  // namespace

u32 FS__ECC256_Calc(const u8* data) {
  const ecc::HammingSums s = ecc::HammingSum(data, kEcc256Bytes);
  u32 lines = 0;
  for (u32 k = 0; k < 8; ++k) {
    // The byte's place counts from the low byte of its word: index bits 0 and
    // 1 are inverted, so their "set" sums are the plain "clear" ones.
    const bool swapped = k < 2;
    const u32 set = swapped ? ecc::LineEven(s, k) : ecc::LineOdd(s, k);
    const u32 clear = swapped ? ecc::LineOdd(s, k) : ecc::LineEven(s, k);
    lines |= set << (2 * k + 1) | clear << (2 * k);
  }
  const u32 cp = ecc::ColumnParities(s.columns);
  // Column pair k: (bits whose number has bit k clear, set) at 2k + 2, 2k + 3.
  u32 columns = 0;
  for (u32 k = 0; k < 3; ++k) columns |= ((cp >> (2 * k)) & 1u) << (2 * k + 2) | ((cp >> (2 * k + 1)) & 1u) << (2 * k + 3);
  return _ParityToECC(lines, columns);
}

}  // namespace segger
