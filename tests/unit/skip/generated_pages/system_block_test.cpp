// Three-partition scheme with a coded system block: the partition maps, the
// lists in the system block as they land on the device, the served pages and
// the setting and overlap errors.
#include <gtest/gtest.h>

#include <cstring>

#include "Pages.h"

using namespace schemekit;
using namespace genpages;

namespace {

constexpr u32 kId = 0x76;
constexpr u32 kNo = BadBlockMgr::kNoBlock;
const char kBoot[] = "Quindel_Skip: Boot and DMSS Size (in blocks)=";
const char kData1[] = "Quindel_Skip: Data 1 Size (in blocks)=";
const char kData2[] = "Quindel_Skip: Data 2 Size (in blocks)=";

std::vector<std::string> Sizes(u32 boot, u32 d1, u32 d2) {
  return {kBoot + std::to_string(boot), kData1 + std::to_string(d1), kData2 + std::to_string(d2)};
}

struct MapCase {
  const char* name;
  std::vector<u32> bad_dut0;
  u32 boot;
  std::vector<std::pair<u32, u32>> map;  // logical -> physical on DUT 0
};

class SystemBlockMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(SystemBlockMap, Partitions) {
  const MapCase& c = GetParam();
  Rig r;  // the scheme is handed 2048 image blocks
  r.Settings(Sizes(c.boot, 200, 300));
  Bad bad;
  bad[0] = c.bad_dut0;
  ASSERT_NE(r.Up(kId, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  for (const auto& m : c.map) EXPECT_EQ(r.Map(m.first)[0], m.second) << "logical " << m.first;
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemBlockMap,
    ::testing::Values(
        MapCase{"NoBadBlocks", {}, 100, {{0, 0}, {99, 99}, {100, kNo}, {383, kNo}, {384, 384}, {583, 583},
                                        {584, kNo}, {1023, kNo}, {1024, 1024}, {2007, 2007}}},
        MapCase{"Bad50", {50}, 100, {{49, 49}, {50, 51}, {99, 100}, {384, 384}}},
        // Block 200 lies in partition 0's padding and shifts nothing.
        MapCase{"BadInPaddingAnd400", {200, 400}, 100, {{99, 99}, {384, 384}, {399, 399}, {400, 401}, {583, 584}}},
        MapCase{"Bad1030", {1030}, 100, {{1029, 1029}, {1030, 1031}, {2007, 2008}}}),
    [](const ::testing::TestParamInfo<MapCase>& i) { return std::string(i.param.name); });

// Page k of the coded system block, unit u, byte b (four-byte groups reversed).
Bytes Unit(const Bytes& page, u32 u) { return Slice(page, 528 * u, 528); }

TEST(SystemBlock, ListsOnTheDevice) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 2048;
  Rig r(g);
  r.PatternImage(1);
  r.Settings(Sizes(100, 200, 300));
  Bad bad;
  bad[1] = {50};
  bad[2] = {200, 400};
  ASSERT_NE(r.Up(kId, bad), nullptr);
  r.drv.Program(0, 1);
  // Page 0: the version text, four characters a group reversed, and the counts 3, 13, 11.
  const Bytes p0 = r.drv.Device().Page(0, 0, 0);
  EXPECT_EQ(Slice(p0, 0, 20), Hex("46 56 41 54 59 53 5F 53 41 46 5F 53 30 31 5F 54 FF 00 53 30"));
  EXPECT_EQ(Slice(p0, 528, 12), Hex("00 00 00 03 00 00 00 0D 00 00 00 0B"));
  // Partition records (system block byte 528 on): 0x00010001, first block x 16, blocks x 16.
  EXPECT_EQ(Slice(p0, 544, 12), Hex("00 01 00 01 00 00 00 10 00 00 17 F0"));
  EXPECT_EQ(Slice(p0, 544 + 164, 12), Hex("00 01 00 01 00 00 18 00 00 00 28 00"));
  // Page 1, unit 1: partition 0's list.
  const Bytes none = Unit(r.drv.Device().Page(0, 0, 1), 1);
  EXPECT_EQ(Slice(none, 0, 12), Hex("46 56 41 54 30 53 31 53 00 00 00 00"));
  const Bytes one = Unit(r.drv.Device().Page(1, 0, 1), 1);
  EXPECT_EQ(Slice(one, 8, 8), Hex("00 00 00 01 00 00 03 20"));
  // Page 2, unit 1: partition 1's list; block 200 (padding) is recorded nowhere.
  EXPECT_EQ(Slice(Unit(r.drv.Device().Page(2, 0, 1), 1), 8, 4), Hex("00 00 00 00"));
  EXPECT_EQ(Slice(Unit(r.drv.Device().Page(2, 0, 2), 1), 8, 8), Hex("00 00 00 01 00 00 19 00"));
  // Every served page is a full raw page, 0xFF past its 2112 coded bytes; pages 8 on are the image.
  for (u32 k = 0; k < 8; ++k) {
    const Bytes p = r.drv.Device().Page(3, 0, k);
    EXPECT_EQ(Slice(p, 2112, 4320 - 2112), Bytes(4320 - 2112, 0xFF)) << "page " << k;
  }
  EXPECT_EQ(r.drv.Device().Page(3, 0, 8), r.drv.ImagePage(0, 8));
  EXPECT_EQ(r.drv.Verify(0, 1), 0u);
}

TEST(SystemBlock, MarkBytesOfTheFirstTwoPagesStayErased) {
  Rig r;
  r.PatternImage(1);
  r.Settings(Sizes(10, 10, 10));
  ASSERT_NE(r.Up(kId, {}), nullptr);
  r.drv.Program(0, 1);
  // Page bytes 2048..2051 sit in unit 3's data; pages 0 and 1 keep them 0xFF.
  for (u32 k = 0; k < 2; ++k) EXPECT_EQ(Slice(r.drv.Device().Page(0, 0, k), 2048, 4), Bytes(4, 0xFF)) << k;
}

TEST(SystemBlock, NoPagesBeforeASystemBlockExists) {
  Rig r;
  r.PatternImage(1);
  ASSERT_NE(r.drv.Construct(kId), nullptr);
  r.drv.Initialize();
  Bytes img = r.host.Image();
  ImagePageInfo w{};
  w.beg_data_p = img.data();
  w.end_data_p = img.data() + img.size() - 1;
  w.num_sectors = 1;
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
  unsigned char* data[4];
  for (u32 k = 0; k < 8; ++k) {
    r.drv.Scheme()->PageDataGet(0, k, mode, data, w);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(data[i], nullptr);
  }
}

TEST(SystemBlock, SettingErrors) {
  {
    Rig r;
    r.Settings(Sizes(385, 200, 300));
    ASSERT_NE(r.Up(kId, {}), nullptr);
    EXPECT_TRUE(ErrorText(r, 553, "Too many bytes in Boot and DMSS Code"));
  }
  {
    Rig r;
    r.Settings(Sizes(10, 641, 1024));
    ASSERT_NE(r.Up(kId, {}), nullptr);
    EXPECT_TRUE(ErrorText(r, 553, "Data 1 Size too large"));
    EXPECT_TRUE(ErrorText(r, 553, "Data 2 Size too large"));
  }
  {
    // An absent size is reported and counts as 0: its padding is deselected.
    Rig r;
    r.Settings({std::string(kBoot) + "10", std::string(kData1) + "20"});
    ASSERT_NE(r.Up(kId, {}), nullptr);
    EXPECT_TRUE(ErrorText(r, 553, "Missing parameter: Quindel_Skip: Data 2 Size (in blocks)"));
    const auto off = r.host.OffCalls();
    EXPECT_EQ(off.size(), (384u - 10) + (1024u - 404) + (2047u - 1024));
    EXPECT_EQ(off.front(), 10u);
    EXPECT_EQ(off.back(), 2046u);
    EXPECT_EQ(r.host.trace.back().sector, tracehost::kUpdate);
    EXPECT_EQ(r.host.trace[r.host.trace.size() - 2].sector, 0u);
    EXPECT_TRUE(r.host.trace[r.host.trace.size() - 2].on);
  }
}

TEST(SystemBlock, PartitionRunningIntoTheNextFailsTheSocket) {
  Rig r;
  r.Settings(Sizes(384, 640, 100));
  Bad bad;
  bad[1] = {10};
  bad[2] = {500};
  int notify = 0;
  ASSERT_NE(r.Up(kId, bad, &notify), nullptr);
  EXPECT_EQ(notify, 0);
  EXPECT_TRUE(ErrorText(r, 553, "Device Block in block map exceeds device FS start."));
  EXPECT_EQ(r.Failed(), 2 | 4);
  EXPECT_TRUE(r.host.EventLogContains("Device Block in block map exceeds device FS start."));
  // With every socket gone the host is told so.
  Rig all;
  all.Settings(Sizes(384, 0, 0));
  Bad every;
  for (auto& b : every) b = {7};
  ASSERT_NE(all.Up(kId, every, &notify), nullptr);
  EXPECT_EQ(all.Failed(), 0xF);
  EXPECT_EQ(notify, 1);
}

TEST(SystemBlock, ListLongerThanItsAreaFailsTheSocket) {
  // A partition's list holds 507 entries before its tail text.
  Geometry g = Geometry::MT29C4G48();
  g.blk_bad_max = 700;
  Rig r(g);
  r.Settings(Sizes(10, 10, 10));
  Bad bad;
  bad[3] = Blocks(1100, 508);
  bad[1] = Blocks(1100, 507);
  ASSERT_NE(r.Up(kId, bad), nullptr);
  EXPECT_EQ(r.Failed(), 8);
  EXPECT_TRUE(r.host.EventLogContains("To many bad blocks on Skt1, need:509 blocks"));
}

TEST(SystemBlock, BaseCheckResultIsPassedBack) {
  Rig r;
  r.Settings(Sizes(10, 10, 10));
  Bad bad;
  for (auto& b : bad) b = {0};
  int notify = 0;
  ASSERT_NE(r.Up(kId, bad, &notify), nullptr);
  EXPECT_EQ(notify, 1);
  EXPECT_EQ(r.Failed(), 0xF);
}

}  // namespace
