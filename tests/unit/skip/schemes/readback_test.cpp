// Read-back scheme: settings to read range, the mark-code list, null pages for
// blocks bad on any socket, and what a read job brings into the image.
#include <gtest/gtest.h>

#include "Rig.h"
#include "bbm/skip/BBMgr_ReadBack.h"

using namespace schemekit;
using namespace schemerig;

namespace {

struct RangeCase {
  const char* name;
  std::vector<std::string> settings;
  u32 img_blocks;
  u32 from, total, count;
  std::vector<std::string> log;
};

class ReadRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ReadRange, SettingsToRange) {
  const RangeCase& c = GetParam();
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = c.img_blocks;
  Rig r(g);
  r.Settings(c.settings);
  ASSERT_NE(r.drv.Construct(0x8C), nullptr);
  r.drv.Initialize();
  auto* s = static_cast<BBMgr_ReadBack*>(r.drv.Scheme());
  EXPECT_EQ(s->m_read_from, c.from);
  EXPECT_EQ(s->m_read_total, c.total);
  EXPECT_EQ(s->NumBlocksProgGet(), c.count);
  EXPECT_EQ(s->NumBlocksReadGet(), c.count);
  for (const auto& l : c.log) EXPECT_TRUE(r.host.EventLogContains(l)) << l;
  EXPECT_TRUE(r.host.Errors().empty());
}

const char kMove[] = "BBM RB: Move Read Blocks=1";
std::string From(u32 v) { return "BBM RB: Read Chip Blocks From=" + std::to_string(v); }
std::string Total(u32 v) { return "BBM RB: Total Read Blocks=" + std::to_string(v); }

INSTANTIATE_TEST_SUITE_P(
    Settings, ReadRange,
    ::testing::Values(
        RangeCase{"none", {}, 2048, 0, 2048, 2048,
                  {"Only blocks #0th ~ #2047th of the chip will be read and other location of the image file is "
                   "meaningless\n",
                   "#0th ~ #2047th blocks of the chip will located at the same location of the image file.\n"}},
        RangeCase{"moved_100_50", {kMove, From(100), Total(50)}, 2048, 100, 50, 50,
                  {"#100th ~ #149th blocks of the chip will located from 0th ~ #49th blocks of the image file.\n"}},
        RangeCase{"in_place_100_50", {From(100), Total(50)}, 2048, 100, 50, 2048,
                  {"Only blocks #100th ~ #149th of the chip"}},
        RangeCase{"in_place_total_too_large", {From(100), Total(2000)}, 2048, 100, 1948, 2048, {}},
        RangeCase{"in_place_from_beyond_default_total", {From(600)}, 500, 0, 500, 500, {}},
        RangeCase{"moved_from_device_end_falls_back", {kMove, From(2048), Total(10)}, 2048, 0, 10, 10, {}},
        RangeCase{"moved_total_0", {kMove, From(100), Total(0)}, 2048, 100, 1948, 1948, {}},
        RangeCase{"moved_total_0_small_image", {kMove, From(100), Total(0)}, 1000, 100, 1000, 1000, {}},
        RangeCase{"moved_total_over_image", {kMove, From(100), Total(1200)}, 1000, 100, 1000, 1000, {}},
        // Without a total the default must not reach past the device end.
        RangeCase{"moved_without_total", {kMove, From(100)}, 2048, 100, 1948, 1948,
                  {"#100th ~ #2047th blocks of the chip will located from 0th ~ #1947th blocks of the image file.\n"}},
        RangeCase{"moved_without_total_small_image", {kMove, From(100)}, 1000, 100, 1000, 1000, {}}),
    [](const ::testing::TestParamInfo<RangeCase>& i) { return std::string(i.param.name); });

TEST(ReadBack, NoticesAndReadBadBlocksText) {
  Rig r;
  r.Settings({"BBM RB: Read Bad Blocks=1"});
  ASSERT_NE(r.drv.Construct(0x8C), nullptr);
  r.host.ClearRecords();
  r.drv.Initialize();
  const auto& log = r.host.EventLog();
  ASSERT_GE(log.size(), 7u);
  EXPECT_EQ(log[0], "BBMgr_ReadBack::Initialize()\n");
  EXPECT_EQ(log[1], "\n" + std::string(58, '!') + "\n");
  EXPECT_EQ(log[6], std::string(58, '!') + "\n\n");
  EXPECT_TRUE(r.host.EventLogContains("___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n"));
  EXPECT_TRUE(r.host.EventLogContains("___2nd, Verify may have errors because of the error-bits;\n\n"));
  EXPECT_EQ(log.back(),
            "\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over range!\n");
}

// ---- mark-code list -------------------------------------------------------------

struct MarkCase {
  const char* name;
  std::vector<std::string> settings;
  bool list;
  std::string error;
};

class ReadBackMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ReadBackMark, List) {
  const MarkCase& c = GetParam();
  Rig r;
  r.Settings(c.settings);
  ASSERT_NE(r.drv.Construct(0x8C), nullptr);
  r.drv.Initialize();
  r.drv.Initialize();  // a new list replaces the old one
  BadBlockMgr* s = r.drv.Scheme();
  EXPECT_EQ(s->HasSpecialBBmark(), c.list);
  for (const auto& e : r.host.Errors()) EXPECT_EQ(e.file, "..\\BBMgr_ReadBack");
  if (c.list) {
    const u16* l = s->GetSpecialBBmark();
    for (u32 k = 0; k <= 224; ++k) EXPECT_EQ(l[k], k < 5 ? 0 : (k == 5 ? 4 : 15)) << "entry " << k;
    EXPECT_TRUE(r.host.EventLogContains("BB mark located at #5th of spare area, style is 0x4\n"));
  }
  const auto texts = r.host.ErrorTexts(553);
  std::vector<std::string> want;
  if (!c.error.empty()) want = {c.error, c.error};  // at each Initialize
  EXPECT_EQ(texts, want);
  r.drv.Destroy();
  EXPECT_EQ(r.host.LiveAllocations(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ReadBackMark,
    ::testing::Values(MarkCase{"style_4_at_5", {"BBM RB: BB Mark Style=4", "BBM RB: BB Mark Location=5"}, true, ""},
                      MarkCase{"location_at_spare_size", {"BBM RB: BB Mark Style=4", "BBM RB: BB Mark Location=224"},
                               false, "'BBM RB: BB Mark Location' has bad value"},
                      // The end code needs a spare word after the mark.
                      MarkCase{"location_on_the_last_spare_word",
                               {"BBM RB: BB Mark Style=4", "BBM RB: BB Mark Location=223"}, false,
                               "'BBM RB: BB Mark Location' has bad value"},
                      MarkCase{"location_all_ones",
                               {"BBM RB: BB Mark Style=4", "BBM RB: BB Mark Location=4294967295"}, false,
                               "'BBM RB: BB Mark Location' has bad value"},
                      MarkCase{"location_missing", {"BBM RB: BB Mark Style=4"}, false,
                               "'BBM RB: BB Mark Location' missed"},
                      MarkCase{"style_0", {"BBM RB: BB Mark Style=0", "BBM RB: BB Mark Location=5"}, false, ""}),
    [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

// The last position that leaves room for the end code: the scan finds the end
// on the last spare word.
TEST(ReadBackMark, MarkOnTheWordBeforeTheLastEndsTheListInsideTheSpareArea) {
  Rig r;
  r.Settings({"BBM RB: BB Mark Style=4", "BBM RB: BB Mark Location=222"});
  ASSERT_NE(r.drv.Construct(0x8C), nullptr);
  r.drv.Initialize();
  const u16* l = r.drv.Scheme()->GetSpecialBBmark();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l[222], 4);
  EXPECT_EQ(l[223], 15);
  EXPECT_TRUE(r.host.Errors().empty());
}

TEST(ReadBackMark, LaterInitializeWithoutStyleDropsTheList) {
  Rig r;
  r.Settings({"BBM RB: BB Mark Style=4", "BBM RB: BB Mark Location=5"});
  ASSERT_NE(r.drv.Construct(0x8C), nullptr);
  r.drv.Initialize();
  ASSERT_TRUE(r.drv.Scheme()->HasSpecialBBmark());
  r.host.ClearSetting("BBM RB: BB Mark Style");
  r.drv.Scheme()->Initialize();
  EXPECT_FALSE(r.drv.Scheme()->HasSpecialBBmark());
  EXPECT_EQ(r.host.LiveAllocations(), 0u);
}

// ---- read jobs -------------------------------------------------------------------

// Each chip block's pages carry the block number in every byte (+ the page).
void FillChip(Rig& r, u32 from, u32 n) {
  const Geometry& g = r.drv.Geo();
  for (int d = 0; d < 4; ++d)
    for (u32 b = from; b < from + n; ++b)
      for (u32 p = 0; p < 2; ++p) {
        const std::vector<u8> page(g.RawPageBytes(), static_cast<u8>(b + p));
        r.drv.Device().Program(d, b, p, page.data(), g.RawPageBytes());
      }
}

struct JobCase {
  const char* name;
  std::vector<std::string> settings;
  Bad bad;
  u32 first, count;                  // image blocks read
  std::vector<std::pair<u32, int>> expect;  // image block -> chip block in it (-1: left out)
};

class ReadJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(ReadJob, ImageBlocks) {
  const JobCase& c = GetParam();
  Rig r;
  r.Settings(c.settings);
  FillChip(r, 0, 200);
  int notify = -1;
  ASSERT_NE(r.Up(0x8C, c.bad, &notify), nullptr);
  EXPECT_EQ(notify, 0);
  EXPECT_TRUE(r.host.SocketFails().empty());
  const u32 bb = r.drv.Geo().BlockBytes(), raw = r.drv.Geo().RawPageBytes();
  for (int d = 0; d < 4; ++d) {
    const std::vector<u8> w = r.drv.Read(c.first, c.count, d, 0xEE);
    for (const auto& e : c.expect) {
      const size_t at = static_cast<size_t>(e.first - c.first) * bb;
      const u8 want0 = e.second < 0 ? 0xEE : static_cast<u8>(e.second);
      const u8 want1 = e.second < 0 ? 0xEE : static_cast<u8>(e.second + 1);
      EXPECT_EQ(w[at], want0) << "DUT" << d << " image block " << e.first;
      EXPECT_EQ(w[at + raw + 7], want1) << "DUT" << d << " image block " << e.first << " page 1";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, ReadJob,
    ::testing::Values(
        JobCase{"defaults_bad_on_one_socket_left_out_everywhere", {}, {{}, {}, {7}, {}}, 0, 10,
                {{0, 0}, {6, 6}, {7, -1}, {8, 8}}},
        JobCase{"moved_100_50", {kMove, From(100), Total(50)}, {{}, {120}, {}, {}}, 0, 60,
                {{0, 100}, {19, 119}, {20, -1}, {49, 149}, {50, -1}}},
        JobCase{"in_place_100_50", {From(100), Total(50)}, {}, 95, 60,
                {{99, -1}, {100, 100}, {149, 149}, {150, -1}}},
        JobCase{"read_bad_blocks", {"BBM RB: Read Bad Blocks=1"}, {{}, {}, {7}, {}}, 0, 10, {{7, 7}}},
        // Bad blocks neither fail a socket nor stop the read.
        JobCase{"many_bad_and_block_0", {}, {Blocks(0, 41), {}, {}, {}}, 40, 3, {{40, -1}, {41, 41}}}),
    [](const ::testing::TestParamInfo<JobCase>& i) { return std::string(i.param.name); });

TEST(ReadBack, PagesOutOfRangeAndBadAreNull) {
  Rig r;
  r.Settings({From(100), Total(50)});
  ASSERT_NE(r.Up(0x8C, {{}, {}, {}, {120}}), nullptr);
  const Geometry& g = r.drv.Geo();
  std::vector<u8> win(static_cast<size_t>(2) * g.BlockBytes());
  ImagePageInfo info{};
  info.beg_data_p = win.data();
  info.end_data_p = win.data() + win.size() - 1;
  info.beg_offset = 99 * g.BlockBytes();
  unsigned char* data = win.data();
  ConsoleClear();
  r.drv.Scheme()->PageDataGetRead(99, 0, data, info);
  EXPECT_EQ(data, nullptr);
  EXPECT_NE(ConsoleText().find("PageDataGetRead Block #99 over range A"), std::string::npos);
  r.drv.Scheme()->PageDataGetRead(100, 3, data, info);
  EXPECT_EQ(data, win.data() + g.BlockBytes() + 3 * g.RawPageBytes());
  // Program and verify follow the same rule on every socket.
  unsigned char* slots[4] = {};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_PER_DUT;
  r.drv.Scheme()->PageDataGet(100, 3, mode, slots, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_COMMON);
  for (unsigned char* p : slots) EXPECT_EQ(p, data);
  // Block 120 is bad on DUT 3: out on all.
  info.beg_offset = 120 * g.BlockBytes();
  ConsoleClear();
  r.drv.Scheme()->PageDataGet(120, 0, mode, slots, info);
  for (unsigned char* p : slots) EXPECT_EQ(p, nullptr);
  EXPECT_NE(ConsoleText().find("PageDataGetRead Bad block at dut #3, block #120"), std::string::npos);
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
}

TEST(ReadBack, PageOutsideTheWindowIsNotHandedOut) {
  Rig r;
  ASSERT_NE(r.Up(0x8C, {}), nullptr);
  const Geometry& g = r.drv.Geo();
  std::vector<u8> win(g.BlockBytes());
  ImagePageInfo info{};
  info.beg_data_p = win.data();
  info.end_data_p = win.data() + win.size() - 1;
  info.beg_offset = 5 * g.BlockBytes();
  for (u32 blk : {4u, 6u}) {
    unsigned char* data = win.data();
    r.drv.Scheme()->PageDataGetRead(blk, 0, data, info);
    EXPECT_EQ(data, nullptr) << "block " << blk;
  }
  EXPECT_EQ(r.host.ErrorsWith(40).size(), 2u);
  for (const auto& e : r.host.ErrorsWith(40)) EXPECT_EQ(e.file, "..\\BBMgr_ReadBack");
}

TEST(ReadBack, ProgramJobFollowsTheRange) {
  Rig r;
  r.Settings({kMove, From(100), Total(4)});
  r.PatternImage(6);
  ASSERT_NE(r.Up(0x8C, {{}, {102}, {}, {}}), nullptr);
  r.drv.Program();
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(r.drv.Device().ProgrammedBlocks(d), (std::vector<u32>{100, 101, 103})) << "DUT" << d;
    EXPECT_EQ(r.drv.Device().Page(d, 103, 4), r.drv.ImagePage(3, 4));
  }
  EXPECT_EQ(r.drv.Verify(), 0u);
}

}  // namespace
