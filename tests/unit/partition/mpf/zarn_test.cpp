// Three-partition skip scheme: reserve blocks out of the program selection,
// walks inside each partition, the highest all-good block for reserve blocks,
// and the per-partition limits.
#include <gtest/gtest.h>

#include "Rig.h"

using namespace schemekit;
using namespace schemerig;

namespace {

constexpr u32 kNo = BadBlockMgr::kNoBlock;

std::vector<std::string> Zmp(u32 bcm, u32 tmb, u32 tps, u32 ops) {
  return {"ZMP: BootCode Parition MaxBB=" + std::to_string(bcm), "ZMP: Tokens Parition MaxBB=" + std::to_string(tmb),
          "ZMP: Tokens Parition Physical Block starts=" + std::to_string(tps),
          "ZMP: OS Image Parition Physical Block starts=" + std::to_string(ops)};
}

TEST(Zarn, ReserveBlocksLeaveTheSelection) {
  Rig r;
  r.Settings(Zmp(2, 3, 10, 50));
  ASSERT_NE(r.Up(0x5D, {}), nullptr);
  EXPECT_EQ(r.host.OffCalls(), (std::vector<u32>{8, 9, 47, 48, 49}));
  ASSERT_FALSE(r.host.trace.empty());
  EXPECT_EQ(r.host.trace.back().sector, tracehost::kUpdate);
  EXPECT_EQ(r.host.Updates(), 1u);
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 2013u);
  EXPECT_EQ(r.drv.Scheme()->NumBlocksReadGet(), 2013u);
  EXPECT_TRUE(r.host.Errors().empty());
}

TEST(Zarn, AreasPastTheDeviceLeaveOnlyItsBlocks) {
  // Starts near the end of the 32-bit range would otherwise walk the host
  // through billions of selection calls.
  Rig r;
  r.Settings(Zmp(0xFFFFFF00u, 0xFFFFFF00u, 0xFFFFFFF0u, 0xFFFFFFFFu));
  ASSERT_NE(r.Up(0x5D, {}), nullptr);
  const std::vector<u32> off = r.host.OffCalls();
  EXPECT_LE(off.size(), 2u * 2048);
  for (u32 b : off) ASSERT_LT(b, 2048u);
}

struct MapCase {
  const char* name;
  Bad bad;
  std::vector<std::pair<u32, std::vector<u32>>> maps;
  std::vector<std::string> errors553;
};

class ZarnMaps : public ::testing::TestWithParam<MapCase> {};

TEST_P(ZarnMaps, Translation) {
  const MapCase& c = GetParam();
  Rig r;
  r.Settings(Zmp(2, 3, 10, 50));
  ASSERT_NE(r.Up(0x5D, c.bad), nullptr);
  for (const auto& m : c.maps) EXPECT_EQ(r.Map(m.first), m.second) << "logical " << m.first;
  EXPECT_EQ(r.host.ErrorTexts(553), c.errors553);
}

INSTANTIATE_TEST_SUITE_P(
    Settings_2_3_10_50, ZarnMaps,
    ::testing::Values(
        MapCase{"bad_3_on_dut0",
                {{3}, {}, {}, {}},
                {{2, {2, 2, 2, 2}}, {3, {4, 3, 3, 3}}, {7, {8, 7, 7, 7}}, {10, {10, 10, 10, 10}}, {50, {50, 50, 50, 50}}},
                {}},
        MapCase{"reserve_to_top_block", {}, {{8, {2047, 2047, 2047, 2047}}, {48, {2047, 2047, 2047, 2047}}}, {}},
        MapCase{"reserve_below_a_bad_top_block",
                {{}, {}, {2047}, {}},
                {{9, {2046, 2046, 2046, 2046}}, {49, {2046, 2046, 2046, 2046}}},
                {}},
        // Bad blocks skip within their partition only.
        MapCase{"tokens_and_os_walks",
                {{10, 11}, {50}, {}, {}},
                {{10, {12, 10, 10, 10}}, {12, {14, 12, 12, 12}}, {50, {50, 51, 50, 50}}, {51, {51, 52, 51, 51}}},
                {}}),
    [](const ::testing::TestParamInfo<MapCase>& i) { return std::string(i.param.name); });

TEST(Zarn, ReserveBlockWithoutRoomRaisesTheChipError) {
  Rig r;
  r.Settings(Zmp(2, 3, 10, 50));
  // The top 40 blocks bad across the sockets: the highest all-good block is 2007 < 2013.
  ASSERT_NE(r.Up(0x5D, {Blocks(2038, 10), Blocks(2028, 10), Blocks(2018, 10), Blocks(2008, 10)}), nullptr);
  EXPECT_EQ(r.Map(8), (std::vector<u32>{2007, 2007, 2007, 2007}));
  EXPECT_EQ(r.host.ErrorTexts(553),
            std::vector<std::string>{"Too many BadBlocks ERROR: Please use another chip to load!"});
}

struct CheckCase {
  const char* name;
  std::vector<std::string> settings;
  Bad bad;
  u8 failed;
  std::vector<std::string> log;
  std::vector<std::string> absent;  // texts that must not be logged
};

class ZarnChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ZarnChecks, PartitionLimits) {
  const CheckCase& c = GetParam();
  Rig r;
  r.Settings(c.settings);
  int notify = -1;
  ASSERT_NE(r.Up(0x5D, c.bad, &notify), nullptr);
  EXPECT_EQ(notify, 0);
  EXPECT_EQ(r.Failed(), c.failed);
  for (const auto& l : c.log) EXPECT_TRUE(r.host.EventLogContains(l)) << l;
  for (const auto& l : c.absent) EXPECT_FALSE(r.host.EventLogContains(l)) << l;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, ZarnChecks,
    ::testing::Values(
        // Block 9 counts for the boot code, 10 for the tokens, 50 for neither.
        CheckCase{"partition_edges", Zmp(0, 0, 10, 50), {{}, {9}, {10}, {50}}, 0x6,
                  {"There are too many bad blocks#1 in bootcode partition on DUT1",
                   "There are too many bad blocks#1 in tokens partition on DUT2"},
                  {"on DUT3"}},
        CheckCase{"boot_fails_tokens_not_tested", Zmp(2, 3, 10, 50), {{}, {1, 2, 3, 11, 12, 13, 14}, {}, {}}, 0x2,
                  {"There are too many bad blocks#3 in bootcode partition on DUT1"},
                  {"tokens partition"}},
        CheckCase{"within_the_reserves", Zmp(2, 3, 10, 50), {{1, 2, 11, 12, 13}, {}, {}, {}}, 0x0, {}, {}},
        // The OS partition: logical blocks 50 .. 2012 need 1963 good blocks in
        // 50 .. 2047, which leaves room for 35 bad blocks there.
        CheckCase{"os_partition_35_bad", Zmp(2, 3, 10, 50), {Blocks(100, 35), {}, {}, {}}, 0x0, {}, {"OS image"}},
        CheckCase{"os_partition_36_bad", Zmp(2, 3, 10, 50), {{}, {}, Blocks(100, 36), {}}, 0x4,
                  {"There are too many bad blocks#36 in OS image partition on DUT2"}, {}}),
    [](const ::testing::TestParamInfo<CheckCase>& i) { return std::string(i.param.name); });

TEST(Zarn, OsPartitionAtItsLimitEndsAtTheLastBlock) {
  Rig r;
  r.Settings(Zmp(2, 3, 10, 50));
  ASSERT_NE(r.Up(0x5D, {Blocks(100, 35), {}, {}, {}}), nullptr);
  EXPECT_EQ(r.Map(2012), (std::vector<u32>{2047, 2012, 2012, 2012}));
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
  // One more bad block there and the walk leaves the device (the check above fails it first).
  Rig q;
  q.Settings(Zmp(2, 3, 10, 50));
  ASSERT_NE(q.Up(0x5D, {Blocks(100, 36), {}, {}, {}}), nullptr);
  EXPECT_EQ(q.Failed(), 0x1);
  EXPECT_EQ(q.Map(2012)[0], 2048u);
}

TEST(Zarn, SettingErrors) {
  Rig r;
  r.Settings(Zmp(12, 3, 10, 50));
  ASSERT_NE(r.Up(0x5D, {}), nullptr);
  EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{"ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock"});
  EXPECT_EQ(r.host.OffCalls(), (std::vector<u32>{47, 48, 49}));  // no boot-code reserve

  Rig t;
  t.Settings(Zmp(2, 40, 10, 50));
  ASSERT_NE(t.Up(0x5D, {}), nullptr);
  EXPECT_EQ(t.host.ErrorTexts(553),
            std::vector<std::string>{"ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock"});

  Rig m;
  ASSERT_NE(m.drv.Construct(0x5D), nullptr);
  m.drv.Initialize();
  EXPECT_EQ(m.host.ErrorTexts(553),
            (std::vector<std::string>{"Missed Special Feature 'ZMP: BootCode Parition MaxBB'",
                                      "Missed Special Feature 'ZMP: Tokens Parition MaxBB'",
                                      "Missed ZMP: Tokens Parition Physical Block starts'",
                                      "Missed ZMP: OS Image Parition Physical Block starts'",
                                      // all four at 0: no room for the tokens reserve
                                      "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock"}));
  for (const auto& e : m.host.ErrorsWith(553)) EXPECT_EQ(e.file, "..\\BBMgr_Zarn_MultiPartition");
}

// A layout the four settings do not give (one of them missing, a reserve
// larger than its partition, partitions out of order) fails every socket
// with its text at power-up, before anything is programmed: with a bad block
// in a boot code partition smaller than its reserve, its last block would
// land on the tokens partition's first.
TEST(Zarn, LayoutRefusalsFailEverySocket) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    const char* reason;
  } cases[] = {
      {"boot_reserve_past_tokens", Zmp(12, 3, 10, 50), "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock"},
      {"tokens_all_reserve", Zmp(2, 40, 10, 50),
       "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock"},
      // The tokens reserve 7 .. 9 would deselect boot code blocks.
      {"os_below_tokens", Zmp(2, 3, 50, 10), "Parameter out of range: ZMP: OS Image Parition Physical Block starts "},
      {"no_os_start",
       {"ZMP: BootCode Parition MaxBB=2", "ZMP: Tokens Parition MaxBB=3",
        "ZMP: Tokens Parition Physical Block starts=10"},
       "Missed ZMP: OS Image Parition Physical Block starts'"},
      {"no_boot_reserve",
       {"ZMP: Tokens Parition MaxBB=3", "ZMP: Tokens Parition Physical Block starts=10",
        "ZMP: OS Image Parition Physical Block starts=50"},
       "Missed Special Feature 'ZMP: BootCode Parition MaxBB'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    r.Settings(c.settings);
    r.PatternImage(60);
    int notify = 0;
    ASSERT_NE(r.Up(0x5D, {{5}, {}, {}, {}}, &notify), nullptr);
    EXPECT_NE(notify, 0);
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_TRUE(r.host.EventLogContains(c.reason));
    r.drv.Program();
    for (int d = 0; d < 4; ++d) EXPECT_TRUE(r.drv.Device().ProgrammedBlocks(d).empty()) << d;
  }
}

TEST(Zarn, ProgramsEachPartitionInPlace) {
  Rig r;
  r.Settings(Zmp(2, 3, 10, 50));
  r.PatternImage(53);
  ASSERT_NE(r.Up(0x5D, {{3}, {12}, {}, {51}}), nullptr);
  r.drv.Program();
  auto& dev = r.drv.Device();
  EXPECT_EQ(dev.Page(0, 4, 5), r.drv.ImagePage(3, 5));     // shifted past bad block 3
  EXPECT_EQ(dev.Page(0, 10, 0), r.drv.ImagePage(10, 0));   // tokens start in place
  EXPECT_EQ(dev.Page(1, 13, 1), r.drv.ImagePage(12, 1));
  EXPECT_EQ(dev.Page(3, 52, 2), r.drv.ImagePage(51, 2));
  // The reserve blocks stay empty where no bad block shifts data into them.
  for (u32 b : {8u, 9u, 47u, 48u, 49u}) EXPECT_FALSE(dev.IsProgrammed(2, b, 0)) << "block " << b;
  for (int d = 0; d < 4; ++d) EXPECT_FALSE(dev.IsProgrammed(d, 2047, 0)) << "DUT" << d;
  EXPECT_EQ(r.drv.Verify(), 0u);
}

}  // namespace
