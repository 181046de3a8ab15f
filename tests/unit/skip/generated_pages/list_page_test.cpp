// Bad-block list pages: the checksummed list page in block 0 page 15 with its
// early-bad rule, and the file system's bad-block page in the last page of
// each socket's first good block.
#include <gtest/gtest.h>

#include <cstring>

#include "Pages.h"

using namespace schemekit;
using namespace genpages;

namespace {

constexpr u32 kListPage = 0x27;
constexpr u32 kFsPage = 0xA6;

// Standard CRC-32, bit by bit: initial all ones, final complement, no reflection.
u32 Crc32Msb(const u8* p, size_t n) {
  u32 c = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i)
    for (int k = 7; k >= 0; --k) {
      const u32 bit = ((c >> 31) ^ (p[i] >> k)) & 1u;
      c = (c << 1) ^ (bit ? 0x04C11DB7u : 0u);
    }
  return ~c;
}

u32 GetLE32(const u8* p) { return p[0] | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24); }

TEST(ListPage, PageAndChecksumOnEachSocket) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 3;
  Rig r(g);
  r.PatternImage(3);
  Bad bad;
  bad[1] = {5, 300};
  bad[3] = {2};
  ASSERT_NE(r.Up(kListPage, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  struct Want {
    int dut;
    const char* head;
    const char* crc;
  } wants[] = {
      {0, "CE FA AD BA 00 00 00 00 AF DE FE CA", "E3 11 41 6F"},
      {1, "CE FA AD BA 02 00 00 00 05 00 00 00 2C 01 00 00 AF DE FE CA", "EE 7E E9 37"},
  };
  for (const auto& w : wants) {
    const Bytes p = r.drv.Device().Page(w.dut, 0, 15);
    const Bytes head = Hex(w.head);
    EXPECT_EQ(Slice(p, 0, head.size()), head);
    EXPECT_EQ(Slice(p, head.size(), 4096 - head.size()), Bytes(4096 - head.size(), 0xFF));
    EXPECT_EQ(Slice(p, 4096, 4), Hex(w.crc));
    EXPECT_EQ(Slice(p, 4100, 220), Bytes(220, 0xFF));
    // The stored checksum is the standard CRC of bytes 0..4091 with the last word folded in.
    const u32 tail = (u32{p[4092]} << 24) | (p[4093] << 16) | (p[4094] << 8) | p[4095];
    EXPECT_EQ(GetLE32(p.data() + 4096), Crc32Msb(p.data(), 4092) ^ tail);
  }
  // The other pages of block 0 are the image's; logical block 2 goes to block 3 past bad block 2.
  EXPECT_EQ(r.drv.Device().Page(0, 0, 14), r.drv.ImagePage(0, 14));
  EXPECT_EQ(r.Map(2)[3], 3u);
  EXPECT_EQ(r.drv.Device().Page(3, 3, 0), r.drv.ImagePage(2, 0));
  // Reading back block 0 page 15 gives the image's page, not the list page.
  ImagePageInfo w{};
  Bytes img = r.host.Image();
  w.beg_data_p = img.data();
  w.end_data_p = img.data() + img.size() - 1;
  w.num_sectors = 3;
  unsigned char* data = nullptr;
  r.drv.Scheme()->PageDataGetRead(0, 15, data, w);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data, img.data() + 15 * g.RawPageBytes());
}

TEST(ListPage, SmallMainAreaPutsTheChecksumAtSpareByte1) {
  Geometry g = Geometry::SmallPage();
  g.img_blocks = 1;
  Rig r(g);
  r.PatternImage(1);
  ASSERT_NE(r.Up(kListPage, {}), nullptr);
  r.drv.Program();
  const Bytes p = r.drv.Device().Page(2, 0, 15);
  EXPECT_EQ(p[2048], 0xFF);
  const u32 tail = (u32{p[2044]} << 24) | (p[2045] << 16) | (p[2046] << 8) | p[2047];
  EXPECT_EQ(GetLE32(p.data() + 2049), Crc32Msb(p.data(), 2044) ^ tail);
  EXPECT_EQ(Slice(p, 2053, 59), Bytes(59, 0xFF));
}

TEST(ListPage, EarlyBadBlocks) {
  struct Case {
    std::vector<u32> bad;
    size_t early_lines;  // "Too many early bad blocks on Skt0"
    u8 failed;
  } cases[] = {
      {{0, 2}, 0, 1},     // the early rule accepts two; the base check fails block 0
      {{1, 2}, 0, 0},
      {{1, 2, 3}, 1, 1},  // third early bad block
      {{0, 1, 2, 3}, 2, 1},  // reported again at the fourth
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad.size());
    Rig r;
    Bad bad;
    bad[0] = c.bad;
    ASSERT_NE(r.Up(kListPage, bad), nullptr);
    size_t lines = 0;
    for (const auto& l : r.host.EventLog()) lines += l == "Too many early bad blocks on Skt0";
    EXPECT_EQ(lines, c.early_lines);
    EXPECT_EQ(r.Failed(), c.failed);
    for (const auto& f : r.host.SocketFails()) {
      EXPECT_EQ(f.dut_mask, 1);
      EXPECT_EQ(f.address, 0u);
      EXPECT_EQ(f.data, 1);
    }
  }
}

TEST(ListPage, ListLongerThanThePageFailsTheSocket) {
  // A 2048-byte main area holds (2048 - 12) / 4 = 509 entries.
  Geometry g = Geometry::SmallPage();
  g.img_blocks = 2;
  g.blk_bad_max = 600;
  Rig r(g);
  Bad bad;
  bad[0] = Blocks(10, 510);
  bad[2] = Blocks(10, 509);
  ASSERT_NE(r.Up(kListPage, bad), nullptr);
  EXPECT_EQ(r.Failed(), 1);
  EXPECT_TRUE(r.host.EventLogContains("To many bad blocks on Skt4, need:511 blocks"));
  r.PatternImage(2);
  r.drv.Program();
  const Bytes p = r.drv.Device().Page(2, 0, 15);
  EXPECT_EQ(Slice(p, 4, 4), Hex("FD 01 00 00"));
  EXPECT_EQ(Slice(p, 8 + 4 * 509, 4), Hex("AF DE FE CA"));
}

// ---- file-system bad-block page ----

TEST(FsBadBlockPage, LastPageOfEachSocketsFirstGoodBlock) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 2;
  g.blk_bad_max = 400;
  Rig r(g);
  r.PatternImage(2);
  Bad bad;
  bad[1] = {5, 300};
  bad[3] = {5, 300};
  ASSERT_NE(r.Up(kFsPage, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  const Bytes p0 = r.drv.Device().Page(0, 0, 63);
  EXPECT_EQ(Slice(p0, 0, 10), Hex("42 23 1A BB 7C 8C 68 81 00 00"));
  EXPECT_EQ(Slice(p0, 10, 2038), Bytes(2038, 0xFF));
  EXPECT_EQ(Slice(p0, 2048, 12), Hex("FF FF FF FF D9 FF 26 00 53 74 98 78"));
  EXPECT_EQ(Slice(p0, 2060, 4320 - 2060), Bytes(4320 - 2060, 0xFF));
  const Bytes p1 = r.drv.Device().Page(1, 0, 63);
  EXPECT_EQ(Slice(p1, 8, 6), Hex("02 00 05 00 2C 01"));
  EXPECT_NE(p1, p0);
  EXPECT_EQ(r.drv.Device().Page(3, 0, 63), p1);
  // The rest of block 0 is the image.
  EXPECT_EQ(r.drv.Device().Page(1, 0, 62), r.drv.ImagePage(0, 62));
}

TEST(FsBadBlockPage, PageOnFirstGoodBlockWhenBlock0IsBad) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 2;
  Rig r(g);
  r.PatternImage(2);
  Bad bad;
  bad[2] = {0};
  ASSERT_NE(r.Up(kFsPage, bad), nullptr);
  // The base check fails a socket with block 0 bad; the others keep their page in block 0.
  EXPECT_EQ(r.Failed(), 4);
  r.drv.Program();
  EXPECT_EQ(Slice(r.drv.Device().Page(0, 0, 63), 0, 4), Hex("42 23 1A BB"));
}

TEST(FsBadBlockPage, ListRunningIntoTheCheckWordsFailsTheSocket) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 2;
  g.blk_bad_max = 1100;
  Rig r(g);
  Bad bad;
  bad[0] = Blocks(1, 1020);
  bad[1] = Blocks(1, 1019);
  ASSERT_NE(r.Up(kFsPage, bad), nullptr);
  EXPECT_EQ(r.Failed(), 1);
  EXPECT_TRUE(r.host.EventLogContains("To many bad blocks on Skt4, need:1021 blocks"));
}

}  // namespace
