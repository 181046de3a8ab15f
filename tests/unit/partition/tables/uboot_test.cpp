// The U-Boot table scheme: the table pages on the device (2048- and 4096-byte
// main areas), the interleave, the page check and the table-area failures.
#include <gtest/gtest.h>

#include <cstring>

#include "TableRig.h"
#include "bbm/partition/BBMgr_MPF_Uboot.h"

using namespace tablerig;

namespace {

// Indexed by DUT: only DUT 0 has bad blocks, so the other three show the table of a device without
// any.
const std::vector<u32> kBad5And10[4] = {{5, 10}, {}, {}, {}};
const std::vector<u32> kNoBad[4] = {};
// Signature, version 1 and two bytes left erased: the first 7 bytes of the 16-byte spare slice.
// The 9 code bytes follow at slice offset 7.
const std::vector<u8> kBbt0 = {'B', 'b', 't', '0', 0x01, 0xFF, 0xFF};
const std::vector<u8> k1tbB = {'1', 't', 'b', 'B', 0x01, 0xFF, 0xFF};
// The Reed-Solomon code of an erased sector with the "Bbt0" slice head.
const std::vector<u8> kBbt0Code = {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};

class UbootTables : public ::testing::TestWithParam<Geometry> {};

// Both copies carry the same bit map and differ in their signature: Bbt0 in block 2047, 1tbB in
// block 2046. The page is interleaved, so unit 0 has its map at raw bytes 0 to 511 and its spare
// slice at 512 to 527.
TEST_P(UbootTables, TablePagesOfTheLastTwoBlocks) {
  Rig r(GetParam());
  ASSERT_NE(r.Up(0xB8, QmpPartition(0, 99, 6), kBad5And10), nullptr);
  r.drv.Program(0, 6);
  r.drv.Program(2046, 2);
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  const u32 main = r.geo.main_bytes;
  for (int d = 0; d < 4; ++d) {
    const auto last = r.Page(d, 2047, 0);
    const auto before = r.Page(d, 2046, 0);
    for (u32 k = 0; k < 512; ++k) {
      // Block 5 clears bits 2 and 3 of byte 1 (0xF3), block 10 clears bits 4 and 5 of byte 2
      // (0xCF).
      const u8 want = d == 0 && k == 1 ? 0xF3 : d == 0 && k == 2 ? 0xCF : 0xFF;
      ASSERT_EQ(last[k], want) << "DUT " << d << " byte " << k;
      ASSERT_EQ(before[k], want) << "DUT " << d << " byte " << k;
    }
    EXPECT_EQ(Bytes(last, 512, 7), kBbt0);
    EXPECT_EQ(Bytes(before, 512, 7), k1tbB);
    // DUT 0 is left out because kBbt0Code belongs to an erased sector, and its map has cleared
    // bits.
    if (d != 0) {
      EXPECT_EQ(Bytes(last, 519, 9), kBbt0Code);
    }
    // Units 1 and up: erased sectors and slices, whose code is erased too.
    for (u32 k = 528; k < 528 * (main / 512); ++k) ASSERT_EQ(last[k], 0xFF) << k;
    // Page byte M (the factory-mark position) is a main byte of the table.
    EXPECT_EQ(last[main], 0xFF);
    // The rest of the table block is part of the programmed range: its pages count as programmed
    // although they hold only 0xFF.
    for (u32 p = 1; p < 64; ++p) {
      ASSERT_TRUE(r.drv.Device().IsProgrammed(d, 2047, p)) << p;
      ASSERT_EQ(r.Page(d, 2046, p), std::vector<u8>(r.geo.RawPageBytes(), 0xFF)) << p;
    }
  }
}

// RearrangePageBuffer turns a page with all main bytes first into units of 512 main and 16 spare
// bytes, in place. Raw byte 512 then comes from linear[main], and raw byte 528 from linear[512].
TEST_P(UbootTables, InterleaveOfSectorsAndSlices) {
  Rig r(GetParam());
  auto* s = static_cast<BBMgr_MPF_Uboot*>(r.Up(0xB8, QmpPartition(0, 99, 6), kNoBad));
  ASSERT_NE(s, nullptr);
  const u32 main = r.geo.main_bytes, raw = r.geo.RawPageBytes(), units = main / 512;
  std::vector<u8> linear(raw);
  // k * 7 alone repeats every 256 bytes, so a swapped sector would go unnoticed. The k / 251 term
  // tells them apart: bytes 0 and 512 hold 0 and 2.
  for (u32 k = 0; k < raw; ++k) linear[k] = static_cast<u8>(k * 7 + k / 251);
  std::vector<u8> page = linear;
  s->RearrangePageBuffer(page.data());
  for (u32 k = 0; k < raw; ++k) {
    const u32 u = k / 528, o = k % 528;
    // Bytes past the last whole 528-byte unit keep their place.
    const u8 want = k >= 528 * units ? linear[k] : o < 512 ? linear[512 * u + o] : linear[main + 16 * u + o - 512];
    ASSERT_EQ(page[k], want) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, UbootTables, ::testing::Values(Geometry::SmallPage(), Geometry::MT29C4G48()),
                         [](const auto& i) { return std::to_string(i.param.main_bytes); });

TEST(UbootPageCheck, BadOnlyWhereEveryComparedByteDiffers) {
  // Each result word has one bit per DUT, set where that DUT's byte differed. Bytes 512, 517 and
  // 2048 are ANDed: 3 & 6 & 7 = 2 marks DUT 1 alone. With 4096-byte main areas a difference at
  // byte 4096 is enough by itself.
  const struct {
    const char* what;
    Geometry g;
    std::vector<std::pair<u32, u16>> results;
    u8 bad;
  } cases[] = {
      {"all three", Geometry::SmallPage(), {{512, 1}, {517, 1}, {2048, 1}}, 1},
      {"512 and 517 only", Geometry::SmallPage(), {{512, 1}, {517, 1}}, 0},
      {"per DUT", Geometry::SmallPage(), {{512, 3}, {517, 6}, {2048, 7}}, 2},
      {"factory mark at 4096", Geometry::MT29C4G48(), {{4096, 4}}, 4},
      {"all three on 4096", Geometry::MT29C4G48(), {{512, 8}, {517, 8}, {2048, 8}}, 8},
      {"main bytes only", Geometry::MT29C4G48(), {{512, 8}, {2048, 8}}, 0},
  };
  for (const auto& c : cases) {
    Rig r(c.g);
    BadBlockMgr* s = r.Up(0xB8, QmpPartition(0, 99, 6), kNoBad);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->BB_QueryStyle(), BadBlockMgr::BBMARK_PAGECHECK);
    ASSERT_EQ(s->BB_InitialHandleBBMark(), 1);
    const u32 words = c.g.RawPageBytes();
    std::vector<u16> expect(words), mask(words), result(words, 0);
    int page = -1;
    ASSERT_EQ(s->BB_MarkQueryPage(0, 9, page, expect.data(), mask.data()), 1);
    EXPECT_EQ(page, 0);
    for (u32 k = 0; k < words; ++k) {
      // A mask of 0 means the byte is compared, 0xFF that it is ignored. With 2048-byte main areas
      // the factory-mark position is already one of the three.
      const bool compared = k == 512 || k == 517 || k == 2048 || (c.g.main_bytes != 2048 && k == c.g.main_bytes);
      ASSERT_EQ(mask[k], compared ? 0 : 0xFF) << c.what << " " << k;
      ASSERT_EQ(expect[k], 0xFF);
    }
    for (const auto& e : c.results) result[e.first] = e.second;
    EXPECT_EQ(s->BB_MarkAnalyzePageResult(0, 9, result.data()), 0u);
    // Filled with 0x55 so that the 0 expected for block 8 has to be written by the query.
    std::vector<u8> map(c.g.blocks, 0x55);
    ASSERT_TRUE(s->BB_GetBadBlockInfo(map.data()));
    EXPECT_EQ(map[9], c.bad) << c.what;
    EXPECT_EQ(map[8], 0);
  }
}

TEST(UbootTableArea, BadTableAreaBlockFailsItsSocketWithOperation7) {
  Rig r(Geometry::SmallPage());
  // Block 2045 holds neither table copy, yet a bad block there already fails the socket.
  const std::vector<u32> bad[4] = {{}, {}, {2045}, {}};
  ASSERT_NE(r.Up(0xB8, QmpPartition(0, 99, 6), bad), nullptr);
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  EXPECT_EQ(r.host.SocketFails()[0].op, 7u);
  EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x4);
  EXPECT_EQ(r.host.EventLog().back(), "Device failed due to bad block in table area: skt:2 blkNum:2045");
}

TEST(UbootTableArea, TableBlockThatAlsoTakesImageDataFailsItsSocket) {
  // Logical 0 .. 2045 on DUT 1 with bad block 100: logical 2045 would land on 2046.
  Rig r(Geometry::SmallPage());
  const std::vector<u32> bad[4] = {{}, {100}, {}, {}};
  ASSERT_NE(r.Up(0xB8, QmpPartition(0, 2047, 2046), bad), nullptr);
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  EXPECT_EQ(r.host.SocketFails()[0].op, 7u);
  EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x2);
  u32 phys[4];
  // The table blocks stay out of the bad block shift: logical 2046 is still physical 2046 on DUT
  // 1, where the shifted image data also ends.
  r.drv.Scheme()->BlockNumTranslate(2046, phys);
  EXPECT_EQ(phys[1], 2046u);
}

TEST(UbootTableArea, TableLargerThanOnePageIsRefused) {
  Rig r(Geometry{1024, 32, 256, 8, 8, 6, 20});
  ASSERT_NE(r.Up(0xB8, QmpPartition(0, 99, 6), kNoBad), nullptr);
  bool seen = false;
  // Power-up still returns a scheme, so the refusal shows only in the error log, which may hold
  // other 553 entries too.
  for (const auto& e : r.host.ErrorsWith(553))
    seen = seen || e.text == "Bad block manager does not support creating tables larger than 1 page.";
  EXPECT_TRUE(seen);
}

}  // namespace
