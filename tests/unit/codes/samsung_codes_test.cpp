// The PocketMory spare code: check values, its generator and a bit-serial
// division of its own.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/BchEncoder.h"
#include "bbm/GaloisField.h"
#include "bbm/reserved/enc_reg.h"

using Bytes = std::vector<u8>;

namespace {

constexpr u64 kG = 0x3CF650C4FC8BFDull;

Bytes Parity(const Bytes& msg) {
  Bytes p(7, 0xAA);
  EXPECT_TRUE(pocketmory::enc_reg(static_cast<u32>(msg.size()), msg.data(), p.data()));
  return p;
}

// m(x) * x^53 mod g(x) by long division over one byte per bit, packed
// left-aligned in 7 bytes. Written without a shifting remainder register: this
// machine's g++ 12 miscompiles that form at -O2.
constexpr int kDegree = 53;
Bytes Serial(const Bytes& msg) {
  std::vector<u8> bits;
  for (u8 byte : msg)
    for (int b = 7; b >= 0; --b) bits.push_back((byte >> b) & 1);
  const size_t n = bits.size();
  bits.resize(n + kDegree, 0);
  for (size_t i = 0; i < n; ++i) {
    if (!bits[i]) continue;
    for (int j = 0; j <= kDegree; ++j) bits[i + j] ^= static_cast<u8>((kG >> (kDegree - j)) & 1);
  }
  Bytes out(7, 0);
  for (int k = 0; k < kDegree; ++k) out[k / 8] |= static_cast<u8>(bits[n + k] << (7 - k % 8));
  return out;
}

TEST(PocketMoryCode, CheckValues) {
  EXPECT_EQ(Parity({'a', 'b', 'c'}), (Bytes{0x86, 0x94, 0x10, 0x26, 0x25, 0x40, 0xC0}));
  EXPECT_EQ(Parity(Bytes(512, 0xFF)), (Bytes{0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80}));
  EXPECT_EQ(Parity(Bytes(512, 0x00)), Bytes(7, 0x00));
  Bytes t(7);
  ASSERT_TRUE(pocketmory::enc_mult(0x01, t.data()));
  EXPECT_EQ(t, (Bytes{0xE7, 0xB2, 0x86, 0x27, 0xE4, 0x5F, 0xE8}));
}

TEST(PocketMoryCode, GeneratorIsXPlusOneTimesTheFourBitCode) {
  u64 g[ecc::kBchMaxWords + 1] = {};
  ASSERT_EQ(ecc::BchGeneratorBuild(ecc::GaloisField(0x201B), 4, g, ecc::kBchMaxWords + 1), 52u);
  EXPECT_EQ(g[0] ^ (g[0] << 1), kG);
}

TEST(PocketMoryCode, AgreesWithBitSerialDivision) {
  std::mt19937 rng(53);
  for (int n : {1, 7, 84, 512, 513}) {
    Bytes msg(static_cast<size_t>(n));
    for (u8& b : msg) b = static_cast<u8>(rng());
    EXPECT_EQ(Parity(msg), Serial(msg)) << n;
  }
}

}  // namespace
