// Binary BCH codes of the controllers, boot ROMs and table schemes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DebugConsoleStub.h"
#include "Reference.h"
#include "bbm/BchEncoder.h"
#include "bbm/bbt/CalcBCH8m3ECC.h"
#include "bbm/bbt/Ecc_bch_1kIn_Out32Byte.h"
#include "bbm/bbt/nand_calculate_ecc_BRCM_bch.h"
#include "bbm/imx/BCH_8bits_m13.h"
#include "bbm/reserved/Monahans_BCH.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Output bit (byte, bit) holds remainder coefficient index(byte, bit), or 0 for -1.
Bytes PackRef(const ref::Bits& r, size_t nbytes, const std::function<int(int, int)>& index) {
  // Output bits mapped to -1 stay 0, so a comparison with the result also checks that the padding
  // bits are clear.
  Bytes out(nbytes, 0);
  for (size_t n = 0; n < nbytes; ++n)
    for (int k = 0; k < 8; ++k) {
      const int i = index(static_cast<int>(n), k);
      if (i >= 0 && r[i]) out[n] |= static_cast<uint8_t>(1u << k);
    }
  return out;
}

// Codeword c(x) = M(x) x^D + r(x) has alpha^1 .. alpha^2t as roots.
void ExpectRoots(const ref::Field& f, int t, const ref::Bits& msg, const ref::Bits& r) {
  // The remainder supplies the lowest powers, and the message, stored highest order first, is
  // appended backwards above it. This check needs no division, so it is independent of Remainder.
  ref::Bits c(r);
  for (size_t i = msg.size(); i-- > 0;) c.push_back(msg[i]);
  for (int j = 1; j <= 2 * t; ++j) ASSERT_EQ(ref::EvalBinary(f, c, j), 0u) << "alpha^" << j;
}

// Unpacks parity bytes back to remainder bits with the same index map.
ref::Bits Unpack(const Bytes& p, size_t degree, const std::function<int(int, int)>& index) {
  ref::Bits r(degree, 0);
  for (size_t n = 0; n < p.size(); ++n)
    for (int k = 0; k < 8; ++k) {
      // Padding bits are skipped here and coefficients that no bit maps to stay 0, so padding
      // needs a check of its own.
      const int i = index(static_cast<int>(n), k);
      if (i >= 0) r[i] = (p[n] >> k) & 1;
    }
  return r;
}

// ---- i.MX boot ROM, t = 8 over GF(2^13) ----

const ref::Field& Gf13() {
  static const ref::Field f(13, 0x201B);
  return f;
}
const ref::Bits& G13(int t) {
  // Generators are built on first use and kept, indexed by t up to 40. The outer vector never
  // grows, so returned references stay valid.
  static std::vector<ref::Bits> g(41);
  if (g[t].empty()) g[t] = ref::BchGenerator(Gf13(), t);
  return g[t];
}

// The 104 remainder bits run from the highest power down, lowest bit of each byte first: bit 0 of
// byte 0 is x^103 and bit 7 of byte 12 is x^0.
int ImxIndex(int byte, int bit) { return 103 - 8 * byte - bit; }

Bytes Imx(const uint8_t* chunk, uint32_t offset) {
  // The 0xEE fill makes a parity byte that the encoder leaves unwritten show up as a mismatch. The
  // other wrappers in these tests do the same.
  Bytes p(13, 0xEE);
  BCH_8bits_m13(chunk, p.data(), offset);
  return p;
}

TEST(ImxBch, KnownChunks) {
  const Bytes zero(512, 0), ff(512, 0xFF);
  // A zero message has a zero remainder, so any constant mixed into the parity would show here.
  EXPECT_EQ(Imx(zero.data(), 512), Bytes(13, 0));
  EXPECT_EQ(Imx(ff.data(), 512), ref::Hex("08 75 8B 6F 48 36 A6 BC 16 61 58 DB 52"));
}

TEST(ImxBch, AgreesWithDivisionAndHasTheRoots) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    const Bytes buf = ref::RandomBytes(522, seed);
    for (uint32_t offset : {0u, 1024u}) {
      const uint8_t* chunk = buf.data() + 10;
      // At offset 0 the code also covers the ten bytes in front of the chunk, 522 bytes in all, so
      // the chunk pointer must have ten readable bytes before it. At any other offset tested just
      // the 512 bytes count.
      const ref::Bits msg = offset ? ref::BytesLsbFirst(chunk, 512) : ref::BytesLsbFirst(buf.data(), 522);
      const ref::Bits r = ref::Remainder(msg, G13(8));
      const Bytes p = Imx(chunk, offset);
      EXPECT_EQ(p, PackRef(r, 13, ImxIndex)) << seed << " " << offset;
      ExpectRoots(Gf13(), 8, msg, Unpack(p, 104, ImxIndex));
    }
  }
}

TEST(ImxBch, MetadataCountsOnlyForChunkZero) {
  Bytes buf = ref::RandomBytes(522, 9);
  const Bytes p0 = Imx(buf.data() + 10, 0), pj = Imx(buf.data() + 10, 512);
  // Byte 3 lies in the ten bytes before the chunk, so flipping a bit there may change the parity
  // for offset 0 alone.
  buf[3] ^= 0x10;
  EXPECT_NE(Imx(buf.data() + 10, 0), p0);
  EXPECT_EQ(Imx(buf.data() + 10, 512), pj);
}

TEST(ImxBch, PageLayout) {
  const Bytes src = ref::RandomBytes(4320, 12);
  Bytes page = src;
  BCH_8bits_m13_EncodePage(page.data(), 4320, 8);
  // After ten leading bytes come eight groups of 512 data and 13 parity bytes. Chunk j starts at
  // 10 + 525 j and its parity at 522 + 525 j, so chunk 1 is at 535 and its parity at 1047. The
  // messages are taken from src, because page already holds the parity.
  for (int j = 0; j < 8; ++j) {
    const uint8_t* chunk = src.data() + 10 + 525 * j;
    const ref::Bits msg =
        j ? ref::BytesLsbFirst(chunk, 512) : ref::BytesLsbFirst(src.data(), 522);
    EXPECT_EQ(Bytes(page.begin() + 522 + 525 * j, page.begin() + 535 + 525 * j),
              PackRef(ref::Remainder(msg, G13(8)), 13, ImxIndex))
        << "chunk " << j;
    EXPECT_TRUE(std::equal(chunk, chunk + 512, page.begin() + 10 + 525 * j));
  }
  // The groups end at 10 + 8 * 525 = 4210. The tail behind them and the ten leading bytes must
  // come through unchanged.
  EXPECT_TRUE(std::equal(src.begin() + 4210, src.end(), page.begin() + 4210));
  EXPECT_TRUE(std::equal(src.begin(), src.begin() + 10, page.begin()));

  // For a 16-bit bus the result is the 8-bit page with the two bytes of each pair swapped, over
  // the whole page and not just the parity.
  Bytes wide = src;
  BCH_8bits_m13_EncodePage(wide.data(), 4320, 16);
  for (size_t i = 0; i < 4320; i += 2) {
    ASSERT_EQ(wide[i], page[i + 1]);
    ASSERT_EQ(wide[i + 1], page[i]);
  }
}

TEST(ImxBch, PageTooShortForItsChunksIsNotOverrun) {
  // 1024 bytes give two chunks by the division, but only one fits.
  Bytes page(1024 + 16, 0xA5);
  const Bytes src = page;
  BCH_8bits_m13_EncodePage(page.data(), 1024, 8);
  EXPECT_EQ(Bytes(page.begin() + 522, page.begin() + 535),
            PackRef(ref::Remainder(ref::BytesLsbFirst(src.data(), 522), G13(8)), 13, ImxIndex));
  // Chunk 1 with its parity would end at 10 + 2 * 525 = 1060, past the 1024 bytes given.
  // Everything from 535 on must stay as it was, including the 16 guard bytes behind the page.
  EXPECT_TRUE(std::equal(src.begin() + 535, src.end(), page.begin() + 535));
}

// ---- 18-bit correction over GF(2^14), 1024-byte units ----

const ref::Field& Gf14b() {
  static const ref::Field f(14, 0x402B);
  return f;
}
const ref::Bits& G18() {
  static const ref::Bits g = ref::BchGenerator(Gf14b(), 18);
  return g;
}
// The remainder has 14 * 18 = 252 bits in 32 bytes, highest power first from bit 0 of byte 0. The
// top four bits of byte 31 hold no coefficient.
int Bch18Index(int byte, int bit) {
  const int u = 8 * byte + bit;
  return u < 252 ? 251 - u : -1;
}
Bytes Bch18(const Bytes& unit) {
  Bytes p(32, 0xEE);
  Ecc_bch_1kIn_Out32Byte(unit.data(), p.data());
  return p;
}

TEST(Bch18, KnownUnits) {
  // The two single-bit units mark the ends of the message. Bit 0 of byte 0 is the highest of the
  // 8192 coefficients, x^8191, and bit 7 of byte 1023 is the lowest, so its parity is x^252 mod g.
  Bytes first(1024, 0), last(1024, 0);
  first[0] = 0x01;
  last[1023] = 0x80;
  const struct {
    const char* what;
    Bytes unit;
    const char* parity;
  } cases[] = {
      {"zero", Bytes(1024, 0), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
      {"all FF", Bytes(1024, 0xFF), "4e 58 0c 7d 69 8f 04 46 3c 7c c2 8e 2a 3e e1 ba "
                                    "ef 92 dd ec e5 65 8c c8 8e f1 65 c0 03 33 d9 00"},
      {"byte 0 = 01", first, "d3 e8 14 87 bb 91 0d ca 44 84 46 93 7f 42 23 cf "
                             "30 b7 66 35 2e ae 94 59 93 12 ae 40 04 55 6b 01"},
      {"byte 1023 = 80", last, "1d e6 00 cd bc a8 20 70 d5 e7 d3 97 62 83 44 db "
                               "ba f0 4a cb 85 60 c1 4c 0c bb a2 00 36 f4 b4 0d"},
  };
  for (const auto& c : cases) EXPECT_EQ(Bch18(c.unit), ref::Hex(c.parity)) << c.what;
}

TEST(Bch18, AgreesWithDivisionAndHasTheRoots) {
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const Bytes unit = ref::RandomBytes(1024, seed);
    const ref::Bits msg = ref::BytesLsbFirst(unit.data(), 1024);
    const Bytes p = Bch18(unit);
    EXPECT_EQ(p, PackRef(ref::Remainder(msg, G18()), 32, Bch18Index)) << seed;
    // Unpack ignores these four padding bits, so they are checked here directly.
    EXPECT_EQ(p[31] & 0xF0, 0) << seed;
    ExpectRoots(Gf14b(), 18, msg, Unpack(p, 252, Bch18Index));
  }
}

TEST(Bch18, PageLayout) {
  const Bytes src = ref::RandomBytes(2112, 40);
  Bytes page = src;
  // The page comes in with 2048 data bytes in a row and leaves as data, parity, data, parity in
  // units of 1024 and 32 bytes. The second unit moves up by 32 bytes, so it has to be moved before
  // the first parity is written over its start.
  GenEccReConstruct(page.data());
  const Bytes d0(src.begin(), src.begin() + 1024), d1(src.begin() + 1024, src.begin() + 2048);
  EXPECT_EQ(Bytes(page.begin(), page.begin() + 1024), d0);
  EXPECT_EQ(Bytes(page.begin() + 1024, page.begin() + 1056), Bch18(d0));
  EXPECT_EQ(Bytes(page.begin() + 1056, page.begin() + 2080), d1);
  EXPECT_EQ(Bytes(page.begin() + 2080, page.end()), Bch18(d1));

  // An erased page is not an exception: its parity is computed and written like any other, not
  // left at 0xFF.
  Bytes erased(2112, 0xFF);
  GenEccReConstruct(erased.data());
  const Bytes pff = Bch18(Bytes(1024, 0xFF));
  EXPECT_EQ(Bytes(erased.begin() + 1024, erased.begin() + 1056), pff);
  EXPECT_EQ(Bytes(erased.begin() + 2080, erased.end()), pff);
  EXPECT_EQ(Bytes(erased.begin() + 1056, erased.begin() + 2080), Bytes(1024, 0xFF));
}

// ---- BRCM encoder, 4-bit correction ----

const ref::Field& Gf14a() {
  // This field has the same size as Gf14b but another polynomial, so parities from the two do not
  // match and the fields must not be swapped.
  static const ref::Field f(14, 0x5803);
  return f;
}

// n is the codeword length and k the message length, both in bits, and count is the parity size in
// bytes. The message length in bytes is taken from the vector.
Bytes Brcm(const Bytes& msg, int m, int n, int k, int t, int count) {
  Bytes p(count, 0xEE);
  nand_calculate_ecc_BRCM_bch(msg.data(), p.data(), m, n, k, t, static_cast<int>(msg.size()), count);
  return p;
}

Bytes SectorMessage(uint8_t fill) {
  // A 512-byte sector plus nine 0xFF bytes makes 521 bytes, or 4168 bits. With 14 * 4 = 56 parity
  // bits that gives the codeword length of 4224 used below.
  Bytes m(521, fill);
  std::memset(m.data() + 512, 0xFF, 9);
  return m;
}

TEST(BrcmBch, KnownSectors) {
  Bytes high(521, 0);
  high[0] = 0x80;
  const struct {
    const char* what;
    Bytes msg;
    int m, k;
    const char* parity;
  } cases[] = {
      {"erased sector", SectorMessage(0xFF), 14, 4168, "5a 5c a9 0d 3f 49 c0"},
      {"zero sector", SectorMessage(0x00), 14, 4168, "ee 94 23 4b a3 78 19"},
      {"x^(k-1)", high, 14, 4168, "f7 72 fd 8b a0 ed 20"},
      {"zero sector, GF(2^13)", SectorMessage(0x00), 13, 4172, "09 2F 23 D9 17 CE F6"},
  };
  for (const auto& c : cases) EXPECT_EQ(Brcm(c.msg, c.m, 4224, c.k, 4, 7), ref::Hex(c.parity)) << c.what;
}

TEST(BrcmBch, AgreesWithDivisionAndHasTheRoots) {
  for (int m : {13, 14}) {
    const ref::Field& f = m == 13 ? Gf13() : Gf14a();
    for (int t : {1, 4, 9, 40}) {
      const ref::Bits g = ref::BchGenerator(f, t);
      // The parity size is rounded up to whole bytes: m = 13 and t = 1 give 13 bits in 2 bytes.
      const int d = m * t, count = (d + 7) / 8;
      const Bytes msg = ref::RandomBytes(300, m * 100 + t);
      // k two bits beyond the message: two zero bits follow it.
      const int k = 8 * 300 + 2;
      ref::Bits bits = ref::BytesMsbFirst(msg.data(), msg.size());
      bits.push_back(0);
      bits.push_back(0);
      const ref::Bits r = ref::Remainder(bits, g);
      // The remainder is right-aligned, so the padding sits in the top bits of the first byte. For
      // 13 bits in 2 bytes pad is 3: bits 7 to 5 of byte 0 are 0 and bit 4 holds x^12.
      const int pad = 8 * count - d;
      auto index = [&](int byte, int bit) {
        const int p = 8 * byte + (7 - bit) - pad;
        return p >= 0 ? d - 1 - p : -1;
      };
      const Bytes p = Brcm(msg, m, k + d, k, t, count);
      EXPECT_EQ(p, PackRef(r, count, index)) << m << " " << t;
      ExpectRoots(f, t, bits, Unpack(p, d, index));
    }
  }
}

TEST(BrcmBch, FirstKBitsOfALongerMessage) {
  const Bytes msg = ref::RandomBytes(64, 5);
  const Bytes shorter(msg.begin(), msg.begin() + 63);
  // k = 8 * 63 + 3: the top three bits of byte 63 count, nothing after.
  ref::Bits bits = ref::BytesMsbFirst(msg.data(), 63);
  for (int b = 7; b >= 5; --b) bits.push_back((msg[63] >> b) & 1);
  const ref::Bits r = ref::Remainder(bits, ref::BchGenerator(Gf14a(), 4));
  // The 56 remainder bits fill the seven bytes exactly, so no index is -1.
  auto index = [](int byte, int bit) { return 55 - (8 * byte + 7 - bit); };
  EXPECT_EQ(Brcm(msg, 14, 507 + 56, 507, 4, 7), PackRef(r, 7, index));
}

TEST(BrcmBch, RefusalsLeaveTheParity) {
  const Bytes msg = SectorMessage(0);
  const struct {
    int m, n, k, t, count;
    bool message;
  } cases[] = {
      {12, 4224, 4168, 4, 7, true}, {15, 4224, 4168, 4, 7, true}, {14, 4224, 4224, 0, 7, true},
      {14, 4224, 3664, 41, 7, true},
      // Inconsistent lengths: the register would not hold the remainder.
      {14, 4224, 4170, 4, 7, false}, {14, 4224, 4168, 4, 6, false}, {14, 4224, -56, 4, 7, false},
  };
  for (const auto& c : cases) {
    // Stderr is captured anew for each case, so a message cannot leak into the next comparison.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Brcm(msg, c.m, c.n, c.k, c.t, c.count), Bytes(c.count, 0xEE)) << c.m << " " << c.t;
    const std::string err = testing::internal::GetCapturedStderr();
    if (c.message)
      EXPECT_EQ(err, "Field order = " + std::to_string(c.m) + ", t = " + std::to_string(c.t) +
                         " is not supported\n");
    else
      EXPECT_EQ(err, "");
  }
}

TEST(BrcmBch, SectorLayout) {
  Bytes page = ref::RandomBytes(2048 + 64, 8);
  const Bytes src = page;
  // Each sector owns 16 spare bytes, with the parity in the last seven.
  GenEccReConstruct(page.data(), 2048);
  EXPECT_TRUE(std::equal(src.begin(), src.begin() + 2048, page.begin()));
  for (int i = 0; i < 4; ++i) {
    // The sector, then nine 0xFF bytes (built whole: GCC 12 at -O3 sees a
    // false out-of-bounds move in a resize of it).
    Bytes msg(521, 0xFF);
    std::copy(src.begin() + 512 * i, src.begin() + 512 * i + 512, msg.begin());
    const uint8_t* spare = page.data() + 2048 + 16 * i;
    // The spare area starts out random, yet the parity is computed as if the first nine spare
    // bytes were 0xFF. Their real contents stay in place and do not enter the code.
    EXPECT_EQ(Bytes(spare + 9, spare + 16), Brcm(msg, 14, 4224, 4168, 4, 7)) << i;
    EXPECT_TRUE(std::equal(spare, spare + 9, src.begin() + 2048 + 16 * i)) << i;
  }
}

TEST(BrcmBch, FirstGeneratorsAreTheFieldPolynomials) {
  // g_1 = minimal polynomial of alpha: the remainder of x^D is g - x^D.
  for (auto [m, poly] : {std::pair{13, 0x201Bu}, {14, 0x5803u}}) {
    // Bits are read from the top of the byte, so 0x01 with k = 8 is the constant 1.
    Bytes msg(1, 0x01);  // M(x) = 1
    const Bytes p = Brcm(msg, m, 8 + m, 8, 1, 2);
    // The mask drops the leading term x^m, leaving 0x001B for 0x201B and 0x1803 for 0x5803. The
    // bytes are joined high byte first because the parity is right-aligned with its highest power
    // first.
    EXPECT_EQ(static_cast<uint32_t>(p[0] << 8 | p[1]), poly & ((1u << m) - 1)) << m;
  }
}

// ---- Generator tables and CalcBCH8m3ECC ----


Bytes Calc(int t, int nbits, int field, const Bytes& data, size_t out_size) {
  // Callers may ask for a larger buffer than the parity needs; the extra 0xEE bytes then show a
  // write past its end.
  Bytes out(out_size, 0xEE);
  CalcBCH8m3ECC(t, nbits, field, data.data(), out.data());
  return out;
}

TEST(BchGeneratorTable, Texts) {
  const struct {
    int t, field;
    const char* text;
  } rows[] = {
      {2, 0, "110100101010100010101011001"},
      {2, 1, "11010111100111111101101001001"},
      {4, 0, "11010101011000011101010111000010000011000100101000101"},
  };
  for (const auto& r : rows) EXPECT_STREQ(BchGeneratorText(r.t, r.field), r.text) << r.t;
  for (int field : {0, 1})
    for (int t = 2; t <= 40; t += 2) {
      const char* s = BchGeneratorText(t, field);
      ASSERT_NE(s, nullptr);
      const ref::Bits g = ref::BchGenerator(field ? Gf14b() : Gf13(), t);
      std::string expect;
      // Character i is the coefficient of x^i, lowest power first, which is the order BchGenerator
      // returns.
      for (uint8_t c : g) expect += c ? '1' : '0';
      EXPECT_EQ(s, expect) << field << " " << t;
    }
  // A text is one character longer than the degree: 13 * 8 + 1 = 105 and 14 * 40 + 1 = 561.
  EXPECT_EQ(std::strlen(BchGeneratorText(8, 0)), 105u);
  EXPECT_EQ(std::strlen(BchGeneratorText(40, 1)), 561u);
  // An odd t or a field other than 0 and 1 has no row and gives a null pointer, which a caller
  // must check before use.
  EXPECT_EQ(BchGeneratorText(7, 0), nullptr);
  EXPECT_EQ(BchGeneratorText(8, 2), nullptr);
  // The t = 4 row as bytes, least significant first.
  const std::string g4 = BchGeneratorText(4, 0);
  // The 53 coefficients fill seven bytes. The first eight characters, 11010101, set bits 0, 1, 3,
  // 5 and 7 and give 0xAB.
  Bytes packed(7, 0);
  for (size_t i = 0; i < g4.size(); ++i)
    if (g4[i] == '1') packed[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  EXPECT_EQ(packed, ref::Hex("AB 86 AB 43 30 52 14"));
}

TEST(CalcBch, KnownUnits) {
  const Bytes abc = {'a', 'b', 'c'};
  EXPECT_EQ(Calc(8, 524 * 8, 0, Bytes(524, 0xFF), 13),
            ref::Hex("9C D3 A4 F7 6B B6 CD C8 80 0E C8 FA 47"));
  // This is the same parity as the i.MX encoder gives for 512 bytes of 0xFF, since field, t and
  // bit order agree.
  EXPECT_EQ(Calc(8, 512 * 8, 0, Bytes(512, 0xFF), 13),
            ref::Hex("08 75 8B 6F 48 36 A6 BC 16 61 58 DB 52"));
  EXPECT_EQ(Calc(8, 512 * 8, 0, Bytes(512, 0), 13), Bytes(13, 0));
  EXPECT_EQ(Calc(8, 24, 0, abc, 13), ref::Hex("A5 67 CF B0 1A EA A8 25 AE 29 E8 33 CD"));
  // The 28 parity bits take four bytes, so the upper half of the last byte stays 0.
  EXPECT_EQ(Calc(2, 24, 1, abc, 4), ref::Hex("7D D3 DD 0B"));
}

TEST(CalcBch, AgreesWithDivisionForEveryRow) {
  const Bytes data = ref::RandomBytes(131, 17);
  const ref::Bits msg = ref::BytesLsbFirst(data.data(), data.size());
  for (int field : {0, 1})
    for (int t = 2; t <= 40; t += 2) {
      // For t = 2 over GF(2^13) the degree is 26, so four bytes are written and the top six bits
      // of the last are 0. The buffer gets one byte more to catch an overrun.
      const int d = (13 + field) * t, nbytes = (d + 7) / 8;
      const ref::Bits g = ref::BchGenerator(field ? Gf14b() : Gf13(), t);
      auto index = [d](int byte, int bit) {
        const int s = 8 * byte + bit;
        return s < d ? d - 1 - s : -1;
      };
      const Bytes out = Calc(t, 131 * 8, field, data, nbytes + 1);
      EXPECT_EQ(Bytes(out.begin(), out.begin() + nbytes), PackRef(ref::Remainder(msg, g), nbytes, index))
          << field << " " << t;
      EXPECT_EQ(out[nbytes], 0xEE) << "wrote past ceil(D/8)";
      if (t == 8 || t == 40) ExpectRoots(field ? Gf14b() : Gf13(), t, msg, Unpack(out, d, index));
    }
}

TEST(CalcBch, Refusals) {
  for (auto [t, field] : {std::pair{7, 0}, {0, 0}, {42, 0}, {-2, 1}, {8, 2}, {8, -1}}) {
    // The console text piles up in one string, so it has to be emptied before each case.
    testconsole::Text().clear();
    // A bad field draws the same message as a bad t, and in both cases the output buffer stays
    // untouched.
    EXPECT_EQ(Calc(t, 24, field, Bytes(3, 1), 13), Bytes(13, 0xEE)) << t << " " << field;
    EXPECT_EQ(testconsole::Text(),
              "Usage error: <max errors> can be "
              "2,4,6,8,10,12,14,16,18,20,22,24,26,28,30,32,34,36,38,40\n");
  }
}

TEST(CalcBch, LinearUnderXor) {
  // The parity of a XOR b must equal the XOR of the parities, which fails if an initial value or a
  // final inversion is added. For t = 12 the 156 bits take 20 bytes.
  const Bytes a = ref::RandomBytes(524, 1), b = ref::RandomBytes(524, 2);
  Bytes x(524);
  for (int i = 0; i < 524; ++i) x[i] = a[i] ^ b[i];
  const Bytes ca = Calc(12, 524 * 8, 0, a, 20), cb = Calc(12, 524 * 8, 0, b, 20),
              cx = Calc(12, 524 * 8, 0, x, 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(cx[i], ca[i] ^ cb[i]);
}

// ---- Boot-ROM code, t = 16 over GF(2^15) ----

const ref::Field& Gf15() {
  static const ref::Field f(15, 0x8003);
  return f;
}
// Here the lowest power comes first, from the top bit of each byte: bit 7 of byte 0 is x^0 and bit
// 0 of byte 29 is x^239. This is the reverse power order of the other codes, so the index maps are
// not interchangeable.
int BootRomIndex(int byte, int bit) { return 8 * byte + (7 - bit); }

Bytes BootRom(const Bytes& data) {
  Bytes ecc(30, 0xEE);
  CalBootRomEcc(data.data(), ecc.data());
  return ecc;
}

TEST(BootRomBch, KnownPages) {
  Bytes top(2080, 0);
  // Bytes are read from bit 0 up, so bit 7 of the last byte is the final message bit and stands
  // for x^0.
  top[2079] = 0x80;
  EXPECT_EQ(BootRom(Bytes(2080, 0)), Bytes(30, 0));
  EXPECT_EQ(BootRom(Bytes(2080, 0xFF)),
            ref::Hex("FC 87 5C 7F 5D A4 ED 53 9F 01 99 E8 14 12 E8 CF D7 1B 5D 58 12 3E F8 C1 6F "
                     "6C BE 08 C4 ED"));
  // x^240 mod g: the low coefficients of g.
  const Bytes low = BootRom(top);
  // 0x82 has bits 7 and 1 set, the coefficients of x^0 and x^6.
  EXPECT_EQ(low[0], 0x82);
  const ref::Bits g = ref::BchGenerator(Gf15(), 16);
  // g has 241 coefficients, but the index map stops at 239, so its leading term is left out as the
  // remainder requires.
  EXPECT_EQ(low, PackRef(g, 30, BootRomIndex));
}

TEST(BootRomBch, Generator) {
  const BCH& bch = BCH::Instance();
  ASSERT_TRUE(bch.IsValid());
  const std::vector<uint32_t> roots = ref::BchRoots(Gf15(), 16);
  // Sixteen cosets of 15 exponents each make up the degree of 240, which is why the parity fills
  // 30 bytes exactly.
  ASSERT_EQ(roots.size(), 240u);
  EXPECT_EQ(roots[31], 32u);
  // The sorted exponents run from 1 to 32 without a gap. After that 33 and 35 are missing, since
  // no coset of 1 to 32 contains them, while 34 = 2 * 17 and 36 = 2 * 18 are there.
  EXPECT_EQ(roots[32], 34u);
  EXPECT_EQ(roots[33], 36u);
  const ref::Bits g = ref::BchGenerator(Gf15(), 16);
  int ones = 0;
  for (uint32_t i = 0; i <= 240; ++i) {
    EXPECT_EQ(bch.GenPolyCoefficient(i), g[i]) << i;
    ones += bch.GenPolyCoefficient(i);
  }
  EXPECT_EQ(ones, 139);
  EXPECT_EQ(bch.GenPolyCoefficient(0), 1);
  // An index above the degree of 240 reads as 0.
  EXPECT_EQ(bch.GenPolyCoefficient(241), 0);
}

TEST(BootRomBch, AgreesWithDivisionAndHasTheRoots) {
  // Binding the returned value to a const reference keeps it alive to the end of the test.
  const ref::Bits& g = ref::BchGenerator(Gf15(), 16);
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    const Bytes data = ref::RandomBytes(2080, seed);
    const ref::Bits msg = ref::BytesLsbFirst(data.data(), data.size());
    const Bytes ecc = BootRom(data);
    EXPECT_EQ(ecc, PackRef(ref::Remainder(msg, g), 30, BootRomIndex)) << seed;
    ExpectRoots(Gf15(), 16, msg, Unpack(ecc, 240, BootRomIndex));
  }
}

TEST(BootRomBch, LinearUnderXor) {
  const Bytes a = ref::RandomBytes(2080, 4), b = ref::RandomBytes(2080, 5);
  Bytes x(2080);
  for (int i = 0; i < 2080; ++i) x[i] = a[i] ^ b[i];
  const Bytes ea = BootRom(a), eb = BootRom(b), ex = BootRom(x);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(ex[i], ea[i] ^ eb[i]);
  Bytes y = a;
  // A single flipped bit in the middle of the page has to change the parity.
  y[1000] ^= 0x04;
  EXPECT_NE(BootRom(y), ea);
}

// The 7-byte code with 4-bit correction over GF(2^13) that the table schemes
// build on the engine: most significant bit first, remainder left-aligned.
TEST(SevenByteBch, ErasedUnit) {
  const ecc::BchEncoder* code = ecc::BchCode(0x201B, 4);
  ASSERT_NE(code, nullptr);
  const Bytes ff(512, 0xFF);
  ecc::BchRegister r;
  code->Feed(r, ff.data(), ff.size());
  Bytes out(7);
  // The remainder has 13 * 4 = 52 bits, so aligned to the left it leaves the low four bits of the
  // seventh byte 0, as in the final 0x80.
  code->Pack(r, out.data(), 7, ecc::ParityPacking::kMsbFirst);
  EXPECT_EQ(out, ref::Hex("D7 EC 33 C6 69 53 80"));
}

}  // namespace
