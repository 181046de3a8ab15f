// Boot and file-system skip: two fixed partitions, each skipping its own bad blocks.
#include <gtest/gtest.h>

#include "SmpSettings.h"

using namespace schemekit;
using namespace tracehost;
using namespace skip_partition_test;

namespace {

constexpr u32 kPyrelle = 0xCB;
const char kLength[] = "Pyrelle FileSystem Partition Length";

struct PyrelleCase {
  const char* name;
  u32 length;
  std::vector<u32> bad;  // on DUT 1
  std::vector<std::pair<u32, u32>> map;  // logical -> physical on DUT 1
  bool fails;
};

class PyrelleMap : public ::testing::TestWithParam<PyrelleCase> {};

TEST_P(PyrelleMap, PlacesEachPartitionOnItsGoodBlocks) {
  const PyrelleCase& c = GetParam();
  Rig r;
  r.host.SetValue(kLength, c.length);
  const std::vector<u32> bad[4] = {{}, c.bad, {}, {}};
  ASSERT_NE(r.Up(kPyrelle, bad), nullptr);
  for (const auto& m : c.map) {
    EXPECT_EQ(r.Map(m.first)[1], m.second) << "logical " << m.first;
    EXPECT_EQ(r.Map(m.first)[0], m.first < 4 ? m.first : m.first + 4) << "DUT0 " << m.first;
  }
  EXPECT_EQ(r.Failed(), c.fails ? 0x2 : 0);
  if (c.fails) {
    const std::string part = c.bad[0] < 8 ? "0" : "1";
    EXPECT_TRUE(Logged(r.host, "Not enough blocks in partition " + part + " on skt 3 \n"));
  }
}

std::vector<u32> From8(u32 n) {
  std::vector<u32> v;
  for (u32 i = 0; i < n; ++i) v.push_back(8 + i);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Scheme, PyrelleMap,
    ::testing::Values(PyrelleCase{"bad_1_3", 100, {1, 3}, {{0, 0}, {1, 2}, {2, 4}, {3, 5}, {4, 8}}, false},
                      PyrelleCase{"five_in_boot", 100, {1, 2, 3, 5, 6}, {}, true},
                      PyrelleCase{"four_in_boot", 100, {0 + 1, 2, 3, 5}, {{0, 0}, {1, 4}, {2, 6}, {3, 7}}, false},
                      PyrelleCase{"bad_8", 100, {8}, {{3, 3}, {4, 9}, {5, 10}, {100, 105}}, false},
                      // Spare 40: the file system tolerates the engine's maximum.
                      PyrelleCase{"length_2000", 2000, From8(40), {{4, 48}}, false},
                      // Spare 10: an eleventh bad block in 8..2047 fails the socket.
                      PyrelleCase{"length_2030_ten", 2030, From8(10), {{4, 18}}, false},
                      PyrelleCase{"length_2030_eleven", 2030, From8(11), {}, true}),
    [](const ::testing::TestParamInfo<PyrelleCase>& i) { return std::string(i.param.name); });

TEST(Pyrelle, SelectsTheBootAndFileSystemImageBlocks) {
  Rig r;
  r.host.SetValue(kLength, 100);
  ASSERT_NE(r.Up(kPyrelle, {}), nullptr);
  EXPECT_EQ(r.host.OffCalls(), Up(104, 2047));
  std::vector<u32> on;
  for (const auto& t : r.host.trace)
    if (t.sector != kUpdate && t.on) on.push_back(t.sector);
  EXPECT_EQ(on, Up(0, 103));
  EXPECT_EQ(r.host.Updates(), 1u);
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), r.drv.Geo().img_blocks < 2048 ? r.drv.Geo().img_blocks : 2048u);
}

TEST(Pyrelle, RefusesAnAbsentOrTooLargeLength) {
  const std::pair<int, std::string> cases[] = {
      {-1, "Missing parameter: Pyrelle FileSystem Partition Length"},
      {2041, "Parameter out of range: Pyrelle FileSystem Partition Length "},
      {-2, ""},  // 2040 fits exactly
  };
  for (const auto& c : cases) {
    Rig r;
    if (c.first == -2) r.host.SetValue(kLength, 2040);
    if (c.first >= 0) r.host.SetValue(kLength, static_cast<u32>(c.first));
    ASSERT_NE(r.drv.Construct(kPyrelle), nullptr);
    r.drv.Initialize();
    if (c.second.empty()) {
      EXPECT_TRUE(r.host.ErrorsWith(553).empty());
      EXPECT_EQ(r.drv.PowerUp(), 0);
      EXPECT_EQ(r.Failed(), 0);
      continue;
    }
    EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{c.second});
    EXPECT_TRUE(r.host.OffCalls().empty());
    EXPECT_EQ(r.drv.PowerUp(), 1);
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_TRUE(Logged(r.host, c.second));
  }
}

TEST(Pyrelle, ConstructionAndDestructionLines) {
  ConsoleClear();
  Rig r;
  r.host.SetValue(kLength, 10);
  ASSERT_NE(r.Up(kPyrelle, {}), nullptr);
  EXPECT_NE(ConsoleText().find("BBMgr_PyrelleSkipType: construct\n"), std::string::npos);
  r.drv.Destroy();
  EXPECT_NE(ConsoleText().find("BBMgr_PyrelleSkipType: dtor\n"), std::string::npos);
  EXPECT_EQ(r.host.LiveAllocations(), 0u);
}

}  // namespace
