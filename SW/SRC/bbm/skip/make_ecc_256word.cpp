#include "bbm/skip/make_ecc_256word.h"

#include "bbm/Hamming.h"

u32 make_ecc_256word(const unsigned char* data) {
  // Byte i is the low (i even) or high half of word i / 2: word-index bit k is
  // byte-index bit k + 1, position bit 3 is byte-index bit 0 and position bits
  // 0-2 are the bit within the byte.
  const ecc::HammingSums s = ecc::HammingSum(data, 512);
  // The column parities are the pairs of position bits 0-2 in that order.
  u32 v = ecc::ColumnParities(s.columns) << 16;
  for (u32 k = 0; k < 8; ++k) v |= (ecc::LineEven(s, k + 1) | ecc::LineOdd(s, k + 1) << 1) << (2 * k);
  v |= (ecc::LineEven(s, 0) | ecc::LineOdd(s, 0) << 1) << 22;
  return ~v & 0xFFFFFFu;
}

void make_ecc_256word_store(const unsigned char* data, unsigned char* out) {
  const u32 c = make_ecc_256word(data);
  out[0] = static_cast<u8>(c);
  out[1] = static_cast<u8>(c >> 8);
  out[2] = static_cast<u8>(c >> 16);
}
