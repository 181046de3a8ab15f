// The NAND-tools table schemes: the BCH-18 member (boot-loader check, table
// places, header page, read-back, short work space) and the clean-marker member
// (markers on the device, reserve mapping, selection, signature position).
#include <gtest/gtest.h>

#include <cstring>

#include "TableRig.h"
#include "bbm/bbt/BBMgr_Skip_BBT_MPF_BCH18_STM.h"
#include "bbm/bbt/Ecc_bch_1kIn_Out32Byte.h"

using namespace tablerig;
using namespace AlgorithmTypes;

namespace {

// The image blocks, then the top of the device as a job over the whole device
// would program it.
void ProgramAll(Rig& r) {
  r.drv.Program();
  // The last eight blocks up to the end of the 2048-block device, where both table copies go. The
  // short images used here do not reach them.
  r.drv.Program(2040, 8);
}

// The first id writes its tables with BCH code and a header page. The second writes them uncoded,
// signed in the spare area, and puts clean markers into the blocks.
constexpr u32 kBch = 0x13F, kHcc = 0x143;
const std::vector<u32> kNoBad[4] = {};
const std::vector<u8> kMarker = {0x85, 0x19, 0x03, 0x20, 0x08, 0x00, 0x00, 0x00};

// Each triple is start block, end block and number of data blocks; what lies between data and end
// is reserve.
std::vector<std::string> Partitions(const std::vector<std::vector<u32>>& parts) { return QmpPartitions(parts, true); }

u32 Translated(Rig& r, u32 logical, int dut) {
  u32 phys[4];
  r.drv.Scheme()->BlockNumTranslate(logical, phys);
  return phys[dut];
}

// The spare size is also the position of marker and signature in the spare area, so the default 12
// puts them at byte 4096 + 12. A null pointer leaves the setting out altogether.
std::vector<std::string> HccSettings(const std::vector<std::vector<u32>>& parts, const char* spare = "12") {
  std::vector<std::string> s = With(Partitions(parts), {"bad block detection=2"});
  if (spare) s.push_back(std::string("Spare area size in data file=") + spare);
  return s;
}

// Bad 3 and 8 in 0..9 leave runs of 3, 4 and 1 good blocks, so the socket fails. Bad 10 and 17 in
// 10..19 leave 11..16, just six. With 16 bad instead of 17 the longest run is 11..15, one short.
TEST(StmToolsBootCheck, SixAdjacentGoodBlocksInTheFirstPartition) {
  const struct {
    u32 start, end;
    std::vector<u32> bad;
    bool fails;
  } cases[] = {{0, 9, {3, 8}, true}, {10, 19, {10, 17}, false}, {10, 19, {10, 16}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start + c.bad[1]);
    Rig r(Geometry::MT29C4G48(), 2);
    const std::vector<u32> bad[4] = {{}, {}, {}, c.bad};
    ASSERT_NE(r.Up(kBch, Partitions({{c.start, c.end, 2}}), bad), nullptr);
    ASSERT_EQ(r.host.SocketFails().size(), c.fails ? 1u : 0u);
    if (!c.fails) continue;
    EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x8);
    EXPECT_EQ(r.host.SocketFails()[0].text, "Bootloader partition don't have six contiguous good blocks!");
  }
}

TEST(StmToolsTables, ThreeBadAmongTheTopFourFailsTheSocket) {
  Rig r(Geometry::MT29C4G48());
  const std::vector<u32> bad[4] = {{2044, 2045, 2047}, {}, {}, {}};
  ASSERT_NE(r.Up(kBch, Partitions({{0, 99, 6}}), bad), nullptr);
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x1);
  EXPECT_EQ(r.host.SocketFails()[0].text,
            "Reject NAND as more than 2 blocks are bad among blocks 4092-4095, for BBT!");
  // The socket is failed, but translation still gives places: the main table takes 2046, the only
  // good one of the top four, and the mirror the next good block below them.
  EXPECT_EQ(Translated(r, 2047, 0), 2046u);
  EXPECT_EQ(Translated(r, 2046, 0), 2043u);
}

TEST(StmToolsTables, PartitionReachingATableCopyFailsTheSocket) {
  for (u32 id : {kBch, kHcc}) {
    SCOPED_TRACE(id);
    Rig r(Geometry::MT29C4G48());
    const std::vector<u32> bad[4] = {{}, {2047}, {}, {}};
    // The data takes 2040..2045. On the other sockets the tables sit in 2047 and 2046, just clear
    // of it. On DUT 1 the bad 2047 moves both down by one, so the mirror meets the data.
    ASSERT_NE(r.Up(id, HccSettings({{2040, 2047, 6}}), bad), nullptr);
    // The mirror goes to 2045, the partition's last data block as well.
    EXPECT_EQ(Translated(r, 2046, 1), 2045u);
    ASSERT_EQ(r.host.SocketFails().size(), 1u);
    EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x2);
    EXPECT_EQ(r.host.SocketFails()[0].op, 6);
  }
}

TEST(StmToolsTables, HeaderAndTablePagesCoded) {
  Rig r(Geometry::MT29C4G48());
  const std::vector<u32> bad[4] = {{}, {5}, {}, {}};
  ASSERT_NE(r.Up(kBch, Partitions({{0, 99, 6}}), bad), nullptr);
  ProgramAll(r);
  // Expected start of the header page; whatever is not set below stays zero up to byte 84.
  std::vector<u8> head(84, 0x00);
  std::memcpy(head.data(), "Bbt0\x01", 5);
  std::memset(head.data() + 8, 0x10, 8);
  std::memcpy(head.data() + 16, "    STM NAND Tools (0.6.0)", 26);
  for (u32 blk : {2047u, 2046u}) {
    SCOPED_TRACE(blk);
    // Only the four signature bytes differ between the copies. The buffer is changed in place, so
    // the main block has to come first in the loop.
    if (blk == 2046) std::memcpy(head.data(), "1tbB", 4);
    const std::vector<u8> h = r.Page(1, blk, 63);
    EXPECT_EQ(Bytes(h, 0, 84), head);
    std::vector<u8> p(32), ones(1024, 0xFF);
    Ecc_bch_1kIn_Out32Byte(h.data(), p.data());
    EXPECT_EQ(Bytes(h, 1024, 32), p);
    EXPECT_EQ(Bytes(h, 1056, 1024), ones);
    const std::vector<u8> t = r.Page(1, blk, 0);
    // Block 5 is the second pair of byte 1, and its two bits are cleared.
    EXPECT_EQ(t[1], 0xF3);
    Ecc_bch_1kIn_Out32Byte(t.data(), p.data());
    EXPECT_EQ(Bytes(t, 1024, 32), p);
    // Two units of 1056 bytes are used; the remaining 4320 - 2112 = 2208 bytes stay erased.
    EXPECT_EQ(Bytes(t, 2112, 2208), std::vector<u8>(2208, 0xFF));
    EXPECT_EQ(r.Page(1, blk, 1), std::vector<u8>(4320, 0xFF));
  }
}

TEST(StmToolsReadBack, RoundTripMirrorAndMixedBatch) {
  Rig r(Geometry::MT29C4G48());
  const std::vector<u32> bad[4] = {{9}, {9, 700}, {}, {}};
  ASSERT_NE(r.Up(kBch, With(Partitions({{0, 99, 6}}), {"bad block detection=2"}), bad), nullptr);
  ProgramAll(r);
  const auto& map = r.drv.BadMap();
  // The tables give the bad blocks: block 700 now only from DUT 1's table.
  r.drv.Device().SetBad(1, 700, false);
  // Earlier records are dropped, so the empty failure list below speaks for the read-back alone.
  r.host.ClearRecords();
  r.drv.PowerUp();
  EXPECT_EQ(map[9], 0x3);
  EXPECT_EQ(map[700], 0x2);
  EXPECT_TRUE(r.host.SocketFails().empty());
  // The main copy gone on DUT 1: its mirror in block 2046 answers.
  r.drv.Device().Erase(1, 2047);
  r.drv.PowerUp();
  EXPECT_EQ(map[700], 0x2);
  EXPECT_TRUE(r.host.SocketFails().empty());
  // DUT 2 without either copy beside tabled devices.
  r.drv.Device().Erase(2, 2047);
  r.drv.Device().Erase(2, 2046);
  r.drv.PowerUp();
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  // Here the device without a table is the one that fails, and the tabled ones pass.
  EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x4);
  EXPECT_EQ(r.host.SocketFails()[0].address, 0x4242u);
  EXPECT_EQ(r.host.SocketFails()[0].text, "Fresh and Reprogram devices are mixed 3");
}

TEST(StmToolsWorkSpace, ShortSpaceRaises545FailsEverySocketAndStaysUntouched) {
  for (u32 id : {kBch, kHcc}) {
    SCOPED_TRACE(id);
    Rig r(Geometry::MT29C4G48());
    // The size is set before the buffer is fetched and filled, so the pattern covers exactly the
    // space the scheme is given.
    r.host.SetWorkSpaceSize(1u << 20);
    void* ws = nullptr;
    r.host.WorkSpaceGet(&ws);
    std::memset(ws, 0x5A, 1u << 20);
    ASSERT_NE(r.Up(id, HccSettings({{0, 99, 6}}), kNoBad), nullptr);
    // Programming is tried in spite of the refusal, to show that neither the image blocks nor the
    // top of the device are written.
    ProgramAll(r);
    const auto e = r.host.ErrorsWith(545);
    // The error is raised once, not once per socket.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].text, "Work Space not large enough, check Database !!!");
    const u8* p = static_cast<const u8*>(ws);
    for (u32 k = 0; k < (1u << 20); ++k) ASSERT_EQ(p[k], 0x5A) << k;
    // No socket passes without its tables; nothing is programmed.
    EXPECT_EQ(static_cast<u8>(~r.host.ActiveDutMask() & 0xF), 0xF);
    EXPECT_TRUE(r.host.EventLogContains(e[0].text));
    for (int d = 0; d < 4; ++d) EXPECT_EQ(r.drv.Device().ProgrammedBlocks(d), std::vector<u32>{}) << d;
  }
}

TEST(StmToolsWorkSpace, PageSizeLineAndSpaceLineStayInTheBuffer) {
  Geometry g = Geometry::SmallPage();
  // At two bits per block a page of 256 bytes covers 1024 blocks, while 2048 blocks need 512
  // bytes.
  g.main_bytes = 256;  // too small for the table of 2048 blocks
  Rig r(g);
  r.host.SetWorkSpaceSize(1u << 16);
  ASSERT_NE(r.Up(kBch, Partitions({{0, 99, 6}}), kNoBad), nullptr);
  const auto e = r.host.ErrorsWith(545);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].text.size(), 99u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  EXPECT_EQ(e[0].text.rfind("Current only support BBT 1 page,Device block is 2048", 0), 0u);
}

// ---- clean-marker member --------------------------------------------------------

TEST(StmCleanMarkers, EveryImageBlockCarriesTheMarkerAndTheImageStays) {
  Rig r(Geometry::MT29C4G48());
  ASSERT_NE(r.Up(kHcc, HccSettings({{0, 99, 6}}), kNoBad), nullptr);
  // Kept to show that the markers go into the page on its way to the device, not into the host's
  // image.
  const std::vector<u8> before = r.host.Image();
  ProgramAll(r);
  EXPECT_EQ(r.host.Image(), before);
  for (u32 b = 0; b < 6; ++b) {
    const std::vector<u8> got = r.Page(2, b, 0);
    EXPECT_EQ(Bytes(got, 4096 + 12, 8), kMarker) << b;
    // The whole page has to equal the image with the 8 marker bytes laid over it, so a stray
    // change elsewhere is caught as well. Page 1 gets no marker.
    std::vector<u8> want = r.drv.ImagePage(b, 0);
    std::memcpy(want.data() + 4096 + 12, kMarker.data(), 8);
    EXPECT_EQ(got, want) << b;
    EXPECT_EQ(r.Page(2, b, 1), r.drv.ImagePage(b, 1)) << b;
  }
  // Tables uncoded, signed in page 0's spare area.
  const std::vector<u8> t = r.Page(0, 2047, 0), m = r.Page(0, 2046, 0);
  EXPECT_EQ(Bytes(t, 4096 + 12, 5), (std::vector<u8>{'B', 'b', 't', '0', 1}));
  EXPECT_EQ(Bytes(m, 4096 + 12, 5), (std::vector<u8>{'1', 't', 'b', 'B', 1}));
  EXPECT_EQ(Bytes(t, 0, 4096), std::vector<u8>(4096, 0xFF));
}

// Data takes logical 10..14 and skips bad blocks: with 12 bad it ends in block 15. The reserve
// then goes on from 16, one block per logical number, and 0 means there is nothing to write. With
// 17 bad too, logical 16 gets 0 while 17 and 18 keep 18 and 19: the reserve does not shift around
// a bad block.
TEST(StmCleanMarkers, ReserveBlocksFollowTheDataAndBadOnesGetNothing) {
  const struct {
    std::vector<u32> bad;
    std::vector<u32> map;  // logical 10..19
  } cases[] = {
      {{12}, {10, 11, 13, 14, 15, 16, 17, 18, 19, 0}},
      {{12, 17}, {10, 11, 13, 14, 15, 16, 0, 18, 19, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad.size());
    Rig r(Geometry::MT29C4G48(), 20);
    const std::vector<u32> bad[4] = {{}, c.bad, {}, {}};
    ASSERT_NE(r.Up(kHcc, HccSettings({{0, 9, 5}, {10, 19, 5}}), bad), nullptr);
    for (u32 l = 10; l < 20; ++l) EXPECT_EQ(Translated(r, l, 1), c.map[l - 10]) << l;
    ProgramAll(r);
    schemekit::MemDevice& dev = r.drv.Device();
    // A reserve block the host had left out: only the clean-marker page.
    std::vector<u8> marker_page(4320, 0xFF);
    std::memcpy(marker_page.data() + 4096 + 12, kMarker.data(), 8);
    EXPECT_EQ(r.Page(1, 16, 0), marker_page);
    EXPECT_FALSE(dev.IsProgrammed(1, 16, 1));
    // Matters only in the second case, where 17 is bad and must get nothing; in the first it is an
    // ordinary reserve block.
    EXPECT_FALSE(dev.IsProgrammed(1, 17, 0) && c.bad.size() == 2);
    EXPECT_TRUE(dev.Violations().empty());
  }
}

TEST(StmCleanMarkers, GapBlocksStayOutOfTheSelection) {
  Rig r(Geometry::MT29C4G48(), 40);
  ASSERT_NE(r.Up(kHcc, HccSettings({{0, 9, 5}, {20, 29, 5}}), kNoBad), nullptr);
  // Blocks 10..19 belong to no partition and are left out. Block 7, reserve of the first
  // partition, stays selected, and so does 35, which lies past the last partition.
  EXPECT_FALSE(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, 15));
  EXPECT_TRUE(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, 7));
  EXPECT_TRUE(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, 35));
  ProgramAll(r);
  EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 15, 0));
  EXPECT_TRUE(r.drv.Device().IsProgrammed(0, 35, 0));
  EXPECT_TRUE(r.host.SocketFails().empty());
}

TEST(StmCleanMarkers, SignaturePositionFollowsTheSetting) {
  const struct {
    const char* spare;
    bool found;
  } cases[] = {{"12", true}, {"16", false}, {nullptr, false}};
  // With the mark of block 33 removed before the second power-up, only a table that is found can
  // still report it. That happens with the value 12 alone; with 16 or no setting the found index
  // is -1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spare ? c.spare : "absent");
    Rig r(Geometry::MT29C4G48());
    const std::vector<u32> bad[4] = {{}, {33}, {}, {}};
    ASSERT_NE(r.Up(kHcc, HccSettings({{0, 99, 6}}, c.spare), bad), nullptr);
    ProgramAll(r);
    r.drv.Device().SetBad(1, 33, false);
    r.drv.PowerUp();
    BBMgr_Skip_BBT_MPF_BCH18_STM* s = static_cast<BBMgr_Skip_BBT_MPF_BCH18_STM*>(r.drv.Scheme());
    EXPECT_EQ(s->m_reader.m_nBBTFoundIndex, c.found ? 0 : -1);
    // Not found: the marks decide, and block 33 reads good again.
    EXPECT_EQ(r.drv.BadMap()[33], c.found ? 0x2 : 0x0);
  }
}

}  // namespace
