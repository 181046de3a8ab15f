// The shared engines: field arithmetic, BCH generators, the table-driven
// divisions and their bit-order and packing adapters.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "Reference.h"
#include "bbm/BchEncoder.h"
#include "bbm/GaloisField.h"
#include "bbm/Hamming.h"
#include "bbm/RsEncoder.h"

namespace {

TEST(GaloisField, MatchesTableArithmetic) {
  // Naming std::pair once lets the braced pairs after it take the same type. Each polynomial's
  // highest set bit is x^m: 0x211 has bit 9 set and goes with m = 9.
  for (auto [m, poly] : {std::pair{9, 0x211u}, {13, 0x201Bu}, {14, 0x402Bu}, {14, 0x5803u},
                         {15, 0x8003u}}) {
    const ecc::GaloisField gf(poly);
    const ref::Field f(m, poly);
    EXPECT_EQ(gf.M(), static_cast<uint32_t>(m));
    EXPECT_EQ(gf.Order(), f.n);
    const auto v = ref::RandomBytes(64, poly);
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
      // Two bytes make a 16-bit value, and the mask with f.n brings it into the range of the
      // field. A masked value can equal f.n itself, so f.exp must have an entry at that index for
      // the Alpha check.
      const uint32_t a = (v[i] | v[i + 1] << 8) & f.n, b = (v[i + 2] | v[i + 3] << 8) & f.n;
      EXPECT_EQ(gf.Mul(a, b), f.Mul(a, b));
      EXPECT_EQ(gf.Alpha(a), f.exp[a]);
    }
    // The powers of alpha repeat with period n, so exponent n must wrap round to alpha^0 = 1.
    EXPECT_EQ(gf.Alpha(f.n), 1u);
  }
}

struct Family {
  uint32_t poly;
  int m;
  // The range includes t_last. 2, 2, 40 stands for the even t from 2 to 40, and 16, 1, 16 for the
  // single value 16.
  int t_first, t_step, t_last;
};
const Family kFamilies[] = {
    {0x201B, 13, 1, 1, 40}, {0x5803, 14, 1, 1, 40}, {0x402B, 14, 2, 2, 40}, {0x8003, 15, 16, 1, 16}};

TEST(BchGenerators, EveryOfferedCodeEqualsTheProductOverItsRoots) {
  for (const Family& fam : kFamilies) {
    const ref::Field f(fam.m, fam.poly);
    for (int t = fam.t_first; t <= fam.t_last; t += fam.t_step) {
      // The lookup returns null for a code that is not offered, so the fatal ASSERT must come
      // before c is dereferenced.
      const ecc::BchEncoder* c = ecc::BchCode(fam.poly, t);
      ASSERT_NE(c, nullptr) << fam.poly << " t=" << t;
      const ref::Bits g = ref::BchGenerator(f, t);
      // Full degree means that t distinct factors of degree m went into the product: 13 * 40 = 520
      // for the largest code over 0x201B.
      ASSERT_EQ(c->Degree(), static_cast<uint32_t>(fam.m * t)) << fam.poly << " t=" << t;
      // g holds one coefficient per entry, the leading one included. Its size is checked first
      // because the loop below indexes it up to Degree().
      ASSERT_EQ(g.size(), c->Degree() + 1);
      for (uint32_t i = 0; i <= c->Degree(); ++i)
        ASSERT_EQ(c->GeneratorCoefficient(i), g[i] == 1) << fam.poly << " t=" << t << " i=" << i;
    }
  }
}

// These lie just outside the ranges in kFamilies: t = 0 and 41 around 1..40, an odd t where the
// step is 2, and t = 8 where the one code has t = 16.
TEST(BchGenerators, CodesNotOffered) {
  EXPECT_EQ(ecc::BchCode(0x201B, 0), nullptr);
  EXPECT_EQ(ecc::BchCode(0x201B, 41), nullptr);
  EXPECT_EQ(ecc::BchCode(0x402B, 3), nullptr);
  EXPECT_EQ(ecc::BchCode(0x8003, 8), nullptr);
  EXPECT_EQ(ecc::BchCode(0x211, 4), nullptr);
  EXPECT_EQ(ecc::RsCode(0x201B), nullptr);
}

// Byte feeds (whole steps and the bytes left over) and partial-byte feeds
// divide alike, for every offered code: each has tables of its own.
TEST(BchEngine, FeedsAgreeWithBitSerialDivision) {
  std::vector<std::tuple<uint32_t, int, int>> codes;
  for (const Family& fam : kFamilies)
    for (int t = fam.t_first; t <= fam.t_last; t += fam.t_step) codes.emplace_back(fam.poly, fam.m, t);
  // These two codes belong to no entry of kFamilies, so the generator comparison above does not
  // reach them; here they are checked through their remainders.
  codes.emplace_back(0x4443u, 14, 12);
  codes.emplace_back(0x2E91u, 13, 4);
  for (auto [poly, m, t] : codes) {
    const ecc::BchEncoder* c = ecc::BchCode(poly, t);
    ASSERT_NE(c, nullptr);
    const ref::Bits g = ref::BchGenerator(ref::Field(m, poly), t);
    const auto msg = ref::RandomBytes(97, poly + t);
    // 97 bytes, then the top 5 bits of one more byte.
    ref::Bits bits = ref::BytesMsbFirst(msg.data(), msg.size());
    const uint8_t tail = 0xB5;
    // 0xB5 is 10110101, so this appends 1, 0, 1, 1, 0 and the message becomes 97 * 8 + 5 = 781
    // bits long.
    for (int k = 7; k >= 3; --k) bits.push_back((tail >> k) & 1);
    const ref::Bits r = ref::Remainder(bits, g);

    ecc::BchRegister reg;
    // Splitting the message 50 + 47 shows that the register carries the whole state between calls,
    // also when a piece is not a multiple of 4 or 8 bytes.
    c->Feed(reg, msg.data(), 50);
    c->Feed(reg, msg.data() + 50, 47);
    // FeedBits takes its bits right-aligned: 0xB5 >> 3 = 0x16, which is 10110 in five bits.
    c->FeedBits(reg, tail >> 3, 5);
    for (uint32_t i = 0; i < c->Degree(); ++i) ASSERT_EQ(c->Bit(reg, i), r[i] == 1) << poly << " " << t;

    // The same message least significant bit first, from reversed bytes.
    std::vector<uint8_t> rev(msg.size());
    for (size_t i = 0; i < msg.size(); ++i) rev[i] = ecc::kReverseBits8[msg[i]];
    ecc::BchRegister reg2;
    c->Feed(reg2, rev.data(), rev.size(), ecc::BitOrder::kLsbFirst);
    c->FeedBits(reg2, tail >> 3, 5);
    // All words are compared, not just the Degree() remainder bits, so both feeds must also leave
    // the rest of the register equal.
    for (uint32_t i = 0; i < ecc::kBchMaxWords; ++i) EXPECT_EQ(reg2.w[i], reg.w[i]);
  }
}

// The word-parallel sums equal their definition at every length: whole
// 64-byte blocks, words after them and bytes after those.
TEST(HammingSums, EqualTheirDefinition) {
  const auto data = ref::RandomBytes(4100, 77);
  for (uint32_t len : {0u, 1u, 7u, 8u, 63u, 64u, 65u, 200u, 320u, 512u, 513u, 1024u, 2047u, 4096u, 4100u}) {
    uint32_t odd = 0, total = 0;
    uint8_t cols = 0;
    for (uint32_t i = 0; i < len; ++i) {
      uint32_t p = 0;
      for (int b = 0; b < 8; ++b) p ^= (data[i] >> b) & 1u;
      // XORing the indexes of the odd-parity bytes gives the line sums in one word: if bytes 3 and
      // 5 are odd, odd_lines is 3 ^ 5 = 6 and total is 0.
      if (p) odd ^= i;
      total ^= p;
      cols ^= data[i];
    }
    const ecc::HammingSums h = ecc::HammingSum(data.data(), len);
    EXPECT_EQ(h.odd_lines, odd) << len;
    EXPECT_EQ(h.total, total) << len;
    EXPECT_EQ(h.columns, cols) << len;
  }
}

TEST(BchEngine, InvertedFeedAndZeroBits) {
  const ecc::BchEncoder* c = ecc::BchCode(0x201B, 4);
  const auto msg = ref::RandomBytes(40, 3);
  std::vector<uint8_t> inv(msg);
  for (auto& b : inv) b ^= 0xFF;
  ecc::BchRegister a, b, z1, z2;
  // The last argument is XORed into each byte before the division, so this must match feeding the
  // inverted copy.
  c->Feed(a, msg.data(), msg.size(), ecc::BitOrder::kMsbFirst, 0xFF);
  c->Feed(b, inv.data(), inv.size());
  // With m = 13 and t = 4 the remainder has 52 bits and fits in the first 64-bit word.
  EXPECT_EQ(a.w[0], b.w[0]);
  const uint8_t zeros[9] = {};
  c->Feed(z1, msg.data(), msg.size());
  c->Feed(z1, zeros, 9);
  c->Feed(z2, msg.data(), msg.size());
  // 72 bits are the nine zero bytes fed to z1.
  c->FeedZeroBits(z2, 72);
  EXPECT_EQ(z1.w[0], z2.w[0]);
}

TEST(BchEngine, Packings) {
  // r(x) with only r_(D-1) and r_0 set, D = 52.
  const ecc::BchEncoder* c = ecc::BchCode(0x201B, 4);
  ecc::BchRegister r;
  // The remainder is left-aligned in the word: r_51 sits at bit 63 and r_0 at bit 64 - 52 = 12.
  r.w[0] = (1ull << 63) | (1ull << 12);
  ASSERT_TRUE(c->Bit(r, 51));
  ASSERT_TRUE(c->Bit(r, 0));
  uint8_t out[7];
  // 52 bits leave 4 padding bits in 7 bytes. Here they end the last byte, so r_0 lands on 0x10;
  // right-aligned they come first, and the ends become 0x08 and 0x01.
  c->Pack(r, out, 7, ecc::ParityPacking::kMsbFirst);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 7), ref::Hex("80 00 00 00 00 00 10"));
  c->Pack(r, out, 7, ecc::ParityPacking::kMsbFirstRightAligned);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 7), ref::Hex("08 00 00 00 00 00 01"));
  // Least significant bit first, the set bits give 01 and 08 at the ends. The XOR with 0xFF makes
  // them FE and F7 and turns the padding bits into ones too.
  c->Pack(r, out, 7, ecc::ParityPacking::kLsbFirst, 0xFF);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 7), ref::Hex("FE FF FF FF FF FF F7"));
}

TEST(Engine, ReverseBitsTable) {
  for (int v = 0; v < 256; ++v) {
    int r = 0;
    for (int k = 0; k < 8; ++k) r |= ((v >> k) & 1) << (7 - k);
    ASSERT_EQ(ecc::kReverseBits8[v], r);
  }
}

TEST(RsEngine, SymbolPacking) {
  const uint32_t sym[3] = {0x3FF, 0x001, 0x2AA};
  uint8_t out[5];
  // Three 10-bit symbols fill 30 bits, so byte 3 ends in two padding bits and byte 4 must be
  // written as plain fill.
  ecc::PackSymbolsLsbFirst(sym, 3, false, 10, out, 5, 0);
  // stream: 1111111111 1000000000 0101010101 (bit 0 first), then zero bits
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), ref::Hex("FF 07 A0 2A"));
  EXPECT_EQ(out[4], 0);
  // Before the XOR the bytes are AA 06 F0 3F; the two padding bits at the top of the last byte are
  // inverted with the rest, giving C0.
  ecc::PackSymbolsLsbFirst(sym, 3, true, 10, out, 4, 0xFF);
  // reversed: 0x2AA, 0x001, 0x3FF
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), ref::Hex("55 F9 0F C0"));
}

}  // namespace
