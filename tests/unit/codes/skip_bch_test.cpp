// BCH codes over GF(2^13) of the partition-table, partition-header and
// two-bit-table skip schemes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Reference.h"
#include "bbm/bbt/CalcBCH8m3ECC.h"
#include "bbm/skip/SkipBchCodes.h"

namespace {

using Bytes = std::vector<uint8_t>;

const ref::Field& Gf13() {
  // 0x201B is x^13 + x^4 + x^3 + x + 1.
  static const ref::Field f(13, 0x201B);
  return f;
}

// Message bits of the table-page code: pairs swapped, spare bytes reversed, LSB first.
ref::Bits TablePageBits(const Bytes& m) {
  Bytes order;
  // The bound stops before the last three bytes. For 515 bytes, i ends at 510, and the order is 1,
  // 0, 3, 2, .. 511, 510, 514, 513, 512. The length must be odd for the pairs to end exactly where
  // those three begin.
  for (size_t i = 0; i + 3 < m.size(); i += 2) {
    order.push_back(m[i + 1]);
    order.push_back(m[i]);
  }
  const size_t s = m.size() - 3;
  order.insert(order.end(), {m[s + 2], m[s + 1], m[s]});
  return ref::BytesLsbFirst(order.data(), order.size());
}

Bytes TablePageRef(const Bytes& m) {
  const ref::Bits r = ref::Remainder(TablePageBits(m), ref::BchGenerator(Gf13(), 8));
  Bytes out(13, 0);
  // 8 * 13 = 104 parity bits fill 13 bytes, with x^0 in bit 0 of byte 0.
  for (size_t i = 0; i < 104; ++i)
    if (r[i]) out[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  return out;
}

Bytes HeaderRef(const Bytes& m) {
  const ref::Bits r = ref::Remainder(ref::BytesMsbFirst(m.data(), m.size()), ref::BchGenerator(Gf13(), 8));
  Bytes out(13, 0);
  // The opposite packing to TablePageRef: x^103 goes to bit 7 of byte 0 and x^0 to bit 0 of byte
  // 12.
  for (size_t i = 0; i < 104; ++i)
    if (r[103 - i]) out[i / 8] |= static_cast<uint8_t>(0x80u >> (i % 8));
  return out;
}

Bytes TwoBitTableRef(const Bytes& m) {
  Bytes order;
  for (size_t i = 0; i < m.size(); i += 2) {
    order.push_back(static_cast<uint8_t>(m[i + 1] ^ 0xFF));
    order.push_back(static_cast<uint8_t>(m[i] ^ 0xFF));
  }
  const ref::Bits r = ref::Remainder(ref::BytesMsbFirst(order.data(), order.size()), ref::BchGenerator(Gf13(), 4));
  // The 4 * 13 = 52 parity bits are inverted into the top of the word, and the 12 bits below them
  // stay set. An all-0xFF table complements to a zero message, so its code is eight 0xFF bytes.
  uint64_t v = 0xFFF;
  for (int i = 51; i >= 0; --i) v |= static_cast<uint64_t>(!r[i]) << (12 + i);
  Bytes be(8);
  for (int i = 0; i < 8; ++i) be[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
  // The code bytes are exchanged in pairs like the data, so the padding ends up in byte 6 and the
  // low nibble of byte 7.
  return {be[1], be[0], be[3], be[2], be[5], be[4], be[7], be[6]};
}

Bytes TablePage(const Bytes& m) {
  // The 0xAA fill makes a byte that the adapter fails to write show up in the comparison.
  Bytes c(13, 0xAA);
  Ecc_13B_BCH(m.data(), c.data(), static_cast<int>(m.size()));
  return c;
}
Bytes Header(const Bytes& m) {
  Bytes c(13, 0xAA);
  bch_ecc(m.data(), static_cast<int>(m.size()), c.data(), 13, 8);
  return c;
}
Bytes TwoBitTable(const Bytes& m) {
  Bytes c(8, 0xAA);
  // No length is passed; the tables given here are 520 bytes, 512 of data and 8 of spare.
  ECC_Skip_iMX51_8BYTE(m.data(), c.data());
  return c;
}

Bytes AllGoodTable() {
  Bytes m(512, 0xFF);
  m.insert(m.end(), {'B', 'b', 't', '0', 0x01, 0xFF, 0xFF, 0xFF});
  return m;
}

TEST(SkipBch, KnownVectors) {
  Bytes last_one(512, 0);
  last_one[511] = 0x01;
  struct Row {
    const char* what;
    Bytes code;
    const char* expect;
  } rows[] = {
      {"table page, 515 x FF", TablePage(Bytes(515, 0xFF)), "C5 27 B4 B1 FF F9 D5 AA 7B F6 F9 83 43"},
      {"header, 512 x FF", Header(Bytes(512, 0xFF)), "10 AE D1 F6 12 6C 65 3D 68 86 1A DB 4A"},
      {"header, last bit", Header(last_one), "15 F9 14 E0 7B 0C 13 87 41 C5 C4 FB 23"},
      {"two-bit table, 520 x FF", TwoBitTable(Bytes(520, 0xFF)), "FF FF FF FF FF FF FF FF"},
      {"two-bit table, all good Bbt0", TwoBitTable(AllGoodTable()), "53 63 F5 8A C1 18 FF 8F"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.code, ref::Hex(r.expect)) << r.what;
}

// The header code's last-bit vector is the generator less x^104; the table-page
// code's last message bit is bit 7 of byte 512, so both adapters must give the
// same generator, once in each packing.
TEST(SkipBch, BothEightBitAdaptersUseOneGenerator) {
  Bytes m(515, 0);
  m[512] = 0x80;
  Bytes low_first = ref::Hex("15 F9 14 E0 7B 0C 13 87 41 C5 C4 FB 23");
  // Reversing whole bytes is enough. Both packings put the higher power in the higher bit within a
  // byte, and just the byte order differs.
  std::reverse(low_first.begin(), low_first.end());
  EXPECT_EQ(TablePage(m), low_first);
  // The mask 0x115F914E07B0C138741C5C4FB23 is the product over the roots.
  const ref::Bits g = ref::BchGenerator(Gf13(), 8);
  ASSERT_EQ(g.size(), 105u);
  const Bytes mask = ref::Hex("01 15 F9 14 E0 7B 0C 13 87 41 C5 C4 FB 23");
  // The mask is written highest power first in 14 bytes, so x^104 is bit 0 of byte 0 and x^0 is
  // bit 0 of byte 13.
  for (size_t i = 0; i < 105; ++i) EXPECT_EQ(g[i], (mask[13 - i / 8] >> (i % 8)) & 1) << "x^" << i;
}

TEST(SkipBch, AgreeWithSerialDivisionOnRandomInputs) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    // The seed offsets 10 and 20 keep the three inputs on different seeds throughout the loop.
    const Bytes a = ref::RandomBytes(515, seed), b = ref::RandomBytes(512, seed + 10),
                c = ref::RandomBytes(520, seed + 20);
    EXPECT_EQ(TablePage(a), TablePageRef(a)) << seed;
    EXPECT_EQ(Header(b), HeaderRef(b)) << seed;
    EXPECT_EQ(TwoBitTable(c), TwoBitTableRef(c)) << seed;
  }
}

TEST(SkipBch, TwoBitTableGeneratorIsTheTextOfTheSharedEngine) {
  const char* text = BchGeneratorText(4, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "11010101011000011101010111000010000011000100101000101");
  // Read with character 0 as x^0: the mask 0x14523043AB86AB.
  uint64_t mask = 0;
  // The first eight characters, 11010101, give bits 0, 1, 3, 5 and 7, the mask's low byte 0xAB.
  // The shift needs a 64-bit one, as the text reaches x^52.
  for (size_t k = 0; k < std::strlen(text); ++k)
    if (text[k] == '1') mask |= 1ull << k;
  EXPECT_EQ(mask, 0x14523043AB86ABull);
}

TEST(SkipBch, RefusedArgumentsLeaveTheCode) {
  const Bytes m(516, 0);
  // One buffer serves all four refused calls, so a write by any of them breaks the 0xAA fill
  // checked afterwards.
  Bytes c(13, 0xAA);
  Ecc_13B_BCH(m.data(), c.data(), 516);  // odd sector
  Ecc_13B_BCH(m.data(), c.data(), 2);
  bch_ecc(m.data(), 512, c.data(), 13, 0);
  bch_ecc(m.data(), 512, c.data(), 13, 41);
  EXPECT_EQ(c, Bytes(13, 0xAA));
  // A shorter code takes the leading bytes.
  Bytes s(13, 0xAA);
  bch_ecc(m.data(), 512, s.data(), 5, 8);
  // Five code bytes were asked for, so bytes 5..12 must keep the fill.
  EXPECT_EQ(Bytes(s.begin() + 5, s.end()), Bytes(8, 0xAA));
}

}  // namespace
