// The 7-byte code and BCH-12: known units, refusals, and codewords checked by
// a polynomial division written here with g(x) from the generator texts.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bbm/bbt/BCH12.h"
#include "bbm/bbt/Bch7ByteEcc.h"
#include "bbm/bbt/CalcBCH8m3ECC.h"

namespace {

std::vector<u8> Seven(const std::vector<u8>& data) {
  // The 0xAA fill makes a byte the encoder leaves unwritten differ from the expected code; a zero
  // fill would hide it wherever the right value is 0.
  std::vector<u8> code(7, 0xAA);
  EXPECT_EQ(ecc_caculator(data.data(), static_cast<u32>(data.size()), code.data()), 0);
  return code;
}

std::vector<u8> Twelve(const std::vector<u8>& data) {
  std::vector<u8> code(20, 0xAA);
  BCH12::Encode(data.data(), static_cast<u32>(data.size()), code.data());
  return code;
}

// Whether message bits (most significant first) followed by the D parity bits
// packed from the top of `code` leave no remainder modulo g (text: x^k at k).
bool Divisible(const std::vector<u8>& msg, const std::vector<u8>& code, const std::string& g) {
  // The text holds one digit for each power from 0 up to the degree, so its length is the degree
  // plus one: 53 digits mean 52 parity bits, 157 mean 156.
  const size_t d = g.size() - 1;
  std::vector<int> bits;
  for (u8 b : msg)
    for (int k = 7; k >= 0; --k) bits.push_back((b >> k) & 1);
  for (size_t i = 0; i < d; ++i) bits.push_back((code[i / 8] >> (7 - i % 8)) & 1);
  // Long division over GF(2). The walk stops d bits before the end, so the last d bits are left
  // holding the remainder.
  for (size_t i = 0; i + d < bits.size(); ++i) {
    if (!bits[i]) continue;
    // g[d - j] starts at the x^d digit, a 1, so bits[i] is cleared; subtraction is XOR here and
    // nothing carries.
    for (size_t j = 0; j <= d; ++j) bits[i + j] ^= g[d - j] - '0';
  }
  for (size_t i = bits.size() - d; i < bits.size(); ++i)
    if (bits[i]) return false;
  return true;
}

}  // namespace

TEST(BbtCodes, SevenByteKnownUnits) {
  const struct {
    const char* name;
    std::vector<u8> data;
    std::vector<u8> code;
  } cases[] = {
      {"520 x FF", std::vector<u8>(520, 0xFF), {0x64, 0x04, 0x19, 0xD8, 0xE1, 0x76, 0x30}},
      {"512 x FF", std::vector<u8>(512, 0xFF), {0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}},
      {"abc", {'a', 'b', 'c'}, {0x86, 0x94, 0x10, 0x26, 0x25, 0x40, 0xC0}},
      {"zeros", std::vector<u8>(512, 0x00), std::vector<u8>(7, 0x00)},
  };
  for (const auto& c : cases) EXPECT_EQ(Seven(c.data), c.code) << c.name;
}

TEST(BbtCodes, SevenByteRefusesUnitsLongerThan520) {
  std::vector<u8> data(521, 0xFF), code(7, 0xAA);
  EXPECT_EQ(ecc_caculator(data.data(), 521, code.data()), -1);
  // A refusal must leave the output alone, so the 0xAA fill is still there.
  EXPECT_EQ(code, std::vector<u8>(7, 0xAA));
}

TEST(BbtCodes, Bch12KnownUnits) {
  EXPECT_EQ(Twelve(std::vector<u8>(518, 0xFF)),
            (std::vector<u8>{0x40, 0x3E, 0x2B, 0x9B, 0xA1, 0x82, 0x43, 0xE4, 0x56, 0x51, 0xD5, 0x8A, 0xCE, 0x79,
                             0x77, 0x4F, 0xC0, 0x0A, 0x5A, 0x60}));
  std::vector<u8> unit0(512, 0xFF);
  for (u8 b : {0xBB, 0xBB, 0xFF, 0xFF, 0xFF, 0xFF}) unit0.push_back(b);
  EXPECT_EQ(Twelve(unit0), (std::vector<u8>{0x63, 0x76, 0x15, 0xF7, 0x18, 0x4C, 0x59, 0xA6, 0x46, 0xB4, 0xBB, 0xCC,
                                            0x7C, 0xC9, 0xBE, 0xDC, 0x9B, 0xF0, 0xC0, 0xF0}));
}

TEST(BbtCodes, CodewordsAreMultiplesOfTheGenerator) {
  // The seed is fixed, so a failing index names the same message on the next run.
  std::mt19937 rng(26);
  const std::string g4 = BchGeneratorText(4, 0), g12 = BchGeneratorText(12, 0);
  ASSERT_EQ(g4.size(), 53u);
  ASSERT_EQ(g12.size(), 157u);
  for (int i = 0; i < 8; ++i) {
    // The length runs from 1 to 520, the longest unit ecc_caculator takes.
    std::vector<u8> msg(1 + rng() % 520);
    for (u8& b : msg) b = static_cast<u8>(rng());
    const std::vector<u8> c7 = Seven(msg);
    EXPECT_TRUE(Divisible(msg, c7, g4)) << i;
    // 52 parity bits fill six bytes and the top half of the seventh. Divisible does not read the
    // low half, so it is checked here.
    EXPECT_EQ(c7[6] & 0x0F, 0) << i;
    const std::vector<u8> c12 = Twelve(msg);
    EXPECT_TRUE(Divisible(msg, c12, g12)) << i;
    // Likewise 156 = 19 * 8 + 4 leaves the low half of the last byte unused.
    EXPECT_EQ(c12[19] & 0x0F, 0) << i;
    // One flipped message bit breaks it.
    msg[0] ^= 0x10;
    EXPECT_FALSE(Divisible(msg, c7, g4)) << i;
  }
}
