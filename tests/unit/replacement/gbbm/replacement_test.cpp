// Special blocks, replacements, translation and the area settings of the
// GBBM2 schemes (both members share them).
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "GbbmRig.h"

using namespace gbbmtest;

namespace {

// 256 blocks: below the UBA 0-7, locked 8-99, unlocked 100-191, RBA 192-255.
const Layout kAreas = {192, 64, 8, 100};
schemekit::Geometry Small() { return Geo(256, 4, 512, 16, 8); }

class BothSchemes : public ::testing::TestWithParam<u32> {};

struct ReplaceCase {
  const char* name;
  std::vector<u32> bad;
  u32 lpcb, upcb1, upcb2;
  std::map<u32, u32> replace;  // bad block -> replacement
};

std::vector<ReplaceCase> Cases() {
  ReplaceCase limit{"exactly the limit", {}, 255, 192, 193, {}};
  // 30 locked-area blocks from the top down, 31 unlocked ones from UPCB#2 up.
  for (u32 i = 0; i < 30; ++i) limit.bad.push_back(10 + i), limit.replace[10 + i] = 254 - i;
  for (u32 i = 0; i < 31; ++i) limit.bad.push_back(100 + i), limit.replace[100 + i] = 194 + i;
  return {
      {"none", {}, 255, 192, 193, {}},
      {"device top and RBA start", {192, 193, 254, 255}, 253, 194, 195,
       {{192, 192}, {193, 193}, {254, 254}, {255, 255}}},
      {"below the UBA start", {3}, 255, 192, 193, {{3, 254}}},
      {"adjacent locked with a bad block between their replacements", {20, 21, 253}, 255, 192, 193,
       {{20, 254}, {21, 252}, {253, 253}}},
      {"unlocked area from the bottom up, past a bad RBA block", {99, 150, 151, 195}, 255, 192, 193,
       {{99, 254}, {150, 194}, {151, 196}, {195, 195}}},
      limit,
  };
}

TEST_P(BothSchemes, SpecialBlocksAndReplacementsPerSocket) {
  for (const ReplaceCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Rig r(Small());
    r.Areas(kAreas);
    r.PatternImage();
    Bad bad;
    bad[2] = c.bad;
    ASSERT_NE(r.Up(GetParam(), bad), nullptr);
    EXPECT_EQ(r.Failed(), 0);
    BadBlockMgr& s = *r.drv.Scheme();
    const u32* lpcb = GetParam() == kGbbm2 ? r.G2().m_LPCBBlk : r.Upcb().m_LPCBBlk;
    const u32* upcb1 = GetParam() == kGbbm2 ? r.G2().m_UPCB1Blk : r.Upcb().m_UPCB1Blk;
    const u32* upcb2 = GetParam() == kGbbm2 ? r.G2().m_UPCB2Blk : r.Upcb().m_UPCB2Blk;
    EXPECT_EQ(lpcb[2], c.lpcb);
    EXPECT_EQ(upcb1[2], c.upcb1);
    EXPECT_EQ(upcb2[2], c.upcb2);
    // Sockets without bad blocks keep the plain places.
    EXPECT_EQ(lpcb[0], 255u);
    EXPECT_EQ(upcb1[1], 192u);
    EXPECT_EQ(upcb2[3], 193u);
    ASSERT_EQ(s.ListedCount(2), c.bad.size());
    for (u32 k = 0; k < s.ListedCount(2); ++k)
      EXPECT_EQ(s.m_bad_blk_table[2][k].replace_blk, c.replace.at(s.ListedBlock(2, k))) << s.ListedBlock(2, k);
    EXPECT_FALSE(r.host.HasError(552));
  }
}

// Any list within the limit: special blocks and replacements are distinct good RBA blocks.
TEST_P(BothSchemes, RandomListsWithinTheLimitStayInsideTheRba) {
  std::mt19937 rng(GetParam());
  for (int round = 0; round < 40; ++round) {
    Rig r(Small());
    r.Areas(kAreas);
    r.PatternImage();
    Bad bad;
    for (int d = 0; d < 4; ++d) {
      std::set<u32> pick;
      const u32 n = rng() % 62;
      while (pick.size() < n) pick.insert(1 + rng() % 255);
      bad[d].assign(pick.begin(), pick.end());
    }
    ASSERT_NE(r.Up(GetParam(), bad), nullptr);
    ASSERT_EQ(r.Failed(), 0);
    BadBlockMgr& s = *r.drv.Scheme();
    for (int d = 0; d < 4; ++d) {
      const std::set<u32> listed(bad[d].begin(), bad[d].end());
      std::vector<u32> used;
      for (u32 blk = s.NumBlocksProgGet() - 3; blk < s.NumBlocksProgGet(); ++blk) used.push_back(r.Map(blk)[d]);
      for (u32 k = 0; k < s.ListedCount(d); ++k)
        if (s.ListedBlock(d, k) < kAreas.rba_start) used.push_back(s.m_bad_blk_table[d][k].replace_blk);
      EXPECT_EQ(std::set<u32>(used.begin(), used.end()).size(), used.size()) << "a block used twice on DUT" << d;
      for (u32 b : used) {
        EXPECT_GE(b, kAreas.rba_start);
        EXPECT_LT(b, 256u);
        EXPECT_FALSE(listed.count(b)) << "bad block " << b << " used on DUT" << d;
      }
    }
    EXPECT_FALSE(r.host.HasError(552));
  }
}

// A list longer than the limit, as the scheme's own pass meets it, and
// cursors that cross: both fail that socket.
TEST_P(BothSchemes, OverlongListAndOverflowFailTheSocket) {
  {
    Rig r(Small());
    r.Areas(kAreas);
    r.PatternImage();
    ASSERT_NE(r.Up(GetParam(), Bad{}), nullptr);
    BadBlockMgr& s = *r.drv.Scheme();
    s.NewDevicesNotify();
    for (u32 b = 1; b <= 62; ++b) s.ReportBadBlock(0x4, b);
    r.host.ClearRecords();
    const u32 result = GetParam() == kGbbm2 ? r.G2().CalculateReplacementBlks() : r.Upcb().CalculateReplacementBlks();
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(r.Logged("Reserved block array too small, need:62 blocks on DUT3 \n"));
    ASSERT_EQ(r.host.SocketFails().size(), 1u);
    EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x4);
    EXPECT_EQ(r.host.SocketFails()[0].op, 6);
    EXPECT_EQ(r.host.SocketFails()[0].data, 1);
  }
  {
    // An RBA of 8 with a limit raised past what it holds: 3 special blocks and 6 replacements.
    Rig r(Geo(64, 4, 512, 16, 8));
    r.Areas({56, 8, 0, 13});
    r.PatternImage();
    ASSERT_NE(r.Up(GetParam(), Bad{}), nullptr);
    BadBlockMgr& s = *r.drv.Scheme();
    s.NewDevicesNotify();
    for (u32 b = 1; b <= 6; ++b) s.ReportBadBlock(0x2, b);
    s.m_blk_bad_max = 6;
    r.host.ClearRecords();
    r.host.AnswerSocketFails(0);
    const u32 result = GetParam() == kGbbm2 ? r.G2().CalculateReplacementBlks() : r.Upcb().CalculateReplacementBlks();
    EXPECT_EQ(result, 1u);
    EXPECT_TRUE(r.Raised(552, "RBA table overflow"));
    EXPECT_TRUE(r.Logged("RBA table overflow"));
    ASSERT_EQ(r.host.SocketFails().size(), 1u);
    EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x2);
  }
}

TEST_P(BothSchemes, TranslationOfDataAndSpecialBlocks) {
  Rig r(Small());
  r.Areas(kAreas);
  r.PatternImage();
  Bad bad;
  bad[0] = {8, 150};
  bad[3] = {255};
  ASSERT_NE(r.Up(GetParam(), bad), nullptr);
  BadBlockMgr& s = *r.drv.Scheme();
  // Data blocks: the image less the RBA and the blocks below the UBA.
  const u32 data = 256 - 64 - 8;
  EXPECT_EQ(s.NumBlocksProgGet(), data + 3);
  EXPECT_EQ(s.NumBlocksReadGet(), GetParam() == kGbbm2 ? data : data + 3);
  EXPECT_EQ(r.Map(0), (std::vector<u32>{254, 8, 8, 8}));
  EXPECT_EQ(r.Map(1), (std::vector<u32>{9, 9, 9, 9}));
  EXPECT_EQ(r.Map(142), (std::vector<u32>{194, 150, 150, 150}));
  EXPECT_EQ(r.Map(data - 1), (std::vector<u32>{191, 191, 191, 191}));
  EXPECT_EQ(r.Map(data), (std::vector<u32>{192, 192, 192, 192}));      // UPCB#1
  EXPECT_EQ(r.Map(data + 1), (std::vector<u32>{193, 193, 193, 193}));  // UPCB#2
  EXPECT_EQ(r.Map(data + 2), (std::vector<u32>{255, 255, 255, 254}));  // LPCB
  EXPECT_FALSE(r.host.HasError(40));
  // The block equal to the program count passes the first check, fails the second.
  u32 phys[4] = {7, 7, 7, 7};
  s.BlockNumTranslate(data + 3, phys);
  EXPECT_EQ(r.host.ErrorsWith(40).size(), 1u);
  EXPECT_EQ(phys[0], 7u);
  s.BlockNumTranslate(data + 4, phys);
  EXPECT_EQ(r.host.ErrorsWith(40).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Members, BothSchemes, ::testing::Values(kGbbm2, kUpcb),
                         [](const ::testing::TestParamInfo<u32>& i) { return i.param == kGbbm2 ? "GBBM2" : "UPCB"; });

// ---- settings ---------------------------------------------------------------------

TEST(Gbbm2Settings, EventLogAndSelectionOfTheSpecialBlocks) {
  for (u32 id : {kGbbm2, kUpcb}) {
    Rig r(Small());
    r.Areas(kAreas);
    r.PatternImage();
    ASSERT_NE(r.Up(id, Bad{}), nullptr);
    EXPECT_TRUE(r.Logged("m_usRBAStartNo=192, m_usRBABlkAmount=64"));
    EXPECT_TRUE(r.Logged("m_usUBAStartNo=8"));
    EXPECT_TRUE(r.Logged("m_UnlockedAreaStartBlk=100"));
    EXPECT_EQ(r.drv.Scheme()->m_blk_bad_max, 61u);
    EXPECT_TRUE(r.host.ErrorsWith(553).empty());
    // The three special logical blocks are selected on, then one update.
    const std::vector<tracehost::SelectCall> want = {{184, true}, {185, true}, {186, true}, {tracehost::kUpdate, false}};
    EXPECT_EQ(r.host.trace, want) << std::hex << id;
  }
}

// Each check's text in order; a failing one refuses the layout on every socket.
TEST(Gbbm2Settings, ChecksInOrderAndRefusals) {
  struct Case {
    const char* name;
    u32 img;
    Layout l;
    std::vector<std::string> texts;
  } cases[] = {
      {"image past the device", 300, {192, 64, 8, 100}, {"Image blks exceed device blks"}},
      {"UBA past the device, second partition in the RBA",
       256,
       {192, 64, 300, 200},
       {"UBA area exceeds device size.", "Start of second partition is below UBA start", "Start of second partition overlaps with RBA area"}},
      // The RBA's size is not to blame for a UBA that starts inside it.
      {"UBA start inside the RBA", 256, {192, 64, 200, 100},
       {"UBA start block is in RBA area.", "Start of second partition is below UBA start"}},
      {"RBA past and short of the end", 256, {200, 64, 8, 100},
       {"RBA area exceeds device size.", "RBA area is not at the end of the device"}},
      {"RBA before the end", 256, {190, 64, 8, 100}, {"RBA area is not at the end of the device"}},
      {"RBA of 3 blocks", 256, {253, 3, 0, 13}, {"Parameter out of range: RBA area: Number of blocks "}},
      {"image smaller than the RBA", 60, {192, 64, 0, 13}, {"Parameter out of range: RBA area: Number of blocks "}},
  };
  for (const Case& c : cases) {
    for (u32 id : {kGbbm2, kUpcb}) {
      SCOPED_TRACE(c.name);
      schemekit::Geometry g = Small();
      g.img_blocks = c.img;
      Rig r(g);
      r.Areas(c.l);
      r.PatternImage(c.img < 256 ? c.img : 256);
      Bad bad;
      bad[1] = {5, 100, 250};
      int notify = 0;
      ASSERT_NE(r.Up(id, bad, &notify), nullptr);
      EXPECT_EQ(r.host.ErrorTexts(553), c.texts);
      EXPECT_EQ(r.Failed(), 0xF);
      EXPECT_EQ(notify, 1);
      EXPECT_TRUE(r.Logged(c.texts[0]));
      // Nothing is built from a refused layout: no data blocks, no selection.
      EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 3u);
      EXPECT_TRUE(r.host.trace.empty());
      EXPECT_EQ(r.drv.Program(), 0u);
    }
  }
}

TEST(Gbbm2Settings, MissingSettingsAreReported) {
  Rig r(Small());
  r.Set("RBA area: Start block", 192);
  r.Set("RBA area: Number of blocks", 64);
  r.Set("UBA area: Start block", 0);
  r.PatternImage();
  ASSERT_NE(r.Up(kGbbm2, Bad{}), nullptr);
  EXPECT_EQ(r.host.ErrorTexts(553), (std::vector<std::string>{"Missing parameter: Unlocked area: Start block",
                                                              "Missing parameter: OS: Start block",
                                                              "Missing parameter: OS: Number of blocks"}));
  // The unlocked area then starts at 13, but a scheme without its required
  // settings fails every socket with the first one missing.
  EXPECT_TRUE(r.Logged("m_UnlockedAreaStartBlk=13"));
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.Logged("Missing parameter: Unlocked area: Start block"));
}

// A repeated Initialize keeps its buffers: no host memory grows.
TEST(Gbbm2Settings, RepeatedInitializeReusesItsBuffers) {
  for (u32 id : {kGbbm2, kUpcb}) {
    Rig r(Small());
    r.Areas(kAreas);
    r.PatternImage();
    ASSERT_NE(r.Up(id, Bad{}), nullptr);
    const size_t live = r.host.LiveAllocations();
    for (int i = 0; i < 5; ++i) r.drv.Scheme()->Initialize();
    EXPECT_EQ(r.host.LiveAllocations(), live);
    r.drv.Destroy();
    EXPECT_EQ(r.host.LiveAllocations(), 0u);
  }
}

TEST(Gbbm2Settings, NoHostMemoryRefusesTheLayout) {
  Rig r(Small());
  r.Areas(kAreas);
  r.PatternImage();
  r.host.FailAllocationAfter(3);
  ASSERT_NE(r.Up(kGbbm2, Bad{}), nullptr);
  EXPECT_TRUE(r.Raised(553, "No Enough Memory!"));
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.Logged("No Enough Memory!"));
}

}  // namespace
