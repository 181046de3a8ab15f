// Hamming codes: the three-byte sector code and the i.MX NFC codes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "Reference.h"
#include "bbm/EccGen3.h"
#include "bbm/controller/make_ecc_512byte.h"

namespace {

using Sector = std::array<uint8_t, 512>;

Sector Filled(uint8_t v) {
  Sector s;
  s.fill(v);
  return s;
}
// The index is not range-checked, so at must stay below 512.
Sector WithByte(uint8_t fill, size_t at, uint8_t v) {
  Sector s = Filled(fill);
  s[at] = v;
  return s;
}

// EccGen3 leaves its result in the global ecc_gen. The bytes are copied out at once because the
// next call to EccGen3 or make_ecc_512 overwrites them.
std::vector<uint8_t> Gen3(const Sector& s, bool invert) {
  EccGen3(s.data(), invert);
  return {ecc_gen, ecc_gen + 3};
}
std::vector<uint8_t> GenS(const Sector& s) {
  uint8_t e[3];
  EccGen_S(s.data(), e);
  return {e, e + 3};
}
std::vector<uint8_t> Make512(const Sector& s) {
  make_ecc_512(s.data());
  return {ecc_gen, ecc_gen + 3};
}

enum class Fn { kGen3, kGen3Inv, kGenS, kMake512 };

struct SectorCase {
  const char* what;
  Sector data;
  Fn fn;
  const char* code;
};

std::vector<uint8_t> Code(Fn fn, const Sector& s) {
  switch (fn) {
    case Fn::kGen3: return Gen3(s, false);
    case Fn::kGen3Inv: return Gen3(s, true);
    case Fn::kGenS: return GenS(s);
    case Fn::kMake512: return Make512(s);
  }
  // Reached just for a value outside the enum; the empty vector then fails the comparison with a
  // three-byte code.
  return {};
}

TEST(SectorHamming, KnownCodes) {
  // Each address or bit-number bit owns two code bits: an error flips the low one where that bit
  // is 0 and the high one where it is 1. Byte 0 bit 0 thus gives 55 55 55, byte 1 turns the lowest
  // pair into 10 (0x56), and byte 256 does the same to the pair at bits 16 and 17. For
  // make_ecc_512 byte 0 counts as byte 3, so two pairs turn: 0x5A.
  const SectorCase cases[] = {
      {"zero", Filled(0), Fn::kGen3, "00 00 00"},
      {"zero", Filled(0), Fn::kGen3Inv, "FF FF FF"},
      {"zero", Filled(0), Fn::kGenS, "FF FF FF"},
      {"byte 0 bit 0", WithByte(0, 0, 0x01), Fn::kGen3, "55 55 55"},
      {"byte 0 bit 0", WithByte(0, 0, 0x01), Fn::kGenS, "AA AA AA"},
      {"byte 0 bit 0", WithByte(0, 0, 0x01), Fn::kMake512, "5A 55 55"},
      {"byte 511 bit 7", WithByte(0, 511, 0x80), Fn::kGen3, "AA AA AA"},
      {"byte 511 bit 7", WithByte(0, 511, 0x80), Fn::kMake512, "A5 AA AA"},
      {"byte 1 bit 0", WithByte(0, 1, 0x01), Fn::kGen3, "56 55 55"},
      {"byte 1 bit 0", WithByte(0, 1, 0x01), Fn::kMake512, "59 55 55"},
      {"byte 256 bit 0", WithByte(0, 256, 0x01), Fn::kGen3, "55 55 56"},
  };
  for (const auto& c : cases) EXPECT_EQ(Code(c.fn, c.data), ref::Hex(c.code)) << c.what;
}

TEST(SectorHamming, VariantsAreOneCode) {
  const auto d = ref::RandomBytes(512, 7);
  Sector s, w;
  std::memcpy(s.data(), d.data(), 512);
  const auto plain = Gen3(s, false);
  const auto inv = Gen3(s, true);
  // The ~ works on a promoted int, so the cast back to eight bits is needed for the comparison to
  // hold.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(inv[i], static_cast<uint8_t>(~plain[i]));
  EXPECT_EQ(GenS(s), inv);
  // make_ecc_512 numbers byte k as k XOR 3: the same as EccGen3 of the reordered sector.
  for (int k = 0; k < 512; ++k) w[k ^ 3] = s[k];
  // The XOR with 3 reverses the bytes inside each group of four: s[0] goes to w[3] and s[5] to
  // w[6].
  EXPECT_EQ(Make512(s), Gen3(w, false));
  // EccGen_S leaves ecc_gen alone.
  EccGen3(s.data(), false);
  uint8_t e[3];
  // The comparisons above have overwritten ecc_gen, hence the fresh EccGen3 call. Coding a
  // different sector here would show up if EccGen_S wrote to the global.
  EccGen_S(Filled(0).data(), e);
  EXPECT_EQ(std::vector<uint8_t>(ecc_gen, ecc_gen + 3), plain);
}

// Each single-bit error changes one bit of every LP and CP pair; the odd members
// spell the error's address and bit number.
TEST(SectorHamming, LocatesEverySingleBitError) {
  const auto d = ref::RandomBytes(512, 11);
  Sector s;
  std::memcpy(s.data(), d.data(), 512);
  const auto base = Gen3(s, false);
  for (int byte = 0; byte < 512; ++byte)
    for (int bit = 0; bit < 8; ++bit) {
      Sector e = s;
      e[byte] ^= static_cast<uint8_t>(1u << bit);
      const auto c = Gen3(e, false);
      // Packs the three bytes into 24 bits: address pairs in bits 0 to 17, column pairs in bits 18
      // to 23. An error in byte 5 bit 6 changes the code by 66 55 A5, whose high pair members read
      // 5 and 6.
      const uint32_t diff = (c[0] ^ base[0]) | (c[1] ^ base[1]) << 8 | (c[2] ^ base[2]) << 16;
      int addr = 0, pairs = 0;
      for (int m = 0; m < 9; ++m) {
        const uint32_t pair = (diff >> (2 * m)) & 3u;
        // A value of 1 or 2 means that exactly one member of the pair changed; 0 or 3 would not
        // fit a single-bit error.
        pairs += pair == 1 || pair == 2;
        if (pair == 2) addr |= 1 << m;
      }
      int col = 0;
      for (int k = 0; k < 3; ++k) {
        const uint32_t pair = (diff >> (18 + 2 * k)) & 3u;
        pairs += pair == 1 || pair == 2;
        if (pair == 2) col |= 1 << k;
      }
      // Nine address pairs and three column pairs.
      ASSERT_EQ(pairs, 12) << byte << "." << bit;
      ASSERT_EQ(addr, byte);
      ASSERT_EQ(col, bit);
    }
}

TEST(SectorHamming, LinearUnderXor) {
  const auto a = ref::RandomBytes(512, 1), b = ref::RandomBytes(512, 2);
  Sector sa, sb, sx;
  for (int i = 0; i < 512; ++i) sa[i] = a[i], sb[i] = b[i], sx[i] = a[i] ^ b[i];
  // Holds for the plain code. With inversion the two complements would cancel in ca ^ cb but not
  // in cx.
  const auto ca = Gen3(sa, false), cb = Gen3(sb, false), cx = Gen3(sx, false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cx[i], ca[i] ^ cb[i]);
}

struct NfcCase {
  const char* what;
  std::vector<uint8_t> data;
  int code;
};

// A negative v leaves the fill untouched, so that 0 remains usable as a byte value.
std::vector<uint8_t> Bytes(size_t n, uint8_t fill, size_t at = 0, int v = -1) {
  std::vector<uint8_t> d(n, fill);
  if (v >= 0) d[at] = static_cast<uint8_t>(v);
  return d;
}

TEST(NfcHamming, KnownCodes) {
  // Bytes FF and 00 both have even parity, so all sums are 0 and their complement is FFFFFF. FE
  // flips one bit, which clears one member of every pair. FC flips bits 0 and 1 of one byte: the
  // address pairs cancel, and both members of the lowest column pair, code bits 16 and 17, are
  // cleared.
  const NfcCase cases512[] = {
      {"all FF", Bytes(512, 0xFF), 0xFFFFFF},
      {"all 00", Bytes(512, 0x00), 0xFFFFFF},
      {"byte 0 FE", Bytes(512, 0xFF, 0, 0xFE), 0xAAAAAA},
      {"byte 511 7F", Bytes(512, 0xFF, 511, 0x7F), 0x555555},
      {"block 0 marked bad", Bytes(512, 0xFF, 0, 0xFC), 0xFCFFFF},
  };
  for (const auto& c : cases512) EXPECT_EQ(make_ecc_512byte(c.data.data()), c.code) << c.what;
  // Three bytes need two address bits, so the code has 2 * 2 + 6 = 10 bits. In "Bbt" just byte 1
  // has odd parity and the columns XOR to 0x54. The parities pack to 0x255, and 0x3FF ^ 0x255 =
  // 0x1AA.
  const NfcCase cases3[] = {
      {"all FF", Bytes(3, 0xFF), 0x3FF},
      {"Bbt", {'B', 'b', 't'}, 0x1AA},
      {"1tb", {'1', 't', 'b'}, 0x30C},
  };
  for (const auto& c : cases3) EXPECT_EQ(make_ecc_3byte(c.data.data()), c.code) << c.what;
}

// Decodes the NFC packing: pairs of address bits 1 and up, then CP0..CP5, then
// the pair of address bit 0.
void LocateNfc(int (*fn)(const unsigned char*), size_t len, int address_bits) {
  const auto d = ref::RandomBytes(len, 5);
  const int base = fn(d.data());
  const int width = 2 * address_bits + 6;
  for (size_t byte = 0; byte < len; ++byte)
    for (int bit = 0; bit < 8; ++bit) {
      auto e = d;
      e[byte] ^= static_cast<uint8_t>(1u << bit);
      const uint32_t diff = static_cast<uint32_t>(fn(e.data()) ^ base);
      // The function returns an int, so this checks that nothing above the code's width changes.
      ASSERT_EQ(diff >> width, 0u);
      auto pair = [&](int at) { return (diff >> at) & 3u; };
      size_t addr = pair(width - 2) == 2 ? 1 : 0;
      ASSERT_NE(pair(width - 2), 0u);
      for (int k = 1; k < address_bits; ++k) {
        ASSERT_TRUE(pair(2 * (k - 1)) == 1 || pair(2 * (k - 1)) == 2);
        if (pair(2 * (k - 1)) == 2) addr |= size_t{1} << k;
      }
      int col = 0;
      for (int k = 0; k < 3; ++k) {
        const uint32_t p = pair(2 * (address_bits - 1) + 2 * k);
        ASSERT_TRUE(p == 1 || p == 2);
        if (p == 2) col |= 1 << k;
      }
      ASSERT_EQ(addr, byte);
      ASSERT_EQ(col, bit);
    }
}

TEST(NfcHamming, LocatesEverySingleBitError) {
  LocateNfc(make_ecc_512byte, 512, 9);
  LocateNfc(make_ecc_3byte, 3, 2);
}

TEST(NfcHamming, ComplementOfTheSectorCodesParities) {
  // Same parities as EccGen3, other packing, all complemented.
  const auto d = ref::RandomBytes(512, 9);
  EccGen3(d.data(), false);
  const uint32_t lp = ecc_gen[0] | ecc_gen[1] << 8 | (ecc_gen[2] & 3u) << 16;
  const uint32_t cp = ecc_gen[2] >> 2;
  // Moves the pair of address bit 0 from the bottom to bits 22 and 23, shifts the other address
  // pairs down by two, and puts the column bits at 16.
  const uint32_t expect = ((lp >> 2) | cp << 16 | (lp & 3u) << 22) ^ 0xFFFFFFu;
  EXPECT_EQ(static_cast<uint32_t>(make_ecc_512byte(d.data())), expect);
}

}  // namespace
