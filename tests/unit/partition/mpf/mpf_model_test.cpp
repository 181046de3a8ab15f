// The multiple-partition model through its two base schemes and the Marvell
// carriers: announcements, block maps, the per-partition limit, the settings
// checks and the special-mark lists.
#include <gtest/gtest.h>

#include "TraceHost.h"
#include "bbm/MPFModel.h"

using namespace schemekit;
using namespace tracehost;

namespace {

// A rig that builds a partition scheme over the given partitions.
struct PartRig : Rig {
  using Rig::Rig;
  // Settings go in before Construct and Initialize, which take the layout from the host. The cast
  // to MPFModel is unchecked, so `id` must name a scheme derived from it. A null result means
  // Construct built nothing. PowerUp is left to the caller, so a test can look at announcements
  // before the bad-block maps come into play.
  MPFModel* Build(u32 id, const std::string& prefix, const std::vector<Part>& parts) {
    SetPartitions(host, prefix, parts);
    if (!drv.Construct(id)) return nullptr;
    drv.Initialize();
    return static_cast<MPFModel*>(drv.Scheme());
  }
};

// ---- announcements -------------------------------------------------------------

struct AnnounceCase {
  // Becomes the suffix of the gtest case name, so it must be unique in the suite and hold letters,
  // digits and underscores alone.
  const char* name;
  u32 id;
  const char* prefix;
  std::vector<Part> parts;
  std::vector<u32> off;  // blocks switched off, in call order
  // Expected count of update calls, which depends on the scheme and not on the layout: 16 in the
  // Qualcomm cases even with no partition at all, 0 for 0x69 and 1 for 0x74.
  u32 updates;
  std::vector<u32> on;   // blocks switched on, in call order
};

class Announce : public ::testing::TestWithParam<AnnounceCase> {};

// Runs on Build alone, without PowerUp: the switching is done by the time Initialize returns, and
// no device state is set up first.
TEST_P(Announce, SwitchesOffExactlyTheBlocksWithoutImageData) {
  const AnnounceCase& c = GetParam();
  PartRig r;
  ASSERT_NE(r.Build(c.id, c.prefix, c.parts), nullptr);
  // Compares whole vectors, so a change in call order or a block switched off twice fails as
  // surely as a wrong block.
  EXPECT_EQ(r.host.OffCalls(), c.off);
  EXPECT_EQ(r.host.Updates(), c.updates);
  std::vector<u32> on;
  // The trace mixes sector switches with update calls, which carry kUpdate in place of a block
  // number. They are filtered out here because they are counted separately above.
  for (const auto& t : r.host.trace)
    if (t.sector != kUpdate && t.on) on.push_back(t.sector);
  EXPECT_EQ(on, c.on);
}

// Start 10, End 99, Length 80: image data fills blocks 10 to 89, and 90 to 99 are a tail of ten
// spare blocks. The expected gaps, maps and shortage limits below all follow from these numbers.
const Part kExample{10, 99, 80};

// The off lists run from the device end downwards. For {0, 19, 10} and {20, 29, 10} the data ends
// before blocks 10 and 30, so 2047 to 30 go off first and then the first tail, 19 to 10. The
// clamped case would reach block 24 by its length, but End 19 cuts it, so switching off starts at
// 20. Generic works the other way round: everything off in rising order, then the image blocks on.
INSTANTIATE_TEST_SUITE_P(
    Model, Announce,
    ::testing::Values(
        AnnounceCase{"Qualcomm_one_partition", 0x1A, "QMP", {kExample}, Cat(Down(2047, 90), Down(9, 0)), 16, {}},
        AnnounceCase{"Qualcomm_two_partitions", 0x1A, "QMP", {{0, 19, 10}, {20, 29, 10}},
                     Cat(Down(2047, 30), Down(19, 10)), 16, {}},
        AnnounceCase{"Qualcomm_partition_16_tail", 0x1A, "QMP",
                     {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {5, 5, 1}, {6, 6, 1}, {7, 7, 1},
                      {8, 8, 1}, {9, 9, 1}, {10, 10, 1}, {11, 11, 1}, {12, 12, 1}, {13, 13, 1}, {14, 14, 1},
                      {20, 99, 50}},
                     Cat(Down(2047, 70), Down(19, 15)), 16, {}},
        AnnounceCase{"Qualcomm_no_partition_at_all", 0x1A, "QMP", {}, Down(2047, 0), 16, {}},
        AnnounceCase{"Qualcomm_length_beyond_end_clamped", 0x1A, "QMP", {{10, 19, 15}},
                     Cat(Down(2047, 20), Down(9, 0)), 16, {}},
        // No tail after partition 16's image data, but the blocks after its End
        // (in no partition, so without a block) are off.
        AnnounceCase{"Marvell_no_tail_no_updates", 0x69, "QMP",
                     {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {5, 5, 1}, {6, 6, 1}, {7, 7, 1},
                      {8, 8, 1}, {9, 9, 1}, {10, 10, 1}, {11, 11, 1}, {12, 12, 1}, {13, 13, 1}, {14, 14, 1},
                      {20, 99, 50}},
                     Cat(Down(2047, 100), Down(19, 15)), 0, {}},
        AnnounceCase{"MarvellMPF_tail", 0x11B, "MMP",
                     {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {5, 5, 1}, {6, 6, 1}, {7, 7, 1},
                      {8, 8, 1}, {9, 9, 1}, {10, 10, 1}, {11, 11, 1}, {12, 12, 1}, {13, 13, 1}, {14, 14, 1},
                      {20, 99, 50}},
                     Cat(Down(2047, 70), Down(19, 15)), 16, {}},
        AnnounceCase{"Generic_all_off_then_image_on", 0x74, "QMP", {kExample}, Up(0, 2047), 1, Up(10, 89)}),
    [](const ::testing::TestParamInfo<AnnounceCase>& i) { return std::string(i.param.name); });

// All sixteen partitions used: every block the host still selects has a block
// on every socket, so a job over the image fails no socket.
TEST(Model, AllSixteenPartitionsLeaveNoSelectedBlockWithoutABlock) {
  // Fifteen one-block partitions on blocks 0 to 14 and a last one on 15 to 20 with data in 15 to
  // 17. No unused partition remains to stand for the space behind the layout.
  std::vector<Part> parts;
  for (u32 n = 0; n < 15; ++n) parts.push_back({n, n, 1});
  parts.push_back({15, 20, 3});
  for (u32 id : {0x1Au, 0x69u, 0x11Bu, 0x74u}) {
    SCOPED_TRACE(id);
    Geometry g = Geometry::MT29C4G48();
    // The image reaches past the last End, 20, so blocks 21 to 23 belong to no partition. They
    // have no physical block and must therefore be deselected.
    g.img_blocks = 24;
    PartRig r(g);
    ASSERT_NE(r.Build(id, id == 0x11B ? "MMP" : "QMP", parts), nullptr);
    ASSERT_EQ(r.drv.PowerUp(), 0);
    for (u32 b = 0; b < g.blocks; ++b) {
      // Deselected blocks may stay unmapped. A selected one must translate to a real block on all
      // four DUTs, which the range check below proves, as a translation without a block gives no
      // valid block number.
      if (!r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b)) continue;
      u32 phys[4];
      r.drv.Scheme()->BlockNumTranslate(b, phys);
      for (int d = 0; d < 4; ++d) ASSERT_LT(phys[d], g.blocks) << "selected block " << b << " DUT" << d;
    }
  }
}

// Gap 0 counts the blocks ahead of the first Start: 10. Gap 1 counts from the end of the image
// data, not from End, to the device end: 2048 - (10 + 80) = 1958. Nothing is left for gap 2.
TEST(Model, QualcommGapCountsOfTheExample) {
  PartRig r;
  MPFModel* s = r.Build(0x1A, "QMP", {kExample});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_dwPartitionGapBlocks[0], 10u);
  EXPECT_EQ(s->m_dwPartitionGapBlocks[1], 1958u);
  EXPECT_EQ(s->m_dwPartitionGapBlocks[2], 0u);
  EXPECT_TRUE(r.host.ErrorsWith(553).empty());
}

// ---- block maps and the per-partition limit --------------------------------

struct MapCase {
  const char* name;
  u32 id;
  // Bad physical blocks, one list per DUT index. Lists that are not given stay empty.
  std::vector<u32> bad[4];
  std::vector<std::pair<u32, std::vector<u32>>> maps;  // logical -> physical per DUT
  std::vector<std::string> log;                        // shortage lines expected
  // Bit d stands for DUT d, so a shortage on DUT 2 gives 0x4. The SKT or DUT number in the log
  // text is a different count: DUT 0 appears as SKT 4 and DUT 3 as SKT 1.
  u8 failed;                                           // DUT mask failed at power-up
};

class Maps : public ::testing::TestWithParam<MapCase> {};

TEST_P(Maps, PlacesEachPartitionOnItsOwnGoodBlocks) {
  const MapCase& c = GetParam();
  PartRig r;
  // The bad blocks must be in place before PowerUp, after which the maps are read and the
  // shortages reported.
  for (int d = 0; d < 4; ++d)
    for (u32 b : c.bad[d]) r.drv.Device().SetBad(d, b);
  const char* prefix = c.id == 0x11B ? "MMP" : "QMP";
  ASSERT_NE(r.Build(c.id, prefix, {kExample, {200, 299, 50}}), nullptr);
  // The result is not asserted, because some cases lose a socket here on purpose. The failure mask
  // is compared further down instead.
  r.drv.PowerUp();
  for (const auto& m : c.maps) EXPECT_EQ(r.Map(m.first), m.second) << "logical " << m.first;
  std::vector<std::string> got;
  // Keeps the lines that begin with "Not enough"; the log also holds other lines, such as the
  // scheme's own build messages.
  for (const auto& line : r.host.EventLog())
    if (line.rfind("Not enough", 0) == 0) got.push_back(line);
  EXPECT_EQ(got, c.log);
  // The host reports the DUTs still active, so the mask is inverted and cut to four bits to get
  // the failed ones.
  EXPECT_EQ(static_cast<u8>(~r.host.ActiveDutMask() & 0xF), c.failed);
  // Checks the form of each failure that was recorded. In cases without a failed socket the loop
  // has nothing to visit.
  for (const auto& f : r.host.SocketFails()) {
    EXPECT_EQ(f.op, static_cast<AlgorithmTypes::DEV_OP_E>(6));
    EXPECT_EQ(f.address, 0u);
    EXPECT_EQ(f.data, 1u);
  }
}

// One block more than kExample can lose: 90 blocks less 80 of image data leave 10 spares.
std::vector<u32> ElevenFrom(u32 b) { return Up(b, b + 10); }
// Exactly the spare count of kExample. With 20 to 29 bad, the last image block, 89, lands on 99,
// still inside the partition.
std::vector<u32> TenFrom(u32 b) { return Up(b, b + 9); }

// Each logical block takes the next good physical block counted from its partition's Start. With
// 12 and 13 bad, 12 goes to 14 and 99 to 101: tail blocks may run past End, since the limit
// concerns image data. The count starts afresh per partition, so 200 stays at 200. With 200 and
// 299 bad, 201 to 298 serve 98 blocks, and logical 299 ends on 301. Too many bad blocks fail the
// socket, yet its map is still filled, as 20 to 31 shows.
INSTANTIATE_TEST_SUITE_P(
    Model, Maps,
    ::testing::Values(
        MapCase{"no_bad_blocks_identity_inside_unmapped_outside",
                0x1A,
                {},
                {{9, {kNo, kNo, kNo, kNo}},
                 {10, {10, 10, 10, 10}},
                 {99, {99, 99, 99, 99}},
                 {100, {kNo, kNo, kNo, kNo}},
                 {200, {200, 200, 200, 200}}},
                {},
                0},
        MapCase{"bad_12_13_on_dut1",
                0x1A,
                {{}, {12, 13}, {}, {}},
                {{10, {10, 10, 10, 10}},
                 {11, {11, 11, 11, 11}},
                 {12, {12, 14, 12, 12}},
                 {99, {99, 101, 99, 99}},
                 {200, {200, 200, 200, 200}}},
                {},
                0},
        MapCase{"bad_at_partition_edges",
                0x1A,
                {{10}, {}, {99}, {200, 299}},
                {{10, {11, 10, 10, 10}},
                 {98, {99, 98, 98, 98}},
                 {99, {100, 99, 100, 99}},
                 {200, {200, 200, 200, 201}},
                 {299, {299, 299, 299, 301}}},
                {},
                0},
        MapCase{"ten_bad_at_the_limit", 0x1A, {TenFrom(20), {}, {}, {}}, {{20, {30, 20, 20, 20}}}, {}, 0},
        MapCase{"eleven_bad_on_dut0_fails_socket_4",
                0x1A,
                {ElevenFrom(20), {}, {}, {}},
                {{20, {31, 20, 20, 20}}},
                {"Not enough blocks in partition 0 on SKT 4 \n"},
                0x1},
        MapCase{"generic_shortage_text", 0x74, {{}, {}, ElevenFrom(20), {}}, {}, {"Not enough blocks in partition 0 on DUT2 \n"}, 0x4},
        MapCase{"marvell_shortage_text", 0x69, {{}, ElevenFrom(20), {}, {}}, {}, {"Not enough blocks in partition 0 on DUT3 \n"}, 0x2},
        MapCase{"marvellmpf_shortage_text", 0x11B, {{}, {}, {}, ElevenFrom(20)}, {}, {"Not enough blocks in partition 0 on SKT 1 \n"}, 0x8},
        MapCase{"bad_outside_partitions_moves_nothing",
                0x1A,
                {{5, 150, 2047}, {}, {}, {}},
                {{10, {10, 10, 10, 10}}, {200, {200, 200, 200, 200}}},
                {},
                0}),
    [](const ::testing::TestParamInfo<MapCase>& i) { return std::string(i.param.name); });

TEST(Model, ProgramsEachImageBlockOntoItsMappedBlock) {
  PartRig r;
  const Geometry& g = r.drv.Geo();
  std::vector<u8> img(static_cast<size_t>(16) * g.BlockBytes());
  // Adding the block number makes the same offset differ between blocks, so data written to the
  // wrong block cannot pass as the right data.
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i * 7 + i / g.BlockBytes());
  r.host.SetImage(img);
  r.drv.Device().SetBad(1, 12);
  r.drv.Device().SetBad(1, 13);
  // Image blocks 10 to 15 in a partition of ten leave four spares, enough for the two bad blocks
  // on DUT 1.
  ASSERT_NE(r.Build(0x1A, "QMP", {{10, 19, 6}}), nullptr);
  r.drv.PowerUp();
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  EXPECT_EQ(r.drv.Device().ProgrammedBlocks(0), Up(10, 15));
  // Blocks 12 to 15 move up by two on DUT 1 and occupy 14 to 17, while DUT 0 keeps 10 to 15.
  EXPECT_EQ(r.drv.Device().ProgrammedBlocks(1), Cat(Up(10, 11), Up(14, 17)));
  EXPECT_EQ(r.drv.Device().Page(1, 14, 3), r.drv.ImagePage(12, 3));
  EXPECT_TRUE(r.drv.Device().Violations().empty());
}

// ---- settings checks ---------------------------------------------------------

// A used partition past the device end, or with more image blocks than it
// holds, would leave image blocks without a block: every socket fails.
TEST(Model, EndAtTheDeviceEndIsRefusedOnEverySocketAndNothingIsMapped) {
  // Block numbers end at 2047, so End 2048 is one too far. The image itself, 2000 to 2039, would
  // fit even with 2047 bad; the refusal comes from End alone and hits all four sockets, not just
  // DUT 0.
  PartRig r;
  r.drv.Device().SetBad(0, 2047);
  ASSERT_NE(r.Build(0x1A, "QMP", {{2000, 2048, 40}}), nullptr);
  EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{"Partition End Address exceeds device size."});
  r.drv.PowerUp();
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_EQ(r.host.ErrorTexts(32), std::vector<std::string>{});
  EXPECT_EQ(r.Map(2039), (std::vector<u32>{kNo, kNo, kNo, kNo}));
}

TEST(Model, LengthBeyondThePartitionIsRefusedOnEverySocket) {
  PartRig r;
  ASSERT_NE(r.Build(0x1A, "QMP", {{10, 19, 15}}), nullptr);
  EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{"Partition Length is invalid value."});
  // The announcement still clamps at End 19 although Length would reach block 24, so the refused
  // layout does not select blocks outside its partition.
  EXPECT_FALSE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, 20));
  r.drv.PowerUp();
  // Build succeeds and only raises the error; the sockets fail at power-up, when the same text
  // also goes to the event log.
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.host.EventLogContains("Partition Length is invalid value."));
  EXPECT_EQ(r.Map(19), (std::vector<u32>{kNo, kNo, kNo, kNo}));
}

TEST(Model, GenericRefusesStartAndLengthBeyondTheDevice) {
  PartRig r;
  ASSERT_NE(r.Build(0x74, "QMP", {{2049, 2060, 5}}), nullptr);
  // One partition can raise several errors, and their order is part of the check. Length 5 would
  // fit into 2049 to 2060, yet it is reported too, as the partition lies wholly beyond the device.
  EXPECT_EQ(r.host.ErrorTexts(553),
            (std::vector<std::string>{"Partition End Address exceeds device size.", "Partition Start Address is invalid value.",
                                      "Partition Length is invalid value."}));
  for (const auto& t : r.host.trace) EXPECT_FALSE(t.on) << t.sector;
  // These two lines come from Build, before any PowerUp. The second is matched by its beginning
  // alone, as its rest varies.
  EXPECT_EQ(r.host.EventLog().at(0), "Bad blocking scheme = Generic Multiple Partition");
  EXPECT_EQ(r.host.EventLog().at(1).rfind("Generic Multiple Partition was built on ", 0), 0u);
}

TEST(Model, MissingSettingsAreReportedByName) {
  PartRig r;
  // A QMP value must not satisfy a scheme that reads MMP names. Build is bypassed because it would
  // supply the settings whose absence is tested.
  r.host.SetValue("QMP Partition 1 Start", 0);
  ASSERT_NE(r.drv.Construct(0x11B), nullptr);
  r.drv.Initialize();
  const auto errs = r.host.ErrorTexts(553);
  // Three settings for each of 16 partitions, reported in order from Partition 1 Start to
  // Partition 16 Length, with no stop at the first one missing.
  ASSERT_EQ(errs.size(), 48u);
  EXPECT_EQ(errs[0], "Missing parameter: MMP Partition 1 Start");
  EXPECT_EQ(errs[47], "Missing parameter: MMP Partition 16 Length");
  for (const auto& e : r.host.ErrorsWith(553)) EXPECT_EQ(e.file, "..\\BBMgr_MarvellMPF");
}

// ---- special-mark lists ------------------------------------------------------

struct MarkCase {
  const char* name;
  u32 id;
  Geometry geo;
  std::vector<std::string> settings;
  // Independent of the list itself: the generic scheme can hold a list and still answer false
  // here.
  bool has;
  // Also the number of entries the test reads, so it must not exceed the list's real size. Zero
  // means that a null list is expected.
  u32 entries;                               // entries up to and with the end code
  std::vector<std::pair<u32, u16>> codes;    // non-zero entries
};

class Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marks, ListsTheSpareWordsTheScanExamines) {
  const MarkCase& c = GetParam();
  PartRig r(c.geo);
  // Applied before Build, since the list is made from the settings and the bus width while the
  // scheme is set up.
  for (const auto& s : c.settings) ASSERT_TRUE(r.host.SetSetting(s));
  MPFModel* s = r.Build(c.id, c.id == 0x11B ? "MMP" : "QMP", {kExample});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->HasSpecialBBmark(), c.has);
  const u16* list = s->GetSpecialBBmark();
  if (c.entries == 0) {
    EXPECT_EQ(list, nullptr);
    return;
  }
  ASSERT_NE(list, nullptr);
  std::vector<std::pair<u32, u16>> got;
  for (u32 k = 0; k < c.entries; ++k)
    if (list[k]) got.push_back({k, list[k]});
  EXPECT_EQ(got, c.codes);
}

const Geometry kDev = Geometry::MT29C4G48();
const Geometry kWide{2048, 64, 4096, 224, 16, 2048, 40};
const Geometry kOddPage{2048, 64, 1024, 32, 8, 2048, 40};
const Geometry kNoWidth{2048, 32, 512, 16, 32, 2048, 40};  // small pages on a bus of no supported width

// The value 15 closes a list. With 224 spare bytes on a byte bus the Qualcomm list ends at index
// 223, and a user offset of 2 adds a mark there beside the one at 0. Offset 223 would overwrite
// the end code, so it is not applied.
INSTANTIATE_TEST_SUITE_P(
    Model, Marks,
    ::testing::Values(
        MarkCase{"qualcomm_user_offset_2", 0x1A, kDev, {"Special BB Mark Valid=1", "Bad Block Marker Offset=2"}, true, 224,
                 {{0, 3}, {2, 3}, {223, 15}}},
        MarkCase{"qualcomm_offset_on_the_end_entry_not_applied", 0x1A, kDev,
                 {"Special BB Mark Valid=1", "Bad Block Marker Offset=223"}, true, 224, {{0, 3}, {223, 15}}},
        MarkCase{"qualcomm_offset_without_valid_ignored", 0x1A, kDev, {"Bad Block Marker Offset=9"}, true, 224,
                 {{0, 3}, {223, 15}}},
        // A 16-bit bus has 112 spare words: the list ends on the last of them.
        MarkCase{"qualcomm_16bit_low_half", 0x1A, kWide,
                 {"Special BB Mark Valid=1", "Bad Block Marker Offset=2", "Bad Block Mark Masks=1"}, true, 112,
                 {{0, 3}, {2, 3}, {111, 15}}},
        MarkCase{"qualcomm_16bit_high_half", 0x1A, kWide,
                 {"Special BB Mark Valid=1", "Bad Block Marker Offset=4", "Bad Block Mark Masks=2"}, true, 112,
                 {{0, 5}, {4, 5}, {111, 15}}},
        MarkCase{"qualcomm_page_size_not_supported", 0x1A, kOddPage, {}, false, 0, {}},
        MarkCase{"generic_list_kept_but_not_used_on_large_pages", 0x74, kDev, {}, false, 7, {{0, 3}, {5, 3}, {6, 15}}},
        MarkCase{"generic_16bit", 0x74, kWide, {}, false, 7, {{0, 1}, {5, 1}, {6, 15}}},
        MarkCase{"marvell_fixed_seven", 0x69, kDev, {}, true, 7, {{0, 3}, {5, 3}, {6, 15}}},
        // Sized for one word more than the spare area: the end stands on its last word.
        MarkCase{"marvellmpf_byte_bus", 0x11B, kDev, {}, true, 225, {{0, 3}, {90, 3}, {223, 15}}},
        MarkCase{"marvellmpf_word_bus", 0x11B, kWide, {}, true, 113, {{0, 1}, {45, 1}, {111, 15}}},
        MarkCase{"generic_small_pages_without_a_list", 0x74, kNoWidth, {}, false, 0, {}}),
    [](const ::testing::TestParamInfo<MarkCase>& i) { return std::string(i.param.name); });

// A user position from the settings indexes the list only inside it: past it
// the position is refused and nothing is written, on every identifier that
// builds the Qualcomm list.
TEST(Model, UserMarkPositionPastTheListIsRefused) {
  for (u32 id : {0x1Au, 0xA7u, 0x100u, 0x124u, 0x126u, 0x128u}) {
    // 224 is the first index past the list, whose last entry is 223. 4294967295 is the largest
    // u32, where a check that adds one before comparing would wrap to zero and let it through.
    for (const char* offset : {"224", "4294967295"}) {
      SCOPED_TRACE(std::to_string(id) + " offset " + offset);
      PartRig r;
      ASSERT_TRUE(r.host.SetSetting("Special BB Mark Valid=1"));
      ASSERT_TRUE(r.host.SetSetting(std::string("Bad Block Marker Offset=") + offset));
      MPFModel* s = r.Build(id, "QMP", {kExample});
      ASSERT_NE(s, nullptr);
      const u16* list = s->GetSpecialBBmark();
      ASSERT_NE(list, nullptr);
      std::vector<std::pair<u32, u16>> got;
      for (u32 k = 0; k < 224; ++k)
        if (list[k]) got.push_back({k, list[k]});
      // The default list must survive untouched: the refused position costs neither the mark at 0
      // nor the end code at 223.
      EXPECT_EQ(got, (std::vector<std::pair<u32, u16>>{{0, 3}, {223, 15}}));
      EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{"Parameter out of range: Bad Block Marker Offset "});
      for (const auto& e : r.host.ErrorsWith(553)) EXPECT_EQ(e.file, "..\\BBMgr_QualcommMPF");
    }
  }
}

TEST(Model, PageSizeCheckRunsAtEveryInitializeAndTheListIsKept) {
  PartRig r;
  ASSERT_TRUE(r.host.SetSetting("Special BB Mark Valid=1"));
  ASSERT_TRUE(r.host.SetSetting("Bad Block Marker Offset=7"));
  MPFModel* s = r.Build(0x1A, "QMP", {kExample});
  const u16* first = s->GetSpecialBBmark();
  ASSERT_TRUE(r.host.SetSetting("Bad Block Marker Offset=9"));
  // A second Initialize with a changed offset must neither reallocate nor rewrite the list.
  // Callers may hold on to the pointer, and the mark stays at 7 with nothing added at 9.
  s->Initialize();
  EXPECT_EQ(s->GetSpecialBBmark(), first);
  EXPECT_EQ(first[7], 3);
  EXPECT_EQ(first[9], 0);
}

}  // namespace
