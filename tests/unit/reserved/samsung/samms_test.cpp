// The Windows CE style scheme on the kit: BBFI table block, replacements
// downward, the one-page shift and its refusals, as they land on the device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Rig.h"
#include "bbm/EccGen3.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

constexpr u32 kSamMS = 0x10;
constexpr u32 kT = 2007;  // 2048 - 40 - 1

schemekit::Geometry Geo(u32 img = 2008, u32 max_bad = 40, u32 main = 4096, u32 spare = 224, u32 bus = 8) {
  return {2048, 64, main, spare, bus, img, max_bad};
}

// A long image whose chosen blocks carry bytes telling their position.
void SparseImage(Rig& r, const std::vector<u32>& blocks) {
  const auto& g = r.drv.Geo();
  auto img = std::make_shared<simhost::SparseImage>();
  img->size = u64{g.img_blocks} * g.BlockBytes();
  for (u32 b : blocks) {
    Bytes bytes(g.BlockBytes());
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>((i / g.RawPageBytes() + b) * 7 + i * 13 + 1);
    img->extents[u64{b} * g.BlockBytes()] = bytes;
  }
  r.host.SetSparseImage(img);
}

u16 Le16(const Bytes& p, size_t at) { return static_cast<u16>(p[at] | (p[at + 1] << 8)); }

bool Logged(const Rig& r, const std::string& text) {
  for (const auto& l : r.host.EventLog())
    if (l == text) return true;
  return false;
}

TEST(SamsungWinCE, NoBadBlocksTableInLastBlockAndPagesShifted) {
  Rig r(Geo());
  SparseImage(r, {0, 1, 2, kT});
  BadBlockMgr* s = r.Up(kSamMS, Bad{});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(r.drv.MarkOffset(), 2u);
  EXPECT_EQ(s->NumBlocksProgGet(), 2008u);
  EXPECT_EQ(r.Map(kT), (std::vector<u32>{2047, 2047, 2047, 2047}));
  EXPECT_EQ(r.Map(5), (std::vector<u32>{5, 5, 5, 5}));
  r.drv.Program(0, 2);
  r.drv.Program(kT, 1);
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(r.drv.Device().Page(d, 2047, 0), r.drv.ImagePage(0, 0));
    EXPECT_EQ(r.drv.Device().Page(d, 0, 0), r.drv.ImagePage(0, 1));
    EXPECT_EQ(r.drv.Device().Page(d, 0, 63), r.drv.ImagePage(1, 0));
    EXPECT_EQ(r.drv.Device().Page(d, 1, 63), r.drv.ImagePage(2, 0));
    const Bytes t = r.drv.Device().Page(d, 2047, 1);
    EXPECT_EQ(Le16(t, 0), 0u);
    for (u32 j = 0; j < 2048; ++j) ASSERT_EQ(Le16(t, 2 + 2 * j), 0xFFFF) << j;
  }
}

TEST(SamsungWinCE, ReplacementsDownwardBelowTheTableBlock) {
  struct Case {
    std::vector<u32> bad;
    u32 table;
    u32 repl100;
    u16 used;
    u32 repl2047;
  };
  for (const Case& c :
       {Case{{100, 2046, 2047}, 2045, 2044, 5, 2042}, Case{{100, 2044, 2046, 2047}, 2045, 2043, 7, 2040}}) {
    Rig r(Geo());
    SparseImage(r, {kT});
    Bad bad;
    bad[1] = c.bad;
    r.Up(kSamMS, bad);
    EXPECT_EQ(r.Failed(), 0);
    EXPECT_EQ(r.Map(kT)[1], c.table);
    EXPECT_EQ(r.Map(100)[1], c.repl100);
    EXPECT_EQ(r.Map(100)[0], 100u);
    r.drv.Program(kT, 1);
    const Bytes t = r.drv.Device().Page(1, c.table, 1);
    EXPECT_EQ(Le16(t, 0), c.used);
    EXPECT_EQ(Le16(t, 2 + 2 * 100), c.repl100);
    // Block 2047's entry lies at bytes 4096 and 4097, the first spare bytes.
    EXPECT_EQ(Le16(t, 4096), c.repl2047);
    EXPECT_EQ(r.Map(2047)[1], c.repl2047);
  }
}

TEST(SamsungWinCE, TableAndReplacementsReachingTheMaximumFailTheSocket) {
  Rig r(Geo(2048 - 4, 4));
  SparseImage(r, {});
  Bad bad;
  bad[0] = {10, 11, 2047};
  r.Up(kSamMS, bad);
  EXPECT_EQ(r.Failed(), 0x1);
  EXPECT_TRUE(Logged(r, "Number of bad blocks exceeds maximum on dut4"));
}

TEST(SamsungWinCE, ImageShortOfTheTableBlockIsRefused) {
  Rig r(Geo(2007));
  SparseImage(r, {0});
  r.Up(kSamMS, Bad{});
  EXPECT_EQ(r.host.ErrorTexts(553), (std::vector<std::string>{"Parameter out of range: image blocks "}));
  EXPECT_EQ(r.Failed(), 0xF);
}

TEST(SamsungWinCE, AllocationFailureIsRefused) {
  Rig r(Geo());
  SparseImage(r, {});
  r.host.FailAllocationAfter(2);
  r.Up(kSamMS, Bad{});
  EXPECT_EQ(r.host.ErrorTexts(553), (std::vector<std::string>{"Unable to allocate BBFI memory"}));
  EXPECT_EQ(r.Failed(), 0xF);
}

TEST(SamsungWinCE, WindowsLastPageFetchedWhateverTheHostDelivers) {
  for (long limit : {-1L, 1000L}) {
    Rig r(Geo());
    SparseImage(r, {0, 1, 2, 3, 4});
    r.drv.SetWindowBlocks(2);
    r.Up(kSamMS, Bad{});
    r.host.LimitImageReads(limit);
    r.drv.Program(0, 4);
    EXPECT_EQ(r.drv.Device().Page(2, 1, 63), r.drv.ImagePage(2, 0)) << limit;
    EXPECT_EQ(r.drv.Device().Page(2, 3, 63), r.drv.ImagePage(4, 0)) << limit;
    EXPECT_TRUE(r.host.ErrorTexts(40).empty());
  }
}

TEST(SamsungWinCE, SixteenBitPagesCarrySpareCopiesAndCodeInTheirGaps) {
  // 1024 words of main area and 32 spare words: entry 1023 ends page 1's main part.
  Rig r(Geo(2008, 40, 2048, 64, 16));
  SparseImage(r, {0, kT});
  r.Up(kSamMS, Bad{});
  r.drv.Program(kT, 1);
  const Bytes page0 = r.drv.ImagePage(0, 0);
  const Bytes spare0(page0.begin() + 2048, page0.end());
  for (u32 page : {1u, 2u}) {
    const Bytes t = r.drv.Device().Page(0, 2047, page);
    make_ecc_512(t.data());
    Bytes want = spare0;
    want[8] = ecc_gen[0];
    want[9] = ecc_gen[1];
    want[10] = ecc_gen[2];
    EXPECT_EQ(Bytes(t.begin() + 2048, t.end()), want) << page;
  }
  // Page 1 begins with the count; the table's last entry (block 2047) is the
  // first of page 3.
  EXPECT_EQ(Le16(r.drv.Device().Page(0, 2047, 1), 0), 0u);
  EXPECT_EQ(Le16(r.drv.Device().Page(0, 2047, 3), 0), 0xFFFF);
}

// On a 16-bit device the table is in the image's byte order: low byte first
// when the image's words are the module's (option 8), exchanged otherwise.
TEST(SamsungWinCE, SixteenBitTableWordsFollowOptionEight) {
  for (bool option8 : {true, false}) {
    SCOPED_TRACE(option8 ? "option 8" : "no option 8");
    Rig r(Geo(2008, 40, 2048, 64, 16));
    r.host.SetOptionFlag(8, option8);
    SparseImage(r, {0, kT});
    Bad bad;
    bad[0] = {100};
    r.Up(kSamMS, bad);
    r.drv.Program(kT, 1);
    const Bytes t = r.drv.Device().Page(0, 2047, 1);
    const u16 used = static_cast<u16>(option8 ? Le16(t, 0) : (t[0] << 8 | t[1]));
    const u16 repl = static_cast<u16>(option8 ? Le16(t, 202) : (t[202] << 8 | t[203]));
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(repl, 2046u);  // block 100 replaced by the block below the table block
  }
}

}  // namespace
