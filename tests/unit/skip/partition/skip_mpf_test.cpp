// The skip-partition family: selection, per-socket maps, pairs, boot copies,
// the mark list and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "SmpSettings.h"
#include "bbm/skip/SkipMPFModel.h"

using namespace schemekit;
using namespace tracehost;
using namespace skip_partition_test;

namespace {

struct MapCase {
  const char* name;
  u32 id;
  std::vector<Part> parts;
  std::vector<std::pair<std::string, u32>> extra;  // further settings
  std::vector<u32> bad[4];
  std::vector<u32> off;  // blocks switched off, in call order
  // (DUT, logical block, physical block) expectations.
  std::vector<std::tuple<int, u32, u32>> map;
  u8 failed;
};

class SkipMpfMap : public ::testing::TestWithParam<MapCase> {};

TEST_P(SkipMpfMap, SelectionAndPerSocketMaps) {
  const MapCase& c = GetParam();
  Rig r;
  r.host.SetImage(std::vector<u8>(r.drv.Geo().BlockBytes(), 0x33));
  r.host.SetWorkSpaceSize(r.drv.Geo().BlockBytes());
  SetSmp(r.host, c.parts);
  for (const auto& s : c.extra) r.host.SetValue(s.first, s.second);
  ASSERT_NE(r.Up(c.id, c.bad), nullptr);
  EXPECT_EQ(r.host.OffCalls(), c.off);
  for (const auto& m : c.map)
    EXPECT_EQ(r.Map(std::get<1>(m))[std::get<0>(m)], std::get<2>(m))
        << "DUT" << std::get<0>(m) << " logical " << std::get<1>(m);
  EXPECT_EQ(r.Failed(), c.failed);
}

const std::vector<std::pair<std::string, u32>> kRange100to103 = {{"SWP: Special Range Start Block", 100},
                                                                 {"SWP: Special Range End Block", 103}};

INSTANTIATE_TEST_SUITE_P(
    Family, SkipMpfMap,
    ::testing::Values(
        // Start 0, End 8191, Length 4096 pages: blocks 0..127 with 64 image blocks.
        MapCase{"example_0x42", 0x42, {{0, 8191, 4096}}, {}, {{}, {}, {}, {10}},
                Cat(Down(127, 64), Up(128, 2047)),
                {{3, 9, 9}, {3, 10, 11}, {3, 127, 128}, {0, 10, 10}, {0, 127, 127}}, 0},
        // A Length that is not a whole number of blocks counts one more block.
        MapCase{"partial_length_block", 0x42, {{0, 8191, 4097}}, {}, {}, Cat(Down(127, 65), Up(128, 2047)), {}, 0},
        MapCase{"between_partitions_0x42", 0x42, {Blocks(0, 9, 10), Blocks(20, 2047, 2028)}, {}, {},
                Up(10, 19), {{0, 20, 20}, {0, 15, kNo}}, 0},
        MapCase{"between_partitions_0x78", 0x78, {Blocks(0, 3, 4), Blocks(20, 2047, 2028)}, {}, {},
                {3}, {{0, 20, 20}, {0, 15, kNo}}, 0},
        MapCase{"between_partitions_0x95", 0x95, {Blocks(0, 9, 10), Blocks(20, 2047, 2028)}, {}, {}, {},
                {{0, 20, 20}, {0, 15, kNo}}, 0},
        // Shortage: partition 0 (its settings carry the number 1), socket label 4.
        MapCase{"shortage", 0x42, {Blocks(0, 3, 3), Blocks(4, 2047, 10)}, {}, {{1, 2}},
                Cat(Down(2047, 14), Down(3, 3)), {}, 0x1},
        MapCase{"pairs_bad_101", 0xD7, {Blocks(0, 2047, 2000)}, kRange100to103, {{101}}, Down(2047, 2000),
                {{0, 99, 99}, {0, 100, 102}, {0, 101, 103}, {0, 102, 104}, {0, 103, 105}, {0, 104, 106}}, 0},
        MapCase{"pairs_bad_100_101_200", 0xD7, {Blocks(0, 2047, 2000)}, kRange100to103, {{100, 101, 200}}, Down(2047, 2000),
                {{0, 100, 102}, {0, 101, 103}, {0, 102, 104}, {0, 103, 105}, {0, 197, 199}, {0, 198, 201}}, 0},
        // An odd range: pairs end at 103, block 104 is placed singly (not onto 106).
        MapCase{"odd_range", 0xD7, {Blocks(0, 2047, 2000)},
                {{"SWP: Special Range Start Block", 100}, {"SWP: Special Range End Block", 104}}, {{105}}, Down(2047, 2000),
                {{0, 103, 103}, {0, 104, 104}, {0, 105, 106}}, 0},
        MapCase{"range_ending_below_start", 0xD7, {Blocks(0, 2047, 2000)},
                {{"SWP: Special Range Start Block", 110}, {"SWP: Special Range End Block", 100}}, {{101}}, Down(2047, 2000),
                {{0, 100, 100}, {0, 101, 102}}, 0},
        // The default range 509..3708 does not lie inside a device of 2048 blocks.
        MapCase{"default_range_outside", 0xD7, {Blocks(0, 2047, 2000)}, {}, {{509}}, Down(2047, 2000),
                {{0, 508, 508}, {0, 509, 510}, {0, 510, 511}}, 0}),
    [](const ::testing::TestParamInfo<MapCase>& i) { return std::string(i.param.name); });

TEST(SkipMpf, OddRangeIsReported) {
  Rig r;
  SetSmp(r.host, {Blocks(0, 2047, 2048)});
  r.host.SetValue("SWP: Special Range Start Block", 100);
  r.host.SetValue("SWP: Special Range End Block", 104);
  ASSERT_NE(r.Up(0xD7, {}), nullptr);
  EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{"The special Range must have even number of blocks!"});
}

TEST(SkipMpf, ShortageLineNamesPartitionFromZeroAndSocketLabel) {
  Rig r;
  SetSmp(r.host, {Blocks(0, 3, 3), Blocks(4, 2047, 10)});
  ASSERT_NE(r.Up(0x42, {{}, {}, {}, {1, 2}}), nullptr);
  EXPECT_TRUE(Logged(r.host, "Not enough blocks in partition 0 on DUT1 \n"));
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x8);
  EXPECT_EQ(r.host.SocketFails()[0].data, 1);
}

// 0x78: the boot partition's good blocks all receive the image's first block.
TEST(SkipMpf, BootCopies) {
  Rig r;
  std::vector<u8> img(static_cast<size_t>(r.drv.Geo().BlockBytes()) * 6);
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i * 7 + i / 4320);
  r.host.SetImage(img);
  r.host.SetWorkSpaceSize(r.drv.Geo().BlockBytes());
  SetSmp(r.host, {Blocks(0, 3, 4), Blocks(4, 2047, 2)});
  ASSERT_NE(r.Up(0x78, {{1}}), nullptr);
  EXPECT_EQ(r.Map(0), (std::vector<u32>{0, 0, 0, 0}));
  EXPECT_EQ(r.Map(2), (std::vector<u32>{3, 2, 2, 2}));
  r.drv.Program();
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  for (u32 phys : {0u, 2u, 3u})
    for (u32 p : {0u, 63u}) EXPECT_EQ(r.drv.Device().Page(0, phys, p), r.drv.ImagePage(0, p)) << phys << "/" << p;
  EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 1, 0));
  EXPECT_EQ(r.drv.Device().ProgrammedBlocks(1), (std::vector<u32>{0, 1, 2, 4, 5}));
  EXPECT_EQ(r.drv.Device().Page(1, 4, 0), r.drv.ImagePage(4, 0));
  EXPECT_EQ(r.drv.Verify(), 0u);
  EXPECT_EQ(r.Failed(), 0);
}

TEST(SkipMpf, BootPartitionWithASecondBadBlockFails) {
  Rig r;
  r.host.SetImage(std::vector<u8>(r.drv.Geo().BlockBytes() * 6, 0x11));
  r.host.SetWorkSpaceSize(r.drv.Geo().BlockBytes());
  SetSmp(r.host, {Blocks(0, 3, 4), Blocks(4, 2047, 2)});
  ASSERT_NE(r.Up(0x78, {{}, {1, 3}}), nullptr);
  EXPECT_EQ(r.Failed(), 0x2);
  EXPECT_TRUE(Logged(r.host, "Not enough blocks in partition 0 on DUT3 \n"));
}

// 0x95: partition 1 keeps its gap block 3 selected; bad block 1 pushes logical
// 3 past the partition, where it gets no data: block 4 holds logical 4 only.
// With image data in block 3 that socket would lack it: it fails at power-up.
TEST(SkipMpf, FirstPartitionSpillGetsNoData) {
  std::vector<u8> img;
  {
    Rig r;
    img.assign(static_cast<size_t>(r.drv.Geo().BlockBytes()) * 6, 0);
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i / 4320);
    r.host.SetImage(img);
    SetSmp(r.host, {Blocks(0, 3, 3), Blocks(4, 2047, 2)});
    ASSERT_NE(r.Up(0x95, {{1}}), nullptr);
    EXPECT_TRUE(Logged(r.host, "Image data in block 3 is left out on Skt4"));
    EXPECT_EQ(r.Failed(), 0x1);
  }
  Rig r;
  std::fill_n(img.begin() + 3 * r.drv.Geo().BlockBytes(), r.drv.Geo().BlockBytes(), u8{0xFF});
  r.host.SetImage(img);
  SetSmp(r.host, {Blocks(0, 3, 3), Blocks(4, 2047, 2)});
  ASSERT_NE(r.Up(0x95, {{1}}), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.Map(3)[0], 4u);
  r.drv.Program();
  EXPECT_TRUE(r.drv.Device().Violations().empty()) << r.drv.Device().Violations()[0];
  for (u32 p = 0; p < 64; ++p) EXPECT_EQ(r.drv.Device().ProgramCount(0, 4, p), 1u);
  EXPECT_EQ(r.drv.Device().Page(0, 4, 5), r.drv.ImagePage(4, 5));
  EXPECT_EQ(r.drv.Device().Page(1, 3, 5), r.drv.ImagePage(3, 5));
  EXPECT_EQ(r.drv.Verify(), 0u);
}

// 0x78 and 0x95 keep the blocks between partitions selected, but such a block
// has no place: its data fails every socket, saying where it lies; its blank
// pages need no place.
TEST(SkipMpf, DataOutsideEveryPartition) {
  for (u32 id : {0x78u, 0x95u})
    for (bool blank : {false, true}) {
      SCOPED_TRACE(testing::Message() << std::hex << id << (blank ? " blank" : " data"));
      Rig r;
      const size_t block = r.drv.Geo().BlockBytes();
      std::vector<u8> img(block * 12);
      for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i / 4320 + 1);
      std::fill(img.begin() + 4 * block, img.begin() + (blank ? 8 : 4) * block + (blank ? 0 : 4320), 0xFF);
      r.host.SetImage(img);
      r.host.SetWorkSpaceSize(r.drv.Geo().BlockBytes());
      SetSmp(r.host, {Blocks(0, 3, 4), Blocks(8, 2047, 4)});
      ASSERT_NE(r.Up(id, {{}, {}, {9}, {}}), nullptr);
      r.drv.Program();
      EXPECT_TRUE(r.drv.Device().Violations().empty());
      EXPECT_TRUE(r.host.ErrorsWith(40).empty());
      for (u32 b = 4; b < 8; ++b) EXPECT_FALSE(r.drv.Device().IsProgrammed(0, b, 0)) << b;
      if (!blank) {
        // Page 0 of block 4 is blank; its page 1 is the first with data.
        EXPECT_EQ(r.Failed(), 0xF);
        for (const char* line : {"Block 4 of socket 4 lies outside every partition",
                                 "Block 4 of socket 1 lies outside every partition"})
          EXPECT_TRUE(Logged(r.host, line)) << line;
        continue;
      }
      EXPECT_EQ(r.Failed(), 0);
      EXPECT_EQ(r.drv.Device().Page(2, 10, 1), r.drv.ImagePage(8 + 1, 1));
      EXPECT_EQ(r.drv.Verify(), 0u);
    }
}

struct MarkCase {
  u32 valid, offset;
  std::vector<std::pair<u32, u16>> entries;
};

TEST(SkipMpf, MarkListOfSixtyFourEntries) {
  const MarkCase cases[] = {
      {0, 0, {{0, 3}, {1, 0}, {2, 0}, {5, 0}, {62, 0}, {63, 15}}},
      {1, 2, {{0, 3}, {2, 3}, {63, 15}}},
      {1, 100, {{0, 3}, {62, 0}, {63, 15}}},
      {1, 63, {{62, 0}, {63, 15}}},
  };
  for (const MarkCase& c : cases) {
    for (u32 id : {0x42u, 0xD7u}) {
      Rig r;
      SetSmp(r.host, {Blocks(0, 2047, 10)});
      r.host.SetValue("Special BB Mark Valid", c.valid);
      r.host.SetValue("Bad Block Marker Offset", c.offset);
      ASSERT_NE(r.Up(id, {}), nullptr);
      ASSERT_TRUE(r.drv.Scheme()->HasSpecialBBmark());
      const u16* list = r.drv.Scheme()->GetSpecialBBmark();
      for (const auto& e : c.entries) EXPECT_EQ(list[e.first], e.second) << "offset " << c.offset << " entry " << e.first;
    }
  }
  for (u32 id : {0x78u, 0x95u}) {
    Rig r;
    r.host.SetWorkSpaceSize(r.drv.Geo().BlockBytes());
    r.host.SetImage(std::vector<u8>(r.drv.Geo().BlockBytes(), 0));
    SetSmp(r.host, {Blocks(0, 2047, 1)});
    ASSERT_NE(r.Up(id, {}), nullptr);
    EXPECT_FALSE(r.drv.Scheme()->HasSpecialBBmark());
  }
}

struct RefusalCase {
  const char* name;
  u32 id;
  std::vector<Part> parts;
  int count;
  u32 work_space;  // 0: one raw block
  long image_reads;
  u32 code;
  std::string text;
};

class SkipMpfRefusal : public ::testing::TestWithParam<RefusalCase> {};

// A refused scheme fails every socket at power-up with its reason and builds nothing.
TEST_P(SkipMpfRefusal, FailsEverySocket) {
  const RefusalCase& c = GetParam();
  Rig r;
  r.host.SetImage(std::vector<u8>(r.drv.Geo().BlockBytes() * 2, 0x22));
  r.host.SetWorkSpaceSize(c.work_space ? c.work_space : r.drv.Geo().BlockBytes());
  if (c.image_reads >= 0) r.host.LimitImageReads(c.image_reads);
  SetSmp(r.host, c.parts, c.count);
  ASSERT_NE(r.drv.Construct(c.id), nullptr);
  r.drv.Initialize();
  EXPECT_EQ(r.host.ErrorTexts(c.code), std::vector<std::string>{c.text});
  r.host.trace.clear();
  EXPECT_EQ(r.drv.PowerUp(), 1);
  EXPECT_EQ(r.Failed(), 0xF);
  ASSERT_EQ(r.host.SocketFails().size(), 4u);
  for (const auto& f : r.host.SocketFails()) EXPECT_EQ(f.data, 1);
  EXPECT_TRUE(Logged(r.host, c.text));
  EXPECT_EQ(r.drv.Program(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Family, SkipMpfRefusal,
    ::testing::Values(
        RefusalCase{"count_29_0x42", 0x42, {}, 29, 0, -1, 553, "Parameter out of range: SMP Partition Number "},
        RefusalCase{"count_29_0xD7", 0xD7, {}, 29, 0, -1, 553, "Parameter out of range: SMP Partition Number "},
        RefusalCase{"count_17_0x78", 0x78, {}, 17, 0, -1, 553, "Parameter out of range: SMP Partition Number "},
        RefusalCase{"count_17_0x95", 0x95, {}, 17, 0, -1, 553, "Parameter out of range: SMP Partition Number "},
        RefusalCase{"work_space_short", 0x78, {Blocks(0, 3, 4)}, -1, 276479, -1, 545,
                    "Work Space not large enough, check Database !!!"},
        RefusalCase{"image_read_short", 0x78, {Blocks(0, 3, 4)}, -1, 0, 4096, 552, "ImageBufGet Failed"},
        // An End at the device size (the page count, one past the last page)
        // names a block the device lacks: the partition's last block would
        // walk off the device past a bad block, so it is refused as one past it.
        RefusalCase{"end_at_device_size_0x42", 0x42, {{0, 2048 * 64, 2047 * 64}}, -1, 0, -1, 553,
                    "Partition End Address exceeds device size."},
        RefusalCase{"end_past_device_0x42", 0x42, {Blocks(0, 9, 10), Blocks(10, 2048, 2000)}, -1, 0, -1, 553,
                    "Partition End Address exceeds device size."},
        RefusalCase{"end_at_device_size_0x95", 0x95, {{0, 2048 * 64, 2047 * 64}}, -1, 0, -1, 553,
                    "Partition End Address exceeds device size."}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

// A partition with no room for its image gives back no spare blocks and fails
// every socket; an End below its Start does not wrap the selection walk.
TEST(SkipMpf, PartitionWithoutRoom) {
  const std::vector<Part> cases[] = {
      {Blocks(0, 9, 10), Blocks(20, 29, 11), Blocks(30, 2047, 1)},     // Length above Size
      {Blocks(0, 9, 10), {20 * 64, 15 * 64, 64}, Blocks(30, 2047, 1)},  // End below Start
  };
  for (const auto& parts : cases) {
    Rig r;
    SetSmp(r.host, parts);
    ASSERT_NE(r.Up(0x42, {}), nullptr);
    const std::vector<u32> off = r.host.OffCalls();
    EXPECT_EQ(std::set<u32>(off.begin(), off.end()).size(), off.size());
    for (u32 b : off) EXPECT_LT(b, 2048u);
    if (parts[1].length == 11 * 64) {
      for (u32 b : off) EXPECT_FALSE(b >= 20 && b <= 29) << b;
    }
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_TRUE(Logged(r.host, "Not enough blocks in partition 1 on DUT4 \n"));
    EXPECT_EQ(r.Map(5)[0], 5u);
  }
}

TEST(SkipMpf, DestructorLines) {
  const std::pair<u32, const char*> cases[] = {{0x42, "BBMgr_SkipMPF: dtor\n"},
                                               {0x78, "BBMgr_SkipMPF_OMAP: dtor\n"},
                                               {0x95, "BBMgr_SkipMPF_No_OMAP: dtor\n"},
                                               {0xD7, "BBMgr_SkipMPF_V21: dtor\n"}};
  for (const auto& c : cases) {
    Rig r;
    r.host.SetWorkSpaceSize(r.drv.Geo().BlockBytes());
    r.host.SetImage(std::vector<u8>(r.drv.Geo().BlockBytes(), 0));
    SetSmp(r.host, {Blocks(0, 2047, 1)});
    ASSERT_NE(r.Up(c.first, {}), nullptr);
    ConsoleClear();
    r.drv.Destroy();
    EXPECT_NE(ConsoleText().find(c.second), std::string::npos) << c.second;
    EXPECT_EQ(r.host.LiveAllocations(), 0u);
  }
}

}  // namespace
