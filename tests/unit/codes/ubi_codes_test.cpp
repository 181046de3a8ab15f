// Codes of the UBI partition schemes: the CRC-32 of UBI headers, the
// erase-counter header in both stored forms, and the chunk BCH-8 code of the
// XR4415E controller against a bit-serial model of its register.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Reference.h"
#include "bbm/Crc32.h"
#include "bbm/bbt/nand_calculate_ecc_BRCM_bch.h"
#include "bbm/partition/Bch8ReversedChunk.h"
#include "bbm/partition/UbiEcHeader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bit-at-a-time CRC with the same conventions, for the table-driven one.
uint32_t SlowCrc(uint32_t crc, const Bytes& b) {
  for (uint8_t x : b) {
    crc ^= x;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
  }
  return crc;
}

TEST(UbiCrc32, CheckValueAndAgreesBitByBit) {
  const std::string check = "123456789";
  // The usual check value 0xCBF43926 is taken after a final inversion.
  EXPECT_EQ(crc::Crc32(0xFFFFFFFFu, reinterpret_cast<const u8*>(check.data()), check.size()), ~0xCBF43926u);
  for (uint32_t seed : {1u, 2u, 3u}) {
    const Bytes b = ref::RandomBytes(100 + seed, seed);
    EXPECT_EQ(crc::Crc32(0xFFFFFFFFu, b.data(), b.size()), SlowCrc(0xFFFFFFFFu, b));
    EXPECT_EQ(crc::Crc32(0, b.data(), b.size()), SlowCrc(0, b));
  }
}

Bytes Header(ubi::WordOrder order, uint32_t vid, uint32_t data, const Bytes& seq) {
  Bytes h(ubi::kEcHeaderBytes, 0xEE);
  ubi::BuildEcHeader(h.data(), order, vid, data, seq.data());
  return h;
}

TEST(UbiEcHeader, WordsReversedForm) {
  const Bytes h = Header(ubi::WordOrder::kWordsReversed, 2048, 4096, Bytes(4, 0));
  EXPECT_EQ(Bytes(h.begin(), h.begin() + 8), ref::Hex("23 49 42 55 00 00 00 01"));
  EXPECT_EQ(Bytes(h.begin() + 8, h.begin() + 16), Bytes(8, 0));
  EXPECT_EQ(Bytes(h.begin() + 16, h.begin() + 28), ref::Hex("00 08 00 00 00 10 00 00 00 00 00 00"));
  EXPECT_EQ(Bytes(h.begin() + 28, h.begin() + 60), Bytes(32, 0));
  EXPECT_EQ(Bytes(h.begin() + 60, h.end()), ref::Hex("55 7B CE DC"));  // CRC 0xDCCE7B55
  // The sequence bytes are stored as given.
  const Bytes s = Header(ubi::WordOrder::kWordsReversed, 2048, 4096, ref::Hex("12 34 56 78"));
  EXPECT_EQ(Bytes(s.begin() + 24, s.begin() + 28), ref::Hex("12 34 56 78"));
}

TEST(UbiEcHeader, BigEndianForm) {
  const Bytes h = Header(ubi::WordOrder::kBigEndian, 2048, 4096, ref::Hex("12 34 56 78"));
  EXPECT_EQ(Bytes(h.begin(), h.begin() + 28),
            ref::Hex("55 42 49 23 01 00 00 00 00 00 00 00 00 00 00 00 00 00 08 00 00 00 10 00 12 34 56 78"));
  EXPECT_EQ(Bytes(h.begin() + 28, h.begin() + 60), Bytes(32, 0));
  const uint32_t c = SlowCrc(0xFFFFFFFFu, Bytes(h.begin(), h.begin() + 60));
  EXPECT_EQ(Bytes(h.begin() + 60, h.end()),
            Bytes({uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}));
}

TEST(UbiEcHeader, EachWordOfOneFormIsTheOthersReversed) {
  for (uint32_t vid : {512u, 2048u, 4096u}) {
    const Bytes seq = ref::RandomBytes(4, vid);
    const Bytes be = Header(ubi::WordOrder::kBigEndian, vid, 2 * vid, seq);
    const Bytes le = Header(ubi::WordOrder::kWordsReversed, vid, 2 * vid, Bytes(seq.rbegin(), seq.rend()));
    for (size_t w = 0; w < 64; w += 4)
      EXPECT_EQ(Bytes(le.begin() + w, le.begin() + w + 4), Bytes(be.rbegin() + (60 - w), be.rbegin() + (64 - w)))
          << "word at " << w;
  }
}

// The controller's register as its steps describe it: the chunk reversed in a
// 512-byte register, 4096 right shifts, the constant folded into the last 13
// bytes whenever a 1 leaves; the code is the last 13 bytes backwards.
Bytes RegisterModel(const Bytes& chunk) {
  static const uint8_t kConst[13] = {0xC4, 0xDF, 0x23, 0xA3, 0x82, 0xE1, 0xC8, 0x30, 0xDE, 0x07, 0x28, 0x9F, 0xA8};
  Bytes reg(chunk.rbegin(), chunk.rend());
  for (int step = 0; step < 4096; ++step) {
    const int out = reg[511] & 1;
    for (int i = 511; i > 0; --i) reg[i] = static_cast<uint8_t>((reg[i] >> 1) | ((reg[i - 1] & 1) << 7));
    reg[0] >>= 1;
    if (out)
      for (int k = 0; k < 13; ++k) reg[499 + k] ^= kConst[k];
  }
  return Bytes(reg.rbegin(), reg.rbegin() + 13);
}

Bytes Code(const Bytes& chunk) {
  Bytes c(13, 0xEE);
  bch8rc::ChunkCode(chunk.data(), 512, c.data());
  return c;
}

TEST(ChunkBch8, EqualsTheRegisterModel) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const Bytes chunk = ref::RandomBytes(512, 0x8D00 + seed);
    EXPECT_EQ(Code(chunk), RegisterModel(chunk)) << seed;
  }
  Bytes one(512, 0);
  one[511] = 0x80;  // the last message bit alone: the remainder of x^104
  EXPECT_EQ(Code(one), RegisterModel(one));
  EXPECT_EQ(Code(Bytes(512, 0xFF)), RegisterModel(Bytes(512, 0xFF)));
  EXPECT_EQ(Code(Bytes(512, 0)), Bytes(13, 0));
}

TEST(ChunkBch8, ConstantReadBackwardsIsTheGenerator) {
  // x^104 mod g = g - x^104: its code is the register constant's bits.
  const ref::Bits g = ref::BchGenerator(ref::Field(13, 0x201B), 8);
  ASSERT_EQ(g.size(), 105u);
  Bytes one(512, 0);
  one[511] = 0x80;
  const Bytes c = Code(one);
  for (int i = 0; i < 104; ++i) EXPECT_EQ((c[i / 8] >> (i % 8)) & 1, g[103 - i]) << "x^" << 103 - i;
}

TEST(SectorBch4, ZeroInputGivesZeros) {
  Bytes p(7, 0xEE);
  const Bytes zero(521, 0);
  nand_calculate_ecc_BRCM_bch(zero.data(), p.data(), 14, 4224, 4168, 4, 521, 7);
  EXPECT_EQ(p, Bytes(7, 0));
}

}  // namespace
