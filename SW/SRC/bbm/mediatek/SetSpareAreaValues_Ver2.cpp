/*
 * Stores inverted Hamming parities in the spare area, one code per 256 bytes of main data; with
 * pattern set, a further code covers eight spare bytes, which must be filled in beforehand.
 */
#include "bbm/mediatek/SetSpareAreaValues_Ver2.h"

#include "bbm/Hamming.h"

namespace mtk {

namespace {
// Inverted line parities of the first `bits` address bits, even and odd.
void Lines(const ecc::HammingSums& s, u32 bits, u32* even, u32* odd) {
  *even = *odd = 0;
  for (u32 k = 0; k < bits; ++k) {
    *even |= (ecc::LineEven(s, k) ^ 1u) << k;
    *odd |= (ecc::LineOdd(s, k) ^ 1u) << k;
  }
}
}  // namespace

void make_ecc_256_ECC2(unsigned char* code, const unsigned char* data) {
  const ecc::HammingSums s = ecc::HammingSum(data, 256);
  const u32 cp = ecc::ColumnParities(s.columns) ^ 0x3Fu;
  u32 e = 0, o = 0;
  Lines(s, 8, &e, &o);
  // The 22 parity bits leave bit 7 of code[0] and bit 3 of code[1] zero, so parities that are all
  // even give 7F F7 FF.
  code[0] = static_cast<u8>((e >> 1) & 0x7Fu);
  code[1] = static_cast<u8>((o >> 5) & 7u) | static_cast<u8>((cp & 1u) << 4 | ((cp >> 2) & 1u) << 5 |
                                                             ((cp >> 4) & 1u) << 6 | (e & 1u) << 7);
  code[2] = static_cast<u8>(((cp >> 1) & 1u) | ((cp >> 3) & 1u) << 1 | ((cp >> 5) & 1u) << 2 | (o & 0x1Fu) << 3);
}

void make_ecc_8_ECC2(unsigned char* code, const unsigned char* data) {
  const ecc::HammingSums s = ecc::HammingSum(data, 8);
  const u32 cp = ecc::ColumnParities(s.columns) ^ 0x3Fu;
  u32 e = 0, o = 0;
  Lines(s, 4, &e, &o);
  code[0] = static_cast<u8>((cp & 1u) | ((cp >> 2) & 1u) << 1 | ((cp >> 4) & 1u) << 2 | (e & 0xFu) << 3);
  // Three odd line bits are kept against four even ones, and bit 6 is constantly 1.
  code[1] = static_cast<u8>(((cp >> 1) & 1u) | ((cp >> 3) & 1u) << 1 | ((cp >> 5) & 1u) << 2 | (o & 7u) << 3 | 1u << 6);
}

void SetSpareAreaValues_Ver2(const unsigned char* data, unsigned char* spare, bool pattern, int, u32 main_words,
                             u32 spare_bytes) {
  const bool four = main_words == 2048;
  const u32 sectors = four ? (pattern ? 2u : 4u) : 1u;
  for (u32 i = 0; i < sectors; ++i) {
    const u32 q = four ? 8 + 16 * i : 8;
    // With 64 spare bytes the fourth sector's codes take 56 to 61; the first sector that does not
    // fit ends the loop.
    if (q + (pattern ? 8 : 6) > spare_bytes) break;
    make_ecc_256_ECC2(spare + q, data + 512 * i);
    make_ecc_256_ECC2(spare + q + 3, data + 512 * i + 256);
    // Covers spare bytes 0 to 7 for sector 0, 16 to 23 for sector 1.
    if (pattern) make_ecc_8_ECC2(spare + q + 6, spare + q - 8);
  }
}

}  // namespace mtk
