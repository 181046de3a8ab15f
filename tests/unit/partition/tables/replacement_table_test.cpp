// The replacement-area scheme: the BBT/SBT table page in page 0 of the table
// partition's blocks, the block-for-block range with its replacements, the
// boot-block check and the refusals.
#include <gtest/gtest.h>

#include "ByteOrder.h"
#include "TableRig.h"
#include "bbm/EccGen3.h"
#include "bbm/partition/BBMgr_BBM_PYR.h"

using namespace tablerig;

namespace {

struct Part {
  u32 start, end, size, id;
};

std::vector<std::string> Pyr(const std::vector<Part>& parts) {
  std::vector<std::string> s;
  for (size_t n = 0; n < 16; ++n) {
    const std::string p = "PYR Partition " + std::to_string(n + 1) + " ";
    const bool used = n < parts.size();
    s.push_back(p + "Start=" + (used ? std::to_string(parts[n].start) : "0xFFFFFFFF"));
    s.push_back(p + "End=" + (used ? std::to_string(parts[n].end) : "0xFFFFFFFF"));
    s.push_back(p + "Size=" + (used ? std::to_string(parts[n].size) : "0"));
    s.push_back(p + "ID=" + (used ? std::to_string(parts[n].id) : "0"));
  }
  return s;
}

// The five partitions: table 0 .. 26, boot 27 .. 49, range 50 .. 299 replaced
// from 300 .. 339 (its End, 339, never serves).
std::vector<Part> FiveParts(u32 replacement_end = 339, u32 replacement_size = 0) {
  return {{0, 26, 2, 19778}, {27, 49, 2, 1}, {50, 279, 2, 21327}, {280, 299, 0, 21071},
          {300, replacement_end, replacement_size, 2}};
}

BBMgr_BBM_PYR* Up(Rig& r, const std::vector<Part>& parts, const std::vector<u32> (&bad)[4]) {
  return static_cast<BBMgr_BBM_PYR*>(r.Up(0x12C, Pyr(parts), bad));
}

u32 Bbt(const std::vector<u8>& p, u32 b) { return p[BBMgr_BBM_PYR::kBbtAt + b]; }
u32 Sbt(const std::vector<u8>& p, u32 b) { return bo::GetLE16(p.data() + BBMgr_BBM_PYR::kSbtAt + 2 * b); }

TEST(ReplacementTable, TablesAndMapOfTheFivePartitionRow) {
  Rig r(Geometry::SmallPage(), 2);
  const std::vector<u32> bad[4] = {{60, 285, 300, 301}, {}, {400}, {}};
  BBMgr_BBM_PYR* s = Up(r, FiveParts(), bad);
  ASSERT_NE(s, nullptr);
  r.drv.Program(0, 2);
  EXPECT_TRUE(r.host.Errors().empty());
  EXPECT_TRUE(r.host.SocketFails().empty());
  const auto p = r.Page(0, 0, 0);
  for (u32 b : {60u, 285u}) EXPECT_EQ(Bbt(p, b), 1u) << b;
  for (u32 b : {300u, 301u}) {
    EXPECT_EQ(Bbt(p, b), 0u) << b;
    EXPECT_EQ(Sbt(p, b), 0u) << b;
  }
  EXPECT_EQ(Sbt(p, 60), 302u);
  EXPECT_EQ(Sbt(p, 302), 60u);
  EXPECT_EQ(Sbt(p, 285), 303u);
  EXPECT_EQ(Sbt(p, 303), 285u);
  EXPECT_EQ(Bbt(p, 302), 0xFFu);
  for (u32 b = 50; b < 300; ++b) {
    const u32 want = b == 60 ? 302 : b == 285 ? 303 : b;
    EXPECT_EQ(s->m_dwBlockMap[0][b], want) << b;
    EXPECT_EQ(s->m_dwBlockMap[1][b], b) << b;
  }
  // Entry 400 lies past the table and leaves no trace.
  const auto q = r.Page(2, 0, 0);
  for (u32 b = 0; b < BBMgr_BBM_PYR::kEntries; ++b) {
    ASSERT_EQ(Bbt(q, b), 0xFFu) << b;
    ASSERT_EQ(Sbt(q, b), 0xFFFFu) << b;
  }
  EXPECT_EQ(q, r.Page(1, 0, 0));
  // Pages after 0 of a table block stay unprogrammed; block 1 carries the same page.
  EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 0, 1));
  EXPECT_EQ(r.Page(0, 1, 0), p);
}

TEST(ReplacementTable, HeaderOfASocketWithoutBadBlocks) {
  Rig r(Geometry::SmallPage(), 2);
  const std::vector<u32> bad[4] = {{}, {}, {}, {}};
  ASSERT_NE(Up(r, FiveParts(), bad), nullptr);
  r.drv.Program(0, 1);
  const std::vector<u8> want = {0x42, 0x42, 0x4D, 0x00, 0x20, 0x00, 0x00, 0x00, 0x74, 0x01, 0x00,
                                0x00, 0x54, 0x01, 0x32, 0x00, 0x04, 0x01, 0x3C, 0x00, 0xAC, 0x52,
                                0x01, 0x00, 0x58, 0xA5, 0x02, 0x00, 0x2C, 0x04, 0x00, 0x00};
  EXPECT_EQ(Bytes(r.Page(3, 0, 0), 0, 32), want);
}

// Codes every spare/units bytes from byte 2, the sum of all but the last two at the end.
TEST(ReplacementTable, SparePositionsOnBothPageSizes) {
  for (const Geometry& g : {Geometry::SmallPage(), Geometry::MT29C4G48()}) {
    Rig r(g, 2);
    const std::vector<u32> bad[4] = {{60}, {}, {}, {}};
    ASSERT_NE(Up(r, FiveParts(), bad), nullptr);
    r.drv.Program(0, 1);
    const auto p = r.Page(0, 0, 0);
    const u32 m = g.main_bytes, sp = g.spare_bytes, units = m / 512, stride = sp / units;
    EXPECT_EQ(stride, m == 2048 ? 16u : 28u);
    std::vector<u8> want(sp, 0xFF);
    want[6] = 0x42;
    want[7] = 0x4D;
    want[8] = want[9] = 0;
    bo::PutLE32(want.data() + 12, 1052);
    for (u32 j = 0; j < units; ++j) EccGen_S(p.data() + 512 * j, want.data() + stride * j + 2);
    u32 sum = 0;
    for (u32 k = 0; k + 2 < sp; ++k) sum += want[k];
    bo::PutLE16(want.data() + sp - 2, static_cast<u16>(sum));
    EXPECT_EQ(Bytes(p, m, sp), want) << m;
    for (u32 k = 1052; k < m; ++k) ASSERT_EQ(p[k], 0xFF) << k;
  }
}

TEST(ReplacementTable, BadBootBlockFailsItsSocket) {
  Rig r(Geometry::SmallPage(), 2);
  const std::vector<u32> bad[4] = {{}, {28}, {}, {}};
  ASSERT_NE(Up(r, FiveParts(), bad), nullptr);
  EXPECT_TRUE(r.host.EventLogContains("3 socket at least one of blk 27 or 28 is bad!!!"));
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x2);
  EXPECT_EQ(r.host.SocketFails()[0].op, 6u);
}

// Blocks 300 .. 302 serve (303 is the End); the fourth and fifth bad block of the range find none.
TEST(ReplacementTable, ExhaustedReplacementLeavesBlocksWithoutHome) {
  Rig r(Geometry::SmallPage(), 2);
  const std::vector<u32> bad[4] = {{}, {}, {51, 52, 53, 54, 55}, {}};
  BBMgr_BBM_PYR* s = Up(r, FiveParts(303), bad);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_dwBlockMap[2][51], 300u);
  EXPECT_EQ(s->m_dwBlockMap[2][53], 302u);
  for (u32 b : {54u, 55u}) {
    EXPECT_EQ(s->m_dwBlockMap[2][b], 0xFFFFFFFFu) << b;
    EXPECT_EQ(s->m_sbt[2][b], 0xFFFFu) << b;
    EXPECT_EQ(s->m_bbt[2][b], 1u) << b;
  }
  EXPECT_TRUE(r.host.EventLogContains("Fetal error, unable find replacment for block: Dut 2 blk 54 => "));
  ASSERT_EQ(r.host.SocketFails().size(), 2u);
  for (const auto& f : r.host.SocketFails()) {
    EXPECT_EQ(f.dut_mask, 0x4);
    EXPECT_EQ(f.address, 0xDEADu);
  }
}

// Without a replaced range the roles that exist still work and nothing indexes past the partitions.
TEST(ReplacementTable, MissingRolesSkipWhatNeedsThem) {
  Rig r(Geometry::SmallPage(), 2);
  const std::vector<u32> bad[4] = {{60}, {}, {}, {}};
  BBMgr_BBM_PYR* s = Up(r, {{0, 26, 2, 19778}, {27, 49, 2, 1}, {50, 279, 2, 7}}, bad);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(r.host.EventLogContains("Error : at least One of partition is incorrect"));
  r.drv.Program(0, 2);
  EXPECT_TRUE(r.host.Errors().empty());
  EXPECT_EQ(Bbt(r.Page(0, 0, 0), 60), 0u);
  EXPECT_EQ(s->m_dwBlockMap[0][50], 50u);

  // No table partition: its blocks carry the image.
  Rig t(Geometry::SmallPage(), 2);
  ASSERT_NE(Up(t, {{0, 26, 2, 5}, {27, 49, 2, 1}}, bad), nullptr);
  t.drv.Program(0, 2);
  EXPECT_EQ(t.Page(1, 0, 0), t.drv.ImagePage(0, 0));
  EXPECT_EQ(t.Page(1, 0, 1), t.drv.ImagePage(0, 1));

}

// A role on partition 16 with partitions 4 to 15 unused: a used partition
// after an unused one is refused before anything is programmed.
TEST(ReplacementTable, RoleAfterUnusedPartitionsIsRefused) {
  const std::vector<u32> bad[4] = {{60}, {}, {}, {}};
  std::vector<Part> last(16, Part{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0});
  last[0] = {0, 26, 2, 19778};
  last[1] = {27, 49, 2, 1};
  last[2] = {50, 279, 2, 21327};
  last[15] = {400, 499, 0, 21071};
  Rig u(Geometry::SmallPage(), 2);
  ASSERT_NE(Up(u, last, bad), nullptr);
  EXPECT_EQ(u.host.ActiveDutMask(), 0u);
}

TEST(ReplacementTable, ReplacementPartitionWithImageBlocksRefused) {
  Rig r(Geometry::SmallPage(), 2);
  const std::vector<u32> bad[4] = {{60}, {}, {}, {}};
  BBMgr_BBM_PYR* s = Up(r, FiveParts(339, 2), bad);
  ASSERT_NE(s, nullptr);
  const auto e = r.host.ErrorsWith(553);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].text, "Parameter out of range: PYR Partition 5 Size ");
  EXPECT_EQ(s->m_dwPartitionLength[4], 0u);
  EXPECT_EQ(s->m_dwBlockMap[0][60], 300u);
}

}  // namespace
