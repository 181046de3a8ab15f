// The version 2.1 partition model and its copies: one table of settings and
// bad blocks to selection trace, maps, event-log lines, failures and errors,
// with the map invariants checked after every row; the copies' own rules; the
// mark lists; construction by identifier as a composite scheme does.
#include <gtest/gtest.h>

#include "MapInvariants.h"
#include "ModHeap.h"
#include "TraceHost.h"
#include "bbm/partition/PartitionModelV21.h"

using namespace schemekit;
using namespace tracehost;

namespace {

// Runs the version 2.1 partition model and its variants against a recording host and compares what
// they did with expected tables. Settings go into the host first, then the scheme is brought up
// with a list of bad blocks per socket. After that the tests read back the deselected image
// blocks, the block maps, the log lines, the errors and the mask of failed sockets. Further tests
// cover construction without the rig, odd or missing settings, repeated initialization and the
// lists of bad-block mark positions.
constexpr u32 kRaw = 64 * 4320;  // one raw block of this device, in bytes
const std::vector<u32> kNone4{kNo, kNo, kNo, kNo};

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Settings must be in the host before the scheme comes up, because the scheme looks them up there.
// Build returns null as soon as one setting is refused, so callers assert on the result first.
struct V21Rig : Rig {
  using Rig::Rig;
  PartitionModelV21* Build(u32 id, const std::vector<std::string>& settings, const std::vector<u32> (&bad)[4]) {
    for (const auto& s : settings)
      if (!host.SetSetting(s)) return nullptr;
    // Up is the inherited bring-up here, not the free function of the same name that lists a range
    // of blocks. The cast is unchecked, so Build may only be given ids whose scheme is a
    // PartitionModelV21.
    return static_cast<PartitionModelV21*>(Up(id, bad));
  }
  // The scheme's own event-log lines (the framework's bad-block report left out).
  std::vector<std::string> SchemeLines() const {
    std::vector<std::string> v;
    for (const auto& l : host.EventLog())
      for (const char* p : {"Not enough", "Block#7", "Actual numbers", "m_", "QMP Partition"})
        if (l.rfind(p, 0) == 0) v.push_back(l);
    return v;
  }
  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> v;
    for (const auto& e : host.Errors()) v.push_back(e.text);
    return v;
  }
};

struct V21Case {
  const char* name;
  u32 id;
  std::vector<std::string> settings;
  std::vector<u32> bad[4];
  // Order and repeats both count: a block switched off twice has to be listed twice, as in {0, 0}
  // for an offset of one raw block.
  std::vector<u32> off;  // image blocks switched off, in call order
  // Image block, then the physical block expected on each socket by DUT index; kNo means the
  // socket gets none.
  std::vector<std::pair<u32, std::vector<u32>>> maps;
  std::vector<std::string> log;
  // Bit k stands for DUT index k, while the log texts count the other way: index 0 is DUT4, so a
  // shortage there gives 0x1 and a line naming DUT4.
  u8 failed;
  std::vector<std::string> errors;
  std::vector<PartitionSpan> spans;  // partitions for the invariant checker
};

// GoogleTest calls this to print a parameter, so a failing row shows its name instead of a dump of
// the struct.
void PrintTo(const V21Case& c, std::ostream* os) { *os << c.name; }

class V21Model : public ::testing::TestWithParam<V21Case> {};

TEST_P(V21Model, SelectMapAndFailAsTheModelSays) {
  const V21Case& c = GetParam();
  V21Rig r;
  ASSERT_NE(r.Build(c.id, c.settings, c.bad), nullptr);
  EXPECT_EQ(r.host.OffCalls(), c.off);
  EXPECT_EQ(r.host.Updates(), 1u);
  for (const auto& m : c.maps) EXPECT_EQ(r.Map(m.first), m.second) << "image block " << m.first;
  EXPECT_EQ(r.SchemeLines(), c.log);
  EXPECT_EQ(r.Failed(), c.failed);
  // Checks the form of every failure report. With no reports the loop checks nothing, which is why
  // the mask is compared separately above.
  for (const auto& f : r.host.SocketFails()) {
    EXPECT_EQ(f.op, static_cast<AlgorithmTypes::DEV_OP_E>(6));
    EXPECT_EQ(f.address, 0u);
    EXPECT_EQ(f.data, 1u);
  }
  EXPECT_EQ(r.ErrorTexts(), c.errors);
  // Looks at the maps as a whole within the row's spans, so a fault in a block the row does not
  // list can still show.
  EXPECT_EQ(MapInvariantFaults(KitMapView(r.drv, c.spans)), std::vector<std::string>{});
}

const char kOffsetText[] = "This algorithm only supports data beginning at a block offset.";
const char kEndText[] = "Partition End Address exceeds device size.";
// Labels run from 4 down to 1 because sockets are visited by rising DUT index and index 0 is
// labelled 4. A replacement fmt must take the partition number first and the label second, both as
// int.
std::vector<std::string> ShortOnEvery(u32 n, const char* fmt = "Not enough blocks in partition %d on DUT%d \n") {
  std::vector<std::string> v;
  for (int label = 4; label >= 1; --label) {
    char line[96];
    std::snprintf(line, sizeof line, fmt, static_cast<int>(n), label);
    v.push_back(line);
  }
  return v;
}

// V21 takes {Start, End, Length} with End included. {0, 99, 95} has 100 blocks and selects image
// blocks 0..94; with 3 and 4 bad, image block 3 moves to 5. At Length 99 the same two bad blocks
// push image block 98 to 100, past End, so that socket fails. A data offset of D raw blocks shifts
// the image: with Start 10 and D = 2, image block 12 lands on 10. Id 0x132 counts one raw block
// less, so an offset of one block shifts nothing.
INSTANTIATE_TEST_SUITE_P(
    Model, V21Model,
    ::testing::Values(
        V21Case{"one_partition_bad_3_4", 0x73, V21({{0, 99, 95}}), {{3, 4}, {}, {}, {}}, Up(95, 2047),
                {{0, {0, 0, 0, 0}}, {2, {2, 2, 2, 2}}, {3, {5, 3, 3, 3}}, {99, {101, 99, 99, 99}}}, {}, 0, {},
                {{0, 99}}},
        V21Case{"length_99_two_bad_against_one_spare", 0x73, V21({{0, 99, 99}}), {{3, 4}, {}, {}, {}},
                Up(99, 2047), {{98, {100, 98, 98, 98}}}, {"Not enough blocks in partition 0 on DUT4 \n"}, 0x1, {},
                {{0, 99}}},
        V21Case{"length_above_size_fails_every_socket", 0x73, V21({{10, 19, 12}}), {}, Cat(Up(0, 9), Up(22, 2047)),
                {}, ShortOnEvery(0), 0xF, {}, {{10, 19}}},
        V21Case{"offset_one_raw_block", 0x73, V21({{0, 9, 9}}, kRaw), {}, Cat({0, 0}, Up(10, 2047)),
                {{0, kNone4}, {1, {0, 0, 0, 0}}, {9, {8, 8, 8, 8}}}, {}, 0, {}, {{0, 9}}},
        // Settings that would leave image data unwritten or take the wrong
        // bytes for it fail every socket, with nothing mapped.
        V21Case{"offset_1000_refused_on_every_socket", 0x73, V21({{0, 99, 6}}, 1000), {}, Up(6, 2047),
                {{0, kNone4}}, {}, 0xF, {kOffsetText}, {{0, 99}}},
        V21Case{"end_2048_refused_on_every_socket", 0x73, V21({{1000, 2048, 40}}), {{2047}, {}, {}, {}},
                Cat(Up(0, 999), Up(1040, 2047)), {{1000, kNone4}, {2047, kNone4}}, {}, 0xF, {kEndText},
                {{1000, 2047}}},
        // Unused partitions select nothing, whatever their Length.
        V21Case{"unused_partition_with_length_3", 0x73, V21({{20, 99, 6}, {kNo, kNo, 3}}), {},
                Cat(Up(0, 19), Up(26, 2047)), {{20, {20, 20, 20, 20}}}, {}, 0, {}, {{20, 99}}},
        V21Case{"offset_two_raw_blocks_start_10", 0x73, V21({{10, 20, 3}}, 2 * kRaw), {},
                Cat({0, 1}, Cat(Up(0, 11), Up(15, 2047))),
                {{10, {8, 8, 8, 8}}, {11, {9, 9, 9, 9}}, {12, {10, 10, 10, 10}}, {14, {12, 12, 12, 12}}}, {}, 0, {},
                {{10, 20}}},
        V21Case{"bad_11", 0x73, V21({{10, 20, 5}}), {{}, {11}, {}, {}}, Cat(Up(0, 9), Up(15, 2047)),
                {{10, {10, 10, 10, 10}}, {11, {11, 12, 11, 11}}, {12, {12, 13, 12, 12}}}, {}, 0, {}, {{10, 20}}},
        V21Case{"bad_12_13", 0x73, V21({{10, 20, 5}}), {{}, {12, 13}, {}, {}}, Cat(Up(0, 9), Up(15, 2047)),
                {{12, {12, 14, 12, 12}}}, {}, 0, {}, {{10, 20}}},
        // D + Length > Size: image blocks 9 and 10 would both land on block 8
        // of socket 4, the second through partition 1's walk.
        V21Case{"data_window_past_end_is_short", 0x73, V21({{0, 9, 9}, {10, 19, 5}}, 2 * kRaw),
                {{3}, {}, {}, {}}, Cat({0, 1}, Cat(Up(0, 1), Cat(Up(11, 11), Up(17, 2047)))), {},
                ShortOnEvery(0), 0xF, {}, {{0, 9}, {10, 19}}},
        // ---- the copies ----
        V21Case{"multiformat_one_raw_block_is_no_offset", 0x132, V21({{0, 99, 95}}, kRaw), {{3, 4}, {}, {}, {}},
                Up(95, 2047), {{0, {0, 0, 0, 0}}, {3, {5, 3, 3, 3}}, {99, {101, 99, 99, 99}}},
                {"m_num_partitions = 1\n", "m_data_offset = 276480\n", "QMP Partition 0 Length = 0x5f\n"}, 0, {},
                {{0, 99}}},
        V21Case{"multiformat_length_bit_31", 0x132,
                V21({{0, 9, 5}, {10, 19, 5}, {20, 59, 0x80000010u}}, kRaw), {},
                Cat(Up(5, 9), Cat(Up(15, 19), Up(36, 2047))), {{35, {35, 35, 35, 35}}},
                {"m_num_partitions = 3\n", "m_data_offset = 276480\n", "QMP Partition 0 Length = 0x5\n",
                 "QMP Partition 1 Length = 0x5\n", "QMP Partition 2 Length = 0x10\n"},
                0, {}, {{0, 9}, {10, 19}, {20, 59}}},
        V21Case{"maxbb_attribute_0", 0x13C, With(V21({{0, 99, 6}}), {"QMP Partition 0 Attribute=0"}),
                {{}, {50}, {}, {}}, Up(6, 2047), {{5, {5, 5, 5, 5}}},
                {"Not enough blocks in partition 0 on Skt3 \n"}, 0x2, {}, {{0, 99}}},
        V21Case{"maxbb_attribute_2_allows_2", 0x13C, With(V21({{0, 99, 6}}), {"QMP Partition 0 Attribute=2"}),
                {{}, {1, 2}, {}, {}}, Up(6, 2047), {{1, {1, 3, 1, 1}}}, {}, 0, {}, {{0, 99}}},
        V21Case{"limitation_special_area", 0x12A,
                With(V21({{0, 99, 6}}), {"BBL Partition 1 Start=0", "BBL Partition 1 End=9",
                                         "BBL Partition 1 Maximum Num of BB Allowed=1"}),
                {{}, {}, {}, {2, 5}}, Up(6, 2047), {},
                {"Actual numbers of BB are over max number of BB allowed in the Special Area  1 on DUT1 \n"}, 0x8,
                {}, {{0, 99}}},
        V21Case{"limitation_without_areas_is_the_model", 0x12A, V21({{0, 99, 95}}), {{3, 4}, {}, {}, {}},
                Up(95, 2047), {{3, {5, 3, 3, 3}}}, {}, 0, {}, {{0, 99}}},
        // Partition 0 in place, End included; a listed block gives its socket no data.
        V21Case{"r710_first_partition_in_place", 0xB6, V21({{0, 8, 9}}), {{}, {2}, {}, {}}, Up(9, 2047),
                {{1, {1, 1, 1, 1}}, {2, {2, kNo, 2, 2}}, {3, {3, 3, 3, 3}}, {8, {8, 8, 8, 8}}}, {}, 0, {},
                {{0, 8}}},
        V21Case{"r710_block_7_once_per_partition", 0xB6, V21({{0, 5, 6}, {10, 19, 5}, {20, 29, 5}}),
                {{}, {}, {}, {7}}, Cat(Up(6, 9), Cat(Up(15, 19), Up(25, 2047))), {},
                {"Block#7 is bad on DUT1 \n", "Block#7 is bad on DUT1 \n"}, 0x8, {}, {{0, 5}, {10, 19}, {20, 29}}},
        // A whole-list walk from below Start passes the listed blocks it meets.
        V21Case{"r710_offset_walk_passes_every_listed_block", 0xB6,
                V21({{0, 1, 0}, {10, 29, 8}}, 8 * kRaw), {{3, 15}, {}, {}, {}},
                Cat(Up(0, 7), Cat(Up(0, 17), Up(26, 2047))),
                {{18, {11, 10, 10, 10}}, {21, {14, 13, 13, 13}}, {22, {16, 14, 14, 14}}, {25, {19, 17, 17, 17}}}, {},
                0, {}, {{10, 29}}}),
    [](const ::testing::TestParamInfo<V21Case>& i) { return std::string(i.param.name); });

// The registration-only identifiers build the plain model.
TEST(V21Registrations, BuildThePlainModel) {
  V21Rig plain;
  ASSERT_NE(plain.Build(0x73, V21({{0, 99, 95}}), {{3, 4}, {}, {}, {}}), nullptr);
  for (u32 id : {0x10Au, 0x125u}) {
    V21Rig r;
    ASSERT_NE(r.Build(id, V21({{0, 99, 95}}), {{3, 4}, {}, {}, {}}), nullptr) << std::hex << id;
    // Compares the whole record of host calls, so an id that ends with the same maps but takes a
    // different route there still fails.
    EXPECT_EQ(r.host.trace, plain.host.trace) << std::hex << id;
    for (u32 b : {0u, 3u, 99u}) EXPECT_EQ(r.Map(b), plain.Map(b)) << std::hex << id;
  }
  // Clearing first leaves only what destruction prints. The expected text has the derived
  // destructor's line directly before its base's.
  ConsoleClear();
  plain.drv.Destroy();
  EXPECT_NE(ConsoleText().find("BBMgr_QualcommMPF_21: dtor\nBBMgr_Qualcomm: dtor\n"), std::string::npos);
}

// A composite scheme builds the model by its identifier and drives it itself.
TEST(V21Registrations, BuiltByIdentifierAsACompositeDoes) {
  // Does by hand what the rig does elsewhere: look up the factory by id, construct from the
  // parameters, then make the notification calls in order. The host is declared first and so
  // outlives the scheme that was given its address.
  KitHost host;
  for (const auto& s : V21({{0, 99, 95}})) ASSERT_TRUE(host.SetSetting(s));
  BadBlockMgr::BBQueryFunc fn = nullptr;
  ASSERT_TRUE(BadBlockMgr::GetBBSchemeCallBack(0x73, &fn));
  const char* name = nullptr;
  ASSERT_TRUE(BadBlockMgr::BBSchemeGetName(fn, &name));
  EXPECT_STREQ(name, "Qualcomm Multiple Partition v2.1");
  BadBlockMgr::BB_SCHEME_PARAMS p = Geometry::MT29C4G48().Params(&host);
  BadBlockMgr* sub = nullptr;
  ASSERT_TRUE(BadBlockMgr::BBSchemeContruct(fn, &p, &sub));
  ASSERT_NE(sub, nullptr);
  sub->Initialize();
  sub->NewDevicesNotify();
  // The first argument is a socket mask: 0x1 marks blocks 3 and 4 bad on index 0 alone. Both
  // reports come before BadBlocksReadNotify, and the translation below relies on them, giving 5 on
  // that socket and 3 on the others.
  sub->ReportBadBlock(0x1, 3);
  sub->ReportBadBlock(0x1, 4);
  EXPECT_EQ(sub->BadBlocksReadNotify(), 0);
  u32 phys[4];
  sub->BlockNumTranslate(3, phys);
  EXPECT_EQ(std::vector<u32>(phys, phys + 4), (std::vector<u32>{5, 3, 3, 3}));
  // The whole device is the programming range, not the 95 blocks of the partition; unwanted blocks
  // are dropped by deselecting them.
  EXPECT_EQ(sub->NumBlocksProgGet(), 2048u);
  sub->DeleteObj();
  // DeleteObj has to give back the aligned blocks as well as the host's allocations, so each is
  // counted on its own.
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
  EXPECT_EQ(host.LiveAllocations(), 0u);
}

TEST(V21Settings, ThreePartitionsReadExactlyNinePartitionSettings) {
  V21Rig r;
  ASSERT_NE(r.Build(0x73, V21({{0, 9, 5}, {10, 19, 5}, {20, 29, 5}}), {}), nullptr);
  std::vector<std::string> got;
  // The prefix keeps the per-partition names and drops "QMP Max Partitions". A lookup for a fourth
  // partition, or for an Attribute this id does not use, would appear as an extra entry.
  for (const auto& n : r.host.SettingLookups())
    if (n.rfind("QMP Partition", 0) == 0) got.push_back(n);
  std::vector<std::string> want;
  for (int n = 0; n < 3; ++n)
    for (const char* f : {"Start", "End", "Length"}) want.push_back("QMP Partition " + std::to_string(n) + " " + f);
  EXPECT_EQ(got, want);
}

// A count the device cannot have, or none at all, leaves no partition: every
// block is deselected and nothing is mapped.
TEST(V21Settings, PartitionCountOutOfRangeRunsWithNoPartitions) {
  // 2049 is one more than the device's 2048 blocks. Zero takes a different path from the two large
  // counts and has its own error text.
  for (u32 count : {0u, 2049u, 0xFFFFFFFFu}) {
    V21Rig r;
    r.host.SetValue("QMP Max Partitions", count);
    r.host.SetValue("QMP Data Offset", 0);
    ASSERT_NE(r.Up(0x73, {}), nullptr);
    const std::string want = count ? "Parameter out of range: QMP Max Partitions "
                                   : "Image Error: Number of Partitions set to 0.";
    EXPECT_EQ(r.ErrorTexts(), std::vector<std::string>{want}) << count;
    EXPECT_EQ(r.host.OffCalls(), Up(0, 2047)) << count;
    EXPECT_EQ(r.Map(0), kNone4);
  }
}

// Absent "QMP Max Partitions": no partitions, only the missing-setting error.
TEST(V21Settings, MissingPartitionCountIsNone) {
  V21Rig r;
  r.host.SetValue("QMP Data Offset", 0);
  ASSERT_NE(r.Up(0x73, {}), nullptr);
  // The absent count is then handled as zero, so the lookup error comes first and the zero-count
  // error follows it.
  EXPECT_EQ(r.ErrorTexts(), (std::vector<std::string>{"Missing parameter: QMP Max Partitions",
                                                      "Image Error: Number of Partitions set to 0."}));
}

TEST(V21Settings, RepeatedInitializeGivesTheEarlierArraysBack) {
  V21Rig r;
  ASSERT_NE(r.Build(0x73, V21({{0, 9, 5}, {10, 19, 5}, {20, 29, 5}}), {}), nullptr);
  // Taken once the scheme is up, so it already includes one set of arrays. The settings do not
  // change, so each further Initialize needs the same sizes, and any set not released would raise
  // the figure.
  const u32 used = modheap::GetStats().used;
  r.drv.Initialize();
  r.drv.Initialize();
  EXPECT_EQ(modheap::GetStats().used, used);
  r.drv.Destroy();
  // Only a drop is required, which shows that the arrays counted above were released without
  // demanding an empty heap.
  EXPECT_LT(modheap::GetStats().used, used);
}

// An offset below one raw block would make D - 1 wrap: refused within a few
// host calls, D - 1 taken as 0.
TEST(V21Settings, MultiformatOffsetBelowOneBlockIsRefused) {
  // Both values divide to zero raw blocks, and 0 - 1 in 32 bits is 0xFFFFFFFF.
  for (u32 offset : {0u, 1000u}) {
    V21Rig r;
    ASSERT_NE(r.Build(0x132, V21({{0, 99, 6}}, offset), {}), nullptr);
    EXPECT_EQ(r.ErrorTexts(), std::vector<std::string>{kOffsetText}) << offset;
    // Deselecting 6..2047 takes 2042 calls, so the limit leaves no room for a loop that runs on a
    // wrapped offset.
    EXPECT_LE(r.host.trace.size(), 2049u);
    EXPECT_EQ(r.host.OffCalls(), Up(6, 2047));
    EXPECT_EQ(r.Failed(), 0xF) << offset;
    EXPECT_EQ(r.Map(0), kNone4);
  }
}

// Partition 0 of the in-place copy ending below its Start has no block for
// its image blocks: every socket is short.
TEST(V21InPlace, FirstPartitionEndingBelowItsStartFailsEverySocket) {
  V21Rig r;
  // End 5 lies below Start 10, and 5 - 10 in unsigned arithmetic is 0xFFFFFFFB. The shortage must
  // be noticed although a size computed that way would look huge.
  ASSERT_NE(r.Build(0xB6, V21({{10, 5, 3}}), {}), nullptr);
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_EQ(r.SchemeLines(), ShortOnEvery(0));
}

// An inactive socket's map is left as it was: never filled, so it holds no block.
TEST(V21MaxBB, InactiveSocketIsNotMapped) {
  V21Rig r;
  // Has to come before Build, since the maps are filled during bring-up.
  r.host.SetSocketActive(2, false);  // DUT index 2
  ASSERT_NE(r.Build(0x13C, With(V21({{0, 99, 6}}), {"QMP Partition 0 Attribute=5"}), {{3}, {}, {3}, {}}), nullptr);
  // Index 0 and index 2 list the same bad block, yet only index 0 gets the shifted block 4. Block
  // 0 is looked up as well, to show that index 2 is empty throughout and not merely at its bad
  // block.
  EXPECT_EQ(r.Map(3), (std::vector<u32>{4, 3, kNo, 3}));
  EXPECT_EQ(r.Map(0), (std::vector<u32>{0, 0, kNo, 0}));
}

// ---- special-mark lists ------------------------------------------------------

struct MarkCase {
  const char* name;
  u32 id;
  Geometry geo;
  std::vector<std::string> settings;
  std::vector<std::pair<u32, u16>> codes;  // non-zero entries of the 64
};

// Keeps the output of a failing mark case down to its name, as for the model cases.
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class V21Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(V21Marks, SixtyFourEntriesWithTheDefaultAndTheUsersPosition) {
  const MarkCase& c = GetParam();
  V21Rig r(c.geo);
  PartitionModelV21* s = r.Build(c.id, With(V21({{0, 99, 6}}), c.settings), {});
  ASSERT_NE(s, nullptr);
  // Checked before the list is read, because the loop below goes through all 64 entries of the
  // returned pointer.
  ASSERT_TRUE(s->HasSpecialBBmark());
  const u16* list = s->GetSpecialBBmark();
  std::vector<std::pair<u32, u16>> got;
  for (u32 k = 0; k < 64; ++k)
    if (list[k]) got.push_back({k, list[k]});
  EXPECT_EQ(got, c.codes);
  // A position that cannot be applied is dropped silently: the rows with such a position also
  // expect no error.
  EXPECT_EQ(r.ErrorTexts(), std::vector<std::string>{});
}

// The end code stands on entry 63 or on the last spare-area word, whichever
// comes first: 15 on the 16-byte spare, 55 on the 56-word spare.
const Geometry kDev = Geometry::MT29C4G48();
// 112 spare bytes on a 16-bit bus make 56 words, so the last entry is 55.
const Geometry kWide{2048, 64, 2048, 112, 16, 2048, 40};
const Geometry kSmall{2048, 32, 512, 16, 8, 2048, 40};

// The default mark stays in place and the user's position is added to it, so small_page_position_0
// has marks on both 0 and 5. On the wide bus the setting is halved to a word index: 10 becomes 5,
// except with 0xB6, which keeps 10. With 0x13C, 130 becomes 65, beyond the last entry 63, and is
// left out. Position 63 on the large device would replace the end code, so the end code stays.
INSTANTIATE_TEST_SUITE_P(
    Lists, V21Marks,
    ::testing::Values(MarkCase{"absent", 0x73, kDev, {}, {{0, 3}, {63, 15}}},
                      MarkCase{"position_2", 0x73, kDev, {"BB Mark position=2"}, {{0, 3}, {2, 3}, {63, 15}}},
                      MarkCase{"position_5", 0x73, kDev, {"BB Mark position=5"}, {{0, 3}, {5, 3}, {63, 15}}},
                      MarkCase{"small_page_absent", 0x73, kSmall, {}, {{5, 3}, {15, 15}}},
                      MarkCase{"small_page_position_0", 0x73, kSmall, {"BB Mark position=0"}, {{0, 3}, {5, 3}, {15, 15}}},
                      MarkCase{"wide_bus_halved", 0x73, kWide, {"BB Mark position=10"}, {{0, 1}, {5, 1}, {55, 15}}},
                      MarkCase{"wide_bus_r710_unhalved", 0xB6, kWide, {"BB Mark position=10"},
                               {{0, 1}, {10, 1}, {55, 15}}},
                      MarkCase{"position_on_the_end_entry_not_applied", 0x73, kDev, {"BB Mark position=63"},
                               {{0, 3}, {63, 15}}},
                      MarkCase{"wide_position_past_the_list_not_applied", 0x13C, kWide,
                               {"BB Mark position=130", "QMP Partition 0 Attribute=40"}, {{0, 1}, {55, 15}}}),
    [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

}  // namespace
