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

// m(x) * x^53 mod g(x), one bit at a time, packed left-aligned in 7 bytes.
Bytes Serial(const Bytes& msg) {
  u64 r = 0;
  for (u8 byte : msg)
    for (int b = 7; b >= 0; --b) {
      const bool fb = (((r >> 52) & 1) != 0) != (((byte >> b) & 1) != 0);
      r = (r << 1) & ((u64{1} << 53) - 1);
      if (fb) r ^= kG & ((u64{1} << 53) - 1);
    }
  r <<= 3;
  Bytes out(7);
  for (int i = 0; i < 7; ++i) out[i] = static_cast<u8>(r >> (8 * (6 - i)));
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
