// The XSR members: the ADI scheme's spare code and boot area, and the Samsung
// GBBM2 XSR scheme's sector code, maps and "PARTI" page.
#include <gtest/gtest.h>

#include <random>

#include "GbbmRig.h"
#include "bbm/replacement/AdiXsrGetECC.h"
#include "bbm/replacement/BBMgr_ADI_XSR.h"
#include "bbm/replacement/BBMgr_Samsung_GBBM2_XSR.h"
#include "bbm/replacement/ECC_GenM.h"

using namespace gbbmtest;
using AlgorithmTypes::PROGRAM_SECTOR_OP;

namespace {

constexpr u32 kAdi = 0xAC;
constexpr u32 kXsr = 0x106;

// Bit-by-bit models: the parity pair (P(x = 1), P(x = 0)) of each address bit
// of every set data bit, packed as the tables give them.
struct Pairs {
  // Toggled, not counted: each slot holds a parity, so the order of Add() calls does not matter
  // and a data bit added twice cancels out.
  u32 one[16] = {}, zero[16] = {};
  void Add(u32 addr, u32 bits) {
    // The condition picks an array and [k] its slot: Add(5, 3) sees 101b and toggles one[0],
    // zero[1] and one[2]. bits may not pass 16, the size of the arrays.
    for (u32 k = 0; k < bits; ++k) ((addr >> k) & 1 ? one : zero)[k] ^= 1;
  }
  // For a single set bit this is 2 or 1, by the value of address bit k. An even number of set bits
  // makes both halves equal, giving 0 or 3.
  u32 P(u32 k) const { return one[k] << 1 | zero[k]; }
};

Bytes ModelGetECC(const Bytes& d, u32 word_size) {
  // Splits the sector into 128 words of 4 bytes or 256 of 2, leaving 7 + 5 or 8 + 4 address bits:
  // twelve pairs, 24 bits, either way. With word_size 1 the eighth pair of w is gathered but not
  // put out.
  const u32 per = word_size == 1 ? 4 : 2;
  Pairs w, c;
  for (u32 j = 0; j < 512; ++j)
    for (u32 i = 0; i < 8; ++i)
      if ((d[j] >> i) & 1) {
        w.Add(j / per, 8);
        // Bit 0 of byte 1 is bit 8 of word 0, so c.P(3) is 2 and the other pairs put out are 1.
        // For word_size 1 that makes e[2] 0x65, inverted 0x9A, as GetECCKnownSectors expects.
        c.Add(8 * (j % per) + i, 5);
      }
  u32 e[3];
  if (word_size == 1) {
    e[0] = w.P(3) << 6 | w.P(2) << 4 | w.P(1) << 2 | w.P(0);
    e[1] = c.P(0) << 6 | w.P(6) << 4 | w.P(5) << 2 | w.P(4);
    e[2] = c.P(4) << 6 | c.P(3) << 4 | c.P(2) << 2 | c.P(1);
  } else {
    e[0] = w.P(5) << 6 | w.P(4) << 4 | w.P(3) << 2 | w.P(2);
    e[1] = c.P(1) << 6 | c.P(0) << 4 | w.P(7) << 2 | w.P(6);
    e[2] = w.P(1) << 6 | w.P(0) << 4 | c.P(3) << 2 | c.P(2);
  }
  // The inversion gives an all-zero sector the code FF FF FF. The casts are needed because ~
  // yields 32 bits and the braces refuse to narrow.
  return {static_cast<u8>(~e[0]), static_cast<u8>(~e[1]), static_cast<u8>(~e[2])};
}

Bytes ModelGenM(const Bytes& d) {
  Pairs a, i;
  for (u32 j = 0; j < 512; ++j)
    for (u32 b = 0; b < 8; ++b)
      if ((d[j] >> b) & 1) {
        a.Add(j, 9);
        i.Add(b, 3);
      }
  // The pair of address bit 0 goes in the other way round, P(x = 0) on top. Bit 0 of byte 0 gives
  // a0 = 2 and e[2] = 0x95, hence the 6A in GenMKnownSectors; byte 1 gives a0 = 1 and AA.
  const u32 a0 = a.zero[0] << 1 | a.one[0];
  const u32 e[3] = {a.P(4) << 6 | a.P(3) << 4 | a.P(2) << 2 | a.P(1), a.P(8) << 6 | a.P(7) << 4 | a.P(6) << 2 | a.P(5),
                    a0 << 6 | i.P(2) << 4 | i.P(1) << 2 | i.P(0)};
  return {static_cast<u8>(~e[0]), static_cast<u8>(~e[1]), static_cast<u8>(~e[2])};
}

Bytes GetECC(const Bytes& d, u32 word_size) {
  Bytes e(3);
  adi_xsr::GetECC(d.data(), e.data(), word_size);
  return e;
}

Bytes GenM(const Bytes& d) {
  Bytes e(3);
  xsr::ECC_GenM(d.data(), e.data());
  return e;
}

Bytes OneBit(u32 byte, u32 bit) {
  Bytes d(512, 0);
  d[byte] = static_cast<u8>(1u << bit);
  return d;
}

Bytes Counting() {
  Bytes d(512);
  for (u32 j = 0; j < 512; ++j) d[j] = static_cast<u8>(j);
  return d;
}

// The first three rows have an even number of set bits in every parity group, so they cannot tell
// one position from another. The single-bit rows do that: address 0 gives 01 in all pairs (55,
// inverted AA), the last bit 10 (AA, inverted 55).
TEST(XsrCodes, GetECCKnownSectors) {
  const struct {
    const char* name;
    Bytes data;
    Bytes eight, sixteen;
  } cases[] = {
      {"zeros", Bytes(512, 0x00), {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
      {"ones", Bytes(512, 0xFF), {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
      {"00 to FF twice", Counting(), {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
      {"bit 0 of byte 0", OneBit(0, 0), {0xAA, 0xAA, 0xAA}, {0xAA, 0xAA, 0xAA}},
      {"bit 0 of byte 1", OneBit(1, 0), {0xAA, 0xAA, 0x9A}, {0xAA, 0xAA, 0xA6}},
      {"bit 7 of byte 511", OneBit(511, 7), {0x55, 0x55, 0x55}, {0x55, 0x55, 0x55}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared again after both calls, to show that the code functions leave the sector as it was.
    const Bytes copy = c.data;
    EXPECT_EQ(GetECC(c.data, 1), c.eight);
    EXPECT_EQ(GetECC(c.data, 2), c.sixteen);
    EXPECT_EQ(c.data, copy);
  }
}

TEST(XsrCodes, GenMKnownSectors) {
  const struct {
    Bytes data;
    Bytes code;
  } cases[] = {
      {Bytes(512, 0x00), {0xFF, 0xFF, 0xFF}}, {Bytes(512, 0xFF), {0xFF, 0xFF, 0xFF}},
      {OneBit(0, 0), {0xAA, 0xAA, 0x6A}},     {OneBit(1, 0), {0xAA, 0xAA, 0xAA}},
      {OneBit(511, 7), {0x55, 0x55, 0x95}},
  };
  for (const auto& c : cases) EXPECT_EQ(GenM(c.data), c.code);
}

// The codes agree with the models on random sectors, and a single-bit flip
// changes exactly the parity bits of its address.
TEST(XsrCodes, AgreeWithTheBitModels) {
  // A fixed seed keeps the sectors the same from run to run, so a failure can be repeated.
  std::mt19937 rng(0x5A5);
  for (int r = 0; r < 20; ++r) {
    Bytes d(512);
    for (u8& b : d) b = static_cast<u8>(rng());
    EXPECT_EQ(GetECC(d, 1), ModelGetECC(d, 1));
    EXPECT_EQ(GetECC(d, 2), ModelGetECC(d, 2));
    EXPECT_EQ(GenM(d), ModelGenM(d));
  }
  Bytes base(512);
  for (u8& b : base) b = static_cast<u8>(rng());
  const Bytes e1 = GetECC(base, 1), e2 = GetECC(base, 2), g = GenM(base);
  for (u32 t = 0; t < 4096; ++t) {
    Bytes d = base;
    d[t / 8] ^= static_cast<u8>(1u << (t % 8));
    const Bytes single = OneBit(t / 8, t % 8);
    const Bytes m1 = ModelGetECC(single, 1), m2 = ModelGetECC(single, 2), mg = ModelGenM(single);
    const Bytes n1 = GetECC(d, 1), n2 = GetECC(d, 2), ng = GenM(d);
    for (int k = 0; k < 3; ++k) {
      // Parity is linear: the XOR of two codes cancels their inversion and leaves the parity of
      // the flipped bit alone. The model's code for that bit is itself inverted, so ~ is needed to
      // compare them.
      ASSERT_EQ(n1[k] ^ e1[k], static_cast<u8>(~m1[k])) << t;
      ASSERT_EQ(n2[k] ^ e2[k], static_cast<u8>(~m2[k])) << t;
      ASSERT_EQ(ng[k] ^ g[k], static_cast<u8>(~mg[k])) << t;
    }
  }
}

// ---- the ADI XSR scheme -----------------------------------------------------------

struct XsrRig : Rig {
  // Sets up everything the scheme reads at power-up. A test that wants other values must call
  // Set() or Part() after construction and before Up().
  explicit XsrRig(const schemekit::Geometry& g, const Layout& l) : Rig(g) {
    Areas(l);
    host.SetOptionFlag(8, true);
    Set("Partition Table Format start size", 0);
    Set("BootCode SizeBlock", 4);
    // Only partitions 2 and 3 get a start above zero (40 and 60); 1 and 4 to 31 start at 0. The
    // expected partition counts further down, 31 for the ADI scheme and 3 or 4 for the Samsung
    // one, rest on this.
    for (u32 n = 1; n <= 31; ++n) Part(n, n, 0x1000 + n, n == 1 ? 0 : (n <= 3 ? 20 * n : 0), 7);
    PatternImage();
  }
  void Part(u32 n, u32 id, u32 attr, u32 start, u32 length) {
    const std::string p = "Partition " + std::to_string(n) + " ";
    Set(p + "ID", id);
    Set(p + "Attribute", attr);
    Set(p + "Start", start);
    Set(p + "Length", length);
  }
  // The cast is unchecked: Adi() may be used only after Up(kAdi, ...), and Xsr() only after
  // Up(kXsr, ...).
  BBMgr_ADI_XSR& Adi() { return *static_cast<BBMgr_ADI_XSR*>(drv.Scheme()); }
  BBMgr_Samsung_GBBM2_XSR& Xsr() { return *static_cast<BBMgr_Samsung_GBBM2_XSR*>(drv.Scheme()); }
  // Copies main and spare bytes together, so the source must hold a whole raw page and spare
  // offsets begin at the main size.
  Bytes Buf(const unsigned char* p) const { return Bytes(p, p + drv.Geo().RawPageBytes()); }
};

const Layout kAdiAreas = {192, 64, 0, 100};  // RBA at the end of 256 blocks

TEST(AdiXsr, BootAreaIsSkipped) {
  XsrRig r(Geo(256, 4, 512, 16, 8), kAdiAreas);
  Bad bad;
  bad[0] = {3, 5, 20, 150};
  bad[1] = {0};
  ASSERT_NE(r.Up(kAdi, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0x2);  // block 0 bad: the base check
  // DUT 0 has block 3 bad, so the fourth boot block moves to 4. Bad block 5 lies beyond the four
  // boot blocks and moves nothing.
  const std::vector<u32> want = {0, 1, 2, 4};
  for (u32 b = 0; b < 4; ++b) EXPECT_EQ(r.Map(b)[0], want[b]) << b;
  EXPECT_EQ(r.Map(0)[1], 0u);  // block 0 always counts as good
  EXPECT_EQ(r.Map(20)[0], 253u);  // locked, below the two LPCBs
  EXPECT_EQ(r.Map(150)[0], 196u);  // unlocked, above the four low special blocks
  EXPECT_EQ(r.Map(8)[0], 8u);
  // Boot-area bad blocks are in no map and keep their entry.
  const Bytes map = r.Buf(r.Adi().m_LockedMapBuf[0]);
  // After the four header bytes comes one pair, block 20 and replacement 61. The replacement
  // counts from the start of the reserved area: 192 + 61 = 253, the block that Map(20) gives.
  EXPECT_EQ(Slice(map, 0, 8), (Bytes{0xFE, 0xFC, 0x01, 0x00, 20, 0, 61, 0}));
  EXPECT_EQ(Slice(map, 8, 4), Bytes(4, 0xFF));
  for (u32 k : {0u, 1u}) EXPECT_EQ(r.drv.Scheme()->m_bad_blk_table[0][k].replace_blk, 0u) << k;
  // 192 blocks below the reserved area plus six special ones, four low and two high.
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 198u);
}

// Boot code and its padding share blocks 0 to 7. With 2 and 6 bad, six good blocks remain: enough
// for sizes 4 and 6, one short for 7, so only then does DUT 2 fail.
TEST(AdiXsr, BootAreaLimitAndSelection) {
  for (u32 boot : {4u, 6u, 7u}) {
    SCOPED_TRACE(boot);
    XsrRig r(Geo(256, 4, 512, 16, 8), kAdiAreas);
    r.Set("BootCode SizeBlock", boot);
    Bad bad;
    bad[2] = {2, 6};
    ASSERT_NE(r.Up(kAdi, bad), nullptr);
    EXPECT_EQ(r.Failed(), boot == 7 ? 0x4 : 0);
    EXPECT_EQ(r.Logged("There are too many bad blocks in BootLoader Area on the device need:2 blocks of padding on "
                       "DUT2 \n"),
              boot == 7);
    for (u32 b = 0; b < 256; ++b) {
      // Two ranges are withheld from programming: the padding between the boot code and block 8,
      // and what follows the 198 blocks to program.
      const bool off = (b >= boot && b < 8) || b >= 198;
      EXPECT_EQ(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, b), !off) << b;
    }
  }
}

TEST(AdiXsr, ControlPages) {
  XsrRig r(Geo(256, 4, 512, 16, 8), kAdiAreas);
  ASSERT_NE(r.Up(kAdi, Bad{}), nullptr);
  // All 31 are counted here although most of them start at 0; the Samsung scheme counts the same
  // settings as 3.
  EXPECT_EQ(r.Adi().m_partition_num, 31);
  const Bytes parti = r.Buf(r.Adi().m_PartInfoBuf[0]);
  EXPECT_EQ(Slice(parti, 0, 16), Cat(Text("XSRPARTI"), {0x00, 0x00, 0x01, 0x00, 31, 0, 0, 0}));
  // Entry 31 sits at 16 + 16 * 30 = 496 and ends at 512, so the list exactly fills the main area
  // of a small page.
  EXPECT_EQ(Slice(parti, 16 + 16 * 30, 4), (Bytes{31, 0, 0, 0}));  // the last entry is listed
  // LOCKPCHD names the second LPCB, ULOCKPCH the second UPCB.
  EXPECT_EQ(Slice(r.Buf(r.Adi().m_LockPCBBuf[0]), 0, 12), Cat(Text("LOCKPCHD"), {1, 0, 254, 0}));
  EXPECT_EQ(Slice(r.Buf(r.Adi().m_ULockPCBBuf[0]), 0, 12), Cat(Text("ULOCKPCH"), {1, 0, 195, 0}));
  const Bytes empty = r.Buf(r.Adi().m_EmptyMapBuf);
  EXPECT_EQ(Slice(empty, 0, 512), Cat({0xFE, 0xFC, 0x01, 0x00}, Bytes(508, 0xFF)));
  EXPECT_EQ(empty[512], 0xFE);  // the kind-5 spare values
}

TEST(AdiXsr, LargePagesTakeTheEmptyMapAndTheCode) {
  XsrRig r(Geo(256, 4, 2048, 64, 8), kAdiAreas);
  ASSERT_NE(r.Up(kAdi, Bad{}), nullptr);
  EXPECT_FALSE(r.host.HasError(552));
  const Bytes hdr = r.Buf(r.Adi().m_ULockPCBBuf[0]);
  // Sixteen spare bytes of the first sector: eight with FE at offset 5, the three code bytes at 8
  // to 10, then five of FF.
  EXPECT_EQ(Slice(hdr, 2048, 16), Cat(Cat({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}, GetECC(hdr, 1)),
                                      Bytes(5, 0xFF)));
  const Bytes empty = r.Buf(r.Adi().m_EmptyMapBuf), map = r.Buf(r.Adi().m_LockedMapBuf[0]);
  const Bytes p = r.Handed(192 + 4, 1, 0);
  // A 2048-byte page takes four sectors: the locked map twice, then the empty map twice. The spare
  // pieces of sectors 2 and 3 therefore come from the empty map's buffer.
  EXPECT_EQ(Slice(p, 0, 1024), Cat(Slice(map, 0, 512), Slice(map, 0, 512)));
  EXPECT_EQ(Slice(p, 1024, 1024), Cat(Slice(empty, 0, 512), Slice(empty, 0, 512)));
  EXPECT_EQ(Slice(p, 2048 + 32, 32), Cat(Slice(empty, 2048, 16), Slice(empty, 2048, 16)));
}

// Each row breaks one limit. 150 + 64 ends at 214 instead of 256; 252 + 4 does end there but has
// fewer blocks than the six special ones; a second partition at 5 falls inside the first eight
// blocks.
TEST(AdiXsr, RefusedLayouts) {
  const struct {
    const char* name;
    Layout areas;
    u32 boot;
    const char* text;
  } cases[] = {
      {"boot code too large", kAdiAreas, 8, "bootloader block size overlaps with XSR area"},
      {"RBA not at the end", {150, 64, 0, 100}, 4, "RBA area is not at the end of the device"},
      {"RBA without room", {252, 4, 0, 100}, 4, "Parameter out of range: RBA area: Number of blocks "},
      {"unlocked in the boot area", {192, 64, 0, 5}, 4, "Start of second partition is below UBA start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    XsrRig r(Geo(256, 4, 512, 16, 8), c.areas);
    r.Set("BootCode SizeBlock", c.boot);
    // A refusal still hands back a scheme. It shows as error 553 and as a failure of all four
    // DUTs.
    ASSERT_NE(r.Up(kAdi, Bad{}), nullptr);
    EXPECT_TRUE(r.Raised(553, c.text));
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 6u);
  }
}

// ---- the Samsung GBBM2 XSR scheme -------------------------------------------------

const Layout kExample = {1948, 100, 0, 1000};

TEST(Gbbm2Xsr, WorkedExample) {
  for (u32 bits : {8u, 16u}) {
    SCOPED_TRACE(bits);
    XsrRig r(Geo(2048, 4, bits == 8 ? 512 : 1024, bits == 8 ? 16 : 32, bits), kExample);
    r.host.SetOptionFlag(8, false);
    Bad bad;
    bad[0] = {5, 1500, 1948, 2047};
    ASSERT_NE(r.Up(kXsr, bad), nullptr);
    EXPECT_EQ(r.Failed(), 0);
    // Bad blocks at either end of the reserved area push the special blocks inward: 1948 is bad,
    // so the UPCBs take 1949 and 1950, and 2047 is bad, so the LPCB takes 2046.
    EXPECT_EQ(r.Xsr().m_UPCB1Blk[0], 1949u);
    EXPECT_EQ(r.Xsr().m_UPCB2Blk[0], 1950u);
    EXPECT_EQ(r.Xsr().m_LPCBBlk[0], 2046u);
    // Block 5 lies below 1000 and is locked; its replacement is 0x61 = 97, block 1948 + 97 = 2045,
    // next below the LPCB. Block 1500 (0x05DC) is unlocked and gets 3, block 1951, next above the
    // UPCBs.
    Bytes locked = {0xFE, 0xFC, 0x00, 0x00, 0x05, 0x00, 0x61, 0x00};
    Bytes unlocked = {0xFE, 0xFC, 0x01, 0x00, 0xDC, 0x05, 0x03, 0x00};
    // On the 16-bit bus the buffers hold the bytes of each word exchanged, so FE FC is expected as
    // FC FE.
    if (bits == 16)
      for (Bytes* b : {&locked, &unlocked})
        for (size_t k = 0; k < b->size(); k += 2) std::swap((*b)[k], (*b)[k + 1]);
    EXPECT_EQ(Slice(r.Buf(r.Xsr().m_LockedMapBuf[0]), 0, 8), locked);
    EXPECT_EQ(Slice(r.Buf(r.Xsr().m_UnlockedMapBuf[0]), 0, 8), unlocked);
  }
}

TEST(Gbbm2Xsr, PartitionOneStartingAboveBlockZeroIsCountedWithItsStart) {
  XsrRig r(Geo(256, 4, 512, 16, 8), {192, 64, 0, 100});
  r.Part(1, 1, 0x1001, 10, 7);
  ASSERT_NE(r.Up(kXsr, Bad{}), nullptr);
  // One for partition 1 plus one for each of the three with a start above zero. With partition 1
  // at block 0 the same settings give 3.
  EXPECT_EQ(r.Xsr().m_partition_num, 4);
  const Bytes parti = r.Buf(r.Xsr().m_PartInfoBuf[0]);
  EXPECT_EQ(Slice(parti, 12, 4), (Bytes{4, 0, 0, 0}));
  EXPECT_EQ(Slice(parti, 16 + 16 * 3, 4), (Bytes{4, 0, 0, 0}));  // partition 4 is listed
}

TEST(Gbbm2Xsr, PartiPageOnTheLpcb) {
  XsrRig r(Geo(256, 4, 512, 16, 8), {192, 64, 0, 100});
  ASSERT_NE(r.Up(kXsr, Bad{}), nullptr);
  // Partition 1 and the two further ones with a start.
  EXPECT_EQ(r.Xsr().m_partition_num, 3);
  Bytes want = Cat(Text("PARTI"), {0, 0, 0, 0x00, 0x10, 0x01, 0x00, 3, 0, 0, 0});
  for (u32 n = 1; n <= 3; ++n)
    for (u32 v : {n, 0x1000 + n, n == 1 ? 0 : 20 * n, 7u}) want = Cat(want, {static_cast<u8>(v), static_cast<u8>(v >> 8), 0, 0});
  // The unused main bytes are 00 and the spare bytes FF, so the two calls must stay in this order.
  want.resize(512, 0x00);
  want.resize(528, 0xFF);
  // Logical numbers: 192 and 193 are the UPCBs, and the LPCB follows.
  const u32 lpcb = 192 + 2;
  for (u32 page : {2u, 3u}) {
    BadBlockMgr::DATA_MODE_E mode;
    EXPECT_EQ(r.Handed(lpcb, page, 0, &mode), want) << page;
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_DUT);
  }
}

TEST(Gbbm2Xsr, LargePagesCarryASectorCode) {
  XsrRig r(Geo(256, 4, 2048, 64, 16), {192, 64, 0, 100});
  ASSERT_NE(r.Up(kXsr, Bad{}), nullptr);
  EXPECT_FALSE(r.host.HasError(552));
  const Bytes hdr = r.Buf(r.Xsr().m_ULockPCBBuf[0]);
  const Bytes p = r.Handed(192, 0, 0);  // UPCB#1 page 0
  Bytes marked(512, 0xFF);
  for (int k = 0; k < 4; ++k) marked[4 + k] = Bytes{0x01, 0xF8, 0x00, 0x00}[k];
  EXPECT_EQ(Slice(p, 0, 2048), Cat(Cat(Slice(hdr, 0, 512), Slice(hdr, 0, 512)), Cat(marked, marked)));
  for (u32 k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    Bytes piece = k < 2 ? Slice(hdr, 2048, 16) : Bytes(16, 0xFF);
    if (k >= 2) piece[4] = 0xFE;
    const Bytes code = ModelGenM(Slice(p, 512 * k, 512));
    // Must come before byte 11 is overwritten. The code belongs at 8 to 10, but with the bytes of
    // each word exchanged it lands at 9, 8 and 11, and the old byte 11 moves to 10.
    piece[10] = piece[11];
    piece[8] = code[1];
    piece[9] = code[0];
    piece[11] = code[2];
    EXPECT_EQ(Slice(p, 2048 + 16 * k, 16), piece);
  }
  // LPCB page 1: the locked map's sectors tagged FE FC 00 00.
  const Bytes m = r.Handed(194, 1, 0);
  EXPECT_EQ(Slice(m, 1024, 4), (Bytes{0xFE, 0xFC, 0x00, 0x00}));
  EXPECT_EQ(r.Handed(193, 0, 0), Bytes(2112, 0xFF));  // UPCB#2 erased
}

TEST(Gbbm2Xsr, LargePagesNeedSixteenBits) {
  XsrRig r(Geo(256, 4, 1024, 32, 8), {192, 64, 0, 100});
  ASSERT_NE(r.Up(kXsr, Bad{}), nullptr);
  BadBlockMgr::DATA_MODE_E mode;
  // Power-up succeeds with this geometry; the refusal comes only when a control page is asked for,
  // as no data, common mode and error 552.
  EXPECT_TRUE(r.Handed(192, 0, 0, &mode).empty());
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_COMMON);
  EXPECT_TRUE(r.Raised(552, "Not defined spare area."));
}

}  // namespace
