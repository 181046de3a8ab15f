// The boot-map scheme: the map in page 0 of logical block 0 per socket, the
// spare layout of its codes, and the SmartMedia code against an independent
// single-error locator.
#include <gtest/gtest.h>

#include "TableRig.h"
#include "bbm/partition/BBMgr_Skip_ECC_BL.h"

using namespace tablerig;

namespace {

TEST(BootMap, PhysicalBlocksOfTheFollowingBlocksPerSocket) {
  Rig r(Geometry::MT29C4G48());
  const std::vector<u32> bad[4] = {{1, 2}, {}, {}, {}};
  ASSERT_NE(r.Up(0x105, QmpPartition(0, 20, 6), bad), nullptr);
  r.drv.Program(0, 6);
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  const u32 main = r.geo.main_bytes;
  const auto img = r.drv.ImagePage(0, 0);
  for (int d = 0; d < 4; ++d) {
    const auto p = r.Page(d, 0, 0);
    EXPECT_EQ(Bytes(p, 8, 3), d == 0 ? (std::vector<u8>{3, 4, 5}) : (std::vector<u8>{1, 2, 3})) << d;
    EXPECT_EQ(Bytes(p, 0, 8), Bytes(img, 0, 8));
    EXPECT_EQ(Bytes(p, 40, main - 40), Bytes(img, 40, main - 40));
    // Logical 20 is the partition's last; logical 21 is in no partition (0xFF).
    EXPECT_EQ(p[8 + 19], d == 0 ? 22 : 20);
    EXPECT_EQ(p[8 + 20], 0xFF);
    for (u32 j = 0; j < 8; ++j) {
      u8 c0, c1, c2;
      SmartMediaEcc21(p.data() + 256 * j, &c0, &c1, &c2);
      EXPECT_EQ(Bytes(p, main + 4 * j, 4), (std::vector<u8>{c1, c0, c2, 0xFF})) << j;
    }
    for (u32 k = main + 32; k < main + r.geo.spare_bytes; ++k) ASSERT_EQ(p[k], 0xFF) << k;
    EXPECT_EQ(r.Page(d, 0, 1), r.drv.ImagePage(0, 1));
  }
  EXPECT_EQ(r.Page(1, 1, 0), r.drv.ImagePage(1, 0));
}

// Line parities of the byte index and column parities of the XOR, all
// inverted, computed bit by bit; the locator reads a flipped bit's position
// off the code difference.
TEST(SmartMedia, ErasedChunkAndEverySingleBitError) {
  std::vector<u8> chunk(256, 0xFF);
  u8 c[3];
  SmartMediaEcc21(chunk.data(), &c[0], &c[1], &c[2]);
  EXPECT_EQ(std::vector<u8>(c, c + 3), (std::vector<u8>{0xFF, 0xFF, 0xFF}));
  u32 x = 7;
  for (auto& b : chunk) b = static_cast<u8>((x = x * 69069u + 1u) >> 24);
  SmartMediaEcc21(chunk.data(), &c[0], &c[1], &c[2]);
  for (u32 byte = 0; byte < 256; ++byte)
    for (u32 bit = 0; bit < 8; ++bit) {
      auto bad = chunk;
      bad[byte] ^= static_cast<u8>(1u << bit);
      u8 e[3];
      SmartMediaEcc21(bad.data(), &e[0], &e[1], &e[2]);
      const u32 d0 = c[0] ^ e[0], d1 = c[1] ^ e[1], d2 = c[2] ^ e[2];
      // A single error flips exactly one bit of each parity pair.
      u32 found_byte = 0;
      for (int k = 3; k >= 0; --k) {
        ASSERT_EQ(((d0 >> (2 * k)) ^ (d0 >> (2 * k + 1))) & 1u, 1u);
        ASSERT_EQ(((d1 >> (2 * k)) ^ (d1 >> (2 * k + 1))) & 1u, 1u);
      }
      for (int k = 3; k >= 0; --k) found_byte |= ((d0 >> (2 * k + 1)) & 1u) << (4 + k);
      for (int k = 3; k >= 0; --k) found_byte |= ((d1 >> (2 * k + 1)) & 1u) << k;
      const u32 found_bit = ((d2 >> 3) & 1u) | ((d2 >> 5) & 1u) << 1 | ((d2 >> 7) & 1u) << 2;
      ASSERT_EQ(found_byte, byte) << bit;
      ASSERT_EQ(found_bit, bit) << byte;
    }
}

}  // namespace
