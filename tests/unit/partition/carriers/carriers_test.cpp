// The carriers of the partition model: one table of settings and bad blocks to
// announcements, maps, shortage lines, socket failures and errors, with the map
// invariants checked after every row; the special-mark lists; the destructor
// lines and the missing-setting errors of the 256-partition carrier.
#include <gtest/gtest.h>

#include "CarrierRig.h"

using namespace schemekit;
using namespace tracehost;
using namespace carriers;

namespace {

struct ModelCase {
  const char* name;
  u32 id;
  std::vector<Part> parts;
  std::vector<u32> bad[4];
  std::vector<u32> off;  // blocks switched off, in call order
  std::vector<u32> on;   // blocks switched on, in call order
  u32 updates;
  std::vector<std::pair<u32, std::vector<u32>>> maps;  // logical -> physical per DUT
  std::vector<std::string> log;                        // shortage lines
  u8 failed;                                           // DUTs failed at power-up
  std::vector<std::string> errors;                     // every error text, in order
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

class Carriers : public ::testing::TestWithParam<ModelCase> {};

TEST_P(Carriers, AnnounceMapAndFailAsTheModelSays) {
  const ModelCase& c = GetParam();
  CarrierRig r;
  ASSERT_NE(r.Build(c.id, c.parts, c.bad), nullptr);
  EXPECT_EQ(r.host.OffCalls(), c.off);
  std::vector<u32> on;
  for (const auto& t : r.host.trace)
    if (t.sector != kUpdate && t.on) on.push_back(t.sector);
  EXPECT_EQ(on, c.on);
  EXPECT_EQ(r.host.Updates(), c.updates);
  for (const auto& m : c.maps) EXPECT_EQ(r.Map(m.first), m.second) << "logical " << m.first;
  EXPECT_EQ(r.ShortageLines(), c.log);
  EXPECT_EQ(r.Failed(), c.failed);
  for (const auto& f : r.host.SocketFails()) {
    EXPECT_EQ(f.op, static_cast<AlgorithmTypes::DEV_OP_E>(6));
    EXPECT_EQ(f.address, 0u);
    EXPECT_EQ(f.data, 1u);
  }
  EXPECT_EQ(r.ErrorTexts(), c.errors);
  EXPECT_EQ(r.InvariantFaults(c.parts), std::vector<std::string>{});
}

std::vector<Part> SinglesThen(const Part& last) {
  std::vector<Part> v;
  for (u32 n = 0; n < 15; ++n) v.push_back({n, n, 1});
  v.push_back(last);
  return v;
}

const char kEndError[] = "Partition End Address exceeds device size.";
const std::vector<u32> kId4{kNo, kNo, kNo, kNo};

INSTANTIATE_TEST_SUITE_P(
    Model, Carriers,
    ::testing::Values(
        ModelCase{"one_partition_bad_3_4",
                  0x9A,
                  {{0, 99, 90}},
                  {{3, 4}, {}, {}, {}},
                  Down(2047, 90),
                  {},
                  16,
                  {{0, {0, 0, 0, 0}}, {2, {2, 2, 2, 2}}, {3, {5, 3, 3, 3}}, {89, {91, 89, 89, 89}},
                   {99, {101, 99, 99, 99}}, {100, kId4}},
                  {},
                  0,
                  {}},
        ModelCase{"eleven_bad_on_socket_index_1",
                  0x9A,
                  {{0, 99, 90}},
                  {{}, Up(10, 20), {}, {}},
                  Down(2047, 90),
                  {},
                  16,
                  {{9, {9, 9, 9, 9}}, {10, {10, 21, 10, 10}}},
                  {"Not enough blocks in partition 0 on SKT 3 \n"},
                  0x2,
                  {}},
        ModelCase{"two_partitions", 0x127, {{0, 19, 10}, {20, 29, 10}}, {{15}, {}, {}, {5}},
                  Cat(Down(2047, 30), Down(19, 10)), {}, 16,
                  {{5, {5, 5, 5, 6}}, {15, {16, 15, 15, 16}}, {20, {20, 20, 20, 20}}}, {}, 0, {}},
        ModelCase{"full_partition_16", 0xBE, SinglesThen({15, 2047, 2033}), {}, {}, {}, 16,
                  {{14, {14, 14, 14, 14}}, {2046, {2046, 2046, 2046, 2046}}}, {}, 0, {}},
        ModelCase{"end_2047_passes", 0x137, {{1000, 2047, 1048}}, {}, Down(999, 0), {}, 16,
                  {{2047, {2047, 2047, 2047, 2047}}}, {}, 0, {}},
        // A used partition past the device would leave image blocks without a
        // block: every socket fails and nothing is mapped.
        ModelCase{"end_2048_refused_on_every_socket", 0xD9, {{1000, 2048, 1040}}, {{2047}, {}, {}, {}},
                  Cat(Down(2047, 2040), Down(999, 0)), {}, 16, {{2046, kId4}, {2047, kId4}}, {}, 0xF, {kEndError}},
        ModelCase{"end_2049_refused_on_every_socket", 0x103, {{1000, 2049, 1000}}, {},
                  Cat(Down(2047, 2000), Down(999, 0)), {}, 16, {{1999, kId4}}, {}, 0xF, {kEndError}},
        ModelCase{"start_10_end_99_length_80", 0xE7, {{10, 99, 80}}, {{}, {12, 13}, {}, {}},
                  Cat(Down(2047, 90), Down(9, 0)), {}, 16,
                  {{11, {11, 11, 11, 11}}, {12, {12, 14, 12, 12}}, {99, {99, 101, 99, 99}}}, {}, 0, {}},
        // A layout whose image data would be left unprogrammed or land twice on
        // one block is refused: every socket fails and nothing is mapped.
        ModelCase{"hole_refused_on_every_socket", 0xDD, {{0, 19, 10}, kUnusedPart, {40, 59, 10}}, {},
                  Down(2047, 10), {}, 16, {{9, kId4}, {40, kId4}}, {}, 0xF,
                  {"Parameter out of range: QMP Partition 3 Start "}},
        ModelCase{"overlap_refused_on_every_socket", 0x99, {{0, 49, 40}, {30, 79, 40}}, {{10}, {}, {}, {}},
                  Down(2047, 40), {}, 16, {{29, kId4}, {30, kId4}}, {}, 0xF,
                  {"Parameter out of range: QMP Partition 2 Start "}},
        ModelCase{"descending_refused_on_every_socket", 0x88, {{100, 199, 50}, {0, 99, 50}}, {},
                  Cat(Down(2047, 150), Down(99, 0)), {}, 16, {{100, kId4}, {0, kId4}}, {}, 0xF,
                  {"Parameter out of range: IMP Partition 2 Start "}},
        ModelCase{"infinion_shortage_text", 0x88, {{0, 99, 90}}, {{}, {}, Up(0, 10), {}}, Down(2047, 90), {}, 16,
                  {}, {"Not enough blocks in partition 0 on DUT2 \n"}, 0x4, {}},
        ModelCase{"carvend_256_partitions", 0x109, {{0, 99, 90}, {100, 199, 90}}, {{}, {}, {}, {150}},
                  Cat(Down(2047, 190), Down(99, 90)), {}, 256, {{150, {150, 150, 150, 151}}}, {}, 0, {}},
        ModelCase{"xloader_selects_like_generic", 0x72, {{10, 99, 80}}, {{}, {12}, {}, {}}, Up(0, 2047),
                  Up(10, 89), 1, {{12, {12, 13, 12, 12}}}, {}, 0, {}}),
    [](const ::testing::TestParamInfo<ModelCase>& i) { return std::string(i.param.name); });

// ---- special-mark lists ------------------------------------------------------

// END stands on the last spare-area word at most, the last code the scan takes:
// a list longer than the spare area ends there.
struct MarkCase {
  const char* name;
  u32 id;
  Geometry geo;
  std::vector<std::string> settings;
  bool has;
  u32 entries;                             // entries up to and with the end code (0: no list)
  std::vector<std::pair<u32, u16>> codes;  // non-zero entries
  std::vector<std::string> errors;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marks, ListTheSpareWordsTheScanExamines) {
  const MarkCase& c = GetParam();
  CarrierRig r(c.geo);
  for (const auto& s : c.settings) ASSERT_TRUE(r.host.SetSetting(s));
  MPFModel* s = r.Build(c.id, {{0, 99, 90}}, {});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->HasSpecialBBmark(), c.has);
  EXPECT_EQ(r.ErrorTexts(), c.errors);
  // The carrier's own list, reported or not.
  const u16* list = static_cast<MPFModel*>(s)->m_pSpecialBBmark;
  if (c.entries == 0) {
    EXPECT_EQ(list, nullptr);
    return;
  }
  ASSERT_NE(list, nullptr);
  std::vector<std::pair<u32, u16>> got;
  u32 k = 0;
  for (; k < c.entries && list[k] != SPECIAL_BBMARK_END; ++k)
    if (list[k]) got.push_back({k, list[k]});
  if (k < c.entries) got.push_back({k, list[k]});
  EXPECT_EQ(got, c.codes);
}

const Geometry kDev = Geometry::MT29C4G48();
const Geometry kWide{2048, 64, 4096, 224, 16, 2048, 40};
const Geometry kSmall{2048, 32, 512, 16, 8, 2048, 40};
const Geometry kSmallWide{2048, 32, 512, 16, 16, 2048, 40};  // 256 + 8 words
const Geometry kOddPage{2048, 64, 1024, 32, 8, 2048, 40};
const std::vector<std::string> kOffset10{"Special BB Mark Valid=1", "Bad Block Marker Offset=10"};

INSTANTIATE_TEST_SUITE_P(
    Model, Marks,
    ::testing::Values(
        MarkCase{"pellox_224_entries_offset_10", 0x9A, kDev, kOffset10, true, 224, {{0, 3}, {10, 3}, {223, 15}}, {}},
        MarkCase{"carvend_16bit_low_half", 0x109, kWide,
                 {"Special BB Mark Valid=1", "Bad Block Marker Offset=10", "Bad Block Mark Masks=1"}, true, 224,
                 {{0, 3}, {10, 3}, {111, 15}}, {}},
        MarkCase{"samecc_unlisted_page_one_entry_per_spare_byte", 0x127, kOddPage, {}, true, 32,
                 {{0, 3}, {31, 15}}, {}},
        MarkCase{"bch4_no_list_whatever_the_settings", 0x137, kDev, kOffset10, false, 0, {}, {}},
        MarkCase{"infinion_4096_words", 0x88, kDev, kOffset10, true, 55, {{0, 3}, {52, 3}, {53, 3}, {54, 15}}, {}},
        MarkCase{"infinion_16bit", 0x88, kWide, {}, true, 55, {{0, 1}, {26, 1}, {27, 1}, {28, 15}}, {}},
        MarkCase{"infinion_512_words_not_reported", 0x88, kSmallWide, {}, false, 55, {{0, 1}, {7, 15}}, {}},
        MarkCase{"veltrin_64_entries", 0xBE, kDev, {"Special BB Mark Valid=1", "Bad Block Marker Offset=2"}, true, 64,
                 {{0, 3}, {2, 3}, {63, 15}}, {}},
        MarkCase{"veltrin_offset_on_the_end_entry_not_applied", 0xBE, kDev,
                 {"Special BB Mark Valid=1", "Bad Block Marker Offset=63"}, true, 64, {{0, 3}, {63, 15}}, {}},
        MarkCase{"mlc_64_entries_small_page", 0x99, kSmall, {}, true, 64, {{0, 3}, {5, 3}, {15, 15}}, {}},
        MarkCase{"omap_by_main_area_512", 0xD9, kSmall, {}, true, 16, {{0, 3}, {5, 3}, {15, 15}}, {}},
        MarkCase{"omap_by_main_area_4096", 0xD9, kDev, kOffset10, true, 224, {{0, 3}, {10, 3}, {223, 15}}, {}},
        MarkCase{"omap_unlisted_page_one_entry_per_spare_byte", 0xD9, kOddPage, {}, true, 32, {{0, 3}, {31, 15}}, {}},
        MarkCase{"mtd_page_size_not_supported", 0x114, kOddPage, {}, false, 0, {}, {"Page Size is not supported"}},
        MarkCase{"mixed_ecc_built_not_reported", 0x103, kDev, {}, false, 224, {{0, 3}, {223, 15}}, {}},
        MarkCase{"remapping_has_none", 0x56, kDev, kOffset10, false, 0, {}, {}}),
    [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

TEST(Marks, BCH4ReadsNoMarkSetting) {
  CarrierRig r;
  ASSERT_TRUE(r.host.SetSetting("Special BB Mark Valid=1"));
  ASSERT_NE(r.Build(0x137, {{0, 99, 90}}, {}), nullptr);
  for (const auto& name : r.host.SettingLookups()) EXPECT_EQ(name.find("Mark"), std::string::npos) << name;
}

// ---- destructor lines and settings -------------------------------------------------

TEST(Carrier, DestructorLinesRunFromTheClassToItsBases) {
  const std::vector<std::pair<u32, std::string>> rows = {
      {0x9A, "BBMgr_PelloxKDLMPF: dtor\n"},
      {0x114, "BBMgr_Carvend_UBI: dtor\n"},
      {0x99, "BBMgr_SkipMPF_MLC: dtor\n"},
      {0x72, "BBMgr_GenericMPF: dtor\n"},
      {0x56, "BBMgr_ZK310_Broadcom: dtor\n"},
      {0xDB, "BBMgr_QMP_spBBM Destruct()\nBBMgr_QualcommMPF: dtor\n"},
      {0xE7, "BBMgr_QMP_BRCM_ECC Destruct()\nBBMgr_QualcommMPF: dtor\n"},
  };
  for (const auto& row : rows) {
    CarrierRig r;
    ASSERT_NE(r.Build(row.first, {{0, 99, 90}}, {}), nullptr);
    ConsoleClear();
    r.drv.Destroy();
    EXPECT_EQ(ConsoleText(), row.second + "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n")
        << std::hex << row.first;
    EXPECT_EQ(r.host.LiveAllocations(), 0u) << std::hex << row.first;
  }
}

TEST(Carrier, CarvendReportsEachOfTheMissingPartitionSettings) {
  CarrierRig r;
  SetPartitions(r.host, "QMP", {{0, 99, 90}});
  ASSERT_NE(r.drv.Construct(0x109), nullptr);
  r.drv.Initialize();
  const auto errs = r.host.ErrorTexts(553);
  ASSERT_EQ(errs.size(), 720u);
  EXPECT_EQ(errs.front(), "Missing parameter: QMP Partition 17 Start");
  EXPECT_EQ(errs.back(), "Missing parameter: QMP Partition 256 Length");
  for (const auto& e : r.host.ErrorsWith(553)) EXPECT_EQ(e.file, "..\\BBMgr_Carvend");
}

TEST(Carrier, InfinionNamesTheMissingImpSetting) {
  CarrierRig r;
  r.SetPartitions(0x88, {{0, 99, 90}});
  r.host.ClearSetting("IMP Partition 1 Start");
  ASSERT_NE(r.drv.Construct(0x88), nullptr);
  r.drv.Initialize();
  EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{"Missing parameter: IMP Partition 1 Start"});
}

// A socket without its map would get none of the image: every socket fails.
TEST(Carrier, MissingMapIsReportedAndEverySocketFails) {
  CarrierRig r;
  r.SetPartitions(0x9A, {{0, 99, 90}});
  ASSERT_NE(r.drv.Construct(0x9A), nullptr);
  // The third and later host allocations fail: the maps of DUTs 2 and 3 (and
  // the special-mark list, which is then absent: the default mark test applies).
  r.host.FailAllocationAfter(2);
  r.drv.Initialize();
  r.host.FailAllocationAfter(-1);
  EXPECT_EQ(r.host.ErrorTexts(553),
            (std::vector<std::string>{"No Enough memory allocated", "No Enough memory allocated"}));
  EXPECT_FALSE(r.drv.Scheme()->HasSpecialBBmark());
  r.drv.PowerUp();
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.host.EventLogContains("No Enough memory allocated"));
  EXPECT_EQ(r.Map(5), (std::vector<u32>{kNo, kNo, kNo, kNo}));
}

}  // namespace

namespace {

// The checker itself, on a hand-made view that breaks each rule once.
TEST(MapInvariants, NameEachBrokenRule) {
  std::vector<std::vector<u32>> map(8, std::vector<u32>(4, kNo));
  for (u32 b = 0; b < 8; ++b) map[b] = {b, b, b, b};
  map[2][0] = 1;    // DUT 0: not increasing, and block 1 twice
  map[5][1] = 6;    // DUT 1: block 6 is listed bad
  map[4][2] = kNo;  // DUT 2: selected, no block, data
  map[3][3] = kNo;  // DUT 3: no block, but a null slot
  MapView v;
  v.dev_blocks = v.prog_blocks = 8;
  v.partitions = {{0, 7}};
  v.translate = [&](u32 blk, u32 phys[4]) { std::copy(map[blk].begin(), map[blk].end(), phys); };
  v.selected = [](u32 blk) { return blk < 6; };
  v.null_slot = [](int dut, u32 blk) { return dut == 3 && blk == 3; };
  v.bad[1] = {6};
  EXPECT_EQ(MapInvariantFaults(v), (std::vector<std::string>{
                                       "DUT 0 logical 2: block 1 not above 1",
                                       "DUT 0 logical 2: block 1 also holds logical 1",
                                       "DUT 1 logical 6: block 6 not above 6",
                                       "DUT 1 logical 5: bad block 6",
                                       "DUT 1 logical 6: bad block 6",
                                       "DUT 2 logical 4: selected, no block and data for it",
                                   }));
}

}  // namespace
