// The WX HiFFS scheme on the kit: map blocks, map sectors as they land on the
// device, replacements, the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteOrder.h"
#include "Rig.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

// Checks the WX scheme, which keeps its map in two blocks below the top 40 and writes one 512-byte
// sector at the start of each. A test brings the rig up through Job, programs the range of
// interest and compares the sectors read back from the device with the bad blocks it gave.
// ExpectSector covers the fixed parts of a sector, and Entry the variable ones. Unlike the ADI
// copies, the lower map block carries sequence 1 and the higher one 0.
constexpr u32 kWx = 0xD6;
constexpr u32 kMagic = 0x5DB3C70E;

schemekit::Geometry Geo(u32 bad_max = 40) {
  schemekit::Geometry g = schemekit::Geometry::SmallPage();
  g.img_blocks = 2048;
  g.blk_bad_max = bad_max;
  return g;
}

u32 Entry(const Bytes& p, u32 e) { return bo::GetLE32(p.data() + 12 + 4 * e); }

// The checksum a plain reading of the sector gives: magic + sequence + index +
// the 120 entries (the zero bytes add nothing).
u32 PlainSum(const Bytes& p) {
  // The sum wraps modulo 2^32 as u32 arithmetic does, which the erased 0xFFFFFFFF entries make
  // certain to happen.
  u32 sum = bo::GetLE32(p.data()) + bo::GetLE32(p.data() + 4) + bo::GetLE32(p.data() + 8);
  for (u32 e = 0; e < 120; ++e) sum += Entry(p, e);
  return sum;
}

// Checks what doesn't depend on the bad blocks; callers compare the entries themselves. A failed
// ASSERT leaves just this helper, and the calling test goes on.
void ExpectSector(const Bytes& p, u32 sequence) {
  ASSERT_GE(p.size(), 512u);
  EXPECT_EQ(bo::GetLE32(p.data()), kMagic);
  // Compares the raw bytes as well, so the byte order is pinned without relying on GetLE32.
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{0x0E, 0xC7, 0xB3, 0x5D}));
  EXPECT_EQ(bo::GetLE32(p.data() + 4), sequence);
  EXPECT_EQ(bo::GetLE32(p.data() + 8), 0u);
  EXPECT_EQ(Bytes(p.begin() + 492, p.begin() + 508), Bytes(16, 0));
  EXPECT_EQ(bo::GetLE32(p.data() + 508), PlainSum(p));
  // The spare area is part of this range, so the page carries no code bytes of its own.
  EXPECT_EQ(Bytes(p.begin() + 512, p.end()), Bytes(p.size() - 512, 0xFF));
}

struct Job {
  Rig r{Geo()};
  // This initializer replaces the default one of r, so the geometry with bad_max is the one in
  // use. The default of up is applied before the body runs and can't overwrite the result of Up.
  explicit Job(const Bad& bad, u32 bad_max = 40) : r(Geo(bad_max)) {
    r.host.SetImage(Bytes(size_t{8} * r.drv.Geo().BlockBytes(), 0x5A));
    up = r.Up(kWx, bad) != nullptr;
  }
  bool up = false;
};

TEST(WxHiffs, NoBadBlocks) {
  Job j(Bad{});
  ASSERT_TRUE(j.up);
  EXPECT_EQ(j.r.Failed(), 0);
  EXPECT_EQ(j.r.Map(2006), (std::vector<u32>{2006, 2006, 2006, 2006}));
  EXPECT_EQ(j.r.Map(2007), (std::vector<u32>{2007, 2007, 2007, 2007}));
  // The range runs to the end of the device, 2000 to 2047, so that the checks for unprogrammed
  // blocks above the map mean something.
  j.r.drv.Program(2000, 48);
  const Bytes m2 = j.r.drv.Device().Page(0, 2006, 0);
  const Bytes m1 = j.r.drv.Device().Page(0, 2007, 0);
  ExpectSector(m2, 1);
  ExpectSector(m1, 0);
  for (u32 e = 0; e < 120; ++e) {
    SCOPED_TRACE(e);
    const u32 want = e < 2 ? 0x00FFFFFC : e < 42 ? 0x00FFFFFF : 0xFFFFFFFF;
    EXPECT_EQ(Entry(m2, e), want);
    EXPECT_EQ(Entry(m1, e), want);
  }
  // The sectors differ in the sequence alone, 1 against 0, and so do their checksums.
  EXPECT_EQ(bo::GetLE32(m1.data() + 508), bo::GetLE32(m2.data() + 508) - 1);
  // The rest of the map blocks comes from the image; the area above them is
  // not programmed.
  EXPECT_TRUE(j.r.drv.Device().IsProgrammed(0, 2006, 1));
  for (u32 b : {2008u, 2020u, 2047u}) EXPECT_FALSE(j.r.drv.Device().IsProgrammed(0, b, 0)) << b;
  EXPECT_TRUE(j.r.drv.Device().IsProgrammed(0, 2005, 0));
}

TEST(WxHiffs, ReplacementsFromTheTop) {
  Bad bad;
  bad[1] = {10, 20, 2047};
  Job j(bad);
  ASSERT_TRUE(j.up);
  EXPECT_EQ(j.r.Failed(), 0);
  // 2047 is bad, so block 10 gets 2046 and block 20 gets 2045. Entries 41, 40 and 39 describe
  // those three blocks in the same order, and 38 is the first unused one.
  EXPECT_EQ(j.r.Map(10)[1], 2046u);
  EXPECT_EQ(j.r.Map(20)[1], 2045u);
  EXPECT_EQ(j.r.Map(10)[0], 10u);
  j.r.drv.Program(2006, 2);
  const Bytes m2 = j.r.drv.Device().Page(1, 2006, 0);
  EXPECT_EQ(Entry(m2, 41), 0x00FFFFF9u);
  EXPECT_EQ(Entry(m2, 40), 10u);
  EXPECT_EQ(Entry(m2, 39), 20u);
  EXPECT_EQ(Entry(m2, 38), 0x00FFFFFFu);
  EXPECT_EQ(bo::GetLE32(m2.data() + 508), PlainSum(m2));
  // The other sockets keep their own sectors.
  EXPECT_EQ(Entry(j.r.drv.Device().Page(0, 2006, 0), 40), 0x00FFFFFFu);
}

TEST(WxHiffs, BadBlockAtTheAreaStart) {
  Bad bad;
  bad[0] = {2006};
  Job j(bad);
  ASSERT_TRUE(j.up);
  EXPECT_EQ(j.r.Map(2006)[0], 2007u);
  EXPECT_EQ(j.r.Map(2007)[0], 2008u);
  j.r.drv.Program(2006, 2);
  const Bytes m2 = j.r.drv.Device().Page(0, 2007, 0);
  // Block 2007 holds sequence 0 when all blocks are good. Here it takes over the role of 2006 and
  // must show 1.
  ExpectSector(m2, 1);
  EXPECT_EQ(Entry(m2, 0), 0x00FFFFF9u);
  EXPECT_EQ(Entry(m2, 1), 0x00FFFFFCu);
  EXPECT_EQ(Entry(m2, 2), 0x00FFFFFCu);
  ExpectSector(j.r.drv.Device().Page(0, 2008, 0), 0);
}

TEST(WxHiffs, LimitOfTheArea) {
  {
    // Two map blocks and 118 replacements fill the 120 entries of the sector exactly; 119 would
    // need 121, which fails all sockets.
    Job j(Bad{}, 118);
    ASSERT_TRUE(j.up);
    EXPECT_EQ(j.r.Failed(), 0);
    EXPECT_TRUE(j.r.host.ErrorsWith(553).empty());
  }
  Job j(Bad{}, 119);
  ASSERT_TRUE(j.up);
  EXPECT_EQ(j.r.Failed(), 0xF);
  ASSERT_EQ(j.r.host.ErrorsWith(553).size(), 1u);
  EXPECT_EQ(j.r.host.ErrorsWith(553)[0].text, "Too many bad block allowed");
  bool logged = false;
  for (const auto& l : j.r.host.EventLog())
    logged |= l == "ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #119\n";
  EXPECT_TRUE(logged);
}

TEST(WxHiffs, ImageTooSmallForTheMapBlocks) {
  schemekit::Geometry g = Geo();
  // 41 blocks less the 40 at the top leave one, and the scheme needs two map blocks.
  g.img_blocks = 41;
  Rig r(g);
  r.PatternImage(2);
  ASSERT_NE(r.Up(kWx, Bad{}), nullptr);
  EXPECT_EQ(r.Failed(), 0xF);
  ASSERT_EQ(r.host.ErrorsWith(553).size(), 1u);
  EXPECT_EQ(r.host.ErrorsWith(553)[0].text, "Parameter out of range: image blocks ");
}

TEST(WxHiffs, AllocationFailureRefuses) {
  Rig r(Geo());
  r.PatternImage(2);
  // The limit is already 0 when Construct runs, and Construct must still succeed; the failure is
  // reported as an error and by Failed.
  r.host.FailAllocationAfter(0);
  ASSERT_TRUE(r.drv.Construct(kWx));
  r.drv.Initialize();
  r.host.FailAllocationAfter(-1);
  r.drv.PowerUp();
  EXPECT_EQ(r.Failed(), 0xF);
  ASSERT_FALSE(r.host.ErrorsWith(553).empty());
  EXPECT_EQ(r.host.ErrorsWith(553)[0].text, "Unable to allocate map page memory");
}

}  // namespace
