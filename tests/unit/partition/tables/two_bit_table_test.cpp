// The two-bit table format: pairs, byte positions, signatures.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/controller/TwoBitTable.h"

namespace tb = two_bit_table;

// Each block owns two bits, at bit 2 * (b % 4) of byte b / 4, and marking it bad clears both.
// Block 10 is byte 2, bits 4 and 5, so 0xFF becomes 0xCF.
TEST(TwoBitTable, BadBlocksClearTheirPair) {
  const struct {
    std::vector<u32> bad;
    std::vector<std::pair<u32, u8>> bytes;
  } cases[] = {
      {{5}, {{0, 0xFF}, {1, 0xF3}, {2, 0xFF}}},
      {{5, 10}, {{1, 0xF3}, {2, 0xCF}}},
      {{0}, {{0, 0xFC}, {1, 0xFF}}},
      {{0, 1, 2, 3}, {{0, 0x00}}},
      {{2047}, {{511, 0x3F}}},
  };
  for (const auto& c : cases) {
    std::vector<u8> t(512, 0xFF);
    for (u32 b : c.bad) tb::MarkBad(t.data(), b);
    for (const auto& e : c.bytes) EXPECT_EQ(t[e.first], e.second) << "byte " << e.first;
    for (u32 b : c.bad) EXPECT_FALSE(tb::IsUsable(t.data(), b)) << b;
    EXPECT_TRUE(tb::IsUsable(t.data(), 100));
  }
}

// SectorPosition leaves a 16-byte gap after each 512 table bytes: byte 1024 lies behind two gaps
// and lands at 1024 + 32 = 1056.
TEST(TwoBitTable, BytePositionsInSectors) {
  const std::pair<u32, u32> cases[] = {{0, 0}, {511, 511}, {512, 528}, {1023, 1039}, {1024, 1056}, {2047, 2095}};
  for (const auto& c : cases) {
    EXPECT_EQ(tb::SectorPosition(c.first), c.second) << c.first;
    EXPECT_EQ(tb::StraightPosition(c.first), c.first);
  }
}

TEST(TwoBitTable, SignaturesAndVersion) {
  // The sixth byte is a guard: 0x5A must survive, since signature and version together take five
  // bytes.
  u8 at[6] = {0, 0, 0, 0, 0, 0x5A};
  ASSERT_TRUE(tb::PutSignature(at, tb::kMain, 1));
  EXPECT_EQ(std::vector<u8>(at, at + 6), (std::vector<u8>{'B', 'b', 't', '0', 1, 0x5A}));
  EXPECT_EQ(tb::KindAt(at), tb::kMain);
  ASSERT_TRUE(tb::PutSignature(at, tb::kMirror, 7));
  EXPECT_EQ(std::vector<u8>(at, at + 5), (std::vector<u8>{'1', 't', 'b', 'B', 7}));
  EXPECT_EQ(tb::KindAt(at), tb::kMirror);
  // Kind 3 is refused, and the mirror signature's first byte stays in place.
  EXPECT_FALSE(tb::PutSignature(at, 3, 1));
  EXPECT_EQ(at[0], '1');
  EXPECT_EQ(tb::Signature(0), nullptr);
}
