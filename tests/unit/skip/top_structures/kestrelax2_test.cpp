// Region schemes with a management page and relocated address tables.
#include <gtest/gtest.h>

#include <cstring>

#include "Bench.h"
#include "bbm/skip/Kestrelax2Regions.h"
#include "bbm/skip/tools_calculate_ecc.h"

using namespace schemekit;
using namespace top_structures;

namespace {

// Four pages per block keep the whole-device image small; addresses are block x A.
Geometry Small() { return Geometry{2048, 4, 4096, 224, 8, 2048, 40}; }
constexpr u32 kA = 4 * 4096;

u32 Entry(const u8* page, u32 a) {
  const u32 at = a < 100 ? 10 + 4 * a : 128 + 4 * (a - 100);
  return bo::GetBE32(page + at);
}

Kestrelax2Regions* Up(Bench& b, u32 id, const Bad& bad, int* notify = nullptr) {
  b.host.SetWorkSpaceSize(140 * Small().BlockBytes());
  if (b.image.empty()) b.PatternImage(2048);
  return static_cast<Kestrelax2Regions*>(b.Up(id, bad, notify));
}

void Code(const u8* p, u32 len, u8 out[4]) { tools_store_ecc(out, tools_calculate_ecc(p, len)); }

TEST(Kestrelax2, ManagementPageWithoutBadBlocks) {
  Bench b(Small());
  Kestrelax2Regions* s = Up(b, 0x33, {{}, {}, {}, {3, 700}});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(b.Failed(), 0);
  const u8* p = s->ManagementPage(0);
  EXPECT_EQ(std::memcmp(p, "Kestrelax2", 10), 0);
  const std::vector<u32> first = {1,  65, 65, 67, 67, 69, 69, 71, 71, 73, 73,  75,  75,
                                  77, 77, 79, 79, 82, 82, 193, 193, 449, 449, 513, 1718, 2048};
  for (u32 a = 0; a < first.size(); ++a) EXPECT_EQ(Entry(p, a), first[a] * kA) << "entry " << a;
  for (u32 k = 114; k < 124; ++k) EXPECT_EQ(p[k], 0xFF) << k;
  const std::vector<u32> regions = {524, 526, 592, 592, 593, 922, 922, 924, 990, 990, 991, 1320,
                                    1320, 1322, 1388, 1388, 1389, 1718};
  for (u32 j = 0; j < regions.size(); ++j) EXPECT_EQ(Entry(p, 100 + j), regions[j] * kA) << "entry " << 100 + j;
  // Check codes over each half, computed with the code bytes still erased.
  std::vector<u8> half(p, p + 256);
  std::memset(&half[124], 0xFF, 4);
  std::memset(&half[252], 0xFF, 4);
  u8 c[4];
  Code(&half[0], 128, c);
  EXPECT_EQ(std::vector<u8>(p + 124, p + 128), std::vector<u8>(c, c + 4));
  Code(&half[128], 128, c);
  EXPECT_EQ(std::vector<u8>(p + 252, p + 256), std::vector<u8>(c, c + 4));
  EXPECT_EQ(bo::GetBE32(p + 256), 0xFFFFFFFFu);
  // The socket with bad blocks lists them from byte 256.
  const u8* p3 = s->ManagementPage(3);
  EXPECT_EQ(bo::GetBE32(p3 + 256), 3 * kA);
  EXPECT_EQ(bo::GetBE32(p3 + 260), 700 * kA);
  EXPECT_EQ(bo::GetBE32(p3 + 264), 0xFFFFFFFFu);
  // Page 0 of logical 0 and 65 is that page.
  b.drv.Program(0, 70);
  const std::vector<u8> want(p, p + Small().RawPageBytes());
  EXPECT_EQ(b.DevicePage(0, 0, 0), want);
  EXPECT_EQ(b.DevicePage(0, 65, 0), want);
  EXPECT_EQ(b.DevicePage(0, 65, 1), b.ImagePage(65, 1));
}

TEST(Kestrelax2, BadBlockMovesTheRuns) {
  Bench b(Small());
  Kestrelax2Regions* s = Up(b, 0x33, {{}, {66}, {}, {}});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Entry(s->ManagementPage(1), 2), 67 * kA);
  EXPECT_EQ(Entry(s->ManagementPage(1), 3), 69 * kA);
  EXPECT_EQ(b.Map(65), (std::vector<u32>{65, 67, 65, 65}));
  EXPECT_EQ(b.Map(66), (std::vector<u32>{66, 68, 66, 66}));
  EXPECT_EQ(b.Map(82), (std::vector<u32>{192, 192, 192, 192}));
  EXPECT_EQ(b.Map(150), (std::vector<u32>{192, 192, 192, 192}));
}

TEST(Kestrelax2, TableWordsFollowTheirTargetsPerSocket) {
  Bench b(Small());
  b.PatternImage(2048);
  // Region 0's first table (logical 524), its codes in logical 526.
  std::memset(b.At(524, 0), 0xFF, Small().BlockBytes());
  bo::PutBE32(b.At(524, 0, 0), 600 * kA + 12);  // moves where 600 moves
  bo::PutBE32(b.At(524, 0, 4), 10 * kA + 4);    // 10 stays 10 everywhere
  bo::PutBE32(b.At(524, 0, 8), 5000 * kA);      // no block of this device
  bo::PutBE32(b.At(524, 1, 4320 - 4), 600 * kA);  // spare bytes are tables too
  Kestrelax2Regions* s = Up(b, 0x33, {{}, {}, {595}, {}});
  ASSERT_NE(s, nullptr);
  b.drv.Program(520, 10);
  EXPECT_EQ(b.drv.Verify(520, 10), 0u);
  const std::vector<u8> img_table = b.ImagePage(524, 0), img_codes = b.ImagePage(526, 0);
  for (int d : {0, 2}) {
    SCOPED_TRACE(d);
    const std::vector<u8> t = b.DevicePage(d, 524, 0), c = b.DevicePage(d, 526, 0);
    if (d == 2) {
      EXPECT_EQ(bo::GetBE32(&t[0]), 601 * kA + 12);
      u8 code[4];
      Code(&t[0], 4, code);
      EXPECT_EQ(std::vector<u8>(&c[0], &c[4]), std::vector<u8>(code, code + 4));
      EXPECT_EQ(bo::GetBE32(&b.DevicePage(d, 524, 1)[4320 - 4]), 601 * kA);
    } else {
      EXPECT_EQ(std::vector<u8>(&t[0], &t[4]), std::vector<u8>(&img_table[0], &img_table[4]));
      EXPECT_EQ(std::vector<u8>(&c[0], &c[4]), std::vector<u8>(&img_codes[0], &img_codes[4]));
    }
    // Unchanged words keep the image's code.
    EXPECT_EQ(std::vector<u8>(&t[4], &t[12]), std::vector<u8>(&img_table[4], &img_table[12]));
    EXPECT_EQ(std::vector<u8>(&c[4], &c[12]), std::vector<u8>(&img_codes[4], &img_codes[12]));
  }
}

TEST(Kestrelax2, SingleTargetTablesMoveToTheirRun) {
  Bench b(Small());
  b.PatternImage(2048);
  std::memset(b.At(79, 0), 0xFF, Small().BlockBytes());
  bo::PutBE32(b.At(79, 0, 0), 5 * kA + 7);
  bo::PutBE32(b.At(79, 0, 4), 81 * kA + 9);
  Kestrelax2Regions* s = Up(b, 0x33, {{}, {66}, {}, {}});
  ASSERT_NE(s, nullptr);
  b.drv.Program(79, 2);
  // Q + 2: 81 without bad blocks, 83 when block 66 pushes the runs on.
  EXPECT_EQ(bo::GetBE32(&b.DevicePage(0, 79, 0)[0]), 81 * kA + 7);
  EXPECT_EQ(bo::GetBE32(&b.DevicePage(0, 79, 0)[4]), 81 * kA + 9);
  EXPECT_EQ(b.DevicePage(0, 80, 0)[4], b.ImagePage(80, 0)[4]);
  EXPECT_EQ(bo::GetBE32(&b.DevicePage(1, 81, 0)[0]), 83 * kA + 7);
  EXPECT_EQ(bo::GetBE32(&b.DevicePage(1, 81, 0)[4]), 83 * kA + 9);
  u8 code[4];
  const std::vector<u8> table = b.DevicePage(1, 81, 0), codes = b.DevicePage(1, 82, 0);
  Code(&table[4], 4, code);
  EXPECT_EQ(std::vector<u8>(&codes[4], &codes[8]), std::vector<u8>(code, code + 4));
}

TEST(Kestrelax2, FourLanguageRegions) {
  Bench b(Small());
  b.PatternImage(2048);
  std::memset(b.At(80, 0), 0xFF, 2 * Small().BlockBytes());
  std::memset(b.At(84, 0), 0xFF, 2 * Small().BlockBytes());
  bo::PutBE32(b.At(80, 0, 0), 3 * kA);
  bo::PutBE32(b.At(84, 0, 0), 3 * kA);
  b.Settings({"Kestrelax2 - language cnt=4"});
  Kestrelax2Regions* s = Up(b, 0x41, {{}, {}, {}, {}});
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(b.host.Errors().empty());
  const u8* p = s->ManagementPage(0);
  const std::vector<u32> first = {1,  65, 65, 66, 68, 68, 70,  70,  72,  72,  74,  74,  76, 76,
                                  78, 78, 80, 80, 84, 84, 88, 88, 129, 129, 385, 385, 449};
  for (u32 a = 0; a < first.size(); ++a) EXPECT_EQ(Entry(p, a), first[a] * kA) << "entry " << a;
  // Rb = 2048 - 4 x 398 = 456.
  EXPECT_EQ(Entry(p, 100), 456 * kA);
  EXPECT_EQ(Entry(p, 100 + 6 * 3 + 5), 2048 * kA);
  EXPECT_EQ(b.Map(456), (std::vector<u32>{456, 456, 456, 456}));
  EXPECT_EQ(b.Map(100), (std::vector<u32>{128, 128, 128, 128}));
  b.drv.Program(80, 8);
  EXPECT_EQ(bo::GetBE32(&b.DevicePage(0, 80, 0)[0]), 82 * kA);
  EXPECT_EQ(bo::GetBE32(&b.DevicePage(0, 84, 0)[0]), 86 * kA);
}

TEST(Kestrelax2, LanguageCountOutsideFourIsRefused) {
  for (u32 cnt : {3u, 5u}) {
    Bench b(Small());
    b.Settings({"Kestrelax2 - language cnt=" + std::to_string(cnt)});
    int notify = 0;
    ASSERT_NE(Up(b, 0x41, {}, &notify), nullptr);
    EXPECT_EQ(b.host.ErrorTexts(553), std::vector<std::string>{"Parameter out of range: Kestrelax2 - language cnt "}) << cnt;
    EXPECT_EQ(b.Failed(), 0xF);
    EXPECT_EQ(notify, 1);
  }
}

TEST(Kestrelax2, SharedBlockTakesOnlyItsNonBlankPage) {
  Bench b(Small());
  b.PatternImage(2048);
  std::memset(b.At(82, 0), 0xFF, 110 * Small().BlockBytes());  // logical 82 .. 191 blank
  ASSERT_NE(Up(b, 0x33, {{}, {}, {}, {192}}), nullptr);
  b.drv.Program(82, 111);
  EXPECT_TRUE(b.drv.Device().Violations().empty()) << b.drv.Device().Violations()[0];
  EXPECT_EQ(b.DevicePage(0, 192, 0), b.ImagePage(192, 0));
  EXPECT_EQ(b.drv.Device().ProgramCount(0, 192, 0), 1u);
  // Block 192 is bad on DUT 3: its non-blank page fails that socket only.
  EXPECT_EQ(b.Failed(), 0x8);
  EXPECT_TRUE(b.host.EventLogContains("Block 192 of socket 1 lands on bad block 192"));
  EXPECT_EQ(b.drv.Verify(82, 111), 0u);
}

// A second non-blank page for one physical page fails the socket, naming the
// two logical blocks: the constant range of each scheme, blank but for page 2
// of logical 100, ends in a block of data.
TEST(Kestrelax2, SecondNonBlankPageFailsTheSocket) {
  struct Case {
    u32 id, first, last;  // the constant range, all on block `last`
    std::vector<std::string> settings;
  };
  const Case cases[] = {{0x33, 82, 192, {}}, {0x41, 88, 128, {"Kestrelax2 - language cnt=4"}}};
  for (const Case& c : cases) {
    Bench b(Small());
    b.PatternImage(2048);
    b.Settings(c.settings);
    std::memset(b.At(c.first, 0), 0xFF, static_cast<size_t>(c.last - c.first) * Small().BlockBytes());
    std::memset(b.At(100, 2), 0x00, Small().RawPageBytes());
    ASSERT_NE(Up(b, c.id, {}), nullptr);
    b.drv.Program(c.first, c.last - c.first + 1);
    EXPECT_TRUE(b.drv.Device().Violations().empty());
    EXPECT_EQ(b.Failed(), 0xF);
    const std::string tail = " shares block " + std::to_string(c.last) + " page 2 with block 100";
    for (int skt : {1, 4}) {
      const std::string line = "Block " + std::to_string(c.last) + " of socket " + std::to_string(skt) + tail;
      EXPECT_TRUE(b.host.EventLogContains(line)) << line;
    }
  }
}

TEST(Kestrelax2, WorkSpaceAndImageShortfallsRefuse) {
  {
    Bench b(Small());
    b.PatternImage(2048);
    b.host.SetImage(b.image);
    b.host.SetWorkSpaceSize(100 * Small().BlockBytes() - 1);
    ASSERT_NE(b.drv.Construct(0x33), nullptr);
    b.drv.Initialize();
    EXPECT_EQ(b.drv.PowerUp(), 1);
    EXPECT_EQ(b.host.ErrorTexts(545), std::vector<std::string>{"Work Space not large enough, check Database !!!"});
    EXPECT_EQ(b.Failed(), 0xF);
  }
  {
    Bench b(Small());
    b.PatternImage(1000);
    int notify = 0;
    ASSERT_NE(Up(b, 0x33, {}, &notify), nullptr);
    EXPECT_EQ(b.host.ErrorTexts(552), std::vector<std::string>{"ImageBufGet Failed"});
    EXPECT_EQ(b.Failed(), 0xF);
  }
}

}  // namespace

namespace {

std::vector<u32> Stretch(std::vector<u32> v, u32 from, u32 to, u32 step = 1) {
  for (u32 b = from; b <= to; b += step) v.push_back(b);
  return v;
}

struct ShortCase {
  const char* name;
  std::vector<u32> bad;
  std::string log;
};

class Kestrelax2Short : public ::testing::TestWithParam<ShortCase> {};

// Searches stop at the device end and a bad-block list must fit its page:
// either failure fails the socket at power-up.
TEST_P(Kestrelax2Short, SocketFailsAtPowerUp) {
  const ShortCase& c = GetParam();
  Geometry g = Small();
  g.blk_bad_max = 1300;
  Bench b(g);
  ASSERT_NE(Up(b, 0x33, {{}, {}, c.bad, {}}), nullptr);
  EXPECT_EQ(b.Failed(), 0x4);
  EXPECT_TRUE(b.host.EventLogContains(c.log));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Kestrelax2Short,
    ::testing::Values(
        // No two good blocks side by side from region 2 on: its first run is nowhere.
        ShortCase{"no_run_in_the_last_region", Stretch(Stretch({}, 1320, 1716, 2), 1718, 2047),
                  "Not enough blocks in partition 8 on DUT2 \n"},
        // 1290 bad blocks, away from every search: more than the page's 1016 entries.
        ShortCase{"list_longer_than_the_page",
                  Stretch(Stretch(Stretch(Stretch({}, 600, 921), 1000, 1319), 1400, 1717), 1718, 2047),
                  "To many bad blocks on Skt2, need:1291 blocks"}),
    [](const ::testing::TestParamInfo<ShortCase>& i) { return std::string(i.param.name); });

}  // namespace
