// The reverse partition scheme: the reverse walk and its announcements, plain
// attributes as the plain model, the table page and the table blocks' cover.
#include <gtest/gtest.h>

#include "TableRig.h"
#include "bbm/partition/BBMgr_NewKLA.h"

using namespace tablerig;

namespace {

using AlgorithmTypes::PROGRAM_SECTOR_OP;

// Blocks start .. end, both included, of which length hold data and the rest are reserve.
// Attribute 0xFFFFFFFF makes a plain partition filled from start; the tests use 0 and 1 for
// reverse ones filled from end.
struct Part {
  u32 start, end, length, attribute;
};

// Covers the table blocks 2046 and 2047 with data blocks, which Initialize insists on; length
// equals the range, so it has no reserve.
const Part kTop = {2040, 2047, 8, 0xFFFFFFFF};

std::vector<std::string> KlaSettings(const std::vector<Part>& parts, const std::string& prefix = "QMP",
                                     bool attributes = true) {
  std::vector<std::string> s;
  for (size_t n = 0; n < 16; ++n) {
    const std::string p = prefix + " Partition " + std::to_string(n + 1) + " ";
    const bool used = n < parts.size();
    s.push_back(p + "Start=" + (used ? std::to_string(parts[n].start) : "0xFFFFFFFF"));
    s.push_back(p + "End=" + (used ? std::to_string(parts[n].end) : "0xFFFFFFFF"));
    s.push_back(p + "Length=" + (used ? std::to_string(parts[n].length) : "0"));
    if (attributes) s.push_back(p + "Attribute=" + (used ? std::to_string(parts[n].attribute) : "4294967295"));
  }
  // This number comes back as the fifth signature byte of the table page.
  s.push_back("Version Number=7");
  return s;
}

u32 Translated(Rig& r, u32 logical, int dut) {
  // Translate fills in all four sockets at once, so the array needs four entries whichever one is
  // wanted.
  u32 phys[4];
  r.drv.Translate(logical, phys);
  return phys[dut];
}

TEST(KlaReversePartition, FilledFromItsEndWithItsReserveLeftOut) {
  Rig r(Geometry::MT29C4G48());
  const std::vector<u32> bad[4] = {{199}, {}, {}, {}};
  auto* s = static_cast<BBMgr_NewKLA*>(r.Up(0x139, KlaSettings({{0, 99, 50, 0xFFFFFFFF}, {100, 199, 90, 0}, kTop}), bad));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(r.host.Errors().empty());
  // The walk runs down from 199, so the bad block there pushes each logical block of DUT 0 one
  // lower, and 110 lands in the reserve at 109. DUT 1 has no bad block and keeps its numbers.
  EXPECT_EQ(Translated(r, 199, 0), 198u);
  EXPECT_EQ(Translated(r, 110, 0), 109u);
  EXPECT_EQ(Translated(r, 199, 1), 199u);
  EXPECT_EQ(Translated(r, 110, 1), 110u);
  // D = 110: the gap below it runs from the first partition's E (50) to 109.
  EXPECT_EQ(s->m_dwPartitionGapBlocks[1], 60u);
  // A reverse partition's data reaches its end, so the next gap starts right after it, at 200.
  EXPECT_EQ(s->m_dwPartitionGapBlocks[2], 2040u - 200u);
  // The selection counts in logical blocks: 109 stays off although DUT 0 stores logical 110 there.
  // The pairs sit on both sides of each edge.
  const struct {
    u32 blk;
    bool on;
  } selection[] = {{49, true}, {50, false}, {100, false}, {109, false}, {110, true}, {199, true}, {200, false},
                   {2039, false}, {2040, true}, {2047, true}};
  for (const auto& e : selection) EXPECT_EQ(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, e.blk), e.on) << e.blk;
}

TEST(KlaReversePartition, MoreBadBlocksThanReserveMapBelowStart) {
  Rig r(Geometry::MT29C4G48());
  // Data is logical 102 .. 109 with a reserve of two, against three bad blocks. The good blocks
  // downwards are 108, 106, 104, 103, 102, 101, 100, 99, so the eighth data block falls below the
  // start.
  const std::vector<u32> bad[4] = {{}, {}, {105, 107, 109}, {}};
  ASSERT_NE(r.Up(0x139, KlaSettings({{0, 99, 50, 0xFFFFFFFF}, {100, 109, 8, 1}, kTop}), bad), nullptr);
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x4);
  // Partitions are counted from 0 in this text, so the second one is named 1.
  EXPECT_EQ(r.host.SocketFails()[0].text, "Not enough blocks in partition 1 on SKT 2 \n");
  EXPECT_EQ(Translated(r, 109, 2), 108u);
  EXPECT_EQ(Translated(r, 107, 2), 104u);
  EXPECT_EQ(Translated(r, 100, 2), 97u);
}

TEST(KlaPlainAttributes, BehaveAsThePlainModel) {
  const std::vector<Part> parts = {{0, 99, 50, 0xFFFFFFFF}, {120, 299, 150, 0xFFFFFFFF}, kTop};
  // The bad blocks sit inside partitions, on their last blocks, in the gap and at the end of the
  // device, where the two walks could differ.
  const std::vector<u32> bad[4] = {{3, 4, 130}, {}, {99, 100, 2047}, {299}};
  Rig kla(Geometry::MT29C4G48());
  auto* a = static_cast<MPFModel*>(kla.Up(0x139, KlaSettings(parts), bad));
  Rig plain(Geometry::MT29C4G48());
  auto* b = static_cast<MPFModel*>(plain.Up(0x9A, KlaSettings(parts, "QMP", false), bad));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (u32 n = 0; n < 16; ++n) EXPECT_EQ(a->m_dwPartitionGapBlocks[n], b->m_dwPartitionGapBlocks[n]) << n;
  // Runs over the whole device, since gaps and reserves must translate alike as well.
  for (u32 blk = 0; blk < 2048; ++blk) {
    ASSERT_EQ(kla.host.SectorSelectGet(PROGRAM_SECTOR_OP, blk), plain.host.SectorSelectGet(PROGRAM_SECTOR_OP, blk)) << blk;
    for (int d = 0; d < 4; ++d) ASSERT_EQ(Translated(kla, blk, d), Translated(plain, blk, d)) << blk << " DUT " << d;
  }
}

TEST(KlaTablePage, PairsSignatureVersionAndCodes) {
  Rig r(Geometry::MT29C4G48());
  const std::vector<u32> bad[4] = {{6}, {0}, {}, {}};
  auto* s = static_cast<BBMgr_NewKLA*>(r.Up(0x139, KlaSettings({{0, 99, 6, 0xFFFFFFFF}, kTop}), bad));
  ASSERT_NE(s, nullptr);
  // Block 0 bad fails DUT 1, whose table the scheme still built.
  EXPECT_EQ(s->m_pBBTPageBuf[1][0], 0xFE);
  // The first program writes the pre-program blocks: the two table blocks.
  r.drv.Program(0, 6);
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  const u32 main = r.geo.main_bytes;
  for (u32 blk : {2047u, 2046u}) {
    SCOPED_TRACE(blk);
    const auto p = r.Page(0, blk, 0);
    EXPECT_EQ(p[0], 0xFF);
    // Two bits per block, lowest pair first, 11 for good and 10 for bad. Block 6 is pair 2 of byte
    // 1, so bit 4 is cleared and 0xFF becomes 0xEF; block 0 gives 0xFE in the same way.
    EXPECT_EQ(p[1], 0xEF);
    for (u32 k = 2; k < main; ++k) ASSERT_EQ(p[k], 0xFF) << k;
    // The two table blocks carry mirrored signatures, so each block needs its own expected bytes.
    const std::vector<u8> sig = blk == 2047 ? std::vector<u8>{'B', 'b', 't', '0', 7} : std::vector<u8>{'1', 't', 'b', 'B', 7};
    EXPECT_EQ(Bytes(p, main + 8, 5), sig);
    for (u32 j = 0; j < main / 512; ++j) {
      std::vector<u8> words = Bytes(p, 512 * j, 512);
      // i ^ 3 reverses the bytes within each group of four (0, 1, 2, 3 are read from 3, 2, 1, 0),
      // because the code is computed over swapped words.
      for (u32 i = 0; i < 512; ++i) words[i] = p[512 * j + (i ^ 3)];
      std::vector<u8> c(3);
      BBMgr_NewKLA::ECC_Dunmore_3BYTE(words.data(), 512, c.data());
      ASSERT_EQ(Bytes(p, main + 16 * j + 2, 3), (std::vector<u8>{c[1], c[0], c[2]})) << j;
      // 2048 blocks at two bits fill exactly the first 512 bytes, so the later sectors are erased
      // and their code is all 0xFF.
      if (j) {
        ASSERT_EQ(c, (std::vector<u8>{0xFF, 0xFF, 0xFF}));
      }
    }
    EXPECT_EQ(Bytes(p, main, 2), (std::vector<u8>{0xFF, 0xFF}));
    // Only page 0 of a table block receives data.
    for (u32 pg = 1; pg < 64; ++pg) ASSERT_FALSE(r.drv.Device().IsProgrammed(0, blk, pg)) << pg;
  }
  // DUT 1 failed at power-up, so its table stays in the buffer and is not programmed.
  EXPECT_FALSE(r.drv.Device().IsProgrammed(1, 2047, 0));
}

TEST(KlaTableBlocks, WithoutAPartitionOverThemInitializeRefuses) {
  const struct {
    std::vector<Part> parts;
    bool refused;
  } cases[] = {
      {{{0, 99, 6, 0xFFFFFFFF}}, true},
      {{{0, 99, 6, 0xFFFFFFFF}, {2040, 2047, 7, 0xFFFFFFFF}}, true},  // data 2040 .. 2046 only
      {{{0, 99, 6, 0xFFFFFFFF}, {2040, 2047, 2, 0}}, false},          // reverse: data 2046, 2047
      {{{0, 99, 6, 0xFFFFFFFF}, kTop}, false},
  };
  for (const auto& c : cases) {
    Rig r(Geometry::MT29C4G48());
    const std::vector<u32> none[4] = {};
    // A refusal does not make Up return null; it shows only in the host's errors.
    ASSERT_NE(r.Up(0x139, KlaSettings(c.parts), none), nullptr);
    const auto errors = r.host.ErrorsWith(553);
    ASSERT_EQ(errors.size(), c.refused ? 1u : 0u) << c.parts.size();
    if (c.refused) {
      EXPECT_EQ(errors[0].text, "Parameter out of range: QMP Partition End ");
    }
  }
}

}  // namespace
