// MTD partitions at fixed physical starts, the 6516 mark block on the last
// block, and the MTK8636 two-page mark scan.
#include <gtest/gtest.h>

#include <algorithm>

#include "Rig.h"
#include "bbm/mediatek/BBMgr_MTK_Android_NAND_6516.h"
#include "bbm/mediatek/BBMgr_Skip_MTK8636.h"

using namespace schemekit;
using namespace schemerig;
using namespace AlgorithmTypes;

namespace {

// Main bytes of one block: 64 pages of 4096, spare bytes not counted. The partition settings below
// are given in bytes on this scale.
constexpr u32 kBlockBytes = 4096 * 64;

// Starts and sizes go in as bytes, not blocks, so callers multiply by kBlockBytes.
std::vector<std::string> Mtd(u32 start0, u32 size0, u32 start1, u32 size1) {
  return {"Partition 0 Physical Start=" + std::to_string(start0), "Partition 0 Data Size=" + std::to_string(size0),
          "Partition 1 Physical Start=" + std::to_string(start1), "Partition 1 Data Size=" + std::to_string(size1)};
}

// Matches whole log entries exactly, including the trailing newline, so repeated notes can be
// counted and not just found.
size_t Count(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<size_t>(std::count(log.begin(), log.end(), line));
}

TEST(MtkMtd, PartitionsAtTheirPhysicalStarts) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 20;
  Rig r(g);
  // Byte values are cut to whole blocks of main bytes.
  r.Settings(Mtd(0, 10 * kBlockBytes + 1000, 100 * kBlockBytes + 4095, 5 * kBlockBytes));
  // Bad block 50 lies below the second partition's start at 100 and still counts there: on DUT 1
  // image block 10 is expected on 101, on the other three on 100.
  Bad bad;
  bad[1] = {50};
  r.Up(0xD5, bad);
  EXPECT_EQ(r.Failed(), 0);
  for (u32 b = 0; b < 10; ++b) EXPECT_EQ(r.Map(b), (std::vector<u32>{b, b, b, b}));
  for (u32 b = 10; b < 15; ++b) EXPECT_EQ(r.Map(b), (std::vector<u32>{b + 90, b + 91, b + 90, b + 90}));
  EXPECT_TRUE(r.host.EventLogContains("Partition #1: PhyStartBlock#100, DataStartBlock#10, DataBlocks#5\n"));
  // Image blocks past the partitions: deselected, and error 40 if translated.
  for (u32 b = 0; b < 20; ++b) EXPECT_EQ(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, b), b < 15) << b;
  // Must come before the translation of block 15, so that the single error 40 counted afterwards
  // can only come from that call. Block 15 is the first one past the 10 + 5 partition blocks.
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
  r.Map(15);
  EXPECT_EQ(r.host.ErrorsWith(40).size(), 1u);
  // The notes come with every Initialize.
  r.drv.Initialize();
  EXPECT_EQ(Count(r.host.EventLog(), "Please note data blocks should be continuously allocated, NO padding data!!!!\n"), 2u);
  EXPECT_EQ(Count(r.host.EventLog(), "Please note FW >= 5.35.00 required!!!!\n"), 2u);
}

TEST(MtkMtd, OverflowIntoTheNextPartitionFailsTheSocket) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 15;
  Rig r(g);
  r.Settings(Mtd(0, 10 * kBlockBytes, 12 * kBlockBytes, 5 * kBlockBytes));
  Bad bad;
  bad[1] = {3, 5};     // partition 0 ends on 11: fits
  // Ten data blocks from 0 that skip 3, 5 and 7 take 0, 1, 2, 4, 6, 8, 9, 10, 11 and 12. With only
  // 3 and 5 bad the last one is 11, just below the next start.
  bad[2] = {3, 5, 7};  // ... on 12: the next partition's start
  r.Up(0xD5, bad);
  EXPECT_EQ(r.Failed(), 0x4);
  // The text numbers sockets from the other end: index 0 is Skt4, index 1 is Skt3, index 2 is Skt2
  // and index 3 is Skt1.
  EXPECT_TRUE(r.host.EventLogContains("Partition #0 runs out of good blocks on Skt2\n"));
}

// Two partitions with data at one physical start would program the same
// blocks twice: every socket fails on the lower one, a partition without data
// there costs nothing.
TEST(MtkMtd, PartitionsAtOneStartFailEverySocket) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 15;
  {
    Rig r(g);
    r.Settings(Mtd(4 * kBlockBytes, 10 * kBlockBytes, 4 * kBlockBytes, 5 * kBlockBytes));
    r.Up(0xD5, Bad{});
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_TRUE(r.host.EventLogContains("Partition #0 runs out of good blocks on Skt1\n"));
    EXPECT_FALSE(r.host.EventLogContains("Partition #1 runs out of good blocks on Skt1\n"));
  }
  {
    Rig r(g);
    // Without the second partition's data the partitions cover ten of the 15 image blocks, and the
    // uncovered rest does not fail a socket either.
    r.Settings(Mtd(4 * kBlockBytes, 10 * kBlockBytes, 4 * kBlockBytes, 0));
    r.Up(0xD5, Bad{});
    EXPECT_EQ(r.Failed(), 0);
  }
}

// ---- 6516 --------------------------------------------------------------------

struct Writer : Rig {
  ImagePageInfo info{};
  explicit Writer(const std::vector<std::string>& s = {}) : Rig(Geometry::MT29C4G48()) { Settings(s); }
  // The cast is unchecked, so the scheme must already have been constructed with id 0xEE.
  BBMgr_MTK6516* S() { return static_cast<BBMgr_MTK6516*>(drv.Scheme()); }
  // Asks the scheme for a page of the mark block and copies one DUT's 4096 + 224 bytes, so later
  // calls cannot change the result. A null pointer for the DUT gives an empty vector, which fails
  // any comparison with a full page. m_MarkBlk has to be set first, through Initialize or Up.
  std::vector<u8> Page(u32 page, int dut) {
    BadBlockMgr::DATA_MODE_E mode{};
    unsigned char* data[4] = {};
    S()->PageDataGet(S()->m_MarkBlk, page, mode, data, info);
    return data[dut] ? std::vector<u8>(data[dut], data[dut] + 4320) : std::vector<u8>{};
  }
};

TEST(Mtk6516, MarkBlockOnTheLastBlock) {
  Writer w({"BB: mark position=0x0FFFFFFF"});
  ASSERT_NE(w.drv.Construct(0xEE), nullptr);
  w.drv.Initialize();
  // Data blocks are 0 to 2007; the mark block follows as image block 2008 and is pinned to
  // physical 2047, the last of 2048, whatever the data blocks do.
  EXPECT_EQ(w.S()->NumBlocksProgGet(), 2009u);
  EXPECT_EQ(w.S()->m_MarkBlk, 2008u);
  EXPECT_EQ(w.Map(2008), (std::vector<u32>{2047, 2047, 2047, 2047}));
  EXPECT_TRUE(w.host.SectorSelectGet(PROGRAM_SECTOR_OP, 2008));
  // Before any scan the last page is erased; mark pages carry the text and the zero mark.
  EXPECT_EQ(w.Page(63, 0), std::vector<u8>(4320, 0xFF));
  for (u32 page : {0u, 1u, 60u, 62u}) {
    const std::vector<u8> p = w.Page(page, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data())), BBMgr_MTK6516::MARK);
    EXPECT_EQ(p[40], 0);
    EXPECT_EQ(p[4096 + 48], 0) << page;
    // From byte 41 on there are 4279 bytes, and the zero mark in the spare area is the only one
    // that is not 0xFF, which leaves 4278.
    EXPECT_EQ(std::count(p.begin() + 41, p.end(), 0xFF), 4320 - 42);
  }
  EXPECT_EQ(w.Page(2, 0), std::vector<u8>(4320, 0xFF));
  EXPECT_TRUE(w.host.ErrorsWith(40).empty());
}

TEST(Mtk6516, BadBlockListPage) {
  Writer w;
  Bad bad;
  bad[3] = {5, 700};
  bad[0] = {1, 2, 3};
  w.Up(0xEE, bad);
  std::vector<u8> want(4320, 0);
  // Entries are four bytes, high byte first, in ascending block order: 5, then 700 = 0x02BC. The
  // rest of the page, spare bytes included, is zero.
  const u8 head[] = {0, 0, 0, 5, 0, 0, 2, 0xBC};
  std::copy(head, head + 8, want.begin());
  EXPECT_EQ(w.Page(63, 3), want);
  // After a scan a device without bad blocks gets zeros, unlike the erased page seen before any
  // scan.
  EXPECT_EQ(w.Page(63, 1), std::vector<u8>(4320, 0));
  // A device without bad blocks after one with three: all zero.
  for (u32 b : bad[0]) w.drv.Device().SetBad(0, b, false);
  w.drv.PowerUp();
  EXPECT_EQ(w.Page(63, 0), std::vector<u8>(4320, 0));
}

TEST(Mtk6516, CollisionsWithTheMarkBlockFailTheSocket) {
  Writer w;
  Bad bad;
  // Block 0 stays and block 1 moves to 41, so data block 2007 lands on 2007 + 40 = 2047. With 39
  // bad blocks it would end on 2046 and fit.
  for (u32 b = 1; b <= 40; ++b) bad[1].push_back(b);  // last data block walks onto 2047
  bad[2] = {2047};                                     // the mark block's own block is bad
  // Passes: one skipped block puts the last data block on 2008, far below the bad block 2046, and
  // 2047 itself is good.
  bad[3] = {1, 2047 - 1};
  w.Up(0xEE, bad);
  EXPECT_EQ(w.Failed(), 0x6);
  EXPECT_TRUE(w.host.EventLogContains("Image reaches mark block 2047 on Skt3"));
  EXPECT_TRUE(w.host.EventLogContains("Mark block 2047 is bad on Skt2"));
}

TEST(Mtk6516, MarkPositionOutsideTheSpareAreaIsRefused) {
  Writer w({"BB: mark position=112"});
  int notify = 0;
  w.Up(0xEE, Bad{}, &notify);
  // A refused setting fails all four sockets with a single error, not one for each socket.
  EXPECT_EQ(w.Failed(), 0xF);
  ASSERT_EQ(w.host.ErrorsWith(553).size(), 1u);
  EXPECT_EQ(w.host.ErrorsWith(553)[0].text, "Parameter out of range: BB: mark position ");
}

// ---- MTK8636 -------------------------------------------------------------------

TEST(MtkSkip8636, AnalysisMarksActiveSocketsClearAtEitherWord) {
  Rig r(Geometry::SmallPage());
  r.host.SetSocketActive(1, false);  // DUT 3
  ASSERT_NE(r.drv.Construct(0x122), nullptr);
  r.drv.Initialize();
  auto* s = static_cast<BBMgr_Skip_MTK8636*>(r.drv.Scheme());
  EXPECT_TRUE(r.host.ErrorsWith(553).empty());
  // One word per byte column of the page, with bit d for DUT d; a cleared bit reports a mark on
  // that DUT.
  std::vector<u16> res(2112, 0xFFFF);
  res[1024] = static_cast<u16>(~0x4u);  // DUT 2 clear at word M of page 1
  EXPECT_EQ(s->BB_MarkAnalyzePageResult(1, 9, res.data()), 0u);
  res[1024] = 0xFFFF;
  res[1025] = static_cast<u16>(~0x8u);  // DUT 3 inactive: never marked
  s->BB_MarkAnalyzePageResult(0, 10, res.data());
  // The 0xAA fill shows that zeros are really written, even for block 11, which was never
  // analysed. Each byte is a DUT mask for one block, so DUT 2 gives 1 << 2 = 4.
  std::vector<u8> map(2048, 0xAA);
  EXPECT_TRUE(s->BB_GetBadBlockInfo(map.data()));
  EXPECT_EQ(map[9], 4);
  EXPECT_EQ(map[10], 0);
  EXPECT_EQ(map[11], 0);
}

TEST(MtkSkip8636, KitScanFindsMarksOnPageOneAndStartsEachScanCleared) {
  Rig r(Geometry::SmallPage());
  r.Settings({"bad block detection=2"});
  std::vector<u8> page(2112, 0xFF);
  // The mark sits only at the second of the two checked columns and only on page 1, so a scan that
  // stopped at page 0 or column 1024 would miss it.
  page[1025] = 0;
  r.drv.Device().Program(2, 7, 1, page.data(), 2112);
  r.Up(0x122, Bad{});
  EXPECT_EQ(r.Listed(2), (std::vector<u32>{7}));
  EXPECT_TRUE(r.Listed(0).empty());
  r.drv.Device().Erase(2, 7);
  // Powers up again without a new Initialize: the mark found by the previous scan must not
  // survive, and block 7 maps to itself again.
  r.drv.PowerUp();
  EXPECT_TRUE(r.Listed(2).empty());
  EXPECT_EQ(r.Map(7)[2], 7u);
}

TEST(MtkSkip8636, OtherGeometriesLeaveTheEngineToJudge) {
  Rig r(Geometry::MT29C4G48());
  r.Settings({"bad block detection=2"});
  Bad bad;
  bad[0] = {4};
  r.Up(0x122, bad);
  ASSERT_EQ(r.host.ErrorsWith(553).size(), 1u);
  EXPECT_EQ(r.host.ErrorsWith(553)[0].text, "Current only support 2048+64 8bit.");
  std::vector<u8> map(2048, 0);
  // False means the scheme has no answer of its own, and the zeroed map must not be taken as "no
  // bad blocks".
  EXPECT_FALSE(r.drv.Scheme()->BB_GetBadBlockInfo(map.data()));
  EXPECT_EQ(r.Listed(0), (std::vector<u32>{4}));  // the factory marks, as the engine reads them
}

TEST(MtkSkip8636, NoMapMeansNoAnswer) {
  Rig r(Geometry::SmallPage());
  // Set before Construct so that the very first allocation already fails.
  r.host.FailAllocationAfter(0);
  ASSERT_NE(r.drv.Construct(0x122), nullptr);
  r.drv.Initialize();
  ASSERT_EQ(r.host.ErrorsWith(553).size(), 1u);
  EXPECT_EQ(r.host.ErrorsWith(553)[0].text, "Not Enough Available Memory.");
  auto* s = r.drv.Scheme();
  // All-zero words would report a mark on every DUT; without a map the analysis has nowhere to
  // record them and still has to return 0.
  std::vector<u16> res(2112, 0);
  EXPECT_EQ(s->BB_InitialHandleBBMark(), 1);
  EXPECT_EQ(s->BB_MarkAnalyzePageResult(0, 3, res.data()), 0u);
  std::vector<u8> map(2048, 0);
  EXPECT_FALSE(s->BB_GetBadBlockInfo(map.data()));
}

}  // namespace
