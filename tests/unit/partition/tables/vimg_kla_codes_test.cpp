// The spare codes of the block-head image scheme (stm_ecc_gen) and the reverse
// partition scheme (ECC_Dunmore_3BYTE), and the block heads' check value:
// vectors, a bitwise reference and the location of every single-bit error.
#include <gtest/gtest.h>

#include <vector>

#include "bbm/partition/BBMgr_BBM_VIMG.h"
#include "bbm/partition/BBMgr_NewKLA.h"

namespace {

using Bytes = std::vector<u8>;

Bytes Unit(u32 len, u8 fill) { return Bytes(len, fill); }

Bytes Stm(const Bytes& d) {
  Bytes c(3);
  BBMgr_BBM_VIMG::stm_ecc_gen(d.data(), static_cast<u32>(d.size()), c.data());
  return c;
}

// The code as the scheme stores it: each 4-byte group reversed before the call.
Bytes Dunmore(const Bytes& page) {
  Bytes words(page.size());
  for (size_t i = 0; i < page.size(); ++i) words[i] = page[i ^ 3];
  Bytes c(3);
  BBMgr_NewKLA::ECC_Dunmore_3BYTE(words.data(), static_cast<u32>(words.size()), c.data());
  return c;
}

// Bit by bit: parity of the data bits whose byte index has bit k equal to v,
// and of those whose bit number has bit k equal to v.
u32 RowParity(const Bytes& d, u32 k, u32 v) {
  u32 p = 0;
  for (size_t i = 0; i < d.size(); ++i)
    for (u32 b = 0; b < 8; ++b)
      if (((i >> k) & 1u) == v) p ^= (d[i] >> b) & 1u;
  return p;
}
u32 ColParity(const Bytes& d, u32 k, u32 v) {
  u32 p = 0;
  for (u8 x : d)
    for (u32 b = 0; b < 8; ++b)
      if (((b >> k) & 1u) == v) p ^= (x >> b) & 1u;
  return p;
}

Bytes StmReference(const Bytes& d) {
  u32 bits = 0, index_bits = 0;
  while ((1u << index_bits) < d.size()) ++index_bits;
  for (u32 k = 0; k < index_bits; ++k) bits |= RowParity(d, k, 0) << (2 * k) | RowParity(d, k, 1) << (2 * k + 1);
  for (u32 k = 0; k < 3; ++k) bits |= (ColParity(d, k, 0) << (2 * k) | ColParity(d, k, 1) << (2 * k + 1)) << 18;
  return {static_cast<u8>(bits), static_cast<u8>(bits >> 8), static_cast<u8>(bits >> 16)};
}

Bytes DunmoreReference(const Bytes& d) {
  auto lp = [&](u32 k, u32 v) { return 1u ^ RowParity(d, k, v); };
  auto cp = [&](u32 k, u32 v) { return 1u ^ ColParity(d, k, v); };
  u32 c0 = 0, c1 = 0;
  for (u32 k = 0; k < 4; ++k) {
    c0 |= (lp(k + 4, 1) << 1 | lp(k + 4, 0)) << (2 * k);
    c1 |= (lp(k, 1) << 1 | lp(k, 0)) << (2 * k);
  }
  // C2: CP(F0) CP(0F) CP(CC) CP(33) CP(AA) CP(55) LP(8,1) LP(8,0).
  u32 c2 = cp(2, 1) << 7 | cp(2, 0) << 6 | cp(1, 1) << 5 | cp(1, 0) << 4 | cp(0, 1) << 3 | cp(0, 0) << 2;
  c2 |= d.size() == 512 ? (lp(8, 1) << 1 | lp(8, 0)) : 3u;
  return {static_cast<u8>(c0), static_cast<u8>(c1), static_cast<u8>(c2)};
}

Bytes Random(u32 n, u32 seed) {
  Bytes d(n);
  for (auto& b : d) b = static_cast<u8>((seed = seed * 1103515245u + 12345u) >> 16);
  return d;
}

// Where a single flipped bit lies, read from the XOR of two codes: row pairs
// (clear, set) per index bit, column pairs per bit-number bit. -1 when the
// syndrome is not that of one bit.
long Locate(const Bytes& a, const Bytes& b, u32 index_bits, bool stm) {
  u32 s = 0;
  for (int i = 0; i < 3; ++i) s |= static_cast<u32>(a[i] ^ b[i]) << (8 * i);
  auto pair = [&](u32 lo_bit) -> int {
    const u32 v = (s >> lo_bit) & 3u;
    return v == 1 ? 0 : v == 2 ? 1 : -1;
  };
  long index = 0, bit = 0;
  for (u32 k = 0; k < index_bits; ++k) {
    // stm: index bit k at code bits 2k, 2k+1; Dunmore: C1 holds bits 0..3, C0 4..7, C2 bits 0..1 bit 8.
    const u32 at = stm ? 2 * k : k < 4 ? 8 + 2 * k : k < 8 ? 2 * (k - 4) : 16;
    const int v = pair(at);
    if (v < 0) return -1;
    index |= static_cast<long>(v) << k;
  }
  for (u32 k = 0; k < 3; ++k) {
    const int v = pair(18 + 2 * k);
    if (v < 0) return -1;
    bit |= static_cast<long>(v) << k;
  }
  return index * 8 + bit;
}

TEST(VimgCode, Vectors) {
  for (u32 len : {512u, 256u, 128u}) {
    EXPECT_EQ(Stm(Unit(len, 0xFF)), (Bytes{0, 0, 0})) << len;
    EXPECT_EQ(Stm(Unit(len, 0x00)), (Bytes{0, 0, 0})) << len;
  }
  Bytes one = Unit(512, 0);
  one[0] = 0x01;
  EXPECT_EQ(Stm(one), (Bytes{0x55, 0x55, 0x55}));
  one.resize(256);
  EXPECT_EQ(Stm(one), (Bytes{0x55, 0x55, 0x54}));
  one.resize(128);
  EXPECT_EQ(Stm(one), (Bytes{0x55, 0x15, 0x54}));
  Bytes odd = Unit(500, 0);
  odd[0] = 0x01;
  EXPECT_EQ(Stm(odd), (Bytes{0, 0, 0}));
}

TEST(VimgCode, MatchesTheBitwiseReferenceAndLocatesEverySingleBit) {
  for (u32 len : {512u, 256u, 128u}) {
    const Bytes d = Random(len, len);
    const Bytes c = Stm(d);
    ASSERT_EQ(c, StmReference(d)) << len;
    const u32 index_bits = len == 512 ? 9 : len == 256 ? 8 : 7;
    for (u32 pos = 0; pos < len * 8; ++pos) {
      Bytes e = d;
      e[pos / 8] ^= static_cast<u8>(1u << (pos % 8));
      ASSERT_EQ(Locate(c, Stm(e), index_bits, true), static_cast<long>(pos)) << len << " bit " << pos;
    }
  }
}

TEST(KlaCode, Vectors) {
  EXPECT_EQ(Dunmore(Unit(512, 0xFF)), (Bytes{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Dunmore(Unit(512, 0x00)), (Bytes{0xFF, 0xFF, 0xFF}));
  Bytes one = Unit(512, 0);
  one[0] = 0x01;
  EXPECT_EQ(Dunmore(one), (Bytes{0xAA, 0xAA, 0xAA}));
  Bytes abc = Unit(512, 0xFF);
  abc[0] = 'a', abc[1] = 'b', abc[2] = 'c';
  const Bytes c = Dunmore(abc);
  // Stored as C1, C0, C2.
  EXPECT_EQ((Bytes{c[1], c[0], c[2]}), (Bytes{0xFC, 0xFF, 0xC3}));
  one.resize(256);
  EXPECT_EQ(Dunmore(one)[2] & 3, 3);
}

TEST(KlaCode, MatchesTheBitwiseReferenceAndLocatesEverySingleBit) {
  for (u32 len : {512u, 256u}) {
    const Bytes d = Random(len, 7 * len);
    const Bytes c = Dunmore(d);
    ASSERT_EQ(c, DunmoreReference(d)) << len;
    const u32 index_bits = len == 512 ? 9 : 8;
    for (u32 pos = 0; pos < len * 8; ++pos) {
      Bytes e = d;
      e[pos / 8] ^= static_cast<u8>(1u << (pos % 8));
      ASSERT_EQ(Locate(c, Dunmore(e), index_bits, false), static_cast<long>(pos)) << len << " bit " << pos;
    }
  }
}

// T[i] built from T[1] = P by linearity: T[2x] = T[x] * x mod P, T[a ^ b] = T[a] ^ T[b].
std::vector<u32> CrcTableByBits() {
  std::vector<u32> t(256, 0);
  u32 power = 0x04C11DB7u;  // x^32 mod P
  for (u32 j = 0; j < 8; ++j) {
    for (u32 i = 0; i < 256; ++i)
      if (i >> j & 1u) t[i] ^= power;
    power = (power & 0x80000000u) ? (power << 1) ^ 0x04C11DB7u : power << 1;
  }
  return t;
}

TEST(VimgCheckValue, TableAndRecurrence) {
  const std::vector<u32> t = CrcTableByBits();
  EXPECT_EQ(BBMgr_BBM_VIMG::crctab4VIMG[1], 0x04C11DB7u);
  for (u32 i = 0; i < 256; ++i) ASSERT_EQ(BBMgr_BBM_VIMG::crctab4VIMG[i], t[i]) << i;
  Bytes head = Random(BBMgr_BBM_VIMG::kHeadBytes, 99);
  std::vector<u32> w(BBMgr_BBM_VIMG::kHeadWords);
  for (size_t k = 0; k < w.size(); ++k)
    w[k] = head[4 * k] | head[4 * k + 1] << 8 | head[4 * k + 2] << 16 | static_cast<u32>(head[4 * k + 3]) << 24;
  u32 c = ~w[0];
  for (u32 k = 1; k <= 0x7FFE; ++k) {
    for (int r = 0; r < 4; ++r) c = t[c & 0xFF] ^ (c >> 8);
    c ^= w[k];
  }
  EXPECT_EQ(BBMgr_BBM_VIMG::HeadCheckValue(head.data()), ~c);
}

}  // namespace
