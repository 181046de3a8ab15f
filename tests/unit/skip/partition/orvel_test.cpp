// Plain skip with a per-socket partition header in page 0 of block 0.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ByteOrder.h"
#include "SmpSettings.h"
#include "bbm/skip/SkipBchCodes.h"

using namespace schemekit;
using namespace tracehost;
using namespace skip_partition_test;

namespace {

constexpr u32 kOrvel = 0x10B;
constexpr u32 kBs = 64 * 4096;
const char* const kNames[9] = {"boot1", "boot2", "ctrl", "nvdata", "k0", "k1", "root0", "root1", "OrvelFS"};

struct Entry {
  u32 start, size, extent;
};

struct OrvelRig : Rig {
  explicit OrvelRig(const std::vector<Part>& parts) {
    SetPartitions(host, "QMP", parts);
    std::vector<u8> img(static_cast<size_t>(drv.Geo().BlockBytes()) * 2);
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i * 29 + (i >> 11));
    host.SetImage(img);
  }
  std::vector<u8> Header(int d) { return drv.Device().Page(d, Map(0)[d], 0); }
  static Entry At(const std::vector<u8>& h, u32 j) {
    const u8* e = h.data() + 8 + 28 * j;
    return {bo::GetLE32(e), bo::GetLE32(e + 4), bo::GetLE32(e + 8)};
  }
};

// Nine contiguous partitions of two blocks, one image block each.
std::vector<Part> Nine() {
  std::vector<Part> v;
  for (u32 j = 0; j < 9; ++j) v.push_back({2 * j, 2 * j + 1, 1});
  return v;
}

TEST(Orvel, HeaderWithoutBadBlocks) {
  OrvelRig r(Nine());
  ASSERT_NE(r.Up(kOrvel, {}), nullptr);
  r.drv.Program(0, 2);
  const std::vector<u8> h = r.Header(0);
  const u8 head[] = {0xAD, 0xF1, 0x05, 0xB0, 0x09, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(h.data(), head, 8), 0);
  for (u32 j = 0; j < 9; ++j) {
    const Entry e = OrvelRig::At(h, j);
    EXPECT_EQ(e.start, 2 * j * kBs) << j;
    EXPECT_EQ(e.size, kBs) << j;
    EXPECT_EQ(e.extent, 2 * kBs) << j;
    char name[17] = {};
    std::memcpy(name, h.data() + 20 + 28 * j, 16);
    EXPECT_STREQ(name, kNames[j]);
    EXPECT_EQ(h[20 + 28 * j + 15], 0);
  }
  for (u32 i = 260; i < 428; ++i) ASSERT_EQ(h[i], 0) << i;
  for (u32 i = 428; i < 4096; ++i) ASSERT_EQ(h[i], 0xFF) << i;
  for (int d = 1; d < 4; ++d) EXPECT_EQ(r.Header(d), h);
}

TEST(Orvel, SpareMarkAndCodes) {
  OrvelRig r(Nine());
  ASSERT_NE(r.Up(kOrvel, {}), nullptr);
  r.drv.Program(0, 2);
  const std::vector<u8> h = r.Header(2);
  EXPECT_EQ(h[4096], 0xFF);
  EXPECT_EQ(h[4097], 0x85);
  EXPECT_EQ(h[4098], 0x19);
  const u32 at[4] = {3, 59, 115, 171};
  for (u32 q = 0; q < 4; ++q) {
    u8 code[13];
    bch_ecc(h.data() + 1024 * q, 512, code, 13, 8);
    EXPECT_EQ(std::memcmp(h.data() + 4096 + at[q], code, 13), 0) << q;
    EXPECT_EQ(h[4096 + at[q] + 13], 0xFF) << q;
  }
  // The first code covers the header itself: a known check of the layout.
  u8 erased[13];
  const std::vector<u8> ff(512, 0xFF);
  bch_ecc(ff.data(), 512, erased, 13, 8);
  EXPECT_EQ(std::memcmp(h.data() + 4096 + 59, erased, 13), 0);  // bytes 1024..1535 stay erased
  // Page 1 of block 0 is the image's.
  EXPECT_EQ(r.drv.Device().Page(2, 0, 1), r.drv.ImagePage(0, 1));
  EXPECT_EQ(r.drv.Verify(0, 2), 0u);
}

TEST(Orvel, ABadBlockMovesOnlyThatSocketsLaterEntries) {
  OrvelRig r(Nine());
  ASSERT_NE(r.Up(kOrvel, {{}, {3}, {}, {}}), nullptr);
  r.drv.Program(0, 2);
  const std::vector<u8> h = r.Header(1);
  EXPECT_EQ(OrvelRig::At(h, 0).extent, 2 * kBs);
  EXPECT_EQ(OrvelRig::At(h, 1).start, 2 * kBs);
  EXPECT_EQ(OrvelRig::At(h, 1).extent, 3 * kBs);
  for (u32 j = 2; j < 9; ++j) EXPECT_EQ(OrvelRig::At(h, j).start, (2 * j + 1) * kBs) << j;
  EXPECT_EQ(r.Header(0), r.Header(2));
  EXPECT_EQ(r.Header(0), r.Header(3));
  EXPECT_EQ(OrvelRig::At(r.Header(0), 2).start, 4 * kBs);
}

// An unconfigured partition's entry follows the one before it and is empty.
TEST(Orvel, UnconfiguredEntries) {
  OrvelRig r({{0, 9, 3}, {10, 99, 5}});
  ASSERT_NE(r.Up(kOrvel, {}), nullptr);
  r.drv.Program(0, 2);
  const std::vector<u8> h = r.Header(0);
  EXPECT_EQ(OrvelRig::At(h, 1).extent, 90 * kBs);
  for (u32 j = 2; j < 9; ++j) {
    const Entry e = OrvelRig::At(h, j);
    EXPECT_EQ(e.start, 100 * kBs) << j;
    EXPECT_EQ(e.size, 0u) << j;
    EXPECT_EQ(e.extent, 0u) << j;
  }
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
}

TEST(Orvel, NonContiguousLayout) {
  OrvelRig r({{0, 9, 10}, {10, 19, 10}, {21, 29, 9}});
  ASSERT_NE(r.Up(kOrvel, {}), nullptr);
  EXPECT_TRUE(Logged(r.host, "BBMgr_Skip_Orvel::Initialize===> Partition table check failed!"));
  EXPECT_TRUE(Logged(r.host, "Partition 2 start 21 not contiguous with Parition 1 end 19\n"));
  EXPECT_EQ(r.host.ErrorsWith(40).size(), 1u);
  const std::vector<u32> off = r.host.OffCalls();
  EXPECT_EQ(off, Cat(Down(2047, 30), {20}));
}

struct SelectCase {
  const char* name;
  std::vector<Part> parts;
  std::vector<u32> off;
};

TEST(Orvel, SelectionNeverWraps) {
  const SelectCase cases[] = {
      {"no partition", {}, {}},
      {"gap before partition 1", {{5, 9, 5}}, Cat(Down(2047, 10), Down(4, 0))},
      // Partition 3 after an unused partition 2: the tail after partition 1
      // covers it; its own gap would wrap and deselects nothing.
      {"used after unused", {{0, 9, 10}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0}, {30, 39, 10}},
       Cat(Down(2047, 40), Down(2047, 10))},
      {"overlap", {{0, 19, 20}, {10, 29, 20}}, Down(2047, 30)},
  };
  for (const SelectCase& c : cases) {
    OrvelRig r(c.parts);
    ASSERT_NE(r.Up(kOrvel, {}), nullptr);
    EXPECT_EQ(r.host.OffCalls(), c.off) << c.name;
    EXPECT_TRUE(r.drv.Device().Violations().empty());
    // Block 0 (the header) is always selected.
    EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, 0)) << c.name;
  }
}

TEST(Orvel, ReleasesItsBuffers) {
  OrvelRig r(Nine());
  ASSERT_NE(r.Up(kOrvel, {}), nullptr);
  ConsoleClear();
  r.drv.Destroy();
  EXPECT_NE(ConsoleText().find("BBMgr_Skip_Orvel: dtor\n"), std::string::npos);
  EXPECT_EQ(r.host.LiveAllocations(), 0u);
}

}  // namespace
