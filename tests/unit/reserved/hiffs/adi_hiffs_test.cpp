// The ADI HiFFS scheme on the kit: boot area, map copies and their pages,
// replacements from the top, the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteOrder.h"
#include "Rig.h"
#include "bbm/replacement/AdiXsrGetECC.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

// Powers up a simulated four-socket programmer with the ADI scheme, then checks the block map, the
// pages that land on the device and the errors reported. Job does the common bring-up: settings
// first, then the image, then Up with the bad blocks listed by socket. The tests read the outcome
// through Map, Page and Failed. Tests that need a step in between, such as an option flag or a
// failing allocation, drive Rig themselves. Failed is a bit mask with bit n for socket n, so 0xF
// means all four.
constexpr u32 kAdi = 0xA3;

schemekit::Geometry Geo(u32 bits = 8, u32 img = 2048) {
  schemekit::Geometry g = schemekit::Geometry::SmallPage();
  g.bus_bits = bits;
  g.img_blocks = img;
  return g;
}

// Entries are little-endian words behind a 12-byte header of magic, sequence and a zero word, so
// entry 41 is at byte 12 + 164 = 176. With two copies entry e stands for physical block 2006 + e,
// which makes entry 41 block 2047.
u32 Entry(const Bytes& p, u32 e) { return bo::GetLE32(p.data() + 12 + 4 * e); }

struct Job {
  Rig r;
  bool up = false;
  Job(const Bad& bad, const std::vector<std::string>& settings = {"HiFFS Version=0", "BootCode SizeBlock=6"},
      const schemekit::Geometry& g = Geo())
      : r(g) {
    r.Settings(settings);
    r.PatternImage(8);
    // Up gives a scheme even when the layout is refused, so up stays true in the refusal tests and
    // Failed has to be checked as well.
    up = r.Up(kAdi, bad) != nullptr;
  }
  Bytes Page(int dut, u32 blk, u32 page) { return r.drv.Device().Page(dut, blk, page); }
};

TEST(AdiHiffs, TwoCopiesAtTheAreaStart) {
  Job j(Bad{});
  ASSERT_TRUE(j.up);
  EXPECT_EQ(j.r.Failed(), 0);
  // 2048 image blocks less 40 at the top leave 2008, so the two copies, 2006 and 2007, are the
  // last blocks programmed.
  EXPECT_EQ(j.r.drv.Scheme()->NumBlocksProgGet(), 2008u);
  j.r.drv.Program(0, 8);
  j.r.drv.Program(2006, 2);
  for (u32 c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    const Bytes p = j.Page(0, 2006 + c, 0);
    EXPECT_EQ(bo::GetLE32(p.data()), 0x5DB3C70Eu);
    EXPECT_EQ(bo::GetLE32(p.data() + 4), c);  // sequence
    EXPECT_EQ(bo::GetLE32(p.data() + 8), 0u);
    for (u32 e = 0; e < 120; ++e) {
      // Two entries for the copies themselves, then 40 for replacement blocks not yet used;
      // entries 42 to 119 stay erased.
      const u32 want = e < 2 ? 0x00FFFFFC : e < 42 ? 0x00FFFFFF : 0xFFFFFFFF;
      EXPECT_EQ(Entry(p, e), want) << e;
    }
    u32 sum = 0;
    // Adds the 127 words before the checksum, modulo 2^32. The erased words count too, so a change
    // of filler changes the sum.
    for (u32 at = 0; at < 508; at += 4) sum += bo::GetLE32(p.data() + at);
    EXPECT_EQ(bo::GetLE32(p.data() + 508), sum);
    EXPECT_EQ(Bytes(p.begin() + 512, p.begin() + 2048), Bytes(1536, 0xFF));
    // Spare: FF x 8, the ADI code of main bytes 0 .. 511, FF FF FF 00, then FF.
    u8 code[3];
    adi_xsr::GetECC(p.data(), code, 1);
    const Bytes spare(p.begin() + 2048, p.end());
    EXPECT_EQ(Bytes(spare.begin(), spare.begin() + 8), Bytes(8, 0xFF));
    EXPECT_EQ(Bytes(spare.begin() + 8, spare.begin() + 11), Bytes(code, code + 3));
    EXPECT_EQ(Bytes(spare.begin() + 11, spare.begin() + 15), (Bytes{0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(Bytes(spare.begin() + 15, spare.end()), Bytes(spare.size() - 15, 0xFF));
    EXPECT_EQ(j.Page(0, 2006 + c, 1), Bytes(p.size(), 0xFF));
  }
  // Boot blocks 6 and 7 and the area above the copies are not programmed.
  for (u32 b : {6u, 7u, 2008u, 2047u}) EXPECT_FALSE(j.r.drv.Device().IsProgrammed(0, b, 0)) << b;
  EXPECT_EQ(j.Page(0, 5, 0), j.r.drv.ImagePage(5, 0));
}

TEST(AdiHiffs, BootAreaSkipsAndItsLimit) {
  {
    Bad bad;
    bad[1] = {2};
    Job j(bad);
    ASSERT_TRUE(j.up);
    std::vector<u32> boot;
    // One bad block shifts the later boot blocks up by one: image block 2 lands on 3 and block 5
    // on 6.
    for (u32 b = 0; b < 6; ++b) boot.push_back(j.r.Map(b)[1]);
    EXPECT_EQ(boot, (std::vector<u32>{0, 1, 3, 4, 5, 6}));
  }
  {
    Bad bad;
    // Two bad blocks among 0 .. 7 leave exactly the six that the boot code needs.
    bad[1] = {2, 3};
    Job j(bad);
    ASSERT_TRUE(j.up);
    EXPECT_EQ(j.r.Failed(), 0);
  }
  Bad bad;
  // A third bad block leaves five good ones, 0, 1, 4, 5 and 6, so socket 1 fails, and it alone.
  // The message names that index DUT3.
  bad[1] = {2, 3, 7};
  Job j(bad);
  ASSERT_TRUE(j.up);
  EXPECT_EQ(j.r.Failed(), 0x2);
  ASSERT_EQ(j.r.host.SocketFails().size(), 1u);
  EXPECT_EQ(j.r.host.SocketFails()[0].text,
            "There are too many bad blocks in boot partition on the device need:2 blocks of padding on DUT3 \n");
}

TEST(AdiHiffs, ReplacementsFromTheTop) {
  Bad bad;
  bad[0] = {100, 2047};
  bad[2] = {100, 200};
  bad[3] = {2006};
  Job j(bad);
  ASSERT_TRUE(j.up);
  EXPECT_EQ(j.r.Failed(), 0);
  // Replacements are taken from 2047 downwards, past bad ones: socket 0 has 2047 bad and gets
  // 2046, while socket 2 gets 2047 for block 100 and 2046 for block 200.
  EXPECT_EQ(j.r.Map(100), (std::vector<u32>{2046, 100, 2047, 100}));
  EXPECT_EQ(j.r.Map(200)[2], 2046u);
  // A bad block in the copy area takes no replacement from the top. Both copies slide up by one on
  // that socket, to 2007 and 2008.
  EXPECT_EQ(j.r.Map(2006), (std::vector<u32>{2006, 2006, 2006, 2007}));
  EXPECT_EQ(j.r.Map(2007), (std::vector<u32>{2007, 2007, 2007, 2008}));
  j.r.drv.Program(2006, 2);
  const Bytes s0 = j.Page(0, 2006, 0);
  // 0x00FFFFF9 marks a block that is itself bad; a used replacement holds the number of the block
  // it stands in for.
  EXPECT_EQ(Entry(s0, 41), 0x00FFFFF9u);
  EXPECT_EQ(Entry(s0, 40), 100u);
  const Bytes s2 = j.Page(2, 2006, 0);
  EXPECT_EQ(Entry(s2, 41), 100u);
  EXPECT_EQ(Entry(s2, 40), 200u);
  const Bytes s3 = j.Page(3, 2007, 0);
  EXPECT_EQ(Entry(s3, 0), 0x00FFFFF9u);
  EXPECT_EQ(Entry(s3, 1), 0x00FFFFFCu);
  EXPECT_EQ(Entry(s3, 2), 0x00FFFFFCu);
  // The sequence number goes with the copy and not with the block, so the second copy still
  // carries 1 on block 2008.
  EXPECT_EQ(bo::GetLE32(j.Page(3, 2008, 0).data() + 4), 1u);
}

TEST(AdiHiffs, WordBusSwapUnlessOption8) {
  for (bool option8 : {false, true}) {
    SCOPED_TRACE(option8);
    Rig r(Geo(16));
    r.Settings({"HiFFS Version=0", "BootCode SizeBlock=6"});
    r.host.SetOptionFlag(8, option8);
    r.PatternImage(8);
    ASSERT_NE(r.Up(kAdi, Bad{}), nullptr);
    const Bytes p = r.Handed(2006, 0, 0);
    ASSERT_FALSE(p.empty());
    Bytes plain = p;
    // Undoes the swap of each byte pair over main and spare, so that the checks below read the
    // same layout with the option on or off.
    if (!option8)
      for (size_t k = 0; k + 1 < plain.size(); k += 2) std::swap(plain[k], plain[k + 1]);
    EXPECT_EQ(bo::GetLE32(plain.data()), 0x5DB3C70Eu);
    u8 code[3];
    // The code covers the bytes in their unswapped order; the last argument is 2 for the word bus,
    // where the byte bus test passes 1.
    adi_xsr::GetECC(plain.data(), code, 2);
    EXPECT_EQ(Bytes(plain.begin() + 2056, plain.begin() + 2059), Bytes(code, code + 3));
    EXPECT_EQ(plain[2062], 0x00);
  }
}

TEST(AdiHiffs, ShorterImageKeepsTranslationAndPagesTogether) {
  Job j(Bad{}, {"HiFFS Version=3", "BootCode SizeBlock=8"}, Geo(8, 1000));
  ASSERT_TRUE(j.up);
  // The 40 blocks come off the image length and not the device length, while the copies still sit
  // right below physical block 2008.
  EXPECT_EQ(j.r.drv.Scheme()->NumBlocksProgGet(), 1000u - 40u);
  // Copies are image blocks 957 .. 959 on physical 2005 .. 2007.
  EXPECT_EQ(j.r.Map(957)[0], 2005u);
  EXPECT_EQ(j.r.Map(959)[0], 2007u);
  EXPECT_EQ(j.r.Map(2005)[0], 2005u);
  j.r.drv.Program(950, 10);
  const Bytes p = j.Page(0, 2007, 0);
  // The third copy has sequence 2. Entry 0 now stands for block 2005, so the copies fill entries 0
  // to 2 and the unused ones start at 3.
  EXPECT_EQ(bo::GetLE32(p.data() + 4), 2u);
  EXPECT_EQ(Entry(p, 0), 0x00FFFFFCu);
  EXPECT_EQ(Entry(p, 3), 0x00FFFFFFu);
  EXPECT_FALSE(j.r.drv.Device().IsProgrammed(0, 957, 0));
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> settings;
  u32 img;
  std::string text;
  u32 pages = 64;
};

TEST(AdiHiffs, Refusals) {
  // Each case breaks one limit. Version 2009 exceeds the 2008 blocks below the top 40; 501 copies
  // + 40 make 541 entries at 120 to a page; an image of 49 blocks less 40 leaves 9, too few for
  // eight boot blocks and two copies.
  const RefusalCase cases[] = {
      {"boot size 9", {"HiFFS Version=0", "BootCode SizeBlock=9"}, 2048, "Parameter out of range: BootCode SizeBlock "},
      {"copies past device", {"HiFFS Version=2009", "BootCode SizeBlock=6"}, 2048, "Parameter out of range: HiFFS Version "},
      // 541 entries need five map pages in blocks of four.
      {"map pages past a block", {"HiFFS Version=501", "BootCode SizeBlock=6"}, 2048,
       "Parameter out of range: HiFFS Version ", 4},
      {"image too small", {"HiFFS Version=0", "BootCode SizeBlock=6"}, 49, "Parameter out of range: image blocks "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    schemekit::Geometry g = Geo(8, c.img);
    g.pages = c.pages;
    Job j(Bad{}, c.settings, g);
    ASSERT_TRUE(j.up);
    EXPECT_EQ(j.r.Failed(), 0xF);
    ASSERT_EQ(j.r.host.ErrorsWith(553).size(), 1u);
    EXPECT_EQ(j.r.host.ErrorsWith(553)[0].text, c.text);
    EXPECT_EQ(j.r.drv.Scheme()->NumBlocksProgGet(), 0u);
  }
}

TEST(AdiHiffs, AllocationFailureRefuses) {
  Rig r(Geo());
  r.Settings({"HiFFS Version=0", "BootCode SizeBlock=6"});
  r.PatternImage(2);
  ASSERT_TRUE(r.drv.Construct(kAdi));
  // Armed between Construct and Initialize, and set back to -1 before PowerUp, so the failure
  // strikes inside Initialize. That is why this test can't use Up.
  r.host.FailAllocationAfter(5);
  r.drv.Initialize();
  r.host.FailAllocationAfter(-1);
  r.drv.PowerUp();
  EXPECT_EQ(r.Failed(), 0xF);
  ASSERT_FALSE(r.host.ErrorsWith(553).empty());
  EXPECT_EQ(r.host.ErrorsWith(553).back().text, "Unable to allocate map memory");
}

}  // namespace
