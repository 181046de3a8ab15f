// The code-partition and file-system-region schemes: one table over the
// identifiers and bad lists, to maps, deselected and erase-deselected blocks,
// socket failures, event-log lines and errors, with the map invariants after
// every row.
#include <gtest/gtest.h>

#include "MapInvariants.h"
#include "TraceHost.h"

using namespace schemekit;
using namespace tracehost;

namespace {

struct EfsCase {
  const char* name;
  // Schemes that agree on a layout share one row; where they differ, the same settings appear
  // again in another row with its own expectations.
  std::vector<u32> ids;  // the identifiers the row holds for
  std::vector<std::string> settings;
  // The index is the socket index, which the log lines count the other way round: index 0 is DUT4,
  // index 1 is DUT 3 and index 2 is DUT2. In the failure mask, index n is bit n.
  std::vector<u32> bad[4];
  std::vector<u32> off;  // image blocks deselected for programming, in call order
  // Each pair is an image block and the device block it gets on the four sockets, in index order.
  // kNo means that the socket has no block for it.
  std::vector<std::pair<u32, std::vector<u32>>> maps;
  // One socket without a block is enough to switch erasing off for that image block, although the
  // others still have one.
  std::vector<u32> erase_off;  // image blocks whose erase selection went off
  std::vector<std::string> log;
  u8 failed;
  std::vector<std::string> errors;
  // A row leaves this empty or lists fewer ranges where a failure or a gap means that no ordered
  // walk covers the blocks.
  std::vector<PartitionSpan> spans;  // logical ranges walked in order
};

void PrintTo(const EfsCase& c, std::ostream* os) { *os << c.name; }

class EfsLayouts : public ::testing::TestWithParam<EfsCase> {};

TEST_P(EfsLayouts, PlaceCodeAndFileSystemAsTheLayoutSays) {
  const EfsCase& c = GetParam();
  for (u32 id : c.ids) {
    // The identifier is printed in decimal when a check fails, so 0x38 shows up as 56 and 0x2B as
    // 43.
    SCOPED_TRACE(id);
    // Each identifier gets a new rig, so selections, log lines and errors of the previous scheme
    // cannot count for the next.
    Rig r;
    // The settings go in before Up, since the layout is computed while the scheme is brought up.
    for (const auto& s : c.settings) ASSERT_TRUE(r.host.SetSetting(s));
    ASSERT_NE(r.Up(id, c.bad), nullptr);
    EXPECT_EQ(r.host.OffCalls(), c.off);
    for (const auto& m : c.maps) EXPECT_EQ(r.Map(m.first), m.second) << "image block " << m.first;
    std::vector<u32> erase_off;
    // The whole device is scanned, so an erase selection lost outside the expected blocks fails
    // the row too.
    for (u32 b = 0; b < 2048; ++b)
      if (!r.host.SectorSelectGet(AlgorithmTypes::ERASE_SECTOR_OP, b)) erase_off.push_back(b);
    EXPECT_EQ(erase_off, c.erase_off);
    std::vector<std::string> log;
    // Other log lines are left out by their beginnings. The four prefixes start with different
    // letters, so a line matches at most one and is collected once, in log order.
    for (const auto& l : r.host.EventLog())
      for (const char* p : {"Device FS", "There are", "Reserved", "Parameter"})
        if (l.rfind(p, 0) == 0) log.push_back(l);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(r.Failed(), c.failed);
    std::vector<std::string> errors;
    for (const auto& e : r.host.Errors()) errors.push_back(e.text);
    EXPECT_EQ(errors, c.errors);
    // The invariants are checked on failing rows as well, over whatever ranges the row names.
    EXPECT_EQ(MapInvariantFaults(KitMapView(r.drv, c.spans)), std::vector<std::string>{});
  }
}

const std::vector<u32> kAll{0x9, 0x38, 0x2B};
const std::vector<u32> kNone4{kNo, kNo, kNo, kNo};
std::vector<u32> Same(u32 b) { return {b, b, b, b}; }
// Eleven listed blocks from `from` on.
std::vector<u32> Eleven(u32 from) { return Up(from, from + 10); }
// Both starts move to 910 while the code partition keeps its default of 900 blocks. The gap is
// then 900 to 909, which gives 910 - 900 = 10 blocks of padding.
const std::vector<std::string> kStart910{"EFS: Device Start block=910", "EFS: Image Start block=910"};
// This text is expected once as an error and four times in the log, one for each socket.
const char kCodeRefused[] = "Parameter out of range: EFS: Boot/Code Partition Size ";

// The three schemes treat the same bad blocks differently. 0x9 and 0x2B count bad blocks below the
// file-system start, so eleven from 1500 on pass; 0x38 counts any listed block and fails that
// socket. 0x2B also maps the gap by continuing the code walk, up to the region's start: with code
// size 10, start 15 and block 12 bad, image block 13 gets 14 and image block 14 gets nothing. An
// image start of 1100 over a device start of 1023 moves the region down by 77, so 2000 lands on
// 1923.
INSTANTIATE_TEST_SUITE_P(
    Layouts, EfsLayouts,
    ::testing::Values(
        EfsCase{"defaults_with_a_gap", {0x9, 0x38}, {}, {}, Up(900, 1022),
                {{899, Same(899)}, {900, kNone4}, {1022, kNone4}, {1023, Same(1023)}, {2007, Same(2007)}}, {}, {},
                0, {}, {{0, 899}, {1023, 2007}}},
        // The gap continues the code walk below the file-system start.
        EfsCase{"defaults_skip_gap_walk", {0x2B}, {}, {}, Up(900, 1022),
                {{899, Same(899)}, {900, Same(900)}, {1022, Same(1022)}, {1023, Same(1023)}}, {}, {}, 0, {},
                {{0, 1022}, {1023, 2007}}},
        EfsCase{"bad_5_6_shift_the_code_partition", {0x9, 0x38}, {}, {{5, 6}, {}, {}, {}}, Up(900, 1022),
                {{4, Same(4)}, {5, {7, 5, 5, 5}}, {899, {901, 899, 899, 899}}, {1023, Same(1023)}}, {}, {}, 0, {},
                {{0, 899}, {1023, 2007}}},
        // The gap walk of socket 4 reaches block 1023 at image blocks 1021 and 1022.
        EfsCase{"skip_gap_reaching_the_region_loses_its_erase", {0x2B}, {}, {{5, 6}, {}, {}, {}}, Up(900, 1022),
                {{5, {7, 5, 5, 5}}, {1020, {1022, 1020, 1020, 1020}}, {1021, {kNo, 1021, 1021, 1021}},
                 {1023, Same(1023)}},
                {1021, 1022}, {}, 0, {}, {{0, 1022}, {1023, 2007}}},
        EfsCase{"bad_start_block_fails_the_strict_scheme", {0x9}, {}, {{}, {1023}, {}, {}}, Up(900, 1022),
                {{1023, {1023, 1024, 1023, 1023}}}, {}, {"Device FS Start block is bad on DUT 3."}, 0x2, {}, {}},
        EfsCase{"bad_start_block_moves_the_region", {0x38, 0x2B}, {}, {{}, {1023}, {}, {}}, Up(900, 1022),
                {{1023, {1023, 1024, 1023, 1023}}, {2007, {2007, 2008, 2007, 2007}}}, {}, {}, 0, {},
                {{1023, 2007}}},
        EfsCase{"padding_10_below_the_start", {0x9}, kStart910, {Eleven(100), {}, {}, {}}, Up(900, 909), {}, {},
                {"There are too many bad blocks before the FS start on the device need:10 blocks of padding on "
                 "DUT4 \n"},
                0x1, {}, {}},
        // Socket 4's gap walk reaches block 910: the gap blocks lose their erase selection.
        EfsCase{"padding_10_below_the_start_skip", {0x2B}, kStart910, {Eleven(100), {}, {}, {}}, Up(900, 909), {},
                Up(900, 909),
                {"There are too many bad blocks before the FS start on the device need:10 blocks of padding on "
                 "DUT4 \n"},
                0x1, {}, {}},
        EfsCase{"padding_10_any_listed_block", {0x38}, kStart910, {Eleven(100), Eleven(1500), {}, {}},
                Up(900, 909), {},
                {}, {"Reserved block array too small, need:11 blocks on DUT4 \n",
                     "Reserved block array too small, need:11 blocks on DUT3 \n"},
                0x3, {}, {}},
        EfsCase{"padding_10_above_the_start_passes", {0x9, 0x2B}, kStart910, {{}, Eleven(1500), {}, {}},
                Up(900, 909), {{910, Same(910)}, {1499, Same(1499)}, {1500, {1500, 1511, 1500, 1500}}}, {}, {}, 0, {},
                {{910, 2007}}},
        EfsCase{"small_code_gap_walk_reaches_15",
                {0x2B},
                {"EFS: Boot/Code Partition Size=10", "EFS: Image Start block=15", "EFS: Device Start block=15"},
                {{12}, {}, {}, {}},
                Up(10, 14),
                {{10, Same(10)}, {11, Same(11)}, {12, {13, 12, 12, 12}}, {13, {14, 13, 13, 13}},
                 {14, {kNo, 14, 14, 14}}, {15, Same(15)}},
                {14},
                {},
                0,
                {},
                {{0, 14}, {15, 2007}}},
        // The padding is 0 then: any bad block below the start fails its socket.
        EfsCase{"image_start_above_device_start", {0x9}, {"EFS: Image Start block=1100"},
                {{}, {}, {500}, {}}, Up(900, 1099), {{1100, Same(1023)}, {2000, Same(1923)}}, {},
                {"There are too many bad blocks before the FS start on the device need:0 blocks of padding on "
                 "DUT2 \n"},
                0x4, {"Device FS start is less than the Image FS start."}, {{0, 899}, {1100, 2007}}},
        EfsCase{"image_start_above_device_start_skip", {0x2B}, {"EFS: Image Start block=1100"},
                {{}, {}, {500}, {}}, Up(900, 1099), {{1100, Same(1023)}, {2000, Same(1923)}}, Up(1022, 1099),
                {"There are too many bad blocks before the FS start on the device need:0 blocks of padding on "
                 "DUT2 \n"},
                0x4, {"Device FS start is less than the Image FS start."}, {{0, 899}, {1100, 2007}}},
        EfsCase{"image_start_above_device_start_any_block", {0x38}, {"EFS: Image Start block=1100"},
                {{}, {}, {500}, {}}, Up(900, 1099), {{1100, Same(1023)}}, {},
                {"Reserved block array too small, need:1 blocks on DUT2 \n"}, 0x4,
                {"Device FS start is less than the Image FS start."}, {{0, 899}, {1100, 2007}}},
        // The region lands 56 blocks above its image start: the count stops where
        // its last block, with 40 bad blocks below it, is the device's last
        // (image block 1952 is not mapped: its entry keeps the preset).
        EfsCase{"region_shifted_up", kAll,
                {"EFS: Boot/Code Partition Size=3", "EFS: Image Start block=4", "EFS: Device Start block=60"},
                {{}, Up(100, 139), {}, {}}, {3}, {{4, Same(60)}, {1951, {2007, 2047, 2007, 2007}}, {1952, Same(1952)}},
                {}, {}, 0, {}, {{0, 2}, {4, 1951}}},
        // The code walk would run into the region: refused, every socket fails.
        EfsCase{"code_size_above_the_start", kAll, {"EFS: Boot/Code Partition Size=1100"}, {}, {},
                {{0, kNone4}}, {}, {kCodeRefused, kCodeRefused, kCodeRefused, kCodeRefused}, 0xF, {kCodeRefused}, {}}),
    [](const ::testing::TestParamInfo<EfsCase>& i) { return std::string(i.param.name); });

TEST(EfsLayouts, DestructorLines) {
  for (u32 id : kAll) {
    Rig r;
    ASSERT_NE(r.Up(id, {}), nullptr);
    // The console is cleared after bring-up so that the destructor output is the first text in it.
    ConsoleClear();
    r.drv.Destroy();
    // The lines run from the derived class to the base, as C++ destroys them. 0x38 sits one level
    // deeper, on top of the class that 0x9 uses, and so prints three lines.
    const std::string want = id == 0x9    ? "BBMgr_QualcommEFS: dtor\nBBMgr_Qualcomm: dtor\n"
                             : id == 0x38 ? "BBMgr_Qualcomm6280EFS: dtor\nBBMgr_QualcommEFS: dtor\nBBMgr_Qualcomm: dtor\n"
                                          : "BBMgr_QualcommSkipEFS: dtor\nBBMgr_Qualcomm: dtor\n";
    // Only the beginning of the text is compared, so output after the last destructor line does
    // not matter.
    EXPECT_EQ(ConsoleText().rfind(want, 0), 0u) << ConsoleText();
    // After Destroy the host must have no allocation left, which catches a buffer that a
    // destructor in the chain does not release.
    EXPECT_EQ(r.host.LiveAllocations(), 0u);
  }
}

}  // namespace
