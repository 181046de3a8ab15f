// The six-byte Monahans code and the Atmel-style codes: known vectors and a
// plain model of two interleaved 256-value Hamming codes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/reserved/ECC_Monahans_2_3BByte.h"
#include "bbm/reserved/ECC_Monahans_6BYTE.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The output starts as 0xAA so that a byte the coder leaves unwritten shows up. Type 1 takes the
// sector as words with the low byte first, type 2 with the high byte first.
Bytes Six(const Bytes& d, unsigned char type) {
  Bytes c(6, 0xAA);
  ECC_Monahans_6BYTE(d.data(), c.data(), type);
  return c;
}

Bytes Atmel(const Bytes& d) {
  Bytes c(6, 0);
  ECC_Monahans_2_3BByte(d.data(), c.data());
  return c;
}

Bytes One() {
  Bytes d(512, 0);
  d[0] = 0x01;
  return d;
}

TEST(MonahansSixByte, KnownSectors) {
  for (unsigned char type : {1, 2}) {
    EXPECT_EQ(Six(Bytes(512, 0x00), type), Bytes(6, 0));
    // Each parity covers an even number of bits, so all ones cancel out like all zeros.
    EXPECT_EQ(Six(Bytes(512, 0xFF), type), Bytes(6, 0));
  }
  EXPECT_EQ(Six(One(), 1), (Bytes{0x55, 0x55, 0x15, 0x00, 0x00, 0x00}));
  // With the high byte first the bit becomes bit 8 of word 0, value bit 4 of the even code. C4 is
  // then clear, which turns 0x55 into 0x45, and C5 is set as bit 26, the 0x04 in byte 3.
  EXPECT_EQ(Six(One(), 2), (Bytes{0x45, 0x55, 0x15, 0x04, 0x00, 0x00}));
}

// Written from the definition, bit by bit.
Bytes PlainSix(const Bytes& d, int type) {
  // The first index picks the code: 0 takes the even bits of each word, 1 the odd bits.
  unsigned lp[2][16] = {}, cp[2][6] = {};
  unsigned col[2] = {0, 0};
  for (unsigned i = 0; i < 256; ++i) {
    const unsigned w = type == 1 ? d[2 * i] | d[2 * i + 1] << 8 : d[2 * i] << 8 | d[2 * i + 1];
    for (int h = 0; h < 2; ++h) {
      unsigned v = 0;
      for (int n = 0; n < 8; ++n) v |= ((w >> (2 * n + h)) & 1) << n;
      unsigned par = 0;
      for (int n = 0; n < 8; ++n) par ^= (v >> n) & 1;
      // Each index bit chooses one parity of a pair: i = 5 touches L1, L2, L5 and then L6, L8 up
      // to L14.
      for (int b = 0; b < 8; ++b) lp[h][2 * b + ((i >> b) & 1)] ^= par;
      col[h] ^= v;
    }
  }
  const int groups[6][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
  for (int h = 0; h < 2; ++h)
    for (int k = 0; k < 6; ++k)
      for (int b : groups[k]) cp[h][k] ^= (col[h] >> b) & 1;
  // Byte layout: pairs (even, odd) of these parities, bit 0 first.
  const char* order[22] = {"C0", "C2", "C4", "L0", "L2", "L4", "L6", "L8", "L10", "L12", "L14",
                           "C1", "C3", "C5", "L1", "L3", "L5", "L7", "L9", "L11", "L13", "L15"};
  // Must start at zero because bits are only ORed in. The 44 parities leave the top four bits of
  // byte 5 clear.
  Bytes c(6, 0);
  for (int k = 0; k < 22; ++k) {
    const int idx = std::stoi(order[k] + 1);
    for (int h = 0; h < 2; ++h) {
      const unsigned bit = order[k][0] == 'C' ? cp[h][idx] : lp[h][idx];
      const int at = 2 * k + h;
      c[at / 8] |= static_cast<unsigned char>(bit << (at % 8));
    }
  }
  return c;
}

TEST(MonahansSixByte, AgreesWithPlainModelOnRandomSectors) {
  // The fixed seed makes a failing sector repeatable.
  std::mt19937 rng(34);
  for (int n = 0; n < 50; ++n) {
    Bytes d(512);
    for (auto& b : d) b = static_cast<unsigned char>(rng());
    for (int type : {1, 2}) EXPECT_EQ(Six(d, static_cast<unsigned char>(type)), PlainSix(d, type)) << n << " type " << type;
  }
}

TEST(MonahansAtmel, KnownSectors) {
  EXPECT_EQ(Atmel(Bytes(512, 0x00)), Bytes(6, 0xFF));
  EXPECT_EQ(Atmel(Bytes(512, 0xFF)), Bytes(6, 0xFF));
  EXPECT_EQ(Atmel(One()), (Bytes{0xAA, 0xA9, 0xAB, 0xFF, 0xFF, 0xFF}));
  // The second half is coded on its own.
  Bytes d(512, 0);
  // Byte 257 is byte 1 of the second half. Against byte 0 in the vector above just the middle code
  // byte differs, 0xAA for 0xA9.
  d[257] = 0x01;
  EXPECT_EQ(Atmel(d), (Bytes{0xFF, 0xFF, 0xFF, 0xAA, 0xAA, 0xAB}));
}

}  // namespace
