// The 4-bit code over GF(2^13) with field polynomial 0x2E91 that protects the
// sectors of the two-strategy scheme's table page: its generator as given,
// the known vectors, and every codeword divisible by g(x).
#include <gtest/gtest.h>

#include <vector>

#include "bbm/BchEncoder.h"

namespace {

// x^52 + the 52 bits of 0x381A10BDA2D8F (x^51 first).
constexpr u64 kGenerator = 0x381A10BDA2D8Full;

std::vector<u8> Code(const std::vector<u8>& sector) {
  const ecc::BchEncoder* bch = ecc::BchCode(0x2E91, 4);
  std::vector<u8> code(8, 0xAA);
  if (!bch) return code;
  ecc::BchRegister reg;
  bch->Feed(reg, sector.data(), sector.size());
  bch->Pack(reg, code.data(), 7, ecc::ParityPacking::kMsbFirst);
  code[7] = 0;
  return code;
}

// Remainder of (sector || 52 parity bits) by g(x), bit by bit.
bool Divides(const std::vector<u8>& sector, const std::vector<u8>& code) {
  std::vector<u8> bits;
  for (u8 b : sector)
    for (int k = 7; k >= 0; --k) bits.push_back((b >> k) & 1);
  for (u32 i = 0; i < 52; ++i) bits.push_back((code[i / 8] >> (7 - i % 8)) & 1);
  for (size_t i = 0; i + 52 < bits.size(); ++i)
    if (bits[i]) {
      bits[i] = 0;
      for (u32 k = 0; k < 52; ++k) bits[i + 1 + k] ^= (kGenerator >> (51 - k)) & 1;
    }
  for (size_t i = bits.size() - 52; i < bits.size(); ++i)
    if (bits[i]) return false;
  return true;
}

TEST(Bch4M13, GeneratorAndVectors) {
  const ecc::BchEncoder* bch = ecc::BchCode(0x2E91, 4);
  ASSERT_NE(bch, nullptr);
  ASSERT_EQ(bch->Degree(), 52u);
  for (u32 i = 0; i < 52; ++i) EXPECT_EQ(bch->GeneratorCoefficient(i), ((kGenerator >> i) & 1) != 0) << i;
  std::vector<u8> sector(512, 0);
  EXPECT_EQ(Code(sector), std::vector<u8>(8, 0));
  sector[511] = 0x01;
  EXPECT_EQ(Code(sector), (std::vector<u8>{0x38, 0x1A, 0x10, 0xBD, 0xA2, 0xD8, 0xF0, 0x00}));
  u32 x = 99;
  for (int round = 0; round < 4; ++round) {
    for (auto& b : sector) b = static_cast<u8>((x = x * 1103515245u + 12345u) >> 16);
    const auto code = Code(sector);
    EXPECT_EQ(code[6] & 0x0F, 0);
    EXPECT_TRUE(Divides(sector, code)) << round;
  }
}

}  // namespace
