// The Kelvane scheme on the kit: table blocks, tables and codes as they land
// on the device, replacements, the mark list, the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rig.h"
#include "bbm/reserved/BBMgr_Kelvane_NAND.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

// Checks the Kelvane scheme, which puts five tables on the highest good blocks, from the top down,
// and replacements on a pool that starts where the tables' image blocks are, at 2003 for a full
// image. Tests bring the rig up through Job, look at the map, program the tables and compare bytes
// of main and spare. Codes gives the expected byte-bus code area; the word-bus test builds its
// own, since the order differs there. The last tests cover the mark list, image and device sizes,
// and refusals.
constexpr u32 kKel = 0xAE;

schemekit::Geometry Geo(u32 bits = 8, u32 img = 2048) {
  schemekit::Geometry g = schemekit::Geometry::MT29C4G48();
  g.bus_bits = bits;
  g.img_blocks = img;
  return g;
}

Bytes Sub(const Bytes& p, size_t at, size_t n) { return Bytes(p.begin() + at, p.begin() + at + n); }

Bytes Codes(const Bytes& page, u32 bus) {
  Bytes out;
  // One code for each 512 bytes of the 4096-byte main area, eight in all, which gives the 24 bytes
  // expected at spare offset 40.
  for (u32 i = 0; i < 8; ++i) {
    u8 c[3];
    BBMgr_Kelvane_NAND::ECC_Hamming_3BYTE(page.data() + 512 * i, c, bus);
    out.insert(out.end(), c, c + 3);
  }
  return out;
}

struct Job {
  Rig r;
  bool up = false;
  explicit Job(const Bad& bad, const schemekit::Geometry& g = Geo(), const std::vector<std::string>& s = {}) : r(g) {
    r.Settings(s);
    r.PatternImage(4);
    up = r.Up(kKel, bad) != nullptr;
  }
};

TEST(KelvaneScheme, TablesReplacementsAndCodes) {
  Bad bad;
  bad[0] = {7, 9, 2003, 2047};
  Job j(bad);
  ASSERT_TRUE(j.up);
  EXPECT_EQ(j.r.Failed(), 0);
  EXPECT_EQ(j.r.drv.Scheme()->NumBlocksProgGet(), 2008u);
  // The pool is used upwards and past bad blocks: 2003 is bad, so block 7 goes to 2004 and block 9
  // to 2005.
  EXPECT_EQ(j.r.Map(7), (std::vector<u32>{2004, 7, 7, 7}));
  EXPECT_EQ(j.r.Map(9)[0], 2005u);
  EXPECT_EQ(j.r.Map(2002)[0], 2002u);
  // Block 2047 is bad on socket 0, so its tables start at 2046; socket 1 starts at 2047.
  const u32 want[5] = {2046, 2045, 2044, 2043, 2042};
  for (u32 t = 0; t < 5; ++t) {
    EXPECT_EQ(j.r.Map(2003 + t)[0], want[t]);
    EXPECT_EQ(j.r.Map(2003 + t)[1], 2047 - t);
  }
  j.r.drv.Program(2003, 5);
  const auto& dev = j.r.drv.Device();
  const char* markers[5] = {"fN0i", "bB0t", "t1Bb", "bB0m", "m1Bb"};
  for (u32 t = 0; t < 5; ++t) {
    SCOPED_TRACE(t);
    const Bytes p0 = dev.Page(0, want[t], 0);
    EXPECT_EQ(Sub(p0, 4096 + 220, 4), Bytes(markers[t], markers[t] + 4));
    EXPECT_EQ(p0[4097], 0x00);
    EXPECT_EQ(Sub(p0, 4096 + 40, 24), Codes(p0, 1));
    if (t < 3) {
      EXPECT_EQ(p0[0], 0xFF);
      // The table has two bits per block, 00 for bad, lowest pair first. Block 7 is pair 3 of byte
      // 1, giving 0x3F; block 9 is pair 1 of byte 2, giving 0xF3; block 2003 falls in byte 500 and
      // 2047 in byte 511.
      EXPECT_EQ(p0[1], 0x3F);
      EXPECT_EQ(p0[2], 0xF3);
      EXPECT_EQ(p0[500], 0x3F);
      EXPECT_EQ(p0[511], 0x3F);
      EXPECT_EQ(dev.Page(0, want[t], 1), Bytes(4320, 0xFF));
    } else {
      // The map has a two-byte entry per block, low byte first, with the distance of the
      // replacement from 2003: block 7 at byte 14 holds 2004 - 2003 = 1.
      EXPECT_EQ(Sub(p0, 14, 2), (Bytes{0x01, 0x00}));
      EXPECT_EQ(Sub(p0, 18, 2), (Bytes{0x02, 0x00}));
      EXPECT_EQ(Sub(p0, 0, 14), Bytes(14, 0xFF));
      const Bytes p1 = dev.Page(0, want[t], 1);  // second map page
      // The marker and the zero byte in the spare belong to the first page of a table; the codes
      // are written on each map page.
      EXPECT_EQ(p1[4097], 0xFF);
      EXPECT_EQ(Sub(p1, 4096 + 220, 4), Bytes(4, 0xFF));
      EXPECT_EQ(Sub(p1, 4096 + 40, 24), Codes(p1, 1));
      EXPECT_EQ(dev.Page(0, want[t], 2), Bytes(4320, 0xFF));
    }
  }
  // Another socket: no bad blocks, an all-good table.
  const Bytes other = dev.Page(1, 2047, 0);
  EXPECT_EQ(Sub(other, 0, 512), Bytes(512, 0xFF));
}

TEST(KelvaneScheme, WordBusLayouts) {
  Bad bad;
  bad[0] = {7, 9};
  Job j(bad, Geo(16));
  ASSERT_TRUE(j.up);
  const Bytes bbt = j.r.Handed(2004, 0, 0);
  // Block 7: word at byte 0, pair 14 (high byte bits 6-7); block 9: word at
  // byte 2, pair 2 (low byte bits 2-3); high byte first.
  EXPECT_EQ(Sub(bbt, 0, 4), (Bytes{0x3F, 0xFF, 0xFF, 0xF3}));
  const Bytes map = j.r.Handed(2006, 0, 0);
  // Distance 0 is a real replacement, block 2003 itself, and differs from the erased 0xFFFF of a
  // block that was not moved.
  EXPECT_EQ(Sub(map, 14, 2), (Bytes{0x00, 0x00}));  // 2003 is good here
  EXPECT_EQ(Sub(map, 18, 2), (Bytes{0x00, 0x01}));
  // Code pairs: c1 c0 d0 c2 d2 d1.
  Bytes c(24);
  for (u32 i = 0; i < 8; ++i) BBMgr_Kelvane_NAND::ECC_Hamming_3BYTE(map.data() + 512 * i, &c[3 * i], 2);
  for (u32 k = 0; k < 4; ++k) {
    const u8* a = &c[6 * k];
    const u8* b = a + 3;
    // Two codes fill three words. For k = 1 these are codes 2 and 3, at spare bytes 46 to 51.
    EXPECT_EQ(Sub(map, 4096 + 40 + 6 * k, 6), (Bytes{a[1], a[0], b[0], a[2], b[2], b[1]})) << k;
  }
}

struct MarkCase {
  const char* name;
  u32 bits;
  std::vector<std::string> settings;
  std::vector<std::pair<u32, u16>> entries;  // nonzero entries besides 63 = 15
  bool refused;
};

TEST(KelvaneScheme, MarkList) {
  // On the word bus the mask setting changes the default entry 0 along with the user's: 1 without
  // it, 3 for masks 1 and 5 for masks 2. Offset 63 would hit the entry that holds 15, and 70 lies
  // past the 64 words; both are refused and leave the default list.
  const MarkCase cases[] = {
      {"byte bus", 8, {}, {{0, 3}}, false},
      {"byte bus, user mark", 8, {"Special BB Mark Valid=1", "Bad Block Marker Offset=7"}, {{0, 3}, {7, 3}}, false},
      {"word bus", 16, {}, {{0, 1}}, false},
      {"word bus, masks 1", 16, {"Special BB Mark Valid=1", "Bad Block Marker Offset=4", "Bad Block Mark Masks=1"},
       {{0, 3}, {4, 3}}, false},
      {"word bus, masks 2", 16, {"Special BB Mark Valid=1", "Bad Block Marker Offset=4", "Bad Block Mark Masks=2"},
       {{0, 5}, {4, 5}}, false},
      {"offset 63", 8, {"Special BB Mark Valid=1", "Bad Block Marker Offset=63"}, {{0, 3}}, true},
      {"offset 70", 8, {"Special BB Mark Valid=1", "Bad Block Marker Offset=70"}, {{0, 3}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Job j(Bad{}, Geo(c.bits), c.settings);
    ASSERT_TRUE(j.up);
    const u16* list = j.r.drv.Scheme()->GetSpecialBBmark();
    ASSERT_NE(list, nullptr);
    std::vector<u16> want(64, 0);
    want[63] = 15;
    for (const auto& e : c.entries) want[e.first] = e.second;
    // Compares all 64 words, so a stray mark at an offset no case names is caught too.
    EXPECT_EQ(std::vector<u16>(list, list + 64), want);
    const auto errs = j.r.host.ErrorsWith(553);
    EXPECT_EQ(errs.size(), c.refused ? 1u : 0u);
    if (c.refused && !errs.empty()) {
      EXPECT_EQ(errs[0].text, "Parameter out of range: Bad Block Marker Offset ");
    }
  }
  // Word 5 on small pages of either bus.
  schemekit::Geometry small = schemekit::Geometry::SmallPage();
  small.main_bytes = 512;
  small.spare_bytes = 64;
  Job j(Bad{}, small);
  ASSERT_TRUE(j.up);
  EXPECT_EQ(j.r.drv.Scheme()->GetSpecialBBmark()[5], 3);
}

TEST(KelvaneScheme, ImageShorterThanTheDevice) {
  Job j(Bad{}, Geo(8, 1000));
  ASSERT_TRUE(j.up);
  EXPECT_EQ(j.r.drv.Scheme()->NumBlocksProgGet(), 1000u);
  // 1000 - 40 - 5 = 955 is the first table's image block, and it still lands on the top of the
  // device.
  EXPECT_EQ(j.r.Map(955)[0], 2047u);  // information block: I - M - 5
  j.r.drv.Program(950, 50);
  EXPECT_TRUE(j.r.drv.Device().IsProgrammed(0, 2047, 0));
  EXPECT_TRUE(j.r.drv.Device().IsProgrammed(0, 954, 0));
  // The last 40 image blocks, 960 to 999, are not written although NumBlocksProgGet counts them.
  for (u32 b : {960u, 999u}) EXPECT_FALSE(j.r.drv.Device().IsProgrammed(0, b, 0)) << b;
}

TEST(KelvaneScheme, LargeDeviceRaisesTheTableSize) {
  schemekit::Geometry g = Geo(8, 64);
  // 8200 two-byte map entries take 16400 bytes, while a block of two pages holds 8192. The error
  // is reported, yet no socket fails.
  g.blocks = 8200;
  g.pages = 2;
  Job j(Bad{}, g);
  ASSERT_TRUE(j.up);
  ASSERT_EQ(j.r.host.ErrorsWith(553).size(), 1u);
  EXPECT_EQ(j.r.host.ErrorsWith(553)[0].text, "BBM table is larger than one block");
  EXPECT_EQ(j.r.Failed(), 0);
}

TEST(KelvaneScheme, Refusals) {
  {
    // 44 blocks less 40 leave four, one short of the five tables.
    Job j(Bad{}, Geo(8, 44));
    ASSERT_TRUE(j.up);
    EXPECT_EQ(j.r.Failed(), 0xF);
    ASSERT_EQ(j.r.host.ErrorsWith(553).size(), 1u);
    EXPECT_EQ(j.r.host.ErrorsWith(553)[0].text, "Parameter out of range: image blocks ");
  }
  Rig r(Geo());
  r.PatternImage(2);
  ASSERT_TRUE(r.drv.Construct(kKel));
  // Set after Construct and lifted before PowerUp, so that the allocations of Initialize are the
  // ones that run into it.
  r.host.FailAllocationAfter(2);
  r.drv.Initialize();
  r.host.FailAllocationAfter(-1);
  r.drv.PowerUp();
  EXPECT_EQ(r.Failed(), 0xF);
  ASSERT_FALSE(r.host.ErrorsWith(553).empty());
  EXPECT_EQ(r.host.ErrorsWith(553)[0].text, "Unable to allocate BBT table memory");
}

}  // namespace
