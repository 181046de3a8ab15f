// The Kelvane 3-byte Hamming code against a plain model: the XOR of the
// addresses of the set bits.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/reserved/BBMgr_Kelvane_NAND.h"

using Bytes = std::vector<u8>;

namespace {

// Compares the scheme's 3-byte code over 512 bytes with a slow model that folds in the address of
// every set bit, on fixed values and on seeded random data for both bus widths. Code fills its
// result with 0xEE first, so a byte left unwritten shows up.
Bytes Code(const Bytes& d, u32 bus) {
  Bytes c(3, 0xEE);
  BBMgr_Kelvane_NAND::ECC_Hamming_3BYTE(d.data(), c.data(), bus);
  return c;
}

Bytes Plain(const Bytes& d, u32 bus) {
  u8 c[3] = {0, 0, 0};
  for (u32 w = 0; w < 256; ++w) {
    const u32 lo = bus == 2 ? d[2 * w + 1] : d[2 * w], hi = bus == 2 ? d[2 * w] : d[2 * w + 1];
    const u32 word = lo | hi << 8;
    for (u32 bit = 0; bit < 16; ++bit) {
      if (!((word >> bit) & 1)) continue;
      // Addresses run from 0 to 4095: the low eight bits go to c[1] and inverted to c[0], the high
      // four to the two halves of c[2], plain and inverted.
      const u32 a = 16 * w + bit;
      c[1] ^= static_cast<u8>(a % 256);
      c[0] ^= static_cast<u8>((a % 256) ^ 0xFF);
      c[2] ^= static_cast<u8>(((a / 256) * 16) | ((a / 256) ^ 0xF));
    }
  }
  return Bytes(c, c + 3);
}

TEST(KelvaneHamming, FixedValues) {
  for (u32 bus : {1u, 2u}) {
    EXPECT_EQ(Code(Bytes(512, 0x00), bus), (Bytes{0, 0, 0}));
    EXPECT_EQ(Code(Bytes(512, 0xFF), bus), (Bytes{0, 0, 0}));
  }
  Bytes abc(512, 0);
  abc[0] = 'a';
  abc[1] = 'b';
  abc[2] = 'c';
  // The set bits are at 0, 5, 6, 9, 13, 14, 16, 17, 21 and 22, whose XOR is 0x0B. Their number is
  // even, so the inversions cancel and c[0] equals c[1].
  EXPECT_EQ(Code(abc, 1), (Bytes{0x0B, 0x0B, 0x00}));
}

TEST(KelvaneHamming, AgreesWithThePlainModel) {
  std::mt19937 rng(38);
  for (int n = 0; n < 200; ++n) {
    Bytes d(512);
    for (auto& b : d) b = static_cast<u8>(rng());
    if (n % 4 == 0) d.assign(512, 0), d[rng() % 512] = static_cast<u8>(1u << (rng() % 8));  // one bit
    for (u32 bus : {1u, 2u}) ASSERT_EQ(Code(d, bus), Plain(d, bus)) << n << " bus " << bus;
  }
}

}  // namespace
