// Where replacements come from (the "MON:" and "RBA area" settings, both
// directions, an area below the programmed count), the refusals, host memory, the forced-erased pages, the read
// and pseudo windows, the 4015 rule and the Monahans-named skip.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Kit.h"
#include "LM_Phapi.h"
#include "bbm/reserved/BBMgr_Monahans_with_BCH_ECC.h"

using namespace reserved;

namespace {

const std::string kN16 = "MON: Number of Reserved blocks=16";

// Entry j of DUT 0's table: {bad, replacement}.
std::pair<u32, u32> Entry(const Bytes& page, u32 j) {
  // Entries start behind a 4-byte header and take four bytes each, both numbers low byte first:
  // entry 0 stored as 05 00 FF 07 reads as {5, 2047}.
  return {static_cast<u32>(page[4 + 4 * j] | page[5 + 4 * j] << 8),
          static_cast<u32>(page[6 + 4 * j] | page[7 + 4 * j] << 8)};
}

using Entries = std::vector<std::pair<u32, u32>>;

// Reads the table back from the programmed device page, with the entry count taken from bytes 2
// and 3. The byte order holds for an 8-bit bus; a 16-bit bus exchanges the two bytes of each word,
// so this reader does not fit there.
Entries Table(Rig& r, int dut) {
  const Bytes page = TablePage(r, dut);
  Entries e;
  for (u32 j = 0; j < static_cast<u32>(page[2] | page[3] << 8); ++j) e.push_back(Entry(page, j));
  return e;
}

// Without settings the 553 is a notice, not a refusal: no socket fails, and an area of 40 blocks
// is used. The programmed count is then 2048 - 40 = 2008, blocks 2008 to 2047 are switched off,
// and block 5 moves to the top block, 2047.
TEST(BootRomArea, DefaultsWithoutSettings) {
  Rig r(Large(8, 2048, 2048));
  Bad bad;
  bad[0] = {5};
  ASSERT_NE(Job(r, 0xE1, {}, bad, false), nullptr);
  EXPECT_TRUE(HasError(r, 553, "Missed Special Feature 'RBA area: Number of blocks'"));
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 2008u);
  EXPECT_EQ(r.host.OffCalls(), schemerig::Blocks(2008, 40));
  EXPECT_EQ(r.Map(5)[0], 2047u);
  EXPECT_EQ(r.Failed(), 0);
}

struct AreaCase {
  const char* name;
  std::vector<std::string> settings;
  // Ends below the start of the area in these cases (3 blocks against 2008, 90 against 100), so
  // image data never meets the area. LowArea covers the overlap.
  u32 image_blocks;
  std::vector<u32> bad;
  // The expected table in page order, which is ascending by bad block. A second value of 0xFFFF
  // marks a bad block without a replacement.
  Entries entries;
};

class BootRomReplacements : public ::testing::TestWithParam<AreaCase> {};

// Checks the same replacements twice, in the table bytes on the device and in the mapping used for
// programming. Software that later reads the table finds the data only if the two agree.
TEST_P(BootRomReplacements, TableAndMap) {
  const AreaCase& c = GetParam();
  Rig r(Large(8, 2048, c.image_blocks));
  Bad bad;
  bad[0] = c.bad;
  ASSERT_NE(Job(r, 0xE1, c.settings, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(Table(r, 0), c.entries);
  // A 0xFFFF entry names no target block, so there is no mapping to compare it with.
  for (const auto& e : c.entries)
    if (e.second != 0xFFFF) {
      EXPECT_EQ(r.Map(e.first)[0], e.second);
    }
  EXPECT_TRUE(r.host.ErrorsWith(553).empty());
}

const std::string kRba40 = "RBA area: Number of blocks=40";

// With 40 blocks and no start setting the area is 2008 to 2047. In UpwardsOverBadBlock, block 3
// takes 2008, block 7 steps over the bad 2009 to 2010, and 2009 itself is listed with 0xFFFF.
// StartBlock100Upwards does the same at the first area block: 100 is bad, so block 3 gets 101.
INSTANTIATE_TEST_SUITE_P(
    Cases, BootRomReplacements,
    ::testing::Values(
        AreaCase{"FromTop", {kRba40}, 3, {3, 7}, {{3, 2047}, {7, 2046}}},
        AreaCase{"Upwards", {kRba40, "Reserved block direction=0"}, 3, {3, 7}, {{3, 2008}, {7, 2009}}},
        AreaCase{"UpwardsOverBadBlock",
                 {kRba40, "Reserved block direction=0"},
                 3,
                 {3, 7, 2009},
                 {{3, 2008}, {7, 2010}, {2009, 0xFFFF}}},
        // The area 100 .. 139: replacements from 139 down, none for its own bad blocks.
        AreaCase{"StartBlock100", {kRba40, "RBA area: Start block=100"}, 90, {3, 120}, {{3, 139}, {120, 0xFFFF}}},
        AreaCase{"StartBlock100Upwards",
                 {kRba40, "RBA area: Start block=100", "Reserved block direction=0"},
                 90,
                 {3, 100},
                 {{3, 101}, {100, 0xFFFF}}}),
    [](const ::testing::TestParamInfo<AreaCase>& i) { return std::string(i.param.name); });

// ---- refusals: 553 with the text, every socket failed, nothing programmed ----------

struct RefusalCase {
  const char* name;
  u32 id;
  std::vector<std::string> settings;
  u32 image_blocks;
  // Compared as a whole with the 553 texts, so trailing blanks and line ends count.
  const char* text;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// A refused set-up still hands back a scheme, and Job() goes on to program with it. The test
// therefore looks at the device as well: the failed sockets must keep that call from writing
// anything.
TEST_P(Refusal, FailsEverySocket) {
  const RefusalCase& c = GetParam();
  Rig r(Large(8, 2048, c.image_blocks));
  ASSERT_NE(Job(r, c.id, c.settings, {}), nullptr);
  EXPECT_TRUE(HasError(r, 553, c.text));
  // One bit per DUT, so 0xF is all four.
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.host.EventLogContains(c.text));
  for (int d = 0; d < 4; ++d) EXPECT_TRUE(r.drv.Device().ProgrammedBlocks(d).empty());
}

// The limits in numbers: 511 blocks need 4 x 511 + 4 = 2048 bytes, just too many. The Next Block
// setting names the block behind the area, so 2048 would be the last value that fits and 2049 is
// refused. Upwards without a start setting the area begins at 2008, and 100 blocks would end at
// 2108.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        // 4N + 4 must stay below the 2048 main-area bytes.
        RefusalCase{"TableTooLarge", 0x6C, {"MON: Number of Reserved blocks=511"}, 3, "No Enough space for the BB table\n"},
        RefusalCase{"TableTooLargeBootRom", 0xE1, {"RBA area: Number of blocks=600"}, 3,
                    "No Enough space for the BB table\n"},
        RefusalCase{"CountOverDevice", 0xC9, {"MON: Number of Reserved blocks=3000"}, 3,
                    "the value of 'MON: Number of Reserved blocks' is over range!"},
        RefusalCase{"CountOverDeviceBootRom", 0xE1, {"RBA area: Number of blocks=3000"}, 3,
                    "the value of 'RBA area: Number of blocks' is over range!"},
        RefusalCase{"AreaPastDevice", 0xE6, {kN16, "MON: Next Block of Reserved Area=2049"}, 3,
                    "Parameter out of range: MON: Next Block of Reserved Area "},
        // The area's end counts up from its start: off the device.
        RefusalCase{"UpwardsPastDevice", 0xE1, {"RBA area: Number of blocks=100", "Reserved block direction=0"}, 3,
                    "Parameter out of range: Reserved block direction "}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

// ---- a reserved area below the programmed count -------------------------------

struct LowAreaCase {
  const char* name;
  u32 id;
  std::vector<std::string> settings;
  // Reaches past area_lo in every case, so that the image and the area overlap.
  u32 image_blocks;
  // Half-open range: area_lo is the first block of the area, area_hi the first one behind it.
  // Start 100 with 40 blocks gives 100 and 140.
  u32 area_lo, area_hi;
};

class LowArea : public ::testing::TestWithParam<LowAreaCase> {};

// The area's blocks leave the program selection (image data there is the
// host's to refuse); the blocks around it are programmed, and a bad block's
// data lands on its replacement in the area.
TEST_P(LowArea, AreaBlocksAreDeselected) {
  const LowAreaCase& c = GetParam();
  Rig r(Large(8, 2048, c.image_blocks));
  // Set up by hand because Job() asks for a pattern image over all image blocks and programs the
  // whole of it. Here the area must stay without image data.
  r.Settings(c.settings);
  auto img = std::make_shared<simhost::SparseImage>();
  const u64 bb = r.drv.Geo().BlockBytes();
  img->size = bb * c.image_blocks;
  // Block 3 is the bad one, and area_lo - 1 is the last block in front of the area, where an area
  // placed one block too low would show.
  std::vector<u32> data = {0, 3, c.area_lo - 1};
  // The block behind the area joins in if the image reaches beyond it: 140 does with 200 image
  // blocks, 2024 does not with 2010.
  if (c.area_hi + 1 < c.image_blocks) data.push_back(c.area_hi);
  for (u32 b : data) {
    Bytes bytes(bb);
    // The block number shifts the pattern, so the blocks of one case cannot be mistaken for each
    // other: block 3 starts with 22, block 99 with 182.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(b * 7 + i * 13 + 1);
    // Extents are keyed by byte offset in the image. The blocks not listed stay holes, although
    // the image size counts them.
    img->extents[bb * b] = std::move(bytes);
  }
  r.host.SetSparseImage(img);
  Bad bad;
  bad[0] = {3};
  ASSERT_NE(r.Up(c.id, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  // Other 553 texts are let through here; just the range refusals would mean that the area was not
  // accepted.
  for (const auto& t : r.host.ErrorTexts(553)) EXPECT_EQ(t.find("Parameter out of range"), std::string::npos) << t;
  const u32 count = r.drv.Scheme()->NumBlocksProgGet();
  // Stops at the programmed count, because the selection says nothing of interest for blocks
  // behind it.
  for (u32 b = c.area_lo; b < c.area_hi && b < count; ++b)
    EXPECT_FALSE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b)) << b;
  EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, c.area_lo - 1));
  if (c.area_hi < count) {
    EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, c.area_hi));
  }
  // The replacement may be any block of the area, as the cases differ in direction and start.
  const u32 to = r.Map(3)[0];
  EXPECT_GE(to, c.area_lo);
  EXPECT_LT(to, c.area_hi);
  // Programs the listed blocks one at a time, so the holes of the image are never asked for.
  for (u32 b : data) r.drv.Program(b, 1);
  // Physical block `to` must hold the data of logical block 3. Page 7 stands for the block; it is
  // an ordinary page, unlike the table page at the end of block 0.
  EXPECT_EQ(r.drv.Device().Page(0, to, 7), r.drv.ImagePage(3, 7));
  EXPECT_EQ(r.drv.Device().Page(0, c.area_lo - 1, 7), r.drv.ImagePage(c.area_lo - 1, 7));
  EXPECT_TRUE(r.drv.Device().Violations().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LowArea,
    ::testing::Values(LowAreaCase{"BootRomStart100", 0xE1, {kRba40, "RBA area: Start block=100"}, 200, 100, 140},
                      LowAreaCase{"BootRomStart1000", 0xE1, {kRba40, "RBA area: Start block=1000"}, 2048, 1000, 1040},
                      LowAreaCase{"BootRomStart2007", 0xE1, {kRba40, "RBA area: Start block=2007"}, 2048, 2007, 2047},
                      LowAreaCase{"BootRomUpwards",
                                  0xE1,
                                  {"RBA area: Number of blocks=16", "Reserved block direction=0"},
                                  2010,
                                  2008,
                                  2024},
                      LowAreaCase{"MonahansNext2040",
                                  0x6C,
                                  {"MON: Number of Reserved blocks=40", "MON: Next Block of Reserved Area=2040"},
                                  2048,
                                  2000,
                                  2040},
                      LowAreaCase{"MonahansNext2047", 0x6C, {kN16, "MON: Next Block of Reserved Area=2047"}, 2048,
                                  2031, 2047},
                      LowAreaCase{"MonahansNext50", 0x6C, {kN16, "MON: Next Block of Reserved Area=50"}, 100, 34,
                                  50}),
    [](const ::testing::TestParamInfo<LowAreaCase>& i) { return std::string(i.param.name); });

// Area 100 .. 109 with half of it bad: the replacement of block 150 would
// run below the area onto image block 98; the socket fails instead.
TEST(LowAreaReplacements, TooFewGoodAreaBlocksFailTheSocket) {
  Rig r(Large(8, 2048, 200));
  r.Settings({"RBA area: Number of blocks=10", "RBA area: Start block=100"});
  Bad bad;
  // Going down from 109, block 3 takes 109, then the bad area blocks 100 to 103 use up 108 to 105.
  // For 104 the walk steps over the bad 104 to 100 down to 99, which leaves 98 for block 150. Five
  // good blocks for five bad ones outside the area are thus not enough.
  bad[0] = {3, 100, 101, 102, 103, 104, 150, 151, 152, 153};
  bad[1] = {3, 100, 150};
  ASSERT_NE(r.Up(0xE1, bad), nullptr);
  // DUT 1 has enough good blocks and must keep running, so a single bit is set.
  EXPECT_EQ(r.Failed(), 0x1);
  // The log counts sockets the other way round: DUT 0 is called DUT4, and DUT 3 is socket 1.
  EXPECT_TRUE(r.host.EventLogContains("Not enough good blocks in the reserved area for block 150 on DUT4 \n"));
  // The bad area block 100 uses up 108 although it is listed without a replacement. Block 3 has
  // 109, so block 150 gets 107 and not 108.
  EXPECT_EQ(r.Map(150)[1], 107u);
}

// The other side of the TableTooLarge case: 4 x 510 + 4 = 2044 bytes is the longest table below
// 2048.
TEST(Refusal, LargestTableIsAccepted) {
  Rig r(Large());
  ASSERT_NE(Job(r, 0x6C, {"MON: Number of Reserved blocks=510"}, {}), nullptr);
  EXPECT_TRUE(r.host.ErrorsWith(553).empty());
  EXPECT_EQ(r.Failed(), 0);
}

// Running out of host memory partway through the set-up has to end like a refused setting: a 553,
// all four sockets failed and an untouched device.
TEST(HostMemory, FailedAllocationRefuses) {
  Rig r(Large());
  r.host.FailAllocationAfter(3);
  ASSERT_NE(Job(r, 0x6C, {kN16}, {}), nullptr);
  EXPECT_TRUE(HasError(r, 553, "No Enough memory allocated\n"));
  EXPECT_EQ(r.Failed(), 0xF);
  for (int d = 0; d < 4; ++d) EXPECT_TRUE(r.drv.Device().ProgrammedBlocks(d).empty());
}

// Initialize() may run again on a live scheme, so it has to reuse or release its buffers. Both the
// number of allocations and their bytes are compared, since a list that grew would leave the
// number unchanged.
TEST(HostMemory, RepeatedInitializeTakesNoMore) {
  Rig r(Large());
  ASSERT_NE(Job(r, 0xE9, {kN16}, {}, false), nullptr);
  const size_t live = r.host.LiveAllocations();
  const size_t bytes = r.host.LiveAllocationBytes();
  r.drv.Scheme()->Initialize();
  EXPECT_EQ(r.host.LiveAllocations(), live);
  EXPECT_EQ(r.host.LiveAllocationBytes(), bytes);
  // Another count resizes the lists in place of the old ones.
  r.host.SetSetting("MON: Number of Reserved blocks=32");
  r.drv.Scheme()->Initialize();
  EXPECT_EQ(r.host.LiveAllocations(), live);
  // Going from 16 to 32 blocks adds 16 entries of 4 bytes to four lists, 256 bytes in all.
  EXPECT_EQ(r.host.LiveAllocationBytes(), bytes + 4 * 16 * 4);
  r.drv.Destroy();
  // Destroying the scheme must give back the resized lists too, not just those of the first
  // Initialize().
  EXPECT_EQ(r.host.LiveAllocations(), 0u);
}

// ---- pages of logical block 0 --------------------------------------------------

TEST(ForcedPages, OnlyValueOneLeavesThemErased) {
  // The value 2 shows that the setting is compared with 1 and not merely tested for being
  // non-zero.
  for (u32 v : {0u, 1u, 2u}) {
    SCOPED_TRACE(v);
    Rig r(Large());
    ASSERT_NE(Job(r, 0x6C, {kN16, "MON: Force filling FF to reserved bad block tables=" + std::to_string(v)}, {}),
              nullptr);
    for (u32 p = 0; p < 64; ++p) {
      // Pages 40 to 62 are the 23 pages in front of the table page. Page 63 carries the table
      // itself and is programmed in each case.
      const bool erased = v == 1 && p >= 40 && p <= 62;
      EXPECT_EQ(r.drv.Device().IsProgrammed(0, 0, p), !erased) << p;
    }
    // Page 50 lies in the forced range, but block 1 is not affected by the setting.
    EXPECT_TRUE(r.drv.Device().IsProgrammed(0, 1, 50));
  }
}

// A window over the image's first block.
struct Window {
  // Owns the memory that info points into. A copied Window would still point at the buffer of the
  // original.
  Bytes bytes;
  ImagePageInfo info{};
  Window(Rig& r, u8 fill) : bytes(r.drv.Geo().BlockBytes(), fill) {
    info.beg_data_p = bytes.data();
    // The end pointer is inclusive: it names the last byte, not the one behind it.
    info.end_data_p = bytes.data() + bytes.size() - 1;
    info.num_sectors = 1;
  }
};

// Reading must see the image and not a built table, even for the table page. The pointer itself is
// compared: it has to lie in the window at 63 x 2112 = 133056.
TEST(TablePageWindows, ReadGivesTheImagePage) {
  Rig r(Large());
  ASSERT_NE(Job(r, 0x6C, {kN16}, {}), nullptr);
  Window w(r, 0x33);
  unsigned char* p = nullptr;
  r.drv.Scheme()->PageDataGetRead(0, 63, p, w.info);
  EXPECT_EQ(p, w.bytes.data() + 63 * r.drv.Geo().RawPageBytes());
}

TEST(TablePageWindows, NoImagePageLeavesErasedBytes) {
  Rig r(Large());
  ASSERT_NE(Job(r, 0x6C, {kN16}, {}), nullptr);
  Window w(r, 0x33);
  w.info.beg_offset = r.drv.Geo().BlockBytes();  // the window holds block 1, not block 0
  BadBlockMgr::DATA_MODE_E mode;
  unsigned char* data[4];
  r.drv.Scheme()->PageDataGet(0, 63, mode, data, w.info);
  // The missing image page raises error 40, but a page per DUT is still delivered, so the caller
  // gets valid pointers.
  EXPECT_FALSE(r.host.ErrorsWith(40).empty());
  ASSERT_EQ(mode, BadBlockMgr::DATA_MODE_PER_DUT);
  ASSERT_NE(data[0], nullptr);
  EXPECT_EQ(Bytes(data[0], data[0] + 4), Hex("4E 52 00 00"));
  // Starts behind the 4-byte header with its count of 0. The window's 0x33 must not leak in, and
  // without "Spare area=1" no code is written either, so the spare bytes are 0xFF as well.
  for (u32 i = 4; i < r.drv.Geo().RawPageBytes(); ++i) ASSERT_EQ(data[0][i], 0xFF) << i;
}

TEST(TablePageWindows, PseudoWindowKeepsTheBuiltPages) {
  Rig r(Large());
  Bad bad;
  // A bad block on DUT 3 alone makes its page differ from the others, so a mix-up between the DUTs
  // shows.
  bad[3] = {7};
  ASSERT_NE(Job(r, 0x6C, {kN16, "Spare area=1"}, bad), nullptr);
  const u32 raw = r.drv.Geo().RawPageBytes();
  Window w(r, 0x5A);
  BadBlockMgr::DATA_MODE_E mode;
  unsigned char* first[4];
  r.drv.Scheme()->PageDataGet(0, 63, mode, first, w.info);
  std::vector<Bytes> built;
  // Copies are needed because the pointers lead to the scheme's own buffers, which the second call
  // could change.
  for (int d = 0; d < 4; ++d) built.emplace_back(first[d], first[d] + raw);
  // The streaming path's second question, over a page of its own.
  Bytes pseudo(raw, 0xDE);
  ImagePageInfo p{};
  p.beg_data_p = pseudo.data();
  p.end_data_p = pseudo.data() + raw - 1;
  // Places the one-page window at page 63 of block 0, the table page.
  p.beg_offset = 63 * raw;
  p.num_sectors = 1;
  p.data_source = AlgorithmTypes::DATA_SOURCE_PSEUDO;
  unsigned char* second[4];
  r.drv.Scheme()->PageDataGet(0, 63, mode, second, p);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_DUT);
  for (int d = 0; d < 4; ++d) {
    // The same buffers must come back with the same bytes: building again from the 0xDE window
    // would destroy the pages made from the real image.
    EXPECT_EQ(second[d], first[d]);
    EXPECT_EQ(Bytes(first[d], first[d] + raw), built[d]) << d;
  }
  // The pseudo window itself is filled with the page of DUT 0.
  EXPECT_EQ(pseudo, built[0]);
  EXPECT_NE(built[3], built[0]);
}

// The boot-ROM code of a page whose coded bytes are all zero.
struct BchScheme : BBMgr_Monahans_with_BCH_ECC {
  using BBMgr_Monahans_with_BCH_ECC::BBMgr_Monahans_with_BCH_ECC;
  // Makes the page coder callable from the test, which can then feed it a page of its own without
  // programming a device.
  void Code(unsigned char* page) { SpareCode(page); }
};

TEST(BootRomCode, ZeroPageGivesZeroCode) {
  Rig r(Large());
  const schemekit::Geometry g = r.drv.Geo();
  BadBlockMgr::BB_SCHEME_PARAMS params = g.Params(&r.host);
  auto* s = static_cast<BchScheme*>(BadBlockMgr::PlaceScheme<BchScheme>(&params));
  ASSERT_NE(s, nullptr);
  Bytes page(g.RawPageBytes(), 0x00);
  // The code covers bytes 0 to 2079. Filling the rest with 0xA5 shows which bytes the coder
  // writes: 2080 to 2109 must turn to zero, and 2110 and 2111 must stay.
  for (u32 i = 2080; i < page.size(); ++i) page[i] = 0xA5;
  s->Code(page.data());
  EXPECT_EQ(Slice(page, 2048 + 32, 30), Bytes(30, 0x00));
  EXPECT_EQ(Slice(page, 2048 + 62, 2), Bytes(2, 0xA5));
  // This scheme was placed by the test and not by the rig, so the test has to release it.
  s->DeleteObj();
}

// ---- the 4015 rule --------------------------------------------------------------

TEST(ReserveBbt, Block4015FailsItsSocketYetGetsItsTable) {
  Rig r(Large(8, 4096));
  Bad bad;
  // Block 4015 lies outside the reserved area, 4080 to 4095 here, so it counts as an ordinary bad
  // block and gets a replacement besides failing its socket.
  bad[1] = {9, 4015};
  ASSERT_NE(Job(r, 0x11E, {kN16}, bad, false), nullptr);
  EXPECT_EQ(r.Failed(), 0x2);
  u32 lines = 0;
  // Counts whole lines, so a message repeated for the socket would fail the test. Skt3 is DUT 1.
  for (const auto& l : r.host.EventLog()) lines += l == "Block 4015 is bad on Skt3 \n";
  EXPECT_EQ(lines, 1u);
  // Nothing was programmed, so the table is read from the scheme's page buffer, which is already
  // filled after power-up.
  const unsigned char* page = Model(r)->m_pNRPageBuf[1];
  ASSERT_NE(page, nullptr);
  // Count 2, then 9 to 0x0FFF = 4095 and 0x0FAF = 4015 to 0x0FFE = 4094.
  EXPECT_EQ(Bytes(page, page + 12), Hex("4E 52 02 00 09 00 FF 0F AF 0F FE 0F"));
}

// A device of 2048 blocks has no block 4015, so both ids must program the same blocks and write
// the same table. The bad block 2047 brings an entry without replacement into the comparison.
TEST(ReserveBbt, OnSmallerDevicesAsMonahans) {
  Bad bad;
  bad[0] = {5, 9, 2047};
  bad[2] = {3};
  Rig a(Large()), b(Large());
  ASSERT_NE(Job(a, 0x6C, {kN16, "Spare area=1"}, bad), nullptr);
  ASSERT_NE(Job(b, 0x11E, {kN16, "Spare area=1"}, bad), nullptr);
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(a.drv.Device().ProgrammedBlocks(d), b.drv.Device().ProgrammedBlocks(d));
    EXPECT_EQ(TablePage(a, d), TablePage(b, d)) << d;
  }
}

// ---- the Monahans-named skip ---------------------------------------------------------

TEST(SkipMonahans, SkipsBadBlocks) {
  Rig r(Large());
  Bad bad;
  bad[0] = {2, 3};
  ASSERT_NE(Job(r, 0xC0, {}, bad), nullptr);
  // Bad blocks push all later data up: logical 2 and 3 land on 4 and 5.
  for (u32 l = 0; l < 4; ++l) EXPECT_EQ(r.Map(l)[0], (std::vector<u32>{0, 1, 4, 5})[l]);
  // The last page of a block is plain image data here.
  EXPECT_EQ(r.drv.Device().Page(0, 4, 63), r.drv.ImagePage(2, 63));
}

TEST(SkipMonahans, WalkPastTheEndRaisesForInactiveSockets) {
  Rig r(Large());
  Bad bad;
  bad[3] = {1000};
  ASSERT_NE(Job(r, 0xC0, {}, bad, false), nullptr);
  r.host.SetSocketActive(1, false);  // DUT 3
  const size_t before = r.host.ErrorsWith(40).size();
  // The bad block 1000 shifts logical 2047 by one to 2048, the number just behind the last block.
  EXPECT_EQ(r.Map(2047)[3], 2048u);
  // One error must appear although the socket is inactive.
  EXPECT_EQ(r.host.ErrorsWith(40).size(), before + 1);
}

}  // namespace
