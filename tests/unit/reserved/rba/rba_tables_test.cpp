// RBA table schemes on the kit: maps, table pages and spare codes as they land
// on the device, the layouts' refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Rig.h"
#include "bbm/reserved/RbaTableModel.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

// Brings each table scheme up on a simulated four-socket rig, programs a few logical blocks and
// compares the block map and the raw page bytes with expected tables. A test fixes the geometry,
// gives the host a sparse image, calls Up with bad lists keyed by socket index and programs after
// that, since map and table come out of the power-up. Blocks passed to Map and Program are
// logical, those passed to Device().Page are physical. Failed() is a mask with one bit per socket,
// so 0xF means all four failed.
schemekit::Geometry Geo(u32 blocks, u32 img_blocks, u32 main = 4096, u32 spare = 224) {
  return {blocks, 64, main, spare, 8, img_blocks, 40};
}

// A long image erased but for the given blocks, which carry a pattern.
void SparseImage(Rig& r, u32 img_blocks, const std::vector<u32>& data_blocks) {
  auto img = std::make_shared<simhost::SparseImage>();
  const u64 bb = r.drv.Geo().BlockBytes();
  img->size = bb * img_blocks;
  for (u32 b : data_blocks) {
    std::vector<u8> bytes(bb);
    // The value depends on block and offset, so data landing on a wrong block shows: block 5
    // starts with 5 * 7 + 0 + 1 = 36, then 49.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(b * 7 + i * 13 + 1);
    // Extents are keyed by byte offset, and BlockBytes includes the spare areas: with 64 pages of
    // 4096 + 224 bytes, block 1976 starts at 1976 * 276480 = 546324480. Only the listed blocks
    // take memory.
    img->extents[bb * b] = std::move(bytes);
  }
  r.host.SetSparseImage(img);
}

// Up and programmed over the given logical blocks.
BadBlockMgr* Job(Rig& r, u32 id, const Bad& bad, const std::vector<u32>& data_blocks) {
  // The image has to be in the host before Up, because the schemes check its length while coming
  // up.
  SparseImage(r, r.drv.Geo().img_blocks, data_blocks);
  BadBlockMgr* s = r.Up(id, bad);
  // Only these blocks reach the device, so a test that reads a table must list the table's logical
  // block.
  for (u32 b : data_blocks) r.drv.Program(b, 1);
  return s;
}

// Steps by three characters, two digits and one separator; the last byte needs no separator, and a
// lone trailing digit is dropped.
Bytes Hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size(); i += 3) out.push_back(static_cast<u8>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}
Bytes At(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }
// Writes each word high byte first, so 2047 becomes 00 00 07 FF.
Bytes BE(std::vector<u32> v) {
  Bytes out;
  for (u32 x : v) out.insert(out.end(), {u8(x >> 24), u8(x >> 16), u8(x >> 8), u8(x)});
  return out;
}
// The range is half open, and an empty one passes.
bool AllOf(const Bytes& b, size_t from, size_t to, u8 v) {
  for (size_t i = from; i < to; ++i)
    if (b[i] != v) return false;
  return true;
}
// Compares whole lines, so the trailing blank and newline of a message belong in the expected
// text.
bool Logged(const Rig& r, const std::string& text) {
  for (const auto& l : r.host.EventLog())
    if (l == text) return true;
  return false;
}
bool Raised(const Rig& r, u32 code, u16 line, const std::string& text) {
  for (const auto& e : r.host.Errors())
    if (e.code == code && e.line == line && e.text == text) return true;
  return false;
}

// Expected outcome for socket 0. Replacements are handed out downward from 2047, so 0 and 5 go to
// 2047 and 2046 and leave 2045 as next.
struct Kvb25Case {
  const char* name;
  std::vector<u32> bad;  // on DUT 0
  u32 first, second;     // table copies
  // The count is not the number of pairs: with 100 and 2047 bad it is 2, as the skipped top block
  // counts too, but only 100 has a pair. A bad 1976 has a pair and leaves the count at 0.
  u32 count, next;
  std::vector<u32> pairs;  // bad, replacement, ...
  bool failed;
};

TEST(RbaKvb25, TablePagesAndMapsPerBadSet) {
  const Kvb25Case cases[] = {
      {"none", {}, 1976, 1983, 0, 2047, {}, false},
      {"first table block", {1976}, 1977, 1983, 0, 2046, {1976, 2047}, false},
      {"block 0 and 5", {0, 5}, 1976, 1983, 2, 2045, {0, 2047, 5, 2046}, true},
      {"top block and 100", {100, 2047}, 1976, 1983, 2, 2045, {100, 2046}, false},
      {"reserved blocks only", {2000, 2047}, 1976, 1983, 0, 2047, {}, false},
  };
  for (const Kvb25Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(Geo(2048, 1978));
    Bad bad;
    bad[0] = c.bad;
    ASSERT_NE(Job(r, 0x113, bad, {0, 5, 100, 1976, 1977}), nullptr);
    // Only bit 0 is tested, since the bad list is on socket 0 alone.
    EXPECT_EQ(r.Failed() & 1, c.failed ? 1 : 0);
    if (c.failed) {
      // Messages number the sockets from the other end: index 0 is printed as 4.
      EXPECT_TRUE(Logged(r, "Block 0 is bad on Skt4"));
      EXPECT_TRUE(Logged(r, "0 block is bad block on DUT4 \n"));
      // The map and the page are still built.
      EXPECT_EQ(r.Map(0)[0], 2047u);
      EXPECT_EQ(r.Map(5)[0], 2046u);
      continue;
    }
    EXPECT_EQ(r.Map(1976)[0], c.first);
    EXPECT_EQ(r.Map(1977)[0], c.second);
    for (size_t k = 0; k < c.pairs.size(); k += 2) {
      // Logical block 1976 is a table block and maps to the first copy, not to the replacement in
      // its pair; the check above covers it.
      if (c.pairs[k] < 1976) {
        EXPECT_EQ(r.Map(c.pairs[k])[0], c.pairs[k + 1]);
      }
    }
    for (u32 copy : {c.first, c.second}) {
      const Bytes p = r.drv.Device().Page(0, copy, 0);
      Bytes want = BE({0x8192A5A7, c.count, c.next});
      const Bytes pairs = BE(c.pairs);
      want.insert(want.end(), pairs.begin(), pairs.end());
      EXPECT_EQ(At(p, 0, want.size()), want);
      EXPECT_TRUE(AllOf(p, want.size(), 4096, 0x00));
      // The first 128 spare bytes are eight 16-byte groups holding the sector codes; nothing is
      // written behind them.
      EXPECT_TRUE(AllOf(p, 4096 + 128, p.size(), 0xFF));
    }
    // Other sockets keep their own identity maps and empty tables.
    EXPECT_EQ(r.Map(5)[1], 5u);
    EXPECT_EQ(At(r.drv.Device().Page(1, 1976, 0), 0, 12), BE({0x8192A5A7, 0, 2047}));
  }
}

TEST(RbaKvb25, ZeroPagesCarryTheSectorCodeAndLaterBlocksStayEmpty) {
  Rig r(Geo(2048, 1978));
  Bad bad;
  ASSERT_NE(Job(r, 0x113, bad, {0, 1976, 1977}), nullptr);
  const Bytes code = {0xEE, 0x94, 0x23, 0x4B, 0xA3, 0x78, 0x19};
  for (u32 page : {1u, 63u}) {
    const Bytes p = r.drv.Device().Page(2, 1983, page);
    EXPECT_TRUE(AllOf(p, 0, 4096, 0x00));
    // Each group is nine erased bytes and a seven-byte code: for sector 1 the code lies at 4096 +
    // 16 + 9 = 4121. All sectors are zero, so they share one code.
    for (u32 i = 0; i < 8; ++i) {
      EXPECT_TRUE(AllOf(p, 4096 + 16 * i, 4096 + 16 * i + 9, 0xFF));
      EXPECT_EQ(At(p, 4096 + 16 * i + 9, 7), code);
    }
    EXPECT_TRUE(AllOf(p, 4096 + 128, p.size(), 0xFF));
  }
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 1978u);
  for (u32 b = 1978; b < 2048; ++b) EXPECT_FALSE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b));
}

TEST(RbaKvb25, SecondPowerUpWithFewerBadBlocksRewritesThePage) {
  Rig r(Geo(2048, 1978));
  Bad bad;
  bad[0] = {7, 9};
  SparseImage(r, 1978, {0});
  ASSERT_NE(r.Up(0x113, bad), nullptr);
  // The first power-up paired 7 with 2047 and 9 with 2046. With block 9 good again, the second
  // must start from an empty table: a leftover pair would show at bytes 20 to 27.
  r.drv.Device().SetBad(0, 9, false);
  r.drv.PowerUp();
  r.drv.Program(1976, 1);
  const Bytes p = r.drv.Device().Page(0, 1976, 0);
  EXPECT_EQ(At(p, 0, 20), BE({0x8192A5A7, 1, 2046, 7, 2047}));
  EXPECT_TRUE(AllOf(p, 20, 4096, 0x00));
}

TEST(RbaKvb22, FourThousandBlockLayoutAndRefusalOnThisDevice) {
  {
    Rig r(Geo(4096, 3954));
    Bad bad;
    bad[0] = {3952, 4000};
    ASSERT_NE(Job(r, 0x118, bad, {0, 3952, 3953}), nullptr);
    EXPECT_TRUE(Logged(r, "Device Total Blocks=4096, Reserved Area Blocks = 128"));
    EXPECT_EQ(r.Map(3952)[0], 3953u);
    EXPECT_EQ(r.Map(3953)[0], 3967u);
    EXPECT_EQ(r.Map(3952)[1], 3952u);
    EXPECT_EQ(r.Map(3953)[1], 3967u);
    // Bad block 4000 lies among the reserved blocks and gets no pair. Table block 3952 is paired
    // with 4095, which moves next to 4094 while the count stays 0.
    EXPECT_EQ(At(r.drv.Device().Page(0, 3967, 0), 0, 28), BE({0x8192A5A7, 0, 4094, 3952, 4095, 0, 0}));
    EXPECT_EQ(At(r.drv.Device().Page(1, 3952, 0), 0, 12), BE({0x8192A5A7, 0, 4095}));
  }
  // This layout puts its tables at 3952 and up, which a device of 2048 blocks does not have, so
  // all sockets fail and the map has no target.
  Rig r(Geo(2048, 6));
  Bad bad;
  SparseImage(r, 6, {0});
  ASSERT_NE(r.Up(0x118, bad), nullptr);
  EXPECT_TRUE(Raised(r, 553, 267, "RBA area exceeds device size."));
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_EQ(r.Map(3952)[0], BadBlockMgr::kNoBlock);
}

TEST(RbaKvb14, UnitsStreamAndReedSolomonCode) {
  Rig r(Geo(2048, 6));
  Bad bad;
  bad[1] = {500};
  SparseImage(r, 6, {0, 1});
  ASSERT_NE(r.Up(0x115, bad), nullptr);
  r.drv.Program(0, 2);
  const Bytes zero_code = {0x83, 0x5D, 0x1B, 0xFB, 0xF9, 0xE3, 0xC5, 0x0A, 0xD1, 0xCA};
  const Bytes bank = r.drv.Device().Page(0, 0, 1);
  // The page is a run of eight 528-byte units, each 512 data bytes, six erased bytes and a
  // ten-byte code. They end at 4224, and the other 96 bytes are zero.
  for (u32 k = 0; k < 8; ++k) {
    EXPECT_TRUE(AllOf(bank, 528 * k + 512, 528 * k + 518, 0xFF));
    // Unit 7 starts at 3696, so offset 4096 is byte 400 of its data; its content and code differ
    // from the others.
    if (k == 7) continue;  // its data holds the erased mark byte
    EXPECT_TRUE(AllOf(bank, 528 * k, 528 * k + 512, 0x00));
    EXPECT_EQ(At(bank, 528 * k + 518, 10), zero_code);
  }
  EXPECT_TRUE(AllOf(bank, 4224, 4320, 0x00));
  const Bytes t0 = r.drv.Device().Page(0, 0, 0);
  EXPECT_EQ(At(t0, 0, 12), Hex("A6 A5 92 81 00 00 00 00 FF 07 00 00"));
  EXPECT_TRUE(AllOf(t0, 12, 512, 0x00));
  const Bytes t1 = r.drv.Device().Page(1, 0, 0);
  // Words are low byte first here: count 1, next 0x7FE = 2046, then the pair 0x1F4 = 500 and 0x7FF
  // = 2047.
  EXPECT_EQ(At(t1, 0, 20), Hex("A6 A5 92 81 01 00 00 00 FE 07 00 00 F4 01 00 00 FF 07 00 00"));
  // Logical v on block v, the user area 1 to 959; the bad block's logical block on its replacement.
  EXPECT_EQ(r.Map(1)[0], 1u);
  EXPECT_EQ(r.Map(959)[0], 959u);
  EXPECT_EQ(r.Map(500)[1], 2047u);
  EXPECT_EQ(r.Map(0)[1], 0u);
  // The number comes from the layout: 960 blocks, although this image has only 6.
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 960u);
}

// The table lists and counts only the blocks below the reserved area: a bad
// block 960 is the area's, no user block lies on it.
TEST(RbaKvb14, ReservedAreaBlocksStayOffTheTable) {
  Rig r(Geo(2048, 960));
  Bad bad;
  bad[1] = {500, 960};
  SparseImage(r, 960, {0, 500, 959});
  ASSERT_NE(r.Up(0x115, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  for (u32 b : {0u, 500u, 959u}) r.drv.Program(b, 1);
  const Bytes t1 = r.drv.Device().Page(1, 0, 0);
  EXPECT_EQ(At(t1, 0, 20), Hex("A6 A5 92 81 01 00 00 00 FE 07 00 00 F4 01 00 00 FF 07 00 00"));
  EXPECT_TRUE(AllOf(t1, 20, 512, 0x00));
  EXPECT_EQ(r.Map(959)[1], 959u);
  EXPECT_EQ(r.drv.Device().Page(1, 959, 5), r.drv.ImagePage(959, 5));
  EXPECT_EQ(r.drv.Device().Page(1, 2047, 5), r.drv.ImagePage(500, 5));
  EXPECT_TRUE(r.drv.Device().Violations().empty());
}

TEST(RbaKvb14, MarkByteOfBlockZeroStaysErased) {
  Rig r(Geo(2048, 6));
  Bad bad;
  SparseImage(r, 6, {0});
  ASSERT_NE(r.Up(0x115, bad), nullptr);
  r.drv.Program(0, 1);
  // Offset 4096 is the first spare byte. Table and zero pages would otherwise put 0x00 there.
  for (u32 page : {0u, 1u, 63u}) EXPECT_EQ(r.drv.Device().Page(0, 0, page)[4096], 0xFF);
}

TEST(RbaBcm, CopiesCountsAndSectorCode) {
  struct Case {
    const char* name;
    std::vector<u32> bad;
    u32 first, count, next;
    std::vector<u32> pairs;
  };
  const Case cases[] = {
      {"none", {}, 1968, 0, 2047, {}},
      {"user block", {10}, 1968, 1, 2046, {10, 2047}},
      {"top and user block", {10, 2047}, 1968, 2, 2045, {10, 2046}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(Geo(2048, 1984));
    Bad bad;
    bad[0] = c.bad;
    ASSERT_NE(Job(r, 0xC1, bad, {0, 10, 1968, 1983}), nullptr);
    EXPECT_EQ(r.Failed(), 0);
    EXPECT_EQ(r.Map(1968)[0], c.first);
    EXPECT_EQ(r.Map(1983)[0], 1983u);
    const Bytes p = r.drv.Device().Page(0, 1983, 0);
    Bytes want = BE({0x8192A5A7, c.count, c.next});
    const Bytes pairs = BE(c.pairs);
    want.insert(want.end(), pairs.begin(), pairs.end());
    EXPECT_EQ(At(p, 0, want.size()), want);
    // Sector 1 is all zero in every case because the table fits in sector 0, so its code can be a
    // constant.
    EXPECT_EQ(At(p, 4096 + 16 + 9, 7), Hex("09 2F 23 D9 17 CE F6"));
    EXPECT_TRUE(AllOf(p, 4096 + 16, 4096 + 25, 0xFF));
    // The other pages of the table blocks are the image's.
    EXPECT_EQ(r.drv.Device().Page(0, 1983, 1), r.drv.ImagePage(1983, 1));
  }
}

TEST(RbaBcm, BadFirstTableBlockAndSmallPages) {
  {
    Rig r(Geo(2048, 1984));
    Bad bad;
    bad[0] = {1968};
    // With logical block 1969 deselected, its physical block is free to take the first copy when
    // 1968 is bad.
    r.host.SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, 1969, false);
    SparseImage(r, 1984, {0, 1968, 1983});
    ASSERT_NE(r.Up(0xC1, bad), nullptr);
    r.drv.Program(1968, 1);
    r.drv.Program(1983, 1);
    EXPECT_EQ(r.Map(1968)[0], 1969u);
    EXPECT_EQ(At(r.drv.Device().Page(0, 1969, 0), 0, 12), BE({0x8192A5A7, 1, 2046}));
  }
  {
    // The first copy may not take a block whose logical block the host programs.
    Rig r(Geo(2048, 1984));
    Bad bad;
    bad[2] = {1968};
    SparseImage(r, 1984, {0});
    ASSERT_NE(r.Up(0xC1, bad), nullptr);
    EXPECT_EQ(r.Failed(), 1 << 2);
  }
  Rig r(Geo(2048, 1984, 2048, 64));
  Bad bad;
  SparseImage(r, 1984, {0});
  ASSERT_NE(r.Up(0xC1, bad), nullptr);
  // With 2048-byte pages the table block is 1952 instead of 1968. The cast relies on id 0xC1
  // giving an RbaTableModel.
  EXPECT_EQ(static_cast<RbaTableModel*>(r.drv.Scheme())->m_usBBTBlock, 1952u);
}

TEST(RbaSorvang, SixteenBitTableAndHammingCode) {
  Rig r(Geo(2048, 2048));
  Bad bad;
  bad[1] = {5};
  bad[2] = {5, 2045};
  ASSERT_NE(Job(r, 0xDA, bad, {0, 5, 2046, 2047}), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  const Bytes p0 = r.drv.Device().Page(0, 2046, 0);
  EXPECT_EQ(At(p0, 0, 4), Hex("81 7E 00 00"));
  EXPECT_TRUE(AllOf(p0, 4, 4096, 0xFF));
  // Every table byte has an even number of set bits here, so the inverted Hamming code is FF FF FF
  // and looks like erased spare.
  EXPECT_TRUE(AllOf(p0, 4096, p0.size(), 0xFF));
  const Bytes p1 = r.drv.Device().Page(1, 2047, 0);
  EXPECT_EQ(At(p1, 0, 8), Hex("81 7E 01 00 05 00 FD 07"));
  EXPECT_TRUE(AllOf(p1, 8, 4096, 0xFF));
  EXPECT_EQ(At(p1, 4096 + 6, 3), Hex("A5 AA AA"));
  EXPECT_TRUE(AllOf(p1, 4096, 4096 + 6, 0xFF));
  EXPECT_TRUE(AllOf(p1, 4096 + 9, p1.size(), 0xFF));
  const Bytes p2 = r.drv.Device().Page(2, 2046, 0);
  // Block 2045 is bad, so block 5 moves on to 0x7FC = 2044. The bad reserved block is listed as
  // well, with 0 for its replacement.
  EXPECT_EQ(At(p2, 0, 12), Hex("81 7E 02 00 05 00 FC 07 FD 07 00 00"));
  EXPECT_EQ(r.Map(5)[2], 2044u);
  // Other pages of the table blocks are the image's.
  EXPECT_EQ(r.drv.Device().Page(0, 2046, 1), r.drv.ImagePage(2046, 1));
}

TEST(RbaSorvang, BadTableBlockAndUserBadBlocksBeyondTheArea) {
  Rig r(Geo(2048, 2048));
  Bad bad;
  bad[0] = {2046};
  bad[3] = schemerig::Blocks(1, 40);
  SparseImage(r, 2048, {0});
  ASSERT_NE(r.Up(0xDA, bad), nullptr);
  EXPECT_TRUE(Logged(r, "Not enough blocks for bad block table area 4 on DUT4 \n"));
  // Bits 0 and 3: the bad table block fails one socket, the forty bad user blocks the other.
  EXPECT_EQ(r.Failed(), 0x9);
  EXPECT_EQ(r.Map(2046)[0], 2046u);
  // 39 of the 40 reserved blocks above the floor serve; block 0 is never a target.
  for (u32 b = 1; b <= 40; ++b) {
    EXPECT_NE(r.Map(b)[3], 0u);
    // Blocks 2046 and 2047 hold the tables, which leaves 2007 to 2045 as targets, 39 blocks for 40
    // bad ones.
    EXPECT_TRUE(r.Map(b)[3] == b || r.Map(b)[3] > 2006u);
  }
}

TEST(RbaRefusals, ShortImageAndHostMemory) {
  struct Case {
    u32 id, blocks, img;
  };
  // Each image is one block short of reaching the layout's last table block.
  for (const Case& c : {Case{0x113, 2048, 1977}, Case{0xC1, 2048, 1983}, Case{0xDA, 2048, 2047}}) {
    SCOPED_TRACE(c.id);
    Rig r(Geo(c.blocks, c.img));
    Bad bad;
    SparseImage(r, c.img, {0});
    ASSERT_NE(r.Up(c.id, bad), nullptr);
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_TRUE(Logged(r, "Parameter out of range: image blocks "));
  }
  // The outcome has to be the same whichever buffer is refused.
  for (long n : {0L, 3L, 8L}) {
    SCOPED_TRACE(n);
    Rig r(Geo(2048, 1978));
    Bad bad;
    SparseImage(r, 1978, {0});
    r.host.FailAllocationAfter(n);
    ASSERT_NE(r.Up(0x113, bad), nullptr);
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_TRUE(Logged(r, "No enough space for malloc RBA buffers."));
  }
}

TEST(RbaRefusals, RepeatedInitializeTakesNoMoreMemory) {
  Rig r(Geo(2048, 1978));
  Bad bad;
  SparseImage(r, 1978, {0});
  ASSERT_NE(r.Up(0x113, bad), nullptr);
  // Counted after the first power-up, so buffers taken again without releasing the old ones would
  // raise the number.
  const size_t live = r.host.LiveAllocations();
  r.drv.Initialize();
  EXPECT_EQ(r.host.LiveAllocations(), live);
}

}  // namespace
