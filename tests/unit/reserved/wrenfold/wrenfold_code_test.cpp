// The Wrenfold region code against plain bitwise models.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/reserved/GenerateECCandCRC_512.h"

namespace {

using Bytes = std::vector<u8>;

// Takes the low bit of each byte first, starts at 0xFFFF and has no final inversion. 0x8408 is the
// polynomial 0x1021 with its bits reversed, as the right shift needs.
u16 BitwiseCrc(const Bytes& d) {
  u16 crc = 0xFFFF;
  for (u8 b : d)
    for (int k = 0; k < 8; ++k) {
      const bool fb = ((crc ^ (b >> k)) & 1u) != 0;
      crc = static_cast<u16>(crc >> 1);
      if (fb) crc ^= 0x8408;
    }
  return crc;
}

u32 PlainBitAddressCode(const Bytes& d) {
  u32 e1 = 0, ones = 0;
  for (u32 i = 0; i < 512; ++i)
    for (u32 b = 0; b < 8; ++b)
      if ((d[i] >> b) & 1u) {
        // A bit's address runs from 0 to 4095 and so fits 12 bits.
        e1 ^= 8 * i + b;
        ++ones;
      }
  // E0 stands for the XOR of the inverted addresses. Inversions cancel in pairs, so it differs
  // from E1 just for an odd number of set bits.
  const u32 e0 = (ones & 1u) ? e1 ^ 0xFFFu : e1;
  return e0 << 16 | e1;
}

Bytes Random(u32 seed) {
  std::mt19937 g(seed);
  Bytes d(512);
  for (u8& b : d) b = static_cast<u8>(g());
  return d;
}

TEST(WrenfoldCode, CrcCheckValueAndBitwiseModel) {
  const Bytes check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(wrenfold::Crc16Mcrf4xx(check.data(), 9), 0x6F91);
  for (u32 seed = 1; seed <= 8; ++seed) {
    const Bytes d = Random(seed);
    EXPECT_EQ(wrenfold::Crc16Mcrf4xx(d.data(), 512), BitwiseCrc(d)) << seed;
  }
}

TEST(WrenfoldCode, BitAddressCodeMatchesPlainModel) {
  std::vector<Bytes> cases = {Bytes(512, 0), Bytes(512, 0xFF)};
  Bytes one(512, 0);
  one[511] = 0x80;  // address 4095 alone
  cases.push_back(one);
  for (u32 seed = 1; seed <= 16; ++seed) cases.push_back(Random(seed));
  for (const Bytes& d : cases) {
    u32 code = 0;
    u8 crc = 0;
    wrenfold::GenerateECCandCRC_512(d.data(), &code, &crc);
    EXPECT_EQ(code, PlainBitAddressCode(d));
    // Of the 16-bit CRC the low byte alone is kept.
    EXPECT_EQ(crc, static_cast<u8>(BitwiseCrc(d)));
  }
  // One bit: E1 = 4095, inverted for the odd count into E0 = 0.
  EXPECT_EQ(wrenfold::BitAddressCode512(one.data()), 0x00000FFFu);
}

TEST(WrenfoldCode, CodeGroupOfZeroAndReversedGroups) {
  u8 out[16];
  const Bytes zero(512, 0);
  wrenfold::CodeGroup512(zero.data(), out);
  // The group is a zero byte, three copies of the CRC byte and three copies of the 32-bit code.
  EXPECT_EQ(Bytes(out, out + 16), (Bytes{0x00, 0x68, 0x68, 0x68, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Byte 3 of the region is data byte 0: its bit 0 has address 0, bit 1 address 1.
  Bytes r(512, 0);
  r[3] = 0x02;
  Bytes d(512, 0);
  d[0] = 0x02;
  wrenfold::CodeGroup512(r.data(), out);
  // The set bit has address 1, so E1 = 1 and E0 = 0xFFE: the code is 0x0FFE0001, stored as 01 00
  // FE 0F.
  const u32 code = PlainBitAddressCode(d);
  const u8 crc = static_cast<u8>(BitwiseCrc(d));
  EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x00, crc, crc, crc}));
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(Bytes(out + 4 + 4 * k, out + 8 + 4 * k),
              (Bytes{static_cast<u8>(code), static_cast<u8>(code >> 8), static_cast<u8>(code >> 16),
                     static_cast<u8>(code >> 24)}));
}

}  // namespace
