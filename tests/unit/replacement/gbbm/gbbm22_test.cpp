// The GBBM v2.2 members (TLR image format, OBRI, ZEB file): six special
// blocks, map limits, the partition and EZEB pages, the work space, the
// four-byte Hamming code, the page tables by main-area size and bus width, and
// OBRI's rebuild at the image's first page.
#include <gtest/gtest.h>

#include <random>

#include "GbbmRig.h"
#include "bbm/EccGen3.h"
#include "bbm/replacement/BBMgr_GBBM22_OBRI.h"
#include "bbm/replacement/BBMgr_GBBM22_TLRImageFormat.h"
#include "bbm/replacement/BBMgr_GBBM2_ZEB_RFS121.h"
#include "bbm/replacement/GbbmHammingCode4.h"

using namespace gbbmtest;

namespace {

constexpr u32 kTlr = 0x5F;
constexpr u32 kObri = 0x70;
constexpr u32 kZeb = 0x4D;
// Logical block n is physical block n + 8, as the area starts at 8. 192 - 8 gives the 184 data
// blocks, and the six special blocks follow as logical 184 to 189. Physical blocks from 100 on are
// unlocked.
const Layout kAreas = {192, 64, 8, 100};  // data blocks 0-183

// Gives every setting a plain value, so a test changes only what it is about. Changes must come
// before Up, which builds the special pages from the settings.
struct Rig22 : Rig {
  explicit Rig22(const schemekit::Geometry& g, const Layout& l = kAreas) : Rig(g) {
    Areas(l);
    host.SetOptionFlag(8, true);
    Set("NumOfPartEntry", 0);
    Set("EZEBID", 0x11223344);
    Set("EZEBSize", 0x55667788);
    Set("Partition Table Format start size", 0);
    // All 31 partitions are defined, even with a count of 0, so a test of a missing setting has to
    // clear it on purpose.
    for (u32 n = 1; n <= 31; ++n) Part(n, 0, 0, 0, 0);
    PatternImage();
  }
  void Part(u32 n, u32 id, u32 attr, u32 start, u32 length) {
    const std::string p = "Partition " + std::to_string(n) + " ";
    Set(p + "ID", id);
    Set(p + "Attribute", attr);
    Set(p + "Start", start);
    Set(p + "Length", length);
  }
  // An unchecked cast: use it only after Up with an id of this family, and Zeb() only after kZeb.
  BBMgr_GBBM22_TLRImageFormat& Tlr() { return *static_cast<BBMgr_GBBM22_TLRImageFormat*>(drv.Scheme()); }
  BBMgr_GBBM2_ZEB_RFS121& Zeb() { return *static_cast<BBMgr_GBBM2_ZEB_RFS121*>(drv.Scheme()); }
  Bytes Buf(const unsigned char* p) const { return Bytes(p, p + drv.Geo().RawPageBytes()); }
};

schemekit::Geometry Small() { return Geo(256, 4, 512, 16, 8); }

Bytes Le32(u32 v) { return {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)}; }

TEST(Gbbm22, SixSpecialBlocksPerSocket) {
  for (u32 id : {kTlr, kZeb}) {
    SCOPED_TRACE(id);
    Rig22 r(Small());
    Bad bad;
    // Hits the third socket on both sides: one locked and one unlocked data block, plus four of
    // the six blocks that would otherwise be special.
    bad[2] = {20, 150, 192, 193, 254, 255};
    // Everything is deselected before Up, so what is selected afterwards was selected by the
    // scheme.
    r.host.SelectAll(AlgorithmTypes::ERASE_SECTOR_OP, false);
    r.host.SelectAll(AlgorithmTypes::PROGRAM_SECTOR_OP, false);
    ASSERT_NE(r.Up(id, bad), nullptr);
    // The six special logical blocks are selected, not the RBA's host blocks.
    for (u32 b = 182; b < 194; ++b) {
      const bool special = b >= 184 && b < 190;
      EXPECT_EQ(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b), special) << b;
      EXPECT_EQ(r.host.SectorSelectGet(AlgorithmTypes::ERASE_SECTOR_OP, b), special) << b;
    }
    r.host.SelectAll(AlgorithmTypes::ERASE_SECTOR_OP, true);
    r.host.SelectAll(AlgorithmTypes::PROGRAM_SECTOR_OP, true);
    ASSERT_EQ(r.Failed(), 0);
    // The programmable count includes the special blocks, which come last, so subtracting 6 gives
    // the first one.
    const u32 first = r.drv.Scheme()->NumBlocksProgGet() - 6;
    ASSERT_EQ(first, 184u);
    const std::vector<u32> plain = {192, 193, 194, 195, 255, 254};
    // Bad blocks are skipped towards the middle of the area. With 192 and 193 bad, the low group
    // moves up to 194 to 197. With 255 and 254 bad, the high pair moves down to 253 and 252.
    const std::vector<u32> moved = {194, 195, 196, 197, 253, 252};
    for (u32 d = 0; d < 6; ++d) {
      EXPECT_EQ(r.Map(first + d)[0], plain[d]) << d;
      EXPECT_EQ(r.Map(first + d)[2], moved[d]) << d;
    }
    // Locked block 20 from below the second LPCB, unlocked 150 above the second UPCB.
    EXPECT_EQ(r.Map(12)[2], 251u);
    // Logical 142 is physical 150 and takes 198, the next block above 197.
    EXPECT_EQ(r.Map(142)[2], 198u);
    // The ZEB file scheme also counts the six special blocks as readable, 184 + 6 = 190. The TLR
    // format does not.
    EXPECT_EQ(r.drv.Scheme()->NumBlocksReadGet(), id == kZeb ? 190u : 184u);
  }
}

TEST(Gbbm22, MapLimits) {
  {
    // Four map sectors on 1024 main bytes: 254 fill sectors 0 and 1, 255 fail.
    Rig22 r(Geo(1024, 4, 1024, 32, 16), {600, 424, 0, 300});
    Bad bad;
    // The first socket gets exactly the limit and the second one block more. The area has 424 - 6
    // = 418 replacement blocks, so the map runs out first, not the reserve.
    for (u32 b = 1; b <= 255; ++b) {
      if (b <= 254) bad[0].push_back(b);
      bad[1].push_back(b);
    }
    ASSERT_NE(r.Up(kTlr, bad), nullptr);
    EXPECT_EQ(r.Failed(), 0x2);
    EXPECT_TRUE(r.Logged("Map table is too small for 255 blocks on DUT2 \n"));
    const Bytes map = r.Buf(r.Tlr().m_LockedMapBuf[0]);
    for (u32 sector : {0u, 1u}) {
      EXPECT_EQ(Slice(map, 512 * sector, 4), (Bytes{0xFE, 0xFC, 0x01, 0x00}));
      // A 512-byte sector has a 4-byte head and 4-byte entries, (512 - 4) / 4 = 127 of them.
      // Sector 1 therefore starts with bad block 128.
      const u32 bad0 = 1 + 127 * sector;  // replaced from 1021 (below both LPCBs) down
      // Block 1 goes to 1021, stored as 1021 - 600 = 421. Block 128 goes to 894, stored as 294.
      const u32 offset = 1021 - (bad0 - 1) - 600;
      EXPECT_EQ(Slice(map, 512 * sector + 4, 4),
                (Bytes{static_cast<u8>(bad0), 0, static_cast<u8>(offset), static_cast<u8>(offset >> 8)}));
      // The 127th entry is at 4 + 126 * 4 = 508 and holds block 127 or 254, so both sectors are
      // full to the end.
      EXPECT_EQ(Slice(map, 512 * sector + 508, 2), (Bytes{static_cast<u8>(bad0 + 126), 0}));
    }
  }
  {
    // The ZEB file scheme's one sector: 127 pass, 128 fail.
    Rig22 r(Geo(512, 4, 512, 16, 8), {352, 160, 0, 300});
    Bad bad;
    // The area of 160 blocks leaves 154 for replacement, so here too the map sets the limit.
    for (u32 b = 1; b <= 128; ++b) {
      if (b <= 127) bad[0].push_back(b);
      bad[1].push_back(b);
    }
    ASSERT_NE(r.Up(kZeb, bad), nullptr);
    EXPECT_EQ(r.Failed(), 0x2);
    EXPECT_TRUE(r.Logged("Map table is too small for 128 blocks on DUT2 \n"));
    EXPECT_EQ(Slice(r.Buf(r.Zeb().m_LockedMapBuf[0]), 508, 2), (Bytes{127, 0}));
  }
}

Bytes XsrParti(u32 count, const std::vector<std::vector<u32>>& entries) {
  Bytes b = Cat(Text("XSRPARTI"), {0x00, 0x10, 0x01, 0x00});
  b = Cat(b, Le32(count));
  for (const auto& e : entries)
    for (u32 v : e) b = Cat(b, Le32(v));
  // Text, four fixed bytes and the count take 16 bytes, and each entry takes 16 more. 31 entries
  // fill 16 + 31 * 16 = 512 exactly, and fewer are padded with FF.
  b.resize(512, 0xFF);
  return b;
}

TEST(Gbbm22, XsrPartiPageOfTheTlrFormat) {
  for (u32 n : {0u, 1u, 31u, 32u}) {
    SCOPED_TRACE(n);
    Rig22 r(Small());
    r.Set("NumOfPartEntry", n);
    std::vector<std::vector<u32>> entries;
    // All 31 partitions get values whatever n is, so the page must stop at the count, not at the
    // first empty partition.
    for (u32 i = 1; i <= 31; ++i) {
      r.Part(i, i, 0x100 + i, 10 * i, 1000 + i);
      if (i <= n) entries.push_back({i, 0x100 + i, 10 * i, 1000 + i});
    }
    ASSERT_NE(r.Up(kTlr, Bad{}), nullptr);
    if (n == 32) {
      EXPECT_TRUE(r.Raised(553, "Parameter out of range: NumOfPartEntry "));
      EXPECT_EQ(r.Failed(), 0xF);
      // The range is checked before the entries are read, so the setting of a 32nd partition is
      // never looked up.
      for (const auto& n : r.host.SettingLookups()) EXPECT_NE(n, "Partition 32 ID");
      continue;
    }
    EXPECT_EQ(r.Failed(), 0);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(Slice(r.Buf(r.Tlr().m_PartInfoBuf[d]), 0, 512), XsrParti(n, entries));
  }
}

TEST(Gbbm22, XsrPartiPageOfTheZebFile) {
  struct Case {
    const char* name;
    std::vector<u32> starts;  // partitions 1.. (the rest start at 0)
    // The count comes from the starts, not from NumOfPartEntry: one for partition 1 plus one for
    // each nonzero start, capped at 31. {0, 40, 300} gives 1 + 2 = 3 and {10, 20, 30} gives 1 + 3
    // = 4.
    u32 count;
  };
  std::vector<u32> all(31);
  for (u32 i = 0; i < 31; ++i) all[i] = 5 + i;
  const std::vector<Case> cases = {
      {"0, 40, 300", {0, 40, 300}, 3},
      // Partition 1 counts whether or not it starts at block 0, and so does its start.
      {"10 with 2 and 3", {10, 20, 30}, 4},
      {"all 31", all, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig22 r(Small());
    std::vector<std::vector<u32>> entries;
    for (u32 i = 0; i < 31; ++i) {
      const u32 start = i < c.starts.size() ? c.starts[i] : 0;
      r.Part(i + 1, 0x10 + i, 0x20 + i, start, 7);
      // With a count of 4 from three starts, the fourth entry is still written, with its own ID
      // and a start of 0.
      if (i < c.count) entries.push_back({0x10 + i, 0x20 + i, start, 7});
    }
    ASSERT_NE(r.Up(kZeb, Bad{}), nullptr);
    EXPECT_EQ(r.Failed(), 0);
    EXPECT_EQ(r.Zeb().m_partition_num, c.count);
    EXPECT_EQ(Slice(r.Buf(r.Zeb().m_PartInfoBuf[1]), 0, 512), XsrParti(c.count, entries));
  }
  // Starts and lengths in bytes: 262144 bytes of 64 pages of 2048 bytes are block 2.
  Rig22 r(Geo(256, 64, 2048, 64, 8));
  r.Set("Partition Table Format start size", 1);
  // One block is 64 * 2048 = 131072 bytes. The start 262144 becomes 2, and the length, three
  // blocks and 5 bytes, is rounded down to 3.
  r.Part(1, 1, 2, 262144, 131072 * 3 + 5);
  ASSERT_NE(r.Up(kZeb, Bad{}), nullptr);
  // Partition 1 has a start, so the page lists partition 2 as well.
  EXPECT_EQ(Slice(r.Buf(r.Zeb().m_PartInfoBuf[0]), 12, 20), Cat(Cat(Le32(2), Le32(1)), Cat(Le32(2), Cat(Le32(2), Le32(3)))));
}

// The entries' unit is read when the partition page is built, after the
// scan: without it the page cannot be written, and every socket fails.
TEST(Gbbm22, PartitionUnitMissingAtTheScanFailsEverySocket) {
  for (u32 id : {kZeb, 0xACu, 0x106u}) {
    SCOPED_TRACE(id);
    Rig22 r(Small());
    r.Set("BootCode SizeBlock", 4);
    r.host.ClearSetting("Partition Table Format start size");
    r.Part(1, 1, 2, 40, 7);
    // Up still returns a scheme. The failure shows in the socket mask and the messages.
    ASSERT_NE(r.Up(id, Bad{}), nullptr);
    EXPECT_TRUE(r.Raised(553, "Missing parameter: Partition Table Format start size"));
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_TRUE(r.Logged("Missing parameter: Partition Table Format start size"));
  }
}

TEST(Gbbm22, EzebInformationPage) {
  // 0 leaves EZEBInf1 unset, 10 is padded with zeros, 252 fills the field with no terminator, and
  // 300 is cut at 252.
  for (size_t len : {0u, 10u, 252u, 300u}) {
    SCOPED_TRACE(len);
    Rig22 r(Small());
    std::string text;
    for (size_t i = 0; i < len; ++i) text.push_back(static_cast<char>('A' + i % 26));
    if (len) r.host.SetString("EZEBInf1", text);
    ASSERT_NE(r.Up(kTlr, Bad{}), nullptr);
    const Bytes page = r.Buf(r.Tlr().m_EZEBInfoBuf[3]);
    EXPECT_EQ(Slice(page, 0, 8), Cat(Le32(0x11223344), Le32(0x55667788)));
    Bytes field1(252, 0);
    for (size_t i = 0; i < len && i < 252; ++i) field1[i] = static_cast<u8>(text[i]);
    EXPECT_EQ(Slice(page, 8, 252), field1);
    EXPECT_EQ(Slice(page, 260, 252), Bytes(252, 0));  // EZEBInf2 absent
    // The two text fields take 2 * 252 = 504 bytes, so the last 8 bytes of this 512-byte array
    // stay erased.
    EXPECT_EQ(Slice(Bytes(r.Tlr().m_EZEBInf, r.Tlr().m_EZEBInf + 512), 504, 8), Bytes(8, 0xFF));
  }
}

TEST(Gbbm22, WorkSpaceHoldsTheSlots) {
  for (u32 less : {0u, 1u}) {
    Rig22 r(Small());
    // Seven page buffers for each of four sockets, 28 slots of 528 raw bytes. The exact size must
    // pass, and one byte less must fail every socket and leave the buffer pointers null.
    r.host.SetWorkSpaceSize(28 * 528 - less);
    ASSERT_NE(r.Up(kTlr, Bad{}), nullptr);
    EXPECT_EQ(r.host.HasError(545), less == 1);
    EXPECT_EQ(r.Failed(), less ? 0xF : 0);
    EXPECT_EQ(r.Tlr().m_ULockPCBBuf[0] == nullptr, less == 1);
  }
}

// Parities computed bit by bit.
Bytes PlainCode(const Bytes& d) {
  u32 lp[18] = {}, cp[6] = {}, all = 0;
  u8 c = 0;
  for (u32 j = 0; j < 512; ++j) {
    u32 p = 0;
    for (int b = 0; b < 8; ++b) p ^= (d[j] >> b) & 1u;
    all ^= p;
    c ^= d[j];
    // Each address bit k has two parities, and the byte's parity goes to the one matching the
    // bit's value. For j = 5, bits 0 to 2 are 1, 0, 1, which updates lp[1], lp[2] and lp[5].
    for (u32 k = 0; k < 9; ++k) lp[2 * k + ((j >> k) & 1)] ^= p;
  }
  // Pairs of column sets split by bit 0, bit 1 and bit 2 of the bit number, the clear half first.
  const int sets[6][4] = {{0, 2, 4, 6}, {1, 3, 5, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 1, 2, 3}, {4, 5, 6, 7}};
  for (int i = 0; i < 6; ++i)
    for (int b : sets[i]) cp[i] ^= (c >> b) & 1u;
  u8 e[3] = {};
  for (int b = 0; b < 8; ++b) e[0] |= lp[b] << b, e[1] |= lp[8 + b] << b;
  e[2] = static_cast<u8>(lp[16] | lp[17] << 1);
  for (int i = 0; i < 6; ++i) e[2] |= cp[i] << (2 + i);
  // The first three bytes are inverted, so data with all parities zero gives FF. The fourth byte
  // is not a parity field but one of two values, A0 for an odd number of set bits and F0 for an
  // even one.
  return {static_cast<u8>(~e[0]), static_cast<u8>(~e[1]), static_cast<u8>(~e[2]), static_cast<u8>(all ? 0xA0 : 0xF0)};
}

Bytes Code(const Bytes& d) {
  u8 e[4];
  gbbm::HammingCode4(d.data(), e);
  return Bytes(e, e + 4);
}

TEST(Gbbm22, FourByteHammingCode) {
  EXPECT_EQ(Code(Bytes(512, 0x00)), (Bytes{0xFF, 0xFF, 0xFF, 0xF0}));
  EXPECT_EQ(Code(Bytes(512, 0xFF)), (Bytes{0xFF, 0xFF, 0xFF, 0xF0}));
  Bytes one(512, 0);
  one[0] = 1;
  // Bit 0 of byte 0 has only zero address bits, so just the first parity of each pair is set. That
  // is 0x55 in each byte, AA after inversion, and the single set bit makes the fourth byte A0.
  EXPECT_EQ(Code(one), (Bytes{0xAA, 0xAA, 0xAA, 0xA0}));
  // The fixed seed gives the same data on each run, so a failure can be repeated.
  std::mt19937 rng(29);
  for (int round = 0; round < 20; ++round) {
    Bytes d(512);
    for (auto& b : d) b = static_cast<u8>(rng());
    ASSERT_EQ(Code(d), PlainCode(d));
    const Bytes base = Code(d);
    for (int t = 0; t < 8; ++t) {
      const u32 j = rng() % 512, bit = rng() % 8;
      Bytes f = d;
      f[j] ^= static_cast<u8>(1u << bit);
      const Bytes flipped = Code(f);
      // Exactly the line parity of each address bit of j, the column parity
      // of each bit of `bit`, and the overall parity change.
      u32 want = 0;
      for (u32 k = 0; k < 9; ++k) want |= 1u << (2 * k + ((j >> k) & 1));
      for (u32 i = 0; i < 3; ++i) want |= 1u << (18 + 2 * i + ((bit >> i) & 1));
      // XOR cancels the inversion, so the difference shows directly which parities changed.
      const u32 got = (base[0] ^ flipped[0]) | (base[1] ^ flipped[1]) << 8 | (base[2] ^ flipped[2]) << 16;
      // Spells out the byte layout: 16 line parities, the last two, then the six column parities.
      // One flip changes one of each pair, 9 + 3 = 12 bits of 24.
      const u32 want_packed = (want & 0xFFFF) | ((want >> 16) & 3) << 16 | ((want >> 18) & 0x3F) << 18;
      EXPECT_EQ(got, want_packed) << j << " " << bit;
      // 0x50 is A0 ^ F0: one flipped bit always turns the overall parity over.
      EXPECT_EQ(base[3] ^ flipped[3], 0x50);
    }
  }
}

}  // namespace
