// The ICERA codes: header checksum, 16-bit fragment code and the 4-bit BCH
// parity, the last against a generator and a register built here.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "bbm/bbt/IceraCodes.h"

namespace {

using Bytes = std::vector<u8>;

TEST(IceraChecksum, FoldedComplementOfTheFirstThreeBytesOfEachGroup) {
  EXPECT_EQ(icera::CalculateChecksumI4(Bytes(56, 0x00).data(), 56), 0xFFFFFFFFu);
  EXPECT_EQ(icera::CalculateChecksumI4(Bytes(56, 0xFF).data(), 56), 0xFFFF0000u);
  Bytes b(8, 0);
  b[3] = b[7] = 0xFF;  // b3 takes no part
  EXPECT_EQ(icera::CalculateChecksumI4(b.data(), 8), 0xFFFFFFFFu);
  b[1] = 0x01;  // 65536: folded into bit 0
  EXPECT_EQ(icera::CalculateChecksumI4(b.data(), 8), 0xFFFFFFFEu);
}

TEST(IceraFragmentCode, ExamplesOfTheLayout) {
  struct Case {
    u32 at;
    u8 value;
    u16 code;
  };
  for (const Case& c : {Case{0, 0x00, 0x0000}, Case{0, 0x01, 0x000D}, Case{5, 0x80, 0x0053}}) {
    Bytes f(528, 0);
    f[c.at] = c.value;
    EXPECT_EQ(icera::mphalnand_ECCCalculate(f.data(), 528), c.code) << c.at;
  }
  EXPECT_EQ(icera::mphalnand_ECCCalculate(Bytes(528, 0xFF).data(), 528), 0x0000);
}

Bytes ParityBytes(const Bytes& frag) {
  u32 out[2];
  icera::CalculateParity(frag.data(), static_cast<u32>(frag.size()), out);
  Bytes b;
  for (u32 w : out)
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<u8>(w >> (8 * k)));
  return b;
}

TEST(IceraBch4, ExamplesOfTheLayout) {
  EXPECT_EQ(ParityBytes(Bytes(528, 0x00)), Bytes(8, 0x00));
  EXPECT_EQ(ParityBytes(Bytes(528, 0xFF)), (Bytes{0xF8, 0x1F, 0x48, 0x9E, 0xF8, 0x77, 0x0C, 0x00}));
  EXPECT_EQ(ParityBytes(Bytes(520, 0xFF)), (Bytes{0xB5, 0x1F, 0x3D, 0x12, 0x0A, 0x4C, 0x05, 0x00}));
}

// GF(2^13) over x^13 + x^10 + x^8 + x^7 + x^5 + x^3 + x^2 + x + 1.
constexpr u32 kPoly = 0x25AF;
u32 Mul(u32 a, u32 b) {
  u32 p = 0;
  for (; b; b >>= 1, a <<= 1) {
    if (a & 0x2000u) a ^= kPoly;
    if (b & 1u) p ^= a;
  }
  return p;
}
u32 AlphaPow(u32 e) {
  u32 r = 1;
  for (u32 i = 0; i < e; ++i) r = Mul(r, 2);
  return r;
}

// Product of the minimal polynomials of alpha^1 .. alpha^8, each taken once.
u64 Generator() {
  std::set<u32> done;
  std::vector<u32> g = {1};  // coefficients over GF(2^13), x^i at [i]
  for (u32 i = 1; i <= 8; ++i) {
    if (done.count(i)) continue;
    for (u32 e = i; !done.count(e); e = e * 2 % 8191) {
      done.insert(e);
      const u32 root = AlphaPow(e);
      std::vector<u32> next(g.size() + 1, 0);
      for (size_t k = 0; k < g.size(); ++k) {
        next[k + 1] ^= g[k];
        next[k] ^= Mul(g[k], root);
      }
      g = next;
    }
  }
  u64 v = 0;
  for (size_t k = 0; k < g.size(); ++k) {
    EXPECT_LE(g[k], 1u) << "coefficient outside GF(2)";
    v |= static_cast<u64>(g[k] & 1u) << k;
  }
  return v;
}

TEST(IceraBch4, GeneratorAndReflectedRegister) {
  const u64 g = Generator();
  EXPECT_EQ(g, 0x1000061B19E2E9ull);
  u64 reflected = 0;
  for (int i = 0; i < 52; ++i)
    if (g >> i & 1u) reflected |= 1ull << (51 - i);
  EXPECT_EQ(reflected, 0x974798D860000ull);

  // The bit-serial register over a varied fragment gives the same parity.
  Bytes f(528);
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<u8>(i * 37 + (i >> 3));
  u64 r = 0;
  for (u8 byte : f)
    for (int k = 0; k < 8; ++k) {
      const u64 fb = ((byte >> k) & 1u) ^ (r & 1u);
      r >>= 1;
      if (fb) r ^= reflected;
    }
  Bytes want;
  for (int k = 0; k < 4; ++k) want.push_back(static_cast<u8>(r >> (8 * k)));
  for (int k = 0; k < 4; ++k) want.push_back(static_cast<u8>(r >> (32 + 8 * k)));
  EXPECT_EQ(ParityBytes(f), want);
}

}  // namespace
