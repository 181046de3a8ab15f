// Plain skip for 2048-byte pages with a two-bit bad-block table in page 0 of
// the last two blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "SmpSettings.h"
#include "bbm/skip/BBMgr_Skip_iMX51_2Kpage.h"
#include "bbm/skip/SkipBchCodes.h"

using namespace schemekit;
using namespace tracehost;
using namespace skip_partition_test;

namespace {

constexpr u32 kImx = 0xC5;
constexpr u32 kB = 64 * 2048;  // bytes of a block's main areas

struct ImxRig : Rig {
  ImxRig() : Rig(Geometry::SmallPage()) {
    SetSmp(host, {{0, 0x3FFFFF, 0x100000}});  // blocks 0..31, 8 image blocks
    host.SetImage(std::vector<u8>(static_cast<size_t>(drv.Geo().BlockBytes()) * 2, 0x5C));
  }
  std::vector<u8> Table(int d, bool main_copy) { return drv.Device().Page(d, main_copy ? 2047 : 2046, 0); }
};

void ExpectTablePage(const std::vector<u8>& p, const char* sig) {
  ASSERT_GE(p.size(), 2112u);
  EXPECT_EQ(std::memcmp(p.data() + 512, sig, 4), 0) << sig;
  EXPECT_EQ(p[516], 0x01);
  EXPECT_EQ(p[517], 0xFF);
  EXPECT_EQ(p[519], 0xFF);
  u8 code[8];
  ECC_Skip_iMX51_8BYTE(p.data(), code);
  EXPECT_EQ(std::memcmp(p.data() + 520, code, 8), 0) << sig;
  for (u32 i = 528; i < 2112; ++i) ASSERT_EQ(p[i], 0xFF) << i;
}

TEST(Imx51TwoK, TablesInTheLastTwoBlocks) {
  ImxRig r;
  ASSERT_NE(r.Up(kImx, {{}, {6}, {4, 5, 6}, {}}), nullptr);
  EXPECT_EQ(r.Map(2046), std::vector<u32>(4, 2046));
  EXPECT_EQ(r.Map(2047), std::vector<u32>(4, 2047));
  r.drv.Program(2046, 2);
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  const u8 byte1[4] = {0xFF, 0xCF, 0xC0, 0xFF};
  for (int d = 0; d < 4; ++d)
    for (bool main_copy : {false, true}) {
      const std::vector<u8> p = r.Table(d, main_copy);
      ExpectTablePage(p, main_copy ? "Bbt0" : "1tbB");
      EXPECT_EQ(p[1], byte1[d]) << d;
      for (u32 i = 2; i < 512; ++i) ASSERT_EQ(p[i], 0xFF) << d << "/" << i;
      EXPECT_EQ(p[0], 0xFF);
    }
  // No bad block: the all-good page of the known code.
  const std::vector<u8> good = r.Table(0, true);
  const u8 known[8] = {0x53, 0x63, 0xF5, 0x8A, 0xC1, 0x18, 0xFF, 0x8F};
  EXPECT_EQ(std::memcmp(good.data() + 520, known, 8), 0);
}

// Each set of devices starts from an all-good table.
TEST(Imx51TwoK, NextDevicesWithFewerBadBlocks) {
  ImxRig r;
  ASSERT_NE(r.Up(kImx, {{}, {6, 9}, {}, {}}), nullptr);
  r.drv.Device().SetBad(1, 6, false);
  EXPECT_EQ(r.drv.PowerUp(), 0);
  for (int d = 0; d < 4; ++d) r.drv.Device().Erase(d, 2047);
  r.drv.Program(2047, 1);
  const std::vector<u8> p = r.Table(1, true);
  EXPECT_EQ(p[1], 0xFF);  // block 6 is good again
  EXPECT_EQ(p[2], 0xF3);  // block 9
  EXPECT_EQ(r.Table(0, true)[1], 0xFF);
}

TEST(Imx51TwoK, PartitionSelection) {
  ImxRig r;
  ASSERT_NE(r.Up(kImx, {}), nullptr);
  std::vector<u32> on;
  for (const auto& t : r.host.trace)
    if (t.sector != kUpdate && t.on) on.push_back(t.sector);
  EXPECT_EQ(on, Cat(Up(0, 7), Up(2046, 2047)));
  EXPECT_EQ(r.host.OffCalls(), Cat(Up(8, 31), Up(32, 2045)));
  for (u32 b : {0u, 7u, 2046u, 2047u}) EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b)) << b;
  for (u32 b : {8u, 31u, 32u, 2045u}) EXPECT_FALSE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b)) << b;
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
}

TEST(Imx51TwoK, NoPartitionDeselectsNothing) {
  Rig r(Geometry::SmallPage());
  SetSmp(r.host, {});
  ASSERT_NE(r.Up(kImx, {}), nullptr);
  EXPECT_TRUE(r.host.OffCalls().empty());
  EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, 2046));
}

// A table block bad on a socket gets no table there; a skip translation that
// would land on a table block has none.
TEST(Imx51TwoK, TableBlocksStayTables) {
  ImxRig r;
  std::vector<u32> many;
  for (u32 b = 1000; b < 1039; ++b) many.push_back(b);
  ASSERT_NE(r.Up(kImx, {many, {}, {2047}, {}}), nullptr);
  EXPECT_EQ(r.Map(2006)[0], 2045u);
  EXPECT_EQ(r.Map(2007)[0], kNo);
  EXPECT_EQ(r.Map(2007)[1], 2007u);
  r.drv.Program(2046, 2);
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  EXPECT_FALSE(r.drv.Device().IsProgrammed(2, 2047, 0));
  EXPECT_TRUE(r.drv.Device().IsProgrammed(2, 2046, 0));
  EXPECT_EQ(r.Table(2, false)[2047 / 4], 0x3F);
}

TEST(Imx51TwoK, MarkOffsetFromTheSetting) {
  ImxRig r;
  r.host.SetValue("Bad Block Marker Offset", 5);
  ASSERT_NE(r.drv.Construct(kImx), nullptr);
  EXPECT_EQ(r.drv.Scheme()->GetBadBlockMarkOffset(), 5u);
}

TEST(Imx51TwoK, RefusedOnOtherPageSizes) {
  Rig r;  // 4096-byte pages
  SetSmp(r.host, {{0, 0x3FFFFF, 0x100000}});
  ConsoleClear();
  ASSERT_NE(r.drv.Construct(kImx), nullptr);
  r.drv.Initialize();
  EXPECT_NE(ConsoleText().find("BBM Skip_iMX51_2Kpage only support device with 2048 bytes page size."), std::string::npos);
  EXPECT_EQ(r.host.ErrorsWith(40).size(), 1u);
  EXPECT_EQ(r.drv.PowerUp(), 1);
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(Logged(r.host, "BBM Skip_iMX51_2Kpage only support device with 2048 bytes page size."));
}

TEST(Imx51TwoK, RefusesTooManyPartitions) {
  Rig r(Geometry::SmallPage());
  SetSmp(r.host, {}, 17);
  ASSERT_NE(r.drv.Construct(kImx), nullptr);
  r.drv.Initialize();
  EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{"Parameter out of range: SMP Partition Number "});
  EXPECT_EQ(r.drv.PowerUp(), 1);
  EXPECT_EQ(r.Failed(), 0xF);
}

TEST(Imx51TwoK, BlockBits) {
  const u32 masks[4] = {0xFC, 0xF3, 0xCF, 0x3F};
  for (u32 b : {0u, 1u, 6u, 7u, 2047u}) {
    u32 index = 0, mask = 0;
    BBMgr_Skip_iMX51_2Kpage::ParseBlockNum(b, index, mask);
    EXPECT_EQ(index, b / 4);
    EXPECT_EQ(mask, masks[b % 4]);
  }
}

}  // namespace
