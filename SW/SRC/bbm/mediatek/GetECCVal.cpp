/*
 * Turns 512 data bytes into a four-byte parity code and lays such codes into a page's spare area.
 * A normal page ends with a checksum over the spare words before it, so the codes must be in place
 * first; a pattern page stores the caller's value instead.
 */
#include "bbm/mediatek/GetECCVal.h"

#include "ByteOrder.h"
#include "bbm/Hamming.h"

namespace mtk {

void GetECCVal(const unsigned char* data, unsigned char* code) {
  const ecc::HammingSums s = ecc::HammingSum(data, 512);
  const u32 cp = ecc::ColumnParities(s.columns);  // A0 A1 B0 B1 C0 C1 in bits 0..5
  u32 even = 0, odd = 0;
  for (u32 k = 0; k < 9; ++k) {
    even |= ecc::LineEven(s, k) << k;
    odd |= ecc::LineOdd(s, k) << k;
  }
  code[0] = static_cast<u8>((cp & 1u) | ((cp >> 2) & 1u) << 1 | ((cp >> 4) & 1u) << 2 | (even & 0x1Fu) << 3);
  code[1] = static_cast<u8>((even >> 5) & 0x0Fu);
  code[2] = static_cast<u8>(((cp >> 1) & 1u) | ((cp >> 3) & 1u) << 1 | ((cp >> 5) & 1u) << 2 | (odd & 0x1Fu) << 3);
  code[3] = static_cast<u8>((odd >> 5) & 0x0Fu);
}

void SetSpareAreaValues(const unsigned char* data, unsigned char* spare, bool pattern, int value, u32 main_words,
                        u32 spare_bytes) {
  const bool four = main_words == 2048;
  const u32 sectors = four ? (pattern ? 2u : 4u) : 1u;
  for (u32 i = 0; i < sectors; ++i) {
    // With 2048 main words the codes go to 44, 48, 52 and 56, on a pattern page to 8 and 24.
    const u32 at = pattern ? (four ? 8 + 16 * i : 0) : (four ? 44 + 4 * i : 8);
    if (at + 4 <= spare_bytes) GetECCVal(data + 512 * i, spare + at);
  }
  if (pattern) {
    const u32 at = four ? 4 : 12;
    if (at + 4 <= spare_bytes) bo::PutLE32(spare + at, static_cast<u32>(value));
    return;
  }
  if (spare_bytes < 2) return;
  u16 sum = 0;
  // For 64 spare bytes this adds the words at 0 to 60; the sum, modulo 65536, goes to 62.
  for (u32 w = 0; w + 2 < spare_bytes; w += 2) sum = static_cast<u16>(sum + bo::GetLE16(spare + w));
  bo::PutLE16(spare + spare_bytes - 2, sum);
}

}  // namespace mtk
