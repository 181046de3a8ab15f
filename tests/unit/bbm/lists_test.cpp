// Per-socket bad-block lists: reports, the checks of BadBlocksReadNotify, the
// event-log report and the skip walk over the lists.
#include <gtest/gtest.h>

#include <ostream>

#include "SchemeKit.h"

using namespace schemekit;

namespace {

class Lists : public ::testing::Test {
 protected:
  Lists() : drv(host, Geometry::SmallPage()) {}
  BadBlockMgr* Start(u32 id = 0x1) {
    BadBlockMgr* s = drv.Construct(id);
    drv.Initialize();
    return s;
  }
  void Bad(int dut, std::initializer_list<u32> blocks) {
    for (u32 b : blocks) drv.Device().SetBad(dut, b);
  }
  KitHost host;
  SchemeDriver drv;
};

struct OverflowCase {
  u32 reported;
  const char* post_line_start;
};
std::ostream& operator<<(std::ostream& o, const OverflowCase& c) { return o << c.reported << " reported"; }


class ListOverflow : public Lists, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(ListOverflow, TooManyFailsTheSocketAndClampsTheList) {
  const OverflowCase& c = GetParam();
  BadBlockMgr* s = Start();
  for (u32 b = 1; b <= c.reported; ++b) drv.Device().SetBad(0, 100 + b);
  EXPECT_EQ(drv.PowerUp(), 0);
  EXPECT_EQ(s->m_bad_blk_found[0], c.reported);
  EXPECT_EQ(s->m_bad_blk_cnt[0], 40u);
  EXPECT_EQ(s->m_bad_blk_table[0][40].bad_blk, 141u);  // the 41st stays listed past the count
  EXPECT_TRUE(host.EventLogContains("To many bad blocks on Skt4, need:42 blocks"));
  ASSERT_EQ(host.SocketFails().size(), 1u);
  EXPECT_EQ(host.SocketFails()[0].op, 6u);
  EXPECT_EQ(host.SocketFails()[0].dut_mask, 1u);
  EXPECT_EQ(host.SocketFails()[0].address, 0u);
  EXPECT_EQ(host.SocketFails()[0].data, 1u);
  EXPECT_EQ(host.EventLog()[1].rfind(c.post_line_start, 0), 0u) << host.EventLog()[1];
  for (const auto& line : host.EventLog()) EXPECT_LE(line.size(), 85u) << line;
}

INSTANTIATE_TEST_SUITE_P(Reports, ListOverflow,
                         ::testing::Values(OverflowCase{41, "Skt4 bad blocks= <41> 101, 102,"},
                                           OverflowCase{45, "Skt4 bad blocks= <45> found(only 41 listed) 101,"}));

TEST_F(Lists, ReportLinesPerSocket) {
  Start();
  host.SetSocketActive(3, false);  // DUT 1
  Bad(0, {3, 4});
  Bad(1, {9});
  host.ClearRecords();
  EXPECT_EQ(drv.PowerUp(), 0);
  const std::vector<std::string> want = {"Skt4 bad blocks= < 2> 3, 4,", "Skt3 bad blocks= <disabled> ",
                                         "Skt2 bad blocks= < 0>", "Skt1 bad blocks= < 0>"};
  EXPECT_EQ(host.EventLog(), want);
  EXPECT_EQ(drv.Scheme()->m_post_info_cnt, 1u);
}

TEST_F(Lists, LongReportIsSplitAt85Characters) {
  Start(0x0);
  for (u32 b = 0; b < 40; ++b) drv.Device().SetBad(2, 1000 + b);
  host.ClearRecords();
  drv.PowerUp();
  std::string joined;
  for (const auto& line : host.EventLog()) {
    EXPECT_LE(line.size(), 85u);
    joined += line;
  }
  std::string items;
  for (u32 b = 0; b < 40; ++b) items += " " + std::to_string(1000 + b) + ",";
  EXPECT_NE(joined.find("Skt2 bad blocks= <40>" + items), std::string::npos);
  EXPECT_GT(host.EventLog().size(), 4u);
}

struct Block0Case {
  int answer;
  int result;
};
std::ostream& operator<<(std::ostream& o, const Block0Case& c) { return o << "answer " << c.answer; }


class BadBlockZero : public Lists, public ::testing::WithParamInterface<Block0Case> {};

TEST_P(BadBlockZero, FailsOnlyThatSocket) {
  Start();
  Bad(3, {0, 7});
  host.AnswerSocketFails(GetParam().answer);
  EXPECT_EQ(drv.PowerUp(), GetParam().result);
  EXPECT_TRUE(host.EventLogContains("Block 0 is bad on Skt1"));
  ASSERT_EQ(host.SocketFails().size(), 1u);
  EXPECT_EQ(host.SocketFails()[0].dut_mask, 8u);
}

INSTANTIATE_TEST_SUITE_P(HostAnswers, BadBlockZero,
                         ::testing::Values(Block0Case{-1, 0}, Block0Case{1, 0}, Block0Case{0, 1}));

struct AreaCase {
  u32 start;
  u32 size;
  u32 bad;
  bool fails;
};
std::ostream& operator<<(std::ostream& o, const AreaCase& c) { return o << c.start << "+" << c.size << " bad " << c.bad; }


class RequiredGoodArea : public Lists, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(RequiredGoodArea, BadBlockInsideFailsTheSocket) {
  const AreaCase& c = GetParam();
  host.SetValue("Required good block area: Start block", c.start);
  host.SetValue("Required good block area: Number of blocks", c.size);
  Start();
  Bad(1, {c.bad});
  drv.PowerUp();
  EXPECT_EQ(host.EventLogContains("Bad block in Required good block area on Skt3"), c.fails);
  EXPECT_EQ(host.SocketFails().size(), c.fails ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Areas, RequiredGoodArea,
                         ::testing::Values(AreaCase{10, 5, 14, true}, AreaCase{10, 5, 15, false},
                                           AreaCase{10, 5, 10, true}, AreaCase{10, 5, 9, false},
                                           AreaCase{10, 0, 10, false}));

struct AreaSizeCase {
  u32 start;
  u32 size;
  bool error;
};
std::ostream& operator<<(std::ostream& o, const AreaSizeCase& c) { return o << c.start << "+" << c.size; }


class RequiredGoodAreaSize : public Lists, public ::testing::WithParamInterface<AreaSizeCase> {};

TEST_P(RequiredGoodAreaSize, AreaPastTheDeviceIsRefused) {
  host.SetValue("Required good block area: Start block", GetParam().start);
  host.SetValue("Required good block area: Number of blocks", GetParam().size);
  Start();
  const auto errors = host.ErrorsWith(553);
  EXPECT_EQ(errors.size(), GetParam().error ? 1u : 0u);
  if (!errors.empty()) {
    EXPECT_EQ(errors[0].text, "NeededGoodBlock area exceeds device size.");
  }
}

INSTANTIATE_TEST_SUITE_P(Areas, RequiredGoodAreaSize,
                         ::testing::Values(AreaSizeCase{2040, 8, false}, AreaSizeCase{2040, 9, true},
                                           AreaSizeCase{0xFFFFFFF0u, 0x20, true}));

TEST_F(Lists, ListOperationsRefuseBeforeInitialize) {
  BadBlockMgr* s = drv.Construct(0x1);
  EXPECT_EQ(s->ReportBadBlock(1, 5), 0);
  s->NewDevicesNotify();
  const auto errors = host.ErrorsWith(32);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].text, "not intialized");
  EXPECT_EQ(s->m_bad_blk_cnt[0], 0u);
  EXPECT_EQ(s->m_bad_blk_found[0], 0u);
}

TEST_F(Lists, NewDevicesEmptyTheLists) {
  BadBlockMgr* s = Start();
  Bad(2, {5, 6});
  drv.PowerUp();
  EXPECT_EQ(s->m_bad_blk_cnt[2], 2u);
  drv.Device().SetBad(2, 5, false);
  drv.Device().SetBad(2, 6, false);
  drv.PowerUp();
  EXPECT_EQ(s->m_bad_blk_cnt[2], 0u);
  EXPECT_EQ(s->m_bad_blk_table[2][0].bad_blk, 0u);
}

TEST_F(Lists, ListLimitBeyondTheDeviceIsBoundedByTheDevice) {
  Geometry g = Geometry::SmallPage();
  g.blk_bad_max = 0xFFFFFFFFu;
  SchemeDriver big(host, g);
  BadBlockMgr* s = big.Construct(0x0);
  big.Initialize();
  EXPECT_EQ(s->m_bad_blk_list_len, g.blocks + 1);
  for (u32 b = 0; b < 3000; ++b) s->ReportBadBlock(1, b % g.blocks);
  EXPECT_EQ(s->m_bad_blk_cnt[0], g.blocks + 1);
  EXPECT_EQ(s->m_bad_blk_found[0], 3000u);
}

struct WalkCase {
  u32 start;
  u32 blk;
  u32 phys;
};
std::ostream& operator<<(std::ostream& o, const WalkCase& c) { return o << "start " << c.start << " blk " << c.blk; }


class SkipWalk : public Lists, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(SkipWalk, SkipsListedBlocksFromStart) {
  BadBlockMgr* s = Start(0x0);
  Bad(0, {3, 4});
  drv.PowerUp();
  u32 phys[4];
  EXPECT_EQ(s->BlockNumTranslate_Skip(GetParam().blk, phys, GetParam().start), 0);
  EXPECT_EQ(phys[0], GetParam().phys);
  EXPECT_EQ(phys[1], GetParam().blk);
  EXPECT_TRUE(host.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Walks, SkipWalk,
                         ::testing::Values(WalkCase{0, 2, 2}, WalkCase{0, 3, 5}, WalkCase{0, 4, 6},
                                           WalkCase{4, 4, 5}, WalkCase{4, 6, 7}, WalkCase{0, 5, 7}));

TEST_F(Lists, SkipWalkPastTheEndKeepsTheWalkedBlock) {
  BadBlockMgr* s = Start(0x0);
  host.SetSocketActive(1, false);  // DUT 3
  Bad(0, {2046, 2047});
  drv.PowerUp();
  s->ReportBadBlock(8, 2047);  // listed on the inactive DUT too
  u32 phys[4];
  EXPECT_EQ(s->BlockNumTranslate_Skip(2046, phys, 0), 1);
  EXPECT_EQ(phys[0], 2048u);
  EXPECT_EQ(phys[1], 2046u);
  EXPECT_EQ(s->BlockNumTranslate_Skip(2047, phys, 0), 1);
  EXPECT_EQ(phys[3], 2048u);
  const auto errors = host.ErrorsWith(40);
  ASSERT_EQ(errors.size(), 2u);  // DUT 0 twice; the inactive DUT 3 is not reported
  EXPECT_FALSE(errors[0].has_text);
  EXPECT_EQ(errors[0].file, "..\\BadBlockMgr");
}

}  // namespace
