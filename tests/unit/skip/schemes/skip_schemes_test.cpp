// Boot-area replacement, plain skip variants and zone skip schemes through the
// kit: per-socket maps, selections, limits, socket failures and errors.
#include <gtest/gtest.h>

#include <algorithm>

#include "TraceHost.h"
#include "bbm/skip/BBMgr_Skip_BBMark.h"
#include "bbm/skip/BBMgr_Durmaven_Nav_Skip.h"

using namespace schemekit;
using namespace tracehost;

namespace {

std::vector<u32> Blocks(u32 from, u32 n) {
  std::vector<u32> v;
  for (u32 i = 0; i < n; ++i) v.push_back(from + i);
  return v;
}

struct Case {
  const char* name;
  u32 id;
  std::vector<std::string> settings;
  std::vector<u32> bad[4];
  std::vector<std::pair<u32, std::vector<u32>>> maps;
  std::vector<std::string> log;  // lines expected in the event log
  u8 failed;
  std::vector<u32> error40;      // count of error 40 expected (one entry: the count)
};

class Schemes : public ::testing::TestWithParam<Case> {};

TEST_P(Schemes, MapsLimitsAndFailures) {
  const Case& c = GetParam();
  Rig r;
  for (const auto& s : c.settings) ASSERT_TRUE(r.host.SetSetting(s));
  ASSERT_NE(r.Up(c.id, c.bad), nullptr);
  for (const auto& m : c.maps) EXPECT_EQ(r.Map(m.first), m.second) << "logical " << m.first;
  for (const auto& line : c.log) EXPECT_TRUE(r.host.EventLogContains(line)) << line;
  EXPECT_EQ(r.Failed(), c.failed);
  if (!c.error40.empty()) {
    EXPECT_EQ(r.host.ErrorsWith(40).size(), c.error40[0]);
  }
}

std::string Name(const ::testing::TestParamInfo<Case>& i) { return i.param.name; }

// ---- boot-area replacement (B 256, R 16 on this device) ------------------------

INSTANTIATE_TEST_SUITE_P(
    BootArea, Schemes,
    ::testing::Values(
        Case{"bad_3_5", 0x7F, {}, {{3, 5}, {}, {}, {}},
             {{2, {2, 2, 2, 2}}, {3, {255, 3, 3, 3}}, {5, {254, 5, 5, 5}}, {239, {239, 239, 239, 239}}}, {}, 0, {0}},
        Case{"bad_3_255", 0x7F, {}, {{3, 255}, {}, {}, {}}, {{3, {254, 3, 3, 3}}}, {}, 0, {0}},
        Case{"bad_3_5_254_255", 0xA9, {}, {{}, {3, 5, 254, 255}, {}, {}}, {{3, {3, 253, 3, 3}}, {5, {5, 252, 5, 5}}}, {},
             0, {0}},
        Case{"seventeen_bad_over_the_reserve", 0x7F, {}, {{}, {}, Blocks(1, 17), {}}, {{1, {1, 1, 255, 1}}},
             {"Too many bad blocks in SKT2 (17 bad blks)"}, 0x4, {}},
        // Within a user limit above the reserve the limit check passes, but 17 bad
        // blocks inside the area always outnumber its good reserve blocks: the
        // socket fails instead of programming two blocks onto one.
        Case{"seventeen_bad_within_a_config_limit_of_20", 0xA9, {"# of Allowable Bad Blocks in Boot Area=20"},
             {{}, {}, {}, Blocks(230, 17)}, {{230, {230, 230, 230, 255}}, {239, {239, 239, 239, kNo}}}, {}, 0x8, {1}},
        Case{"config_overlap_fails_the_socket", 0xA9, {"# of Allowable Bad Blocks in Boot Area=30"},
             {{}, Blocks(200, 20), {}, {}}, {{200, {200, 255, 200, 200}}, {215, {215, 240, 215, 215}}, {216, {216, kNo, 216, 216}}}, {}, 0x2, {1}},
        Case{"config_limit_counts_the_boot_area_only", 0xA9, {}, {Blocks(1000, 20), {}, {}, {}},
             {{5, {5, 5, 5, 5}}}, {}, 0, {0}},
        Case{"config_limit_default_is_the_reserve", 0xA9, {}, {Blocks(100, 17), {}, {}, {}}, {},
             {"Too many bad blocks in Boot Storage Area of SKT4 (17 bad blks)"}, 0x1, {}}),
    Name);

TEST(BootArea, SelectsTheDataPartOnlyAndProgramsIt) {
  Rig r;
  const Geometry& g = r.drv.Geo();
  std::vector<u8> img(static_cast<size_t>(6) * g.BlockBytes());
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i * 13 + 1);
  r.host.SetImage(img);
  ASSERT_NE(r.Up(0x7F, {{3, 5}, {}, {}, {}}), nullptr);
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 240u);
  EXPECT_EQ(r.host.OffCalls(), Blocks(240, 2048 - 240));
  EXPECT_EQ(r.host.Updates(), 0u);
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  EXPECT_EQ(r.drv.Device().ProgrammedBlocks(0), (std::vector<u32>{0, 1, 2, 4, 254, 255}));
  EXPECT_EQ(r.drv.Device().Page(0, 255, 7), r.drv.ImagePage(3, 7));
  EXPECT_EQ(r.drv.Device().Page(0, 254, 0), r.drv.ImagePage(5, 0));
}

TEST(BootArea, UnknownGeometryHasNoBootArea) {
  Rig r(Geometry{2048, 64, 1024, 32, 8, 2048, 40});
  ASSERT_NE(r.drv.Construct(0xA9), nullptr);
  const auto errs = r.host.ErrorsWith(40);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0].text, "Device with these parameters is not found in table");
  EXPECT_EQ(errs[0].file, "..\\BBMgr_YOR_No_Map_Config");
  r.drv.Initialize();
  r.drv.PowerUp();
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 0u);
  EXPECT_EQ(r.host.OffCalls(), Blocks(0, 2048));
}

// ---- plain skip variants: one table over the eight identifiers ---------------

struct Variant {
  const char* name;
  u32 id;
  u32 prog_blocks;           // for a 2048-block image
  std::vector<u32> bad0;     // DUT 0's bad blocks
  u32 logical;
  u32 phys0;                 // its block on DUT 0
  int ecc1;                  // on-chip correction answer for logical 1
  bool special;              // reports a special-mark list
  u8 failed;
};

class PlainSkip : public ::testing::TestWithParam<Variant> {};

TEST_P(PlainSkip, SkipsBadBlocksLikeThePlainScheme) {
  const Variant& v = GetParam();
  Rig r;
  // The mark-list scheme requires its offset setting.
  if (v.id == 0x3C) {
    ASSERT_TRUE(r.host.SetSetting("Bad Block Marker Offset=0"));
  }
  ASSERT_NE(r.Up(v.id, {v.bad0, {}, {}, {}}), nullptr);
  BadBlockMgr* s = r.drv.Scheme();
  EXPECT_EQ(s->NumBlocksProgGet(), v.prog_blocks);
  EXPECT_EQ(s->NumBlocksReadGet(), v.prog_blocks);
  EXPECT_EQ(r.Map(v.logical), (std::vector<u32>{v.phys0, v.logical, v.logical, v.logical}));
  EXPECT_EQ(s->QueryExpOnChipECCState(0), 0);
  EXPECT_EQ(s->QueryExpOnChipECCState(1), v.ecc1);
  EXPECT_EQ(s->HasSpecialBBmark(), v.special);
  EXPECT_EQ(r.Failed(), v.failed);
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Skip, PlainSkip,
    ::testing::Values(Variant{"BCH24EC", 0xFB, 2008, {3, 4}, 3, 5, 0, false, 0},
                      Variant{"Oskary", 0x17, 2008, {3, 4}, 3, 5, 0, false, 0},
                      Variant{"ReedSolomon_one_more", 0xF2, 2009, {3, 4}, 3, 5, 0, false, 0},
                      Variant{"Segger", 0x13D, 2008, {3, 4}, 3, 5, 15, false, 0},
                      Variant{"Block0Only", 0xD1, 2048, {3, 4}, 3, 5, 0, false, 0},
                      Variant{"PrivateArea", 0x6B, 33, {3, 4}, 3, 5, 0, false, 0},
                      Variant{"BBMark", 0x3C, 2008, {3, 4}, 3, 5, 0, true, 0},
                      Variant{"Durmaven", 0x96, 2008, {3, 4}, 3, 5, 0, true, 0},
                      Variant{"block_0_bad_fails", 0x17, 2008, {0, 5}, 4, 6, 0, false, 0x1}),
    [](const ::testing::TestParamInfo<Variant>& i) { return std::string(i.param.name); });

// A translation that runs off the device end raises error 40 under the
// scheme's own file text, the text its registration gives.
TEST(PlainSkip, WalkPastTheDeviceReportsUnderTheSchemesOwnFile) {
  for (u32 id : {0x1u, 0x6u, 0xFBu, 0x17u, 0xF2u, 0x13Du, 0xD1u, 0x6Bu, 0x3Cu, 0x96u, 0xFEu, 0xE4u, 0x62u, 0x8Au, 0x8Bu,
                 0xB0u, 0xBAu}) {
    SCOPED_TRACE(id);
    BadBlockMgr::BBQueryFunc fn = nullptr;
    ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(static_cast<int>(id), &fn));
    void* file = nullptr;
    ASSERT_TRUE(fn(BadBlockMgr::BB_QUERY_FILE_NAME, &file));
    Rig r;
    ASSERT_NE(r.Up(id, {{3}, {}, {}, {}}), nullptr);
    u32 phys[4];
    r.drv.Scheme()->BlockNumTranslate(2047, phys);
    EXPECT_EQ(phys[0], 2048u);  // kept as walked
    const auto errors = r.host.ErrorsWith(40);
    ASSERT_FALSE(errors.empty());
    for (const auto& e : errors) EXPECT_EQ(e.file, static_cast<const char*>(file));
  }
}

TEST(PlainSkip, OneMoreBlockFailsASocketWhoseLastBlockWouldLeaveTheDevice) {
  Rig r;
  ASSERT_NE(r.Up(0xF2, {Blocks(100, 39), Blocks(100, 40), {}, {}}), nullptr);
  EXPECT_EQ(r.Failed(), 0x2);
  EXPECT_TRUE(r.host.EventLogContains("To many bad blocks on Skt3, need:41 blocks"));
  EXPECT_EQ(r.Map(2008)[0], 2047u);
}

TEST(PlainSkip, Block0OnlySelectsBlock0AloneAndProgramsItOnTheFirstGoodBlock) {
  Rig r;
  r.host.SetImage(std::vector<u8>(static_cast<size_t>(2) * r.drv.Geo().BlockBytes(), 0x3C));
  ASSERT_NE(r.Up(0xD1, {{}, {2047}, {}, {}}), nullptr);
  std::vector<SelectCall> want{{0, true}};
  for (u32 b = 1; b < 2048; ++b) want.push_back({b, false});
  want.push_back({kUpdate, false});
  EXPECT_EQ(r.host.trace, want);
  r.drv.Program();
  for (int d = 0; d < 4; ++d) EXPECT_EQ(r.drv.Device().ProgrammedBlocks(d), std::vector<u32>{0}) << d;
}

TEST(PlainSkip, PrivateAreaChecksItsSetting) {
  Rig r;
  ASSERT_TRUE(r.host.SetSetting("Blocks of Private Area=2009"));
  ASSERT_NE(r.Up(0x6B, {{}, {}, {}, {}}), nullptr);
  std::vector<std::string> texts;
  for (const auto& e : r.host.ErrorsWith(553)) texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Only Large page devices supportted by this BBM now",
                                             "the value of 'Blocks of Private Area' is over range!"}));
  Rig q;
  ASSERT_NE(q.Up(0x6B, {{}, {}, {}, {}}), nullptr);
  EXPECT_TRUE(q.host.HasError(553));
  EXPECT_EQ(q.host.ErrorsWith(553).back().text, "Missed Special Feature 'Blocks of Private Area'");
  EXPECT_EQ(q.drv.Scheme()->NumBlocksProgGet(), 33u);
}

struct MarkCase {
  const char* name;
  u32 id;
  Geometry geo;
  std::vector<std::string> settings;
  std::vector<std::pair<u32, u16>> codes;  // non-zero entries
  u32 entries;
  std::string error;
};

class SkipMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SkipMarks, BuildsTheList) {
  const MarkCase& c = GetParam();
  Rig r(c.geo);
  for (const auto& s : c.settings) ASSERT_TRUE(r.host.SetSetting(s));
  ASSERT_NE(r.drv.Construct(c.id), nullptr);
  r.drv.Initialize();
  const u16* list = r.drv.Scheme()->GetSpecialBBmark();
  ASSERT_NE(list, nullptr);
  std::vector<std::pair<u32, u16>> got;
  for (u32 k = 0; k < c.entries; ++k)
    if (list[k]) got.push_back({k, list[k]});
  EXPECT_EQ(got, c.codes);
  std::vector<std::string> errs;
  for (const auto& e : r.host.ErrorsWith(553)) errs.push_back(e.text);
  EXPECT_EQ(errs, c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
}

const Geometry kDev = Geometry::MT29C4G48();
const Geometry kWide{2048, 64, 4096, 224, 16, 2048, 40};

INSTANTIATE_TEST_SUITE_P(
    Skip, SkipMarks,
    ::testing::Values(
        MarkCase{"bbmark_offset_21", 0x3C, kDev, {"Bad Block Marker Offset=21"}, {{0, 3}, {5, 3}, {21, 3}, {31, 15}}, 32, ""},
        MarkCase{"bbmark_16bit_masks_1_offset_2", 0x3C, kWide, {"Bad Block Marker Offset=2", "Bad Block Mark Masks=1"},
                 {{0, 3}, {5, 3}, {31, 15}}, 32, ""},
        MarkCase{"bbmark_offset_31_ends_as_end", 0x3C, kDev, {"Bad Block Marker Offset=31"}, {{0, 3}, {5, 3}, {31, 15}}, 32, ""},
        MarkCase{"bbmark_offset_32_refused", 0x3C, kDev, {"Bad Block Marker Offset=32"}, {{0, 3}, {5, 3}, {31, 15}}, 32,
                 "Parameter out of range: Bad Block Marker Offset "},
        MarkCase{"bbmark_offset_missing", 0x3C, kDev, {}, {{0, 3}, {5, 3}, {31, 15}}, 32,
                 "Missing parameter: Bad Block Marker Offset"},
        MarkCase{"durmaven_spare_byte_5", 0x96, kDev, {}, {{5, 3}, {63, 15}}, 64, ""},
        MarkCase{"durmaven_16bit_refused", 0x96, kWide, {}, {{63, 15}}, 64,
                 "device data width specified niether 16 nor 8!?"}),
    [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

TEST(SkipMarks, ASecondInitializeKeepsTheFirstList) {
  Rig r;
  ASSERT_TRUE(r.host.SetSetting("Bad Block Marker Offset=21"));
  ASSERT_NE(r.drv.Construct(0x3C), nullptr);
  r.drv.Initialize();
  const u16* first = r.drv.Scheme()->GetSpecialBBmark();
  ASSERT_TRUE(r.host.SetSetting("Bad Block Marker Offset=22"));
  r.drv.Scheme()->Initialize();
  EXPECT_EQ(r.drv.Scheme()->GetSpecialBBmark(), first);
  EXPECT_EQ(first[21], 3);
  EXPECT_EQ(first[22], 0);
}

// ---- zone skip -------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    Zones, Schemes,
    ::testing::Values(
        Case{"v1_no_bad", 0x15, {}, {},
             {{0, {0, 0, 0, 0}}, {1000, {1000, 1000, 1000, 1000}}, {1001, {1024, 1024, 1024, 1024}},
              {2000, {2023, 2023, 2023, 2023}}}, {}, 0, {0}},
        Case{"v2_no_bad", 0x36, {}, {},
             {{999, {999, 999, 999, 999}}, {1000, {1024, 1024, 1024, 1024}}, {1999, {2023, 2023, 2023, 2023}}}, {}, 0,
             {0}},
        Case{"v1_bad_5_1030", 0x15, {}, {{5, 1030}, {}, {}, {}},
             {{4, {4, 4, 4, 4}}, {5, {6, 5, 5, 5}}, {1001, {1024, 1024, 1024, 1024}}, {1006, {1029, 1029, 1029, 1029}},
              {1007, {1031, 1030, 1030, 1030}}}, {}, 0, {0}},
        Case{"v1_bad_1023_stays_in_zone_0", 0x15, {}, {{}, {1023}, {}, {}},
             {{1000, {1000, 1000, 1000, 1000}}, {1001, {1024, 1024, 1024, 1024}}}, {}, 0, {0}},
        Case{"v1_22_in_zone_1_pass", 0x15, {}, {Blocks(1024, 22), {}, {}, {}}, {{1001, {1046, 1024, 1024, 1024}}}, {}, 0, {0}},
        Case{"v1_23_in_zone_1_fail", 0x15, {}, {Blocks(1024, 23), {}, {}, {}}, {},
             {"Too many bad blocks in DUT1 (Zone 1: 23 blks)"}, 0x1, {}},
        Case{"v1_23_in_zone_0_fail_on_dut3", 0x15, {}, {{}, {}, {}, Blocks(500, 23)}, {},
             {"Too many bad blocks in DUT4 (Zone 0: 23 blks)"}, 0x8, {}},
        Case{"v2_24_in_a_zone_pass", 0x36, {}, {{}, Blocks(1024, 24), {}, {}}, {{1999, {2023, 2047, 2023, 2023}}}, {}, 0, {0}},
        // 25 would put two logical blocks on one physical block at the zone boundary.
        Case{"v2_25_in_a_zone_fail", 0x36, {}, {{}, {}, Blocks(100, 25), {}}, {},
             {"Too many bad blocks in DUT3 (Zone 0: 25 blks)"}, 0x4, {}}),
    Name);

TEST(Zones, ProgramCountsAndSettingChecks) {
  Rig r;
  ASSERT_TRUE(r.host.SetSetting("Bad Block Marker Offset=1"));
  ASSERT_NE(r.Up(0x15, {{}, {}, {}, {}}), nullptr);
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 2001u);
  EXPECT_EQ(r.drv.MarkOffset(), 0u);
  ASSERT_EQ(r.host.ErrorsWith(553).size(), 1u);
  EXPECT_EQ(r.host.ErrorsWith(553)[0].text, "Invalid setting for \"BB Marker Offset\"");

  Rig two;
  ASSERT_NE(two.Up(0x36, {{}, {}, {}, {}}), nullptr);
  EXPECT_EQ(two.drv.Scheme()->NumBlocksProgGet(), 2000u);

  Rig small(Geometry{1000, 64, 2048, 64, 8, 1000, 20});
  ASSERT_TRUE(small.host.SetSetting("Bad Block Marker Offset=1"));
  ASSERT_NE(small.drv.Construct(0x15), nullptr);
  small.drv.Initialize();
  EXPECT_EQ(small.drv.MarkOffset(), 53u);
  EXPECT_EQ(small.host.ErrorsWith(553).back().text,
            "Device does not contain the correct number of blocks for this method");
}

}  // namespace
