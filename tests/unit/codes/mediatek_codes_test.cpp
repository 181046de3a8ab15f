// The MediaTek sector code and spare codes 1 and 2 against bit-by-bit models
// and their fixed vectors, and where each code lands in the spare area.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/mediatek/GetECCVal.h"
#include "bbm/mediatek/SetSpareAreaValues_Ver2.h"

namespace {

using Bytes = std::vector<u8>;

u32 Par(u32 v) {
  u32 p = 0;
  for (; v; v >>= 1) p ^= v & 1u;
  return p;
}

// Line parities E_k / O_k, column bits x, straight from the definitions.
struct Model {
  // Nine entries cover the 512-byte sector, the largest block modelled, so bits must not exceed 9.
  u32 e[9] = {}, o[9] = {}, x[8] = {};
  Model(const u8* d, u32 n, u32 bits) {
    u32 all = 0;
    for (u32 i = 0; i < n; ++i) {
      all ^= d[i];
      // The conditional picks the variable to update: a byte's parity goes to o[k] if bit k of its
      // index is set, else to e[k]. Byte 5 (binary 101) feeds o[0], e[1] and o[2].
      for (u32 k = 0; k < bits; ++k) ((i >> k) & 1u ? o[k] : e[k]) ^= Par(d[i]);
    }
    for (u32 b = 0; b < 8; ++b) x[b] = (all >> b) & 1u;
  }
  // A, B and C split the columns by bit 0, 1 and 2 of the column number; the 0 member takes the
  // columns where that bit is clear, the 1 member those where it is set.
  u32 A0() const { return x[0] ^ x[2] ^ x[4] ^ x[6]; }
  u32 A1() const { return x[1] ^ x[3] ^ x[5] ^ x[7]; }
  u32 B0() const { return x[0] ^ x[1] ^ x[4] ^ x[5]; }
  u32 B1() const { return x[2] ^ x[3] ^ x[6] ^ x[7]; }
  u32 C0() const { return x[0] ^ x[1] ^ x[2] ^ x[3]; }
  u32 C1() const { return x[4] ^ x[5] ^ x[6] ^ x[7]; }
};

// The even halves of all pairs fill bytes 0 and 1, the odd halves bytes 2 and 3 in the same order.
// The parities go in uninverted, and the top four bits of bytes 1 and 3 stay 0.
Bytes ModelSector(const u8* d) {
  const Model m(d, 512, 9);
  return {static_cast<u8>(m.A0() | m.B0() << 1 | m.C0() << 2 | m.e[0] << 3 | m.e[1] << 4 | m.e[2] << 5 |
                          m.e[3] << 6 | m.e[4] << 7),
          static_cast<u8>(m.e[5] | m.e[6] << 1 | m.e[7] << 2 | m.e[8] << 3),
          static_cast<u8>(m.A1() | m.B1() << 1 | m.C1() << 2 | m.o[0] << 3 | m.o[1] << 4 | m.o[2] << 5 |
                          m.o[3] << 6 | m.o[4] << 7),
          static_cast<u8>(m.o[5] | m.o[6] << 1 | m.o[7] << 2 | m.o[8] << 3)};
}

// Inverts a single parity; the argument must be 0 or 1, or the result would spill into
// neighbouring bits when shifted.
u32 N(u32 b) { return b ^ 1u; }

// All parities are inverted here, while bit 7 of byte 0 and bit 3 of byte 1 stay 0. Data with all
// parities even therefore gives 7F F7 FF and not FF FF FF.
Bytes Model256(const u8* d) {
  const Model m(d, 256, 8);
  return {static_cast<u8>(N(m.e[1]) | N(m.e[2]) << 1 | N(m.e[3]) << 2 | N(m.e[4]) << 3 | N(m.e[5]) << 4 |
                          N(m.e[6]) << 5 | N(m.e[7]) << 6),
          static_cast<u8>(N(m.o[5]) | N(m.o[6]) << 1 | N(m.o[7]) << 2 | N(m.A0()) << 4 | N(m.B0()) << 5 |
                          N(m.C0()) << 6 | N(m.e[0]) << 7),
          static_cast<u8>(N(m.A1()) | N(m.B1()) << 1 | N(m.C1()) << 2 | N(m.o[0]) << 3 | N(m.o[1]) << 4 |
                          N(m.o[2]) << 5 | N(m.o[3]) << 6 | N(m.o[4]) << 7)};
}

Bytes Model8(const u8* d) {
  // Eight bytes need three index bits, yet four are modelled. Bit 3 of the index is never set, so
  // e[3] is the parity of the whole block and o[3] would be 0, whose inverse is the constant 1 at
  // bit 6 of the second byte.
  const Model m(d, 8, 4);
  return {static_cast<u8>(N(m.A0()) | N(m.B0()) << 1 | N(m.C0()) << 2 | N(m.e[0]) << 3 | N(m.e[1]) << 4 |
                          N(m.e[2]) << 5 | N(m.e[3]) << 6),
          static_cast<u8>(N(m.A1()) | N(m.B1()) << 1 | N(m.C1()) << 2 | N(m.o[0]) << 3 | N(m.o[1]) << 4 |
                          N(m.o[2]) << 5 | 1u << 6)};
}

Bytes Random(u32 n, u32 seed) {
  // mt19937 yields the same sequence for a given seed on every platform, so a failing seed can be
  // repeated.
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<u8>(rng());
  return b;
}

TEST(MtkSectorCode, FixedVectorsAndModel) {
  const Bytes ff(512, 0xFF);
  u8 code[4];
  mtk::GetECCVal(ff.data(), code);
  // FF has eight set bits and each column 512, so all parities are even and the uninverted code is
  // zero.
  EXPECT_EQ(Bytes(code, code + 4), (Bytes{0, 0, 0, 0}));
  u8 c3[3], c2[2];
  mtk::make_ecc_256_ECC2(c3, ff.data());
  EXPECT_EQ(Bytes(c3, c3 + 3), (Bytes{0x7F, 0xF7, 0xFF}));
  mtk::make_ecc_8_ECC2(c2, ff.data());
  EXPECT_EQ(Bytes(c2, c2 + 2), (Bytes{0x7F, 0x7F}));
  for (u32 seed = 1; seed <= 40; ++seed) {
    Bytes d = Random(512, seed);
    if (seed % 4 == 0) d[seed * 7 % 512] ^= 0x10;  // single bits move the code
    mtk::GetECCVal(d.data(), code);
    EXPECT_EQ(Bytes(code, code + 4), ModelSector(d.data())) << seed;
    // The two smaller codes are taken from the front of the same block, its first 256 and first 8
    // bytes.
    mtk::make_ecc_256_ECC2(c3, d.data());
    EXPECT_EQ(Bytes(c3, c3 + 3), Model256(d.data())) << seed;
    mtk::make_ecc_8_ECC2(c2, d.data());
    EXPECT_EQ(Bytes(c2, c2 + 2), Model8(d.data())) << seed;
  }
}

u8 Code(const Bytes& data, u32 sector, u32 k) {
  u8 c[4];
  mtk::GetECCVal(data.data() + 512 * sector, c);
  return c[k];
}

// Spare code 1: where the sector codes, the value and the sum go.
TEST(MtkSpareCode1, PositionsOnBothPageSizes) {
  const Bytes data = Random(4096, 7);
  {  // this device: 4096 main words, 224 spare bytes
    Bytes spare = Random(224, 8);
    const Bytes before = spare;
    mtk::SetSpareAreaValues(data.data(), spare.data(), false, 0, 4096, 224);
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(spare[8 + k], Code(data, 0, k));
    u16 sum = 0;
    // Adds bytes 0 to 221 as 111 little-endian words, wrapping at 16 bits. The sector code at
    // bytes 8 to 11 is part of the sum, so it must be in place before the sum is made.
    for (u32 w = 0; w < 111; ++w) sum = static_cast<u16>(sum + (spare[2 * w] | spare[2 * w + 1] << 8));
    EXPECT_EQ(spare[222], sum & 0xFF);
    EXPECT_EQ(spare[223], sum >> 8);
    for (u32 b = 0; b < 222; ++b) {
      if (b < 8 || b > 11) {
        EXPECT_EQ(spare[b], before[b]) << b;
      }
    }

    Bytes pat(224, 0xFF);
    // With pattern the code moves to the start of the spare area, and the value follows at bytes
    // 12 to 15, low byte first.
    mtk::SetSpareAreaValues(data.data(), pat.data(), true, 0x0C, 4096, 224);
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(pat[k], Code(data, 0, k));
    EXPECT_EQ(Bytes(pat.begin() + 12, pat.begin() + 16), (Bytes{0x0C, 0, 0, 0}));
    EXPECT_EQ(pat[223], 0xFF);  // no sum on a pattern page
  }
  {  // 2048-byte pages: four sectors (two with pattern)
    Bytes spare(64, 0xFF);
    mtk::SetSpareAreaValues(data.data(), spare.data(), false, 0, 2048, 64);
    // The four codes lie back to back in bytes 44 to 59.
    for (u32 i = 0; i < 4; ++i)
      for (u32 k = 0; k < 4; ++k) EXPECT_EQ(spare[44 + 4 * i + k], Code(data, i, k));
    Bytes pat(64, 0xFF);
    mtk::SetSpareAreaValues(data.data(), pat.data(), true, 17, 2048, 64);
    // With pattern the codes are 16 bytes apart, at 8 and 24. A third would start at 8 + 16 * 2 =
    // 40, the byte checked below.
    for (u32 i = 0; i < 2; ++i)
      for (u32 k = 0; k < 4; ++k) EXPECT_EQ(pat[8 + 16 * i + k], Code(data, i, k));
    EXPECT_EQ(Bytes(pat.begin() + 4, pat.begin() + 8), (Bytes{17, 0, 0, 0}));
    EXPECT_EQ(pat[40], 0xFF);  // third sector not coded
  }
}

// Spare code 2: two three-byte codes per sector and, with pattern, the code of
// the eight spare bytes before them.
TEST(MtkSpareCode2, PositionsOnThisDevice) {
  const Bytes data = Random(4096, 9);
  Bytes spare = Random(224, 10);
  const Bytes before = spare;
  // The value 99 is passed to show that this layout does not store it without pattern: bytes
  // outside 8 to 13 must keep their random contents.
  mtk::SetSpareAreaValues_Ver2(data.data(), spare.data(), false, 99, 4096, 224);
  EXPECT_EQ(Bytes(spare.begin() + 8, spare.begin() + 11), Model256(data.data()));
  EXPECT_EQ(Bytes(spare.begin() + 11, spare.begin() + 14), Model256(data.data() + 256));
  for (u32 b = 0; b < 224; ++b) {
    if (b < 8 || b >= 14) {
      EXPECT_EQ(spare[b], before[b]) << b;  // no value, no sum
    }
  }
  mtk::SetSpareAreaValues_Ver2(data.data(), spare.data(), true, 0, 4096, 224);
  // The model reads spare bytes 0 to 7 after the call, so the code must match those bytes as they
  // finally stand.
  EXPECT_EQ(Bytes(spare.begin() + 14, spare.begin() + 16), Model8(spare.data()));
  // The two-byte code ends at byte 15, and the byte after it must be unchanged.
  EXPECT_EQ(spare[16], before[16]);
}

}  // namespace
