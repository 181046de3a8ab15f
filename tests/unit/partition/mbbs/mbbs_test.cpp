// The multi-strategy partition scheme: each group's placement over chosen bad
// blocks (maps, null slots, shortage lines and failures, the map invariants),
// and one table of settings errors.
#include <gtest/gtest.h>

#include "MapInvariants.h"
#include "TraceHost.h"
#include "bbm/partition/BBMgr_MBBS_MPF.h"

using namespace schemekit;
using namespace tracehost;

namespace {

using Mbbs = MbbsPart;
const Mbbs kAbsent{kNo, 0, 0};

std::vector<std::string> Settings(const std::vector<Mbbs>& parts) { return MbbsSettings(parts); }

struct GroupCase {
  const char* name;
  std::vector<Mbbs> parts;
  std::vector<std::string> more;  // further settings
  std::vector<u32> bad[4];
  std::vector<std::pair<u32, std::vector<u32>>> maps;
  std::vector<std::string> log;
  u8 failed;
  std::vector<PartitionSpan> spans;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class MbbsGroups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(MbbsGroups, PlaceEachGroupByItsStrategy) {
  const GroupCase& c = GetParam();
  Rig r;
  for (const auto& s : Settings(c.parts)) ASSERT_TRUE(r.host.SetSetting(s));
  for (const auto& s : c.more) ASSERT_TRUE(r.host.SetSetting(s));
  ASSERT_NE(r.Up(0xF3, c.bad), nullptr);
  for (const auto& m : c.maps) EXPECT_EQ(r.Map(m.first), m.second) << "block " << m.first;
  std::vector<std::string> log;
  for (const auto& l : r.host.EventLog())
    if (l.rfind("Not enough", 0) == 0) log.push_back(l);
  EXPECT_EQ(log, c.log);
  EXPECT_EQ(r.Failed(), c.failed);
  EXPECT_TRUE(r.host.Errors().empty()) << r.host.Errors()[0].text;
  EXPECT_EQ(MapInvariantFaults(KitMapView(r.drv, c.spans)), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Groups, MbbsGroups,
    ::testing::Values(
        GroupCase{"group_1_in_place", {{0, 8, 8}, {8, 8, 8}, {16, 10, 100}}, {}, {{}, {2, 5}, {}, {}},
                  {{1, {1, 1, 1, 1}}, {2, {2, kNo, 2, 2}}, {5, {5, kNo, 5, 5}}, {7, {7, 7, 7, 7}}}, {}, 0,
                  {{0, 7}, {8, 15}, {16, 115}}},
        GroupCase{"group_2_pairs", {{0, 8, 8}, {8, 8, 8}, {16, 10, 100}}, {}, {{11}, {}, {}, {}},
                  {{9, {9, 9, 9, 9}}, {10, {kNo, 10, 10, 10}}, {11, {kNo, 11, 11, 11}}, {12, {12, 12, 12, 12}},
                   {15, {15, 15, 15, 15}}},
                  {}, 0, {{0, 7}, {8, 15}, {16, 115}}},
        GroupCase{"group_2_without_a_good_pair", {{0, 8, 8}, {8, 8, 8}, {16, 10, 100}}, {}, {{}, {}, {}, {8, 10, 13, 15}},
                  {}, {"Not enough blocks in partition 1 on SKT 1 \n"}, 0x8, {{0, 7}, {8, 15}, {16, 115}}},
        GroupCase{"group_1_without_a_good_block", {{0, 2, 2}, {2, 2, 2}, {4, 2, 2}, {6, 10, 100}},
                  {"ALG_MBBS: BBS 0 partition=1", "ALG_MBBS: BBS 1 partition=2"}, {{}, {}, {2, 3}, {}},
                  {{1, {1, 1, 1, 1}}}, {"Not enough blocks in partition 1 on SKT 2 \n"}, 0x4,
                  {{0, 1}, {2, 3}, {4, 5}, {6, 105}}},
        GroupCase{"group_3_skips", {{0, 8, 8}, {8, 8, 8}, {16, 10, 100}}, {}, {{}, {}, {20, 21}, {}},
                  {{19, {19, 19, 19, 19}}, {20, {20, 20, 22, 20}}, {25, {25, 25, 27, 25}}}, {}, 0,
                  {{0, 7}, {8, 15}, {16, 115}}},
        GroupCase{"group_3_shortage", {{0, 8, 8}, {8, 8, 8}, {16, 95, 100}}, {}, {Up(30, 35), {}, {}, {}}, {},
                  {"Not enough blocks in partition 2 on SKT 4 \n"}, 0x1, {{0, 7}, {8, 15}, {16, 115}}},
        // Boundaries 1 and 2: partitions 0 and 1 in place, 2 in pairs, 3 skipping.
        GroupCase{"groups_by_setting", {{0, 2, 2}, {2, 2, 2}, {4, 4, 4}, {8, 4, 10}},
                  {"ALG_MBBS: BBS 0 partition=1", "ALG_MBBS: BBS 1 partition=2"}, {{3, 5, 9}, {}, {}, {}},
                  {{2, {2, 2, 2, 2}}, {3, {kNo, 3, 3, 3}}, {4, {kNo, 4, 4, 4}}, {6, {6, 6, 6, 6}}, {9, {10, 9, 9, 9}}},
                  {}, 0, {{0, 1}, {2, 3}, {4, 7}, {8, 17}}}),
    [](const ::testing::TestParamInfo<GroupCase>& i) { return std::string(i.param.name); });

// Group 1 block 1 bad on one socket fails nothing and never reaches that socket.
TEST(MbbsPages, BadBlockOfGroup1GetsNoDataOnItsSocket) {
  Rig r;
  for (const auto& s : Settings({{0, 4, 4}, {4, 2, 2}, {6, 2, 94}})) ASSERT_TRUE(r.host.SetSetting(s));
  std::vector<u8> image(8 * r.drv.Geo().BlockBytes());
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<u8>(i * 7 + 1);
  r.host.SetImage(image);
  ASSERT_NE(r.Up(0xF3, {{}, {2}, {}, {}}), nullptr);
  r.drv.Program();
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_FALSE(r.drv.Device().IsProgrammed(1, 2, 0));
  EXPECT_EQ(r.drv.Device().Page(0, 2, 5), r.drv.ImagePage(2, 5));
  EXPECT_EQ(r.drv.Device().Page(1, 3, 5), r.drv.ImagePage(3, 5));
  EXPECT_EQ(r.drv.Verify(), 0u);
  EXPECT_EQ(r.drv.Scheme()->BBMDisturbBlankCheck(), 1);
}

// Partition 1 may start inside partition 0: both groups place in place, so
// every image block still lands on its own block.
TEST(MbbsPages, Partition1InsidePartition0IsProgrammed) {
  Rig r;
  for (const auto& s : Settings({{0, 8, 8}, {4, 8, 8}, {12, 2, 100}})) ASSERT_TRUE(r.host.SetSetting(s));
  std::vector<u8> image(14 * r.drv.Geo().BlockBytes());
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<u8>(i * 7 + 1);
  r.host.SetImage(image);
  auto* s = static_cast<BBMgr_MBBS_MPF*>(r.Up(0xF3, {{}, {}, {}, {}}));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(r.host.Errors().empty()) << r.host.Errors()[0].text;
  EXPECT_TRUE(s->IsPartitionUsed(1));
  r.drv.Program();
  EXPECT_EQ(r.Failed(), 0);
  for (u32 b = 0; b < 12; ++b)
    for (int d = 0; d < 4; ++d) EXPECT_EQ(r.drv.Device().Page(d, b, 3), r.drv.ImagePage(b, 3)) << d << " block " << b;
  EXPECT_EQ(r.drv.Verify(), 0u);
}

struct ErrorCase {
  const char* name;
  std::vector<Mbbs> parts;
  std::vector<std::string> more;
  std::vector<std::string> errors;
  std::vector<u32> unused;  // partitions that end up not used
  u32 bbs0, bbs1;           // the group boundaries in force
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class MbbsSettingsErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(MbbsSettingsErrors, AreRefusedAndNothingIsPlacedFromThem) {
  const ErrorCase& c = GetParam();
  Rig r;
  for (const auto& s : Settings(c.parts)) ASSERT_TRUE(r.host.SetSetting(s));
  for (const auto& s : c.more) ASSERT_TRUE(r.host.SetSetting(s));
  auto* s = static_cast<BBMgr_MBBS_MPF*>(r.Up(0xF3, {}));
  ASSERT_NE(s, nullptr);
  std::vector<std::string> errors;
  for (const auto& e : r.host.Errors()) errors.push_back(e.text);
  EXPECT_EQ(errors, c.errors);
  std::vector<u32> unused;
  for (u32 n = 0; n < c.parts.size(); ++n)
    if (c.parts[n].start != kNo && !s->IsPartitionUsed(n)) unused.push_back(n);
  EXPECT_EQ(unused, c.unused);
  EXPECT_EQ(s->m_dwBBSPartition[0], c.bbs0);
  EXPECT_EQ(s->m_dwBBSPartition[1], c.bbs1);
  EXPECT_EQ(MapInvariantFaults(KitMapView(r.drv, {})), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Errors, MbbsSettingsErrors,
    ::testing::Values(
        ErrorCase{"length_above_size", {{0, 10, 8}, {8, 4, 4}}, {}, {"Partition size too small for data."}, {}, 0, 1},
        ErrorCase{"partition_2_inside_partition_1", {{0, 4, 4}, {4, 4, 4}, {6, 2, 10}}, {}, {"Partition overlap."},
                  {2}, 0, 1},
        ErrorCase{"after_an_absent_partition",
                  {{0, 2, 2}, {2, 2, 2}, {4, 2, 10}, kAbsent, {20, 2, 10}},
                  {},
                  {"Partition overlap."},
                  {4},
                  0,
                  1},
        ErrorCase{"bbs_3_and_3", {{0, 2, 2}, {2, 2, 2}, {4, 2, 10}},
                  {"ALG_MBBS: BBS 0 partition=3", "ALG_MBBS: BBS 1 partition=3"}, {"BBS Partition index error."}, {},
                  0, 1},
        ErrorCase{"bbs_16", {{0, 2, 2}, {2, 2, 2}, {4, 2, 10}}, {"ALG_MBBS: BBS 1 partition=16"},
                  {"BBS Partition index error."}, {}, 0, 1},
        ErrorCase{"odd_group_2_size", {{0, 2, 2}, {2, 2, 3}, {5, 2, 10}}, {}, {"BBS 2 must be aligned to 2."}, {}, 0,
                  1},
        ErrorCase{"end_beyond_the_device", {{0, 2, 2}, {2, 2, 2}, {2000, 2, 100}}, {},
                  {"Partition End Address exceeds device size."}, {2}, 0, 1}),
    [](const ::testing::TestParamInfo<ErrorCase>& i) { return std::string(i.param.name); });

// The odd block of a group-2 partition is never paired with the block past End.
// The last block of an odd group-2 partition would have no pair: refused.
TEST(MbbsSettingsErrors, OddGroup2FailsEverySocket) {
  Rig r;
  for (const auto& s : Settings({{0, 2, 2}, {2, 2, 3}, {5, 2, 10}})) ASSERT_TRUE(r.host.SetSetting(s));
  ASSERT_NE(r.Up(0xF3, {}), nullptr);
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.host.EventLogContains("BBS 2 must be aligned to 2."));
  EXPECT_EQ(r.Map(3), (std::vector<u32>{kNo, kNo, kNo, kNo}));
}

}  // namespace
