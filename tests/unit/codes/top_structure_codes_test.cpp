// Codes of the top-of-device and region skip schemes: the region check code,
// the 16-bit-word Hamming code of the parameter pages and the i.MX51 boot
// structure's 14-byte BCH code.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Reference.h"
#include "bbm/BchEncoder.h"
#include "bbm/bbt/CalcBCH8m3ECC.h"
#include "bbm/skip/SkipBchCodes.h"
#include "bbm/skip/make_ecc_256word.h"
#include "bbm/skip/tools_calculate_ecc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- region check code ----

struct CheckCase {
  Bytes data;
  uint32_t code;
};

TEST(RegionCheckCode, Vectors) {
  Bytes one_bit_128(128, 0);
  one_bit_128[127] = 0x80;  // index bits 0..6 all set, column bit 7
  const CheckCase cases[] = {
      {{0x00, 0x04, 0x00, 0x00}, 0x190006},
      {{0x00, 0x00, 0x00, 0x00}, 0},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0},
      {Bytes(128, 0xFF), 0},
      // Odd pairs of index bits 0..6 and the column parities of bit 7.
      {one_bit_128, 0x2A0000 | 0x2AAA},
  };
  for (const CheckCase& c : cases) {
    EXPECT_EQ(tools_calculate_ecc(c.data.data(), static_cast<uint32_t>(c.data.size())), c.code);
    uint8_t stored[4];
    tools_store_ecc(stored, c.code);
    EXPECT_EQ(Bytes(stored, stored + 4), (Bytes{0, uint8_t(c.code >> 16), uint8_t(c.code >> 8), uint8_t(c.code)}));
  }
}

TEST(RegionCheckCode, ShortInputsUseTwoIndexBits) {
  // A word: index bits 2 and up are not counted, so bits 4-7 of the low byte stay 0.
  const Bytes w = {0x01, 0x00, 0x00, 0x00};
  EXPECT_EQ(tools_calculate_ecc(w.data(), 4) & 0xFFF0u, 0u);
  EXPECT_EQ(tools_calculate_ecc(w.data(), 4) & 0xFu, 0x5u);
}

// ---- 16-bit word Hamming code ----

TEST(WordHamming, Vectors) {
  uint8_t out[3];
  Bytes d(512, 0);
  d[2] = 0x01;  // word 1, bit 0
  EXPECT_EQ(make_ecc_256word(d.data()), 0xAAAAA9u);
  make_ecc_256word_store(d.data(), out);
  EXPECT_EQ(Bytes(out, out + 3), (Bytes{0xA9, 0xAA, 0xAA}));
  for (uint8_t fill : {0x00, 0xFF}) {
    Bytes f(512, fill);
    make_ecc_256word_store(f.data(), out);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0xFF, 0xFF, 0xFF}));
  }
}

TEST(WordHamming, EverySingleBitHasItsOwnCode) {
  // Against a direct evaluation of the definition over word index and bit position.
  const Bytes base = ref::RandomBytes(512, 7);
  auto direct = [](const Bytes& b) {
    uint32_t s = 0;
    for (uint32_t m = 0; m < 256; ++m) {
      const uint32_t w = b[2 * m] | b[2 * m + 1] << 8;
      for (uint32_t p = 0; p < 16; ++p) {
        if (!((w >> p) & 1)) continue;
        for (uint32_t k = 0; k < 8; ++k) s ^= 1u << (2 * k + ((m >> k) & 1));
        for (uint32_t j = 0; j < 4; ++j) s ^= 1u << (16 + 2 * j + ((p >> j) & 1));
      }
    }
    return ~s & 0xFFFFFFu;
  };
  EXPECT_EQ(make_ecc_256word(base.data()), direct(base));
  for (uint32_t bit : {0u, 9u, 1234u, 4095u}) {
    Bytes f = base;
    f[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    EXPECT_EQ(make_ecc_256word(f.data()), direct(f)) << bit;
  }
}

// ---- i.MX51 boot-structure BCH ----

// Message bits as the structure's code takes them: 32-bit little-endian words,
// nibbles of each byte and bytes of each half exchanged, then nibble by nibble
// from the least significant one, bit 3 down to bit 0, inverted.
ref::Bits Mx51Message(const uint8_t* unit) {
  ref::Bits bits;
  for (uint32_t w = 0; w < kMx51UnitData / 4; ++w) {
    uint8_t b[4];
    for (int k = 0; k < 4; ++k) b[k] = static_cast<uint8_t>(unit[4 * w + k] << 4 | unit[4 * w + k] >> 4);
    const uint32_t v = b[1] | b[0] << 8 | b[3] << 16 | static_cast<uint32_t>(b[2]) << 24;
    for (int nib = 0; nib < 8; ++nib)
      for (int bit = 3; bit >= 0; --bit) bits.push_back(((v >> (4 * nib + bit)) & 1) ^ 1);
  }
  return bits;
}

// Parity bits P0..P103 back from the 14 stored bytes.
ref::Bits Mx51Parity(const uint8_t* code) {
  int index[16][8];
  for (int w = 0; w < 4; ++w) {
    const int b = 96 - 32 * w;
    const int first[4] = {b + 16, b + 24, b, b + 8};
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 8; ++i) index[4 * w + k][i] = first[k] + i;
  }
  ref::Bits p(104, 0);
  for (int n = 0; n < 14; ++n)
    for (int i = 0; i < 8; ++i) {
      const int bit = index[n][i];
      const int v = (code[n] >> i) & 1;
      if (bit < 16) EXPECT_EQ(v, 0);
      else if (bit < 24) EXPECT_EQ(v, 1);
      else p[bit - 24] = static_cast<uint8_t>(v ^ 1);
    }
  return p;
}

TEST(Mx51Bch, GeneratorIsTheTableSchemesText) {
  const ecc::BchEncoder* code = ecc::BchCode(0x201B, 8);
  ASSERT_NE(code, nullptr);
  const char* text = BchGeneratorText(8, 0);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(std::strlen(text), 105u);
  ASSERT_EQ(code->Degree(), 104u);
  for (uint32_t k = 0; k <= 104; ++k) EXPECT_EQ(code->GeneratorCoefficient(k), text[k] == '1') << k;
}

TEST(Mx51Bch, Vectors) {
  uint8_t code[14];
  Bytes ff(kMx51UnitData, 0xFF);
  ECC_Skip_MX51_14BYTE(ff.data(), code);
  EXPECT_EQ(Bytes(code, code + 14), Bytes(14, 0xFF));
  // Zeros are an all-ones message: the parity of an all-0xFF unit of the plain code.
  Bytes zero(kMx51UnitData, 0);
  ECC_Skip_MX51_14BYTE(zero.data(), code);
  EXPECT_EQ(Bytes(code, code + 14), ref::Hex("34 C6 10 DA 92 29 EC 4C 8F FE A0 EC FF 1D"));
  const ecc::BchEncoder* bch = ecc::BchCode(0x201B, 8);
  ecc::BchRegister r;
  bch->Feed(r, ff.data(), ff.size());
  uint8_t plain[13];
  bch->Pack(r, plain, 13, ecc::ParityPacking::kLsbFirst);
  EXPECT_EQ(Bytes(plain, plain + 13), ref::Hex("9C D3 A4 F7 6B B6 CD C8 80 0E C8 FA 47"));
}

TEST(Mx51Bch, StoredCodesOfRandomUnitsHaveZeroSyndromes) {
  static const ref::Field f(13, 0x201B);
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const Bytes unit = ref::RandomBytes(kMx51UnitData, seed);
    uint8_t code[14];
    ECC_Skip_MX51_14BYTE(unit.data(), code);
    const ref::Bits msg = Mx51Message(unit.data());
    ref::Bits c = Mx51Parity(code);
    for (size_t i = msg.size(); i-- > 0;) c.push_back(msg[i]);
    for (uint32_t j = 1; j <= 16; ++j) EXPECT_EQ(ref::EvalBinary(f, c, j), 0u) << "seed " << seed << " alpha^" << j;
  }
}

}  // namespace
