// Protected-area skip schemes: bad blocks in the protected range fail the
// socket as they are reported, block 0 kept in place, the mark-code lists.
#include <gtest/gtest.h>

#include <algorithm>

#include "Rig.h"

using namespace schemekit;
using namespace schemerig;

namespace {

constexpr u32 kNo = BadBlockMgr::kNoBlock;

struct Fail {
  u8 mask;
  u32 address;
  u16 data;
  bool operator==(const Fail& o) const { return mask == o.mask && address == o.address && data == o.data; }
};
std::ostream& operator<<(std::ostream& os, const Fail& f) {
  return os << "{mask " << int(f.mask) << ", addr " << f.address << ", data " << f.data << "}";
}

struct Case {
  const char* name;
  u32 id;
  std::vector<std::string> settings;
  Bad bad;
  std::vector<Fail> fails;                          // in report order
  std::vector<std::vector<u32>> listed;             // per DUT
  std::vector<std::pair<u32, std::vector<u32>>> maps;
  std::vector<std::string> log;
  std::vector<std::string> errors553;               // texts expected among the 553 errors
};

class Protected : public ::testing::TestWithParam<Case> {};

TEST_P(Protected, ReportsListsAndMaps) {
  const Case& c = GetParam();
  Rig r;
  r.Settings(c.settings);
  ASSERT_NE(r.Up(c.id, c.bad), nullptr);
  std::vector<Fail> fails;
  for (const auto& f : r.host.SocketFails()) fails.push_back({f.dut_mask, f.address, f.data});
  EXPECT_EQ(fails, c.fails);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(r.Listed(d), c.listed[d]) << "DUT" << d;
  for (const auto& m : c.maps) EXPECT_EQ(r.Map(m.first), m.second) << "logical " << m.first;
  for (const auto& l : c.log) EXPECT_TRUE(r.host.EventLogContains(l)) << l;
  const auto texts = r.host.ErrorTexts(553);
  for (const auto& e : c.errors553) EXPECT_NE(std::find(texts.begin(), texts.end(), e), texts.end()) << e;
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
}

std::string Name(const ::testing::TestParamInfo<Case>& i) { return i.param.name; }

const char kRgbStart[] = "Required good block area: Start block";
const char kRgbSize[] = "Required good block area: Number of blocks";

INSTANTIATE_TEST_SUITE_P(
    Schemes, Protected,
    ::testing::Values(
        Case{"ralvenor_block_9_fails_block_10_listed", 0x58, {}, {{}, {10}, {9}, {}},
             {{0x4, 9 * 4096 + 2048, 0}}, {{}, {10}, {}, {}},
             {{9, {9, 9, 9, 9}}, {10, {10, 11, 10, 10}}}, {}, {}},
        Case{"ralvenor_block_0_on_two_sockets", 0x58, {}, {{0}, {}, {}, {0}},
             {{0x1, 2048, 0}, {0x8, 2048, 0}}, {{}, {}, {}, {}}, {}, {}, {}},
        Case{"rgb_100_to_119", 0x5E, {std::string(kRgbStart) + "=100", std::string(kRgbSize) + "=20"},
             {{100}, {119}, {99}, {120}},
             {{0x1, 100 * 4096 + 2048, 0}, {0x2, 119 * 4096 + 2048, 0}}, {{}, {}, {99}, {120}},
             {{99, {99, 99, 100, 99}}, {120, {120, 120, 121, 121}}}, {}, {}},
        // Without the start setting the range starts at 0.
        Case{"rgb_without_start", 0x5E, {std::string(kRgbSize) + "=5"}, {{}, {4}, {5}, {}},
             {{0x2, 4 * 4096 + 2048, 0}}, {{}, {}, {5}, {}}, {}, {},
             {"Missed Special Feature 'Required good block area: Start block'"}},
        Case{"rgb_without_size_protects_nothing", 0x5E, {std::string(kRgbStart) + "=3"}, {{}, {4}, {}, {}},
             {}, {{}, {4}, {}, {}}, {}, {},
             {"Missed Special Feature 'Required good block area: Number of blocks'"}},
        // Logical block 0 stays in physical block 0; the walk counts block 0.
        Case{"check_image_ecc_block_0_bad", 0xFE, {}, {{}, {0}, {}, {}}, {}, {{}, {0}, {}, {}},
             {{0, {0, 0, 0, 0}}, {1, {1, 2, 1, 1}}, {2, {2, 3, 2, 2}}}, {}, {}},
        // Block 0 bad inside the required-good area is passed over; block 2 is not.
        Case{"check_image_ecc_required_good_area", 0xFE, {std::string(kRgbStart) + "=0", std::string(kRgbSize) + "=3"},
             {{0}, {2}, {3}, {}}, {{0x2, 0, 1}}, {{0}, {2}, {3}, {}}, {}, {"Bad block in Required good block area on Skt3"},
             {}},
        Case{"check_image_ecc_too_many", 0xFE, {}, {Blocks(0, 41), {}, {}, {}}, {{0x1, 0, 1}},
             {Blocks(0, 40), {}, {}, {}}, {}, {"To many bad blocks on Skt4, need:42 blocks"}, {}},
        Case{"omap_block_0_bad_fails", 0xE4, {}, {{}, {0}, {}, {}}, {{0x2, 0, 1}}, {{}, {0}, {}, {}},
             {{0, {0, 0, 0, 0}}, {1, {1, 2, 1, 1}}}, {"Block 0 is bad on Skt3"}, {}},
        Case{"omap_skips_later_blocks", 0xE4, {}, {{5}, {}, {}, {}}, {}, {{5}, {}, {}, {}},
             {{0, {0, 0, 0, 0}}, {5, {6, 5, 5, 5}}}, {}, {}}),
    Name);

TEST(Protected, EveryActiveSocketFailedAnswersOne) {
  Rig r;
  ASSERT_NE(r.drv.Construct(0x58), nullptr);
  r.drv.Initialize();
  r.host.AnswerSocketFails(0);  // the host: no socket left
  EXPECT_EQ(r.drv.Scheme()->ReportBadBlock(0xF, 3), 1);
  EXPECT_EQ(r.host.SocketFails().size(), 4u);
  r.host.AnswerSocketFails(1);
  EXPECT_EQ(r.drv.Scheme()->ReportBadBlock(0x1, 3), 0);
  EXPECT_EQ(r.drv.Scheme()->ReportBadBlock(0x1, 30), 0);  // outside: listed
  EXPECT_EQ(r.Listed(0), std::vector<u32>{30});
}

TEST(Protected, ReportBeforeInitialize) {
  Rig r;
  ASSERT_NE(r.drv.Construct(0x5E), nullptr);
  EXPECT_EQ(r.drv.Scheme()->ReportBadBlock(0x1, 0), 0);
  ASSERT_EQ(r.host.ErrorTexts(32), std::vector<std::string>{"not intialized"});
  EXPECT_TRUE(r.host.SocketFails().empty());
}

TEST(Protected, Block0TranslationNeverRaisesRangeError) {
  for (u32 id : {0xFEu, 0xE4u}) {
    Rig r;
    ASSERT_NE(r.Up(id, {Blocks(0, 45), Blocks(1, 45), {}, {}}), nullptr);
    EXPECT_EQ(r.Map(0), (std::vector<u32>{0, 0, 0, 0}));
    EXPECT_TRUE(r.host.ErrorsWith(40).empty());
    EXPECT_EQ(r.Map(2047), (std::vector<u32>{2087, 2087, 2047, 2047}));
    EXPECT_EQ(r.host.ErrorsWith(40).size(), 2u);
  }
}

TEST(Protected, CheckImageEccProgramsBlock0InPlaceAndErasesThroughTheScheme) {
  Rig r;
  r.PatternImage(3);
  ASSERT_NE(r.Up(0xFE, {{}, {0}, {}, {}}), nullptr);
  EXPECT_EQ(r.drv.Scheme()->NeedBBMStyleErase(), 1);
  r.drv.Program();
  EXPECT_EQ(r.drv.Device().ProgrammedBlocks(1), (std::vector<u32>{0, 2, 3}));
  EXPECT_EQ(r.drv.Device().ProgrammedBlocks(0), (std::vector<u32>{0, 1, 2}));
  EXPECT_EQ(r.drv.Device().Page(1, 2, 9), r.drv.ImagePage(1, 9));
  EXPECT_EQ(r.drv.Verify(), 0u);
}

// ---- mark-code lists ----------------------------------------------------------------

struct ListCase {
  const char* name;
  u32 id;
  Geometry geo;
  std::vector<std::pair<u32, u16>> codes;  // entries other than SKIP (the end included)
  bool large_page_error;
};

class MarkList : public ::testing::TestWithParam<ListCase> {};

TEST_P(MarkList, Entries) {
  const ListCase& c = GetParam();
  Rig r(c.geo);
  r.Settings({std::string(kRgbStart) + "=0", std::string(kRgbSize) + "=2"});
  ASSERT_NE(r.drv.Construct(c.id), nullptr);
  r.drv.Initialize();
  r.drv.Scheme()->Initialize();  // a second Initialize keeps the list
  BadBlockMgr* s = r.drv.Scheme();
  ASSERT_TRUE(s->HasSpecialBBmark());
  const u16* list = s->GetSpecialBBmark();
  const u32 words = c.geo.spare_bytes / c.geo.WordBytes();
  std::vector<std::pair<u32, u16>> got;
  for (u32 k = 0; k < words; ++k)
    if (list[k] != SPECIAL_BBMARK_SKIP) got.push_back({k, list[k]});
  EXPECT_EQ(got, c.codes);
  size_t large = 0;
  for (const auto& t : r.host.ErrorTexts(553)) large += t == "Only Large page devices supportted by this BBM now";
  EXPECT_EQ(large, c.large_page_error ? 2u : 0u);  // at every Initialize
  r.drv.Destroy();
  EXPECT_EQ(r.host.LiveAllocations(), 0u);
}

const Geometry kLarge = Geometry::SmallPage();                // 2048 + 64
const Geometry kLarge16{2048, 64, 2048, 64, 16, 2048, 40};    // 16-bit bus, 32 spare words
const Geometry kShortSpare{2048, 64, 2048, 32, 8, 2048, 40};  // 32 spare bytes

INSTANTIATE_TEST_SUITE_P(
    Lists, MarkList,
    ::testing::Values(
        ListCase{"ralvenor_this_device", 0x58, Geometry::MT29C4G48(),
                 {{5, 4}, {21, 4}, {37, 4}, {53, 4}, {223, 15}}, true},
        ListCase{"ralvenor_large_page", 0x58, kLarge, {{5, 4}, {21, 4}, {37, 4}, {53, 4}, {63, 15}}, false},
        // Entries beyond a short list are not written.
        ListCase{"ralvenor_short_spare", 0x58, kShortSpare, {{5, 4}, {21, 4}, {31, 15}}, true},
        ListCase{"ralvenor_16_bit", 0x58, kLarge16, {{0, 1}, {31, 15}}, true},
        ListCase{"rgb_this_device", 0x5E, Geometry::MT29C4G48(), {{5, 3}, {223, 15}}, true},
        ListCase{"rgb_large_page", 0x5E, kLarge, {{5, 3}, {63, 15}}, false},
        ListCase{"rgb_16_bit", 0x5E, kLarge16, {{0, 1}, {31, 15}}, true}),
    [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.name); });

}  // namespace
