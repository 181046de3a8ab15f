// Pair placement with the per-socket table pages patched into the image's
// table blocks.
#include <gtest/gtest.h>

#include <cstring>

#include "ByteOrder.h"
#include "SmpSettings.h"
#include "bbm/skip/SkipBchCodes.h"

using namespace schemekit;
using namespace tracehost;
using namespace skip_partition_test;

namespace {

constexpr u32 kTable = 0xB7;
constexpr u32 kT = 64;
constexpr u32 kMain = 4096;

struct TableRig : Rig {
  explicit TableRig(u32 tl = 1776) {
    host.SetValue("SPWT:Table Partition Start Block", kT);
    host.SetValue("SPWT:Table Partition Block Number", tl);
    host.SetValue("SPWT:Data Partition Start Block", 112);
    host.SetValue("SPWT:Free Block Numer", 208);
    std::vector<u8> img(static_cast<size_t>(drv.Geo().BlockBytes()) * (kT + 8));
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i * 131 + (i >> 13));
    host.SetImage(img);
  }
  // The table page that DUT d received for logical table block blk.
  std::vector<u8> TablePage(int d, u32 blk, u32 page) { return drv.Device().Page(d, Map(blk)[d], page); }
};

u32 Record(const std::vector<u8>& page, u32 offset) { return bo::GetLE32(page.data() + offset); }

TEST(PartitionTable, PairsAndRecordsWithoutBadBlocks) {
  TableRig r;
  ASSERT_NE(r.Up(kTable, {}), nullptr);
  for (u32 k : {64u, 65u, 1000u, 1839u}) EXPECT_EQ(r.Map(k), std::vector<u32>(4, k)) << k;
  EXPECT_EQ(r.Map(10)[0], 10u);
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 1840u);
  r.drv.Program(kT, 8);
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  const std::vector<u8> p = r.TablePage(0, kT, 0);
  const u8 head[] = {0x40, 0, 0, 0, 0x42, 0, 0, 0, 0x44, 0, 0, 0};
  EXPECT_EQ(std::memcmp(p.data() + 12, head, sizeof head), 0);
  EXPECT_EQ(Record(p, 12 + 4 * 23), 110u);
  EXPECT_EQ(Record(p, 1208), 112u);       // X = D for the first pair's page 0
  EXPECT_EQ(Record(p, 1804), kT);         // the block's own pair
  EXPECT_EQ(Record(p, 3284), 2048u - 64); // good blocks
  EXPECT_EQ(Record(p, 3288), 0u);         // lost blocks
  // Odd page 3 (q = 1): X = 112 + 16.
  EXPECT_EQ(Record(r.TablePage(0, kT + 1, 3), 16), 128u);
  // Everything else is the image's.
  const std::vector<u8> img = r.drv.ImagePage(kT, 0);
  EXPECT_EQ(std::memcmp(p.data() + 200, img.data() + 200, 1000), 0);
  // Blocks below T are deselected.
  EXPECT_EQ(r.host.OffCalls(), Up(0, kT - 1));
}

TEST(PartitionTable, ABadBlockOnOneSocketChangesOnlyItsMapsAndRecords) {
  TableRig r;
  ASSERT_NE(r.Up(kTable, {{}, {}, {71}, {}}), nullptr);
  EXPECT_EQ(r.Map(70), (std::vector<u32>{70, 70, 72, 70}));
  EXPECT_EQ(r.Map(71), (std::vector<u32>{71, 71, 73, 70 + 1}));
  EXPECT_EQ(r.Map(1000)[2], 1002u);
  r.drv.Program(kT, 8);
  for (u32 blk = kT; blk < kT + 8; ++blk)
    for (u32 pg : {0u, 1u, 62u}) {
      EXPECT_EQ(r.TablePage(0, blk, pg), r.TablePage(1, blk, pg));
      EXPECT_EQ(r.TablePage(0, blk, pg), r.TablePage(3, blk, pg));
    }
  const std::vector<u8> a = r.TablePage(0, kT, 0), b = r.TablePage(2, kT, 0);
  EXPECT_EQ(std::memcmp(a.data() + 12, b.data() + 12, 12), 0);  // 64, 66, 68
  EXPECT_EQ(Record(b, 24), 72u);
  EXPECT_EQ(Record(a, 24), 70u);
  EXPECT_EQ(Record(b, 3288), 2u);
  EXPECT_EQ(Record(b, 3284), 2048u - 66);
  EXPECT_EQ(Record(a, 3288), 0u);
}

// The free area goes on from the physical pair where the table partition ended,
// so a shift there carries into it and no block is given twice.
TEST(PartitionTable, FreeAreaGoesOnWhereTheTablePartitionEnded) {
  TableRig r;
  ASSERT_NE(r.Up(kTable, {{}, {}, {71}, {}}), nullptr);
  r.drv.Program(kT, 8);
  // Table block 70, pages 22 and 24: the records of logical 1838 and 1840.
  EXPECT_EQ(Record(r.TablePage(2, kT + 6, 22), 1236), 1840u);
  EXPECT_EQ(Record(r.TablePage(2, kT + 6, 24), 1208), 1842u);
  EXPECT_EQ(Record(r.TablePage(0, kT + 6, 24), 1208), 1840u);
  // The map the records read, free area included (the engine programs none of it).
  std::vector<u32> owner(2048, kNo);
  for (u32 k = 0; k < 2048; ++k) {
    u32 phys[4];
    r.drv.Scheme()->BlockNumTranslate(k, phys);
    const u32 p = phys[2];
    if (p == kNo) continue;
    ASSERT_LT(p, 2048u) << k;
    EXPECT_EQ(owner[p], kNo) << "logical " << owner[p] << " and " << k << " on " << p;
    owner[p] = k;
  }
}

TEST(PartitionTable, LostBlocksCountEachBadPairOnce) {
  const std::pair<std::vector<u32>, u32> cases[] = {{{70, 71}, 2}, {{71, 72}, 4}, {{10, 100}, 2}, {{64, 65, 67}, 4}};
  for (const auto& c : cases) {
    TableRig r;
    const std::vector<u32> bad[4] = {c.first, {}, {}, {}};
    ASSERT_NE(r.Up(kTable, bad), nullptr);
    r.drv.Program(kT, 8);
    EXPECT_EQ(Record(r.TablePage(0, kT, 0), 3288), c.second) << c.first[0] << "," << c.first[1];
  }
}

// The codes are recomputed in sectors 0, 2, 3 and 6 of an even page and sector
// 0 of an odd page; every other spare slice keeps the image's bytes.
TEST(PartitionTable, SectorCodesOnlyWhereRecordsLie) {
  TableRig r;
  ASSERT_NE(r.Up(kTable, {{}, {90}, {}, {}}), nullptr);
  r.drv.Program(kT, 8);
  for (u32 pg : {0u, 1u}) {
    const std::vector<u8> got = r.TablePage(1, kT + 2, pg), img = r.drv.ImagePage(kT + 2, pg);
    for (u32 j = 0; j < kMain / 512; ++j) {
      const u8* slice = got.data() + kMain + 16 * j;
      const bool recoded = pg == 0 ? (j == 0 || j == 2 || j == 3 || j == 6) : j == 0;
      EXPECT_EQ(std::memcmp(slice, img.data() + kMain + 16 * j, 3), 0) << pg << "/" << j;
      if (!recoded) {
        EXPECT_EQ(std::memcmp(slice, img.data() + kMain + 16 * j, 16), 0) << pg << "/" << j;
        continue;
      }
      u8 msg[515], code[13];
      std::memcpy(msg, got.data() + 512 * j, 512);
      std::memcpy(msg + 512, slice, 3);
      Ecc_13B_BCH(msg, code, 515);
      EXPECT_EQ(std::memcmp(slice + 3, code, 13), 0) << pg << "/" << j;
    }
  }
}

// The last table pair's data index lies beyond the map: such records read unmapped.
TEST(PartitionTable, RecordsBeyondTheMapReadUnmapped) {
  TableRig r;
  ASSERT_NE(r.Up(kTable, {}), nullptr);
  r.drv.Program(kT, 8);
  const std::vector<u8> even = r.TablePage(0, kT + 6, 62), odd = r.TablePage(0, kT + 7, 63);
  const u8 none[] = {0xFF, 0xFF, 0, 0};
  EXPECT_EQ(std::memcmp(even.data() + 1208, none, 4), 0);  // X = 112 + 16 * 127
  EXPECT_EQ(std::memcmp(odd.data() + 16 + 28, none, 4), 0);
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
}

TEST(PartitionTable, ShortageOfPairsFailsThatSocket) {
  // No free area: the table partition needs every pair from 64 to the device end.
  TableRig r(2048 - kT);
  r.host.SetValue("SPWT:Free Block Numer", 0);
  ASSERT_NE(r.Up(kTable, {{}, {100}, {}, {}}), nullptr);
  EXPECT_EQ(r.Failed(), 0x2);
  EXPECT_TRUE(Logged(r.host, "Not enough blocks in partition 1 on DUT3 \n"));
  EXPECT_EQ(r.Map(2045)[1], 2047u);
  EXPECT_EQ(r.Map(2046)[1], kNo);
}

// Table blocks, free area or table partition off the device; the default table
// length (3776) reaches past it.
TEST(PartitionTable, RefusesTablesOrFreeAreaOffTheDevice) {
  struct Case {
    u32 start, free, length;  // length 0: the default
    std::string text;
  };
  const Case cases[] = {
      {2041, 0, 0, "Parameter out of range: SPWT:Table Partition Start Block "},
      {64, 1985, 0, "Parameter out of range: SPWT:Free Block Numer "},
      {64, 208, 0, "Parameter out of range: SPWT:Table Partition Block Number "},
      {64, 208, 2048 - 64 + 1, "Parameter out of range: SPWT:Table Partition Block Number "},
  };
  for (const Case& c : cases) {
    Rig r;
    r.host.SetValue("SPWT:Table Partition Start Block", c.start);
    r.host.SetValue("SPWT:Free Block Numer", c.free);
    if (c.length) r.host.SetValue("SPWT:Table Partition Block Number", c.length);
    ASSERT_NE(r.drv.Construct(kTable), nullptr);
    r.drv.Initialize();
    EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{c.text});
    EXPECT_EQ(r.drv.PowerUp(), 1);
    EXPECT_EQ(r.Failed(), 0xF);
  }
}

TEST(PartitionTable, AnnouncesItsPartitions) {
  TableRig r;
  ASSERT_NE(r.Up(kTable, {}), nullptr);
  EXPECT_TRUE(Logged(r.host,
                     "Partition 1 nStart Block = 0x40, Length = 0x6f0, Free Block Num = 0xD0, Data Start block = 0x70\n"));
  EXPECT_TRUE(Logged(r.host,
                     "Partition 0 nStart Block = 0x0, Length = 0x0, Free Block Num = 0xD0, Data Start block = 0x70\n"));
}

}  // namespace
