// Table-page skip schemes: where the image and the table land, the table
// bytes, the offset and its refusal, and Mode5's selection of the table block.
#include <gtest/gtest.h>

#include <cstring>

#include "Pages.h"

using namespace schemekit;
using namespace genpages;

namespace {

constexpr u32 kMode4 = 0x35;
constexpr u32 kMode5 = 0x48;

struct PlaceCase {
  const char* name;
  u32 id;
  u32 offset;
  u32 image_blocks;
  std::vector<u32> bad_dut0;
  u32 prog;                                   // NumBlocksProgGet
  u32 read;                                   // NumBlocksReadGet
  std::vector<std::pair<u32, u32>> dut0_map;  // logical -> physical on DUT 0
};

class TablePagePlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(TablePagePlacement, CountsAndBlocks) {
  const PlaceCase& c = GetParam();
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = c.image_blocks;
  Rig r(g);
  if (c.offset) r.Settings({"device blocks offset=" + std::to_string(c.offset)});
  Bad bad;
  bad[0] = c.bad_dut0;
  ASSERT_NE(r.Up(c.id, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), c.prog);
  EXPECT_EQ(r.drv.Scheme()->NumBlocksReadGet(), c.read);
  for (const auto& m : c.dut0_map) EXPECT_EQ(r.Map(m.first)[0], m.second) << "logical " << m.first;
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
}

// 40 bad blocks on DUT 0 spread over the device.
std::vector<u32> FortyBad() {
  std::vector<u32> v;
  for (u32 i = 0; i < 40; ++i) v.push_back(10 + 50 * i);
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TablePagePlacement,
    ::testing::Values(
        // The table in block 0, the image behind it; Mode4 adds the table block.
        PlaceCase{"Mode4Image100", kMode4, 0, 100, {}, 101, 100, {{100, 0}, {0, 1}, {99, 100}}},
        // Mode5: the image's own last block is the table block.
        PlaceCase{"Mode5Image100", kMode5, 0, 100, {}, 100, 100, {{99, 0}, {0, 1}, {98, 99}}},
        PlaceCase{"Mode4Block2Bad", kMode4, 0, 100, {2}, 101, 100, {{0, 1}, {1, 3}, {100, 0}}},
        PlaceCase{"Mode5Block2Bad", kMode5, 0, 100, {2}, 100, 100, {{0, 1}, {1, 3}, {99, 0}}},
        // Offset 5: no table; image block 0 on the seventh good block.
        PlaceCase{"Mode4Offset5", kMode4, 5, 100, {}, 100, 100, {{0, 6}, {99, 105}}},
        PlaceCase{"Mode5Offset5", kMode5, 5, 100, {2}, 100, 100, {{0, 7}, {99, 106}}},
        // A full image with the maximum of bad blocks: the last image block
        // still lands inside the device.
        PlaceCase{"Mode4FullImage40Bad", kMode4, 0, 2048, FortyBad(), 2008, 2007, {{2006, 2047}, {2007, 0}}},
        PlaceCase{"Mode5FullImage40Bad", kMode5, 0, 2048, FortyBad(), 2008, 2007, {{2006, 2047}, {2007, 0}}},
        PlaceCase{"Mode4FullImageOffset3", kMode4, 3, 2048, FortyBad(), 2004, 2004, {{2003, 2047}}}),
    [](const ::testing::TestParamInfo<PlaceCase>& i) { return std::string(i.param.name); });

// Table bytes on the device, every page of the table block, per socket.
TEST(TablePage, BytesOnTheDevice) {
  struct Case {
    u32 id;
    const char* head;     // bytes 0..22 with no bad blocks
    const char* with_bad; // bytes 16..(22|24) with bad blocks 5 and 300
  } cases[] = {
      {kMode4, "4E 41 4E 44 31 32 38 4D 4D 4F 44 45 34 00 FF FF 01 00 00 FF FF FF FF",
       "03 00 00 05 00 2C 01"},
      {kMode5, "4E 41 4E 44 30 30 32 47 4D 4F 44 45 35 00 FF FF 01 00 00 00 FF FF FF",
       "03 00 00 00 05 00 2C 01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Geometry g = Geometry::MT29C4G48();
    g.img_blocks = 3;
    Rig r(g);
    r.PatternImage(3);
    Bad bad;
    bad[2] = {5, 300};
    ASSERT_NE(r.Up(c.id, bad), nullptr);
    r.drv.Program(0, r.drv.Scheme()->NumBlocksProgGet());
    EXPECT_EQ(r.drv.Verify(0, r.drv.Scheme()->NumBlocksProgGet()), 0u);
    const Bytes head = Hex(c.head);
    for (u32 page : {0u, 31u, 63u}) {
      const Bytes p = r.drv.Device().Page(0, 0, page);
      EXPECT_EQ(Slice(p, 0, head.size()), head) << "page " << page;
      EXPECT_EQ(Bytes(p.begin() + head.size(), p.end()), Bytes(p.size() - head.size(), 0xFF));
    }
    const Bytes b = r.drv.Device().Page(2, 0, 7);
    const Bytes want = Hex(c.with_bad);
    EXPECT_EQ(Slice(b, 16, want.size()), want);
    EXPECT_EQ(b[16 + want.size()], 0xFF);
    // The image follows the table on every socket; Mode5 gives its last block to the table.
    EXPECT_EQ(r.drv.Device().Page(1, 1, 0), r.drv.ImagePage(0, 0));
    EXPECT_EQ(r.drv.Device().Page(2, 1, 0), r.drv.ImagePage(0, 0));
  }
}

TEST(TablePage, Mode5SelectsTheTableBlockAtEveryInitialize) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 100;
  for (u32 id : {kMode5, kMode4}) {
    SelectHost host;
    SchemeDriver drv(host, g);
    ASSERT_NE(drv.Construct(id), nullptr);
    drv.Initialize();
    drv.Initialize();
    if (id == kMode4) {
      // Mode4 leaves the host's selection alone.
      EXPECT_TRUE(host.selects.empty());
      EXPECT_EQ(host.Updates(), 0u);
      continue;
    }
    ASSERT_EQ(host.selects.size(), 4u);
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(host.selects[2 * k].kind, AlgorithmTypes::PROGRAM_SECTOR_OP);
      EXPECT_EQ(host.selects[2 * k + 1].kind, AlgorithmTypes::ERASE_SECTOR_OP);
      EXPECT_EQ(host.selects[2 * k].sector, 99u);
      EXPECT_EQ(host.selects[2 * k + 1].sector, 99u);
      EXPECT_TRUE(host.selects[2 * k].on && host.selects[2 * k + 1].on);
    }
    // Each pair is followed by its update.
    ASSERT_EQ(host.trace.size(), 4u);
    EXPECT_EQ(host.trace[1].sector, tracehost::kUpdate);
    EXPECT_EQ(host.trace[3].sector, tracehost::kUpdate);
  }
}

TEST(TablePage, OffsetLeavingNoGoodBlockIsRefused) {
  for (u32 id : {kMode4, kMode5}) {
    for (u32 offset : {2007u, 2048u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(offset);
      Rig r;
      r.Settings({"device blocks offset=" + std::to_string(offset)});
      int notify = 0;
      ASSERT_NE(r.Up(id, {}, &notify), nullptr);
      EXPECT_TRUE(ErrorText(r, 553, "Parameter out of range: device blocks offset "));
      EXPECT_EQ(r.Failed(), 0xF);
      EXPECT_EQ(notify, 1);
      EXPECT_TRUE(r.host.EventLogContains("Parameter out of range: device blocks offset "));
    }
  }
  // The largest offset that still fits is accepted.
  Rig r;
  r.Settings({"device blocks offset=2006"});
  ASSERT_NE(r.Up(kMode4, {}), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_TRUE(r.host.ErrorsWith(553).empty());
}

}  // namespace
