// The two-strategy partition scheme with its two-bit table: the page layouts,
// the table scan over fresh devices, tables on every socket, one socket
// without one and an inactive socket, the table search, the U-Boot groups and
// the must-good list, the location check, and the board's page size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "MapInvariants.h"
#include "TraceHost.h"
#include "bbm/partition/BBMgr_MBBS_MPF_BCH4.h"

using namespace schemekit;
using namespace tracehost;

namespace {

constexpr u32 kPatternAt = 2104;  // physical page bytes of the pattern and version
constexpr u32 kVersionAt = 2108;
const std::vector<u8> kBbt0{'B', 'b', 't', '0'};
const std::vector<u8> kMirror{'1', 't', 'b', 'B'};

using Scheme = BBMgr_MBBS_MPF_BCH4;

using Part3 = MbbsPart;

// "ALG_MBBS" partitions from 0, table scan on, falling back to the mark scan.
std::vector<std::string> Settings(const std::vector<Part3>& parts, const std::vector<std::string>& more = {}) {
  std::vector<std::string> s = MbbsSettings(parts);
  s.insert(s.begin(), "bad block detection=2");
  s.insert(s.end(), more.begin(), more.end());
  return s;
}
const std::vector<Part3> kLayout{{0, 3, 3}, {3, 3, 97}};

std::vector<u8> Bytes(const std::vector<u8>& v, u32 from, u32 n) {
  return std::vector<u8>(v.begin() + from, v.begin() + from + n);
}

// Physical position of main byte k of a table page: 520-byte units.
u32 MainAt(u32 k) { return (k / 512) * 520 + k % 512; }

// A table page as a device holds it, built here: two bits per block, the
// pattern and version; the codes are not read back, so they stay 0xFF.
std::vector<u8> DeviceTable(const std::vector<u32>& bad, const std::vector<u8>& pattern, u8 version) {
  std::vector<u8> page(2112, 0xFF);
  for (u32 b : bad) page[MainAt(b / 4)] &= static_cast<u8>(~(3u << (2 * (b % 4))));
  std::copy(pattern.begin(), pattern.end(), page.begin() + kPatternAt);
  page[kVersionAt] = version;
  return page;
}

// Two bits of block b in a physical table page.
u32 Pair(const std::vector<u8>& page, u32 b) { return (page[MainAt(b / 4)] >> (2 * (b % 4))) & 3; }

struct Bch4Rig : Rig {
  Bch4Rig() : Rig(Geometry::SmallPage()) {}
  Scheme* Up(const std::vector<std::string>& settings, const std::vector<u32> (&bad)[4]) {
    for (const auto& s : settings)
      if (!host.SetSetting(s)) return nullptr;
    return static_cast<Scheme*>(Rig::Up(0xF9, bad));
  }
  void Seed(int dut, u32 blk, const std::vector<u8>& page) { drv.Device().Program(dut, blk, 0, page.data(), 2112); }
  // Both table blocks erased and programmed again (on every socket).
  void Rewrite() {
    for (int d = 0; d < 4; ++d)
      for (u32 b = 2040; b < 2048; ++b) drv.Device().Erase(d, b);
    drv.Program(2046, 2);
  }
  std::vector<u8> Page0(int dut, u32 blk) { return drv.Device().Page(dut, blk, 0); }
  std::vector<std::string> Errors() const {
    std::vector<std::string> e;
    for (const auto& r : host.Errors()) e.push_back(r.text);
    return e;
  }
};

TEST(MbbsBch4Code, SchemeCodeGivesTheKnownVectors) {
  std::vector<u8> sector(512, 0), code(8, 0xAA);
  Scheme::BCH_4bits_m13(sector.data(), code.data(), 512, 8);
  EXPECT_EQ(code, std::vector<u8>(8, 0));
  sector[511] = 0x01;
  Scheme::BCH_4bits_m13(sector.data(), code.data(), 512, 8);
  EXPECT_EQ(code, (std::vector<u8>{0x38, 0x1A, 0x10, 0xBD, 0xA2, 0xD8, 0xF0, 0x00}));
}

TEST(MbbsBch4Layout, LogicalToPhysicalAndBack) {
  Bch4Rig r;
  Scheme* s = r.Up(Settings(kLayout), {});
  ASSERT_NE(s, nullptr);
  std::vector<u8> logic(2112), phys(2112, 0), back(2112, 0);
  for (size_t i = 0; i < logic.size(); ++i) logic[i] = static_cast<u8>(i * 31 + 7);
  std::copy(kBbt0.begin(), kBbt0.end(), logic.begin() + 2048 + 56);
  logic[2048 + 60] = 0x42;
  s->ConvertLogicPageToPhysicalPage(phys.data(), logic.data());
  for (u32 k = 0; k < 4; ++k) {
    EXPECT_EQ(Bytes(phys, 520 * k, 512), Bytes(logic, 512 * k, 512)) << k;
    EXPECT_EQ(Bytes(phys, 520 * k + 512, 8), Bytes(logic, 2048 + 8 * k, 8)) << k;
  }
  EXPECT_EQ(Bytes(phys, kPatternAt, 4), kBbt0);
  EXPECT_EQ(phys[kVersionAt], 0x42);
  s->ConvertPhysicalPageToLogicPage(back.data(), phys.data());
  EXPECT_EQ(back, logic);
  s->ConvertLogicPageToPhysicalPage(nullptr, logic.data());
  EXPECT_EQ(r.Errors(), std::vector<std::string>{"ConvertLogicPageToPhysicalPage() Parameter error"});
}

// Fresh devices: nothing found, the mark scan lists the bad blocks, each
// socket's table holds its own, version 0xFF (or the version forced).
TEST(MbbsBch4Scan, FreshDevicesGetTablesOfTheirBadBlocks) {
  for (const char* version : {"", "MBBS BCH4: BB-Table Init Version=7"}) {
    SCOPED_TRACE(version);
    Bch4Rig r;
    std::vector<std::string> more;
    if (*version) more.push_back(version);
    ASSERT_NE(r.Up(Settings(kLayout, more), {{5}, {5, 10}, {}, {}}), nullptr);
    EXPECT_EQ(r.Failed(), 0);
    EXPECT_TRUE(r.Errors().empty()) << r.Errors()[0];
    r.drv.Program(0, 2048);
    const u8 v = *version ? 7 : 0xFF;
    for (int d = 0; d < 4; ++d) {
      const auto main = r.Page0(d, 2047), mirror = r.Page0(d, 2046);
      EXPECT_EQ(Bytes(main, kPatternAt, 4), kBbt0);
      EXPECT_EQ(Bytes(mirror, kPatternAt, 4), kMirror);
      EXPECT_EQ(main[kVersionAt], v);
      EXPECT_EQ(mirror[kVersionAt], v);
      EXPECT_EQ(main[1], d <= 1 ? 0xF3 : 0xFF);
      EXPECT_EQ(main[2], d == 1 ? 0xCF : 0xFF);
      EXPECT_EQ(Bytes(main, 3, 509), std::vector<u8>(509, 0xFF));
      // Each sector's code follows it.
      for (u32 k = 0; k < 4; ++k) {
        std::vector<u8> code(8);
        Scheme::BCH_4bits_m13(&main[520 * k], code.data(), 512, 8);
        EXPECT_EQ(Bytes(main, 520 * k + 512, 8), code) << d << " " << k;
      }
      EXPECT_EQ(Bytes(main, 2080, 24), std::vector<u8>(24, 0xFF));
      EXPECT_FALSE(r.drv.Device().IsProgrammed(d, 2047, 1));
      EXPECT_EQ(r.drv.Device().ProgramCount(d, 2047, 0), 1u);
    }
    EXPECT_TRUE(r.drv.Device().Violations().empty());
    EXPECT_EQ(r.drv.Verify(), 0u);
  }
}

// Tables on every socket: the bad blocks come from them (not from marks) and
// they are written back unchanged but for the version, one up.
TEST(MbbsBch4Scan, TablesOnEverySocketAreReadAndWrittenBack) {
  Bch4Rig r;
  for (int d = 0; d < 4; ++d)
    r.Seed(d, 2047, DeviceTable(d == 2 ? std::vector<u32>{9, 2000} : std::vector<u32>{}, kBbt0, 5));
  Scheme* s = r.Up(Settings(kLayout), {{}, {}, {}, {}});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_BBTExist, 0xFF);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.drv.BadMap()[9], 0x4);
  EXPECT_EQ(r.Map(9), (std::vector<u32>{9, 9, 10, 9}));
  r.Rewrite();
  for (int d = 0; d < 4; ++d) {
    const auto main = r.Page0(d, 2047), mirror = r.Page0(d, 2046);
    EXPECT_EQ(main[kVersionAt], 6);
    EXPECT_EQ(mirror[kVersionAt], 6);
    EXPECT_EQ(Bytes(mirror, kPatternAt, 4), kMirror);
    EXPECT_EQ(Pair(main, 9), d == 2 ? 0u : 3u);
    EXPECT_EQ(Pair(mirror, 2000), d == 2 ? 0u : 3u);
  }
}

// One socket without a table: the mark scan decides; the others write their
// table back as read, the fresh one gets its flags.
TEST(MbbsBch4Scan, OneSocketWithoutATableFallsBackToTheMarks) {
  Bch4Rig r;
  for (int d = 0; d < 3; ++d) r.Seed(d, 2046, DeviceTable({9}, kMirror, 5));
  Scheme* s = r.Up(Settings(kLayout), {{}, {}, {}, {12}});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_BBTExist, 0xF7);
  EXPECT_EQ(r.drv.BadMap()[9], 0);
  EXPECT_EQ(r.drv.BadMap()[12], 0x8);
  r.Rewrite();
  for (int d = 0; d < 4; ++d) {
    const auto main = r.Page0(d, 2047);
    EXPECT_EQ(Pair(main, 9), d < 3 ? 0u : 3u) << d;
    EXPECT_EQ(Pair(main, 12), d == 3 ? 0u : 3u) << d;
    EXPECT_EQ(main[kVersionAt], d < 3 ? 6 : 0xFF) << d;
  }
}

// An inactive socket counts as found: the tables of the others are believed.
TEST(MbbsBch4Scan, InactiveSocketDoesNotHoldTheOthersBack) {
  Bch4Rig r;
  for (int d = 0; d < 3; ++d)
    r.Seed(d, 2047, DeviceTable(d == 0 ? std::vector<u32>{20} : std::vector<u32>{}, kBbt0, 1));
  r.host.SetSocketActive(1, false);  // DUT 3
  Scheme* s = r.Up(Settings(kLayout), {{}, {}, {}, {}});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_BBTExist, 0xFF);
  EXPECT_EQ(r.drv.BadMap()[20], 0x1);
  EXPECT_EQ(r.Map(20), (std::vector<u32>{21, 20, 20, 20}));
}

// Location 2040, DUT 0 with block 2040 bad: its tables go to 2039 and 2038.
TEST(MbbsBch4Tables, SearchPassesOverBadBlocks) {
  Bch4Rig r;
  ASSERT_NE(
      r.Up(Settings(kLayout, {"BB-Table location=2040", "BB-Table reserved block number=4"}), {{2040}, {}, {}, {}}),
      nullptr);
  EXPECT_EQ(r.Map(2047), (std::vector<u32>{2039, 2040, 2040, 2040}));
  EXPECT_EQ(r.Map(2046), (std::vector<u32>{2038, 2039, 2039, 2039}));
  r.drv.Program(0, 2048);
  EXPECT_EQ(Bytes(r.Page0(0, 2039), kPatternAt, 4), kBbt0);
  EXPECT_EQ(Bytes(r.Page0(0, 2038), kPatternAt, 4), kMirror);
  EXPECT_EQ(Bytes(r.Page0(1, 2039), kPatternAt, 4), kMirror);
  EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 2047, 0));
  EXPECT_EQ(r.Failed(), 0);
}

// A block that holds an image block on a socket is passed over: with one
// table block left, the mirror gets no data there and nothing is programmed twice.
TEST(MbbsBch4Tables, BlockHoldingImageDataIsNotATableBlock) {
  Bch4Rig r;
  r.host.SetImage(std::vector<u8>(10 * r.drv.Geo().BlockBytes(), 0x5A));
  ASSERT_NE(r.Up(Settings({{0, 3, 3}, {3, 7, 60}}, {"BB-Table location=15", "BB-Table reserved block number=3"}),
                 {{4, 5, 6, 7, 8}, {}, {}, {}}),
            nullptr);
  EXPECT_EQ(r.Map(9), (std::vector<u32>{14, 9, 9, 9}));
  EXPECT_EQ(r.Map(2047), (std::vector<u32>{15, 15, 15, 15}));
  EXPECT_EQ(r.Map(2046), (std::vector<u32>{kNo, 14, 14, 14}));
  r.drv.Program(0, 2048);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.drv.Device().ProgramCount(0, 14, 0), 1u);
  EXPECT_EQ(r.Page0(0, 14), r.drv.ImagePage(9, 0));
  EXPECT_EQ(Bytes(r.Page0(1, 14), kPatternAt, 4), kMirror);
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
}

struct GroupCase {
  const char* name;
  std::vector<Part3> parts;
  std::vector<std::string> more;
  std::vector<u32> bad[4];
  std::vector<std::pair<u32, std::vector<u32>>> maps;
  std::vector<std::string> log;  // shortage and must-good lines
  u8 failed;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class MbbsBch4Groups : public ::testing::TestWithParam<GroupCase> {};

TEST_P(MbbsBch4Groups, PlaceAndFailAsTheGroupsSay) {
  const GroupCase& c = GetParam();
  Bch4Rig r;
  ASSERT_NE(r.Up(Settings(c.parts, c.more), c.bad), nullptr);
  for (const auto& m : c.maps) EXPECT_EQ(r.Map(m.first), m.second) << "block " << m.first;
  std::vector<std::string> log;
  for (const auto& l : r.host.EventLog())
    if (l.rfind("Not enough", 0) == 0 || l.rfind("Dut ", 0) == 0) log.push_back(l);
  EXPECT_EQ(log, c.log);
  EXPECT_EQ(r.Failed(), c.failed);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, MbbsBch4Groups,
    ::testing::Values(
        // Groups 3 .. 5 and 6 .. 8 (a bad block 0 would fail the socket by the list check).
        GroupCase{"uboot_group_without_a_usable_block",
                  {{3, 6, 6}, {9, 3, 94}},
                  {},
                  {{}, {}, {3, 4, 5}, {}},
                  {},
                  {"Not enough blocks in partition 0 on SKT 2 \n"},
                  0x4},
        GroupCase{"uboot_group_with_one_usable_block",
                  {{3, 6, 6}, {9, 3, 94}},
                  {},
                  {{}, {}, {3, 4}, {}},
                  {{3, {3, 3, kNo, 3}}, {4, {4, 4, kNo, 4}}, {5, {5, 5, 5, 5}}, {8, {8, 8, 8, 8}}},
                  {},
                  0},
        GroupCase{"group_2_skips",
                  {{0, 3, 3}, {3, 3, 94}},
                  {},
                  {{}, {4}, {}, {}},
                  {{3, {3, 3, 3, 3}}, {4, {4, 5, 4, 4}}, {5, {5, 6, 5, 5}}},
                  {},
                  0},
        // Partition 1 may start inside partition 0; its skip walk takes over the shared blocks.
        GroupCase{"partition_1_inside_partition_0",
                  {{0, 6, 6}, {3, 6, 94}},
                  {},
                  {{}, {4}, {}, {}},
                  {{2, {2, 2, 2, 2}}, {3, {3, 3, 3, 3}}, {4, {4, 5, 4, 4}}, {5, {5, 6, 5, 5}}},
                  {},
                  0},
        GroupCase{"group_2_shortage",
                  {{0, 3, 3}, {3, 8, 10}},
                  {},
                  {{5, 6, 7}, {}, {}, {}},
                  {},
                  {"Not enough blocks in partition 1 on SKT 4 \n"},
                  0x1},
        // Two U-Boot partitions; the last group of partition 1 ends at the device end.
        GroupCase{"uboot_groups_at_the_device_end",
                  {{0, 2, 2}, {2044, 3, 3}},
                  {"ALG_MBBS: BBS 0 partition=1", "MBBS BCH4: Blocks Group for U-Boot=2", "BB-Table location=100",
                   "BB-Table reserved block number=2"},
                  {{}, {2045}, {}, {}},
                  {{2044, {2044, 2044, 2044, 2044}}, {2045, {2045, kNo, 2045, 2045}}, {2047, {100, 100, 100, 100}}},
                  {},
                  0},
        GroupCase{"unused_uboot_partition_fails_every_socket",
                  {},
                  {},
                  {{}, {}, {}, {}},
                  {},
                  {"Not enough blocks in partition 0 on SKT 4 \n", "Not enough blocks in partition 0 on SKT 3 \n",
                   "Not enough blocks in partition 0 on SKT 2 \n", "Not enough blocks in partition 0 on SKT 1 \n"},
                  0xF},
        GroupCase{"must_good_block_listed_bad",
                  {{0, 3, 3}, {3, 3, 94}},
                  {"Good Block 0 number=5"},
                  {{}, {5}, {}, {}},
                  {},
                  {"Dut 1 found bad block at 5"},
                  0x2},
        GroupCase{"no_good_table_block",
                  {{0, 3, 3}, {3, 3, 94}},
                  {"BB-Table reserved block number=2"},
                  {{}, {}, {}, {2046, 2047}},
                  {},
                  {"Not enough blocks to store BBTable on SKT 1 \n"},
                  0x8}),
    [](const ::testing::TestParamInfo<GroupCase>& i) { return std::string(i.param.name); });

TEST(MbbsBch4Groups, MustGoodListIsLogged) {
  Bch4Rig r;
  ASSERT_NE(r.Up(Settings(kLayout, {"Good Block 0 number=5", "Good Block 1 number=4000", "Good Block 2 number=7"}), {}),
            nullptr);
  std::vector<std::string> log;
  for (const auto& l : r.host.EventLog())
    if (l.find("ood block") != std::string::npos || l.find("must be good") != std::string::npos) log.push_back(l);
  EXPECT_EQ(log, (std::vector<std::string>{"Good block information start", "0. block 5 must be good",
                                           "2. block 7 must be good", "Good block information end"}));
  EXPECT_EQ(r.Failed(), 0);
}

struct SettingCase {
  const char* name;
  std::vector<Part3> parts;
  std::vector<std::string> more;
  std::vector<std::string> errors;
  u32 location, reserved;
};

void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }

class MbbsBch4Settings : public ::testing::TestWithParam<SettingCase> {};

TEST_P(MbbsBch4Settings, ErrorsKeepTheDefaults) {
  const SettingCase& c = GetParam();
  Bch4Rig r;
  Scheme* s = r.Up(Settings(c.parts, c.more), {});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(r.Errors(), c.errors);
  EXPECT_EQ(s->m_dwBBTLocation, c.location);
  EXPECT_EQ(s->m_dwBBTReservedBlocks, c.reserved);
  EXPECT_EQ(s->BB_TableGetNumPages(), static_cast<int>(c.reserved));
}

const char kLocationError[] = "BB-Table location or reserved block number error.";

INSTANTIATE_TEST_SUITE_P(
    Errors, MbbsBch4Settings,
    ::testing::Values(
        SettingCase{
            "location_and_count", kLayout, {"BB-Table location=1000", "BB-Table reserved block number=6"}, {}, 1000, 6},
        SettingCase{"location_past_the_device", kLayout, {"BB-Table location=2048"}, {kLocationError}, 2047, 4},
        SettingCase{"search_below_block_0",
                    kLayout,
                    {"BB-Table location=2", "BB-Table reserved block number=5"},
                    {kLocationError},
                    2047,
                    4},
        SettingCase{"one_reserved_block", kLayout, {"BB-Table reserved block number=1"}, {kLocationError}, 2047, 4},
        SettingCase{"uboot_size_not_a_multiple",
                    {{0, 4, 6}, {6, 3, 94}},
                    {},
                    {"U-Boot Size must be multiple of Blocks Group."},
                    2047,
                    4},
        SettingCase{"uboot_group_0",
                    kLayout,
                    {"MBBS BCH4: Blocks Group for U-Boot=0"},
                    {"Parameter out of range: MBBS BCH4: Blocks Group for U-Boot "},
                    2047,
                    4},
        SettingCase{"boundary_past_the_table",
                    kLayout,
                    {"ALG_MBBS: BBS 0 partition=16"},
                    {"BBS Partition index error."},
                    2047,
                    4},
        SettingCase{"end_beyond_the_device",
                    {{0, 3, 3}, {2000, 3, 100}},
                    {},
                    {"Partition End Address exceeds device size."},
                    2047,
                    4}),
    [](const ::testing::TestParamInfo<SettingCase>& i) { return std::string(i.param.name); });

// This board's part (4096-byte main areas): the page-size error, no table
// pages, and a table on the devices is not believed.
// Without its table the scheme cannot serve this device: every socket fails.
TEST(MbbsBch4Board, LargeMainAreaWritesNoTableAndFailsEverySocket) {
  Rig r;  // the board's geometry
  for (const auto& s : Settings(kLayout)) ASSERT_TRUE(r.host.SetSetting(s));
  std::vector<u8> table(r.drv.Geo().RawPageBytes(), 0xFF);
  table[0] = 0xF0;
  // Where the pattern falls on this page: on the code bytes of sector 7.
  std::copy(kBbt0.begin(), kBbt0.end(), table.begin() + 7 * 520 + 512);
  for (int d = 0; d < 4; ++d) r.drv.Device().Program(d, 2047, 0, table.data(), static_cast<u32>(table.size()));
  auto* s = static_cast<Scheme*>(r.Up(0xF9, {{}, {7}, {}, {}}));
  ASSERT_NE(s, nullptr);
  std::vector<std::string> errors;
  for (const auto& e : r.host.Errors()) errors.push_back(e.text);
  EXPECT_EQ(errors, std::vector<std::string>{"This BBM only support large page device."});
  u8 bad_map[2048] = {};
  EXPECT_FALSE(s->BB_GetBadBlockInfo(bad_map));
  EXPECT_EQ(r.drv.BadMap()[7], 0x2);
  EXPECT_EQ(r.drv.BadMap()[2], 0);
  EXPECT_EQ(r.Failed(), 0xF);
  for (int d = 0; d < 4; ++d) r.drv.Device().Erase(d, 2047);
  r.drv.Program(0, 2048);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(r.drv.Device().ProgrammedBlocks(d), std::vector<u32>{}) << d;
}

}  // namespace
