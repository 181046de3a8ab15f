// QLM training: the pool replacement, the two table blocks per socket, their
// table pages with the per-256-byte parity code, and the refused layouts.
#include <gtest/gtest.h>

#include <random>

#include "Rig.h"
#include "bbm/mediatek/BBMgr_MTK_QLM.h"

using namespace schemekit;
using namespace schemerig;
using namespace AlgorithmTypes;

namespace {

using Bytes = std::vector<u8>;
constexpr u32 kQlm = 0x94;

struct QlmRig : Rig {
  QlmRig(u32 blocks, u32 main, u32 spare, u32 bits, u32 bbt, u32 mask, u32 img = 0)
      : Rig(Geometry{blocks, 8, main, spare, bits, img ? img : blocks, 40}) {
    host.SetValue("Bad Block Table Size", bbt);
    host.SetValue("Bit Mask Table Size", mask);
    PatternImage(img ? img : blocks);
  }
  BBMgr_MTK_QLM& Q() { return *static_cast<BBMgr_MTK_QLM*>(drv.Scheme()); }
  Bytes ImagePage(u32 blk, u32 page) const {
    const u32 raw = drv.Geo().RawPageBytes();
    const Bytes& img = host.Image();
    const size_t at = (static_cast<size_t>(blk) * drv.Geo().pages + page) * raw;
    return Bytes(img.begin() + at, img.begin() + at + raw);
  }
  bool Raised(u32 code, const std::string& text) const {
    for (const auto& t : host.ErrorTexts(code))
      if (t == text) return true;
    return false;
  }
};

// Words A and B of each 256-byte chunk, bit by bit: bit i of A is the parity
// of the chunk's bits whose number t = 8 * byte + bit has bit i set, of B of
// those with it clear.
void ModelCode(const u8* main, u32 main_bytes, u8* spare) {
  for (u32 j = 0; j < 8 && 256 * (j + 1) <= main_bytes; ++j) {
    u32 a = 0, b = 0;
    for (u32 t = 0; t < 2048; ++t) {
      if (!((main[256 * j + t / 8] >> (t % 8)) & 1)) continue;
      for (u32 i = 0; i < 11; ++i) ((t >> i) & 1 ? a : b) ^= 1u << i;
    }
    const u32 o = 8 + 16 * (j / 2) + 4 * (j % 2);
    spare[o] = static_cast<u8>(a);
    spare[o + 1] = static_cast<u8>(a >> 8);
    spare[o + 2] = static_cast<u8>(b);
    spare[o + 3] = static_cast<u8>(b >> 8);
  }
}

TEST(MtkQlm, PoolAndTableBlocks) {
  QlmRig r(2048, 2048, 64, 8, 20, 256);
  Bad bad;
  bad[0] = {100};
  bad[1] = {2047, 300, 2026};
  ASSERT_NE(r.Up(kQlm, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.Q().m_usRBAStartNo, 2026u);
  for (u32 b = 2020; b < 2048; ++b)
    EXPECT_EQ(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, b), b < 2026 || b >= 2046) << b;
  EXPECT_EQ(r.Map(100), (std::vector<u32>{2026, 100, 100, 100}));
  // A bad pool block is passed over and is its own replacement.
  EXPECT_EQ(r.Map(300)[1], 2027u);
  EXPECT_EQ(r.Map(2047), (std::vector<u32>{2047, 2046, 2047, 2047}));
  EXPECT_EQ(r.Map(2046), (std::vector<u32>{2046, 2045, 2046, 2046}));
  EXPECT_EQ(r.Map(2030)[0], BadBlockMgr::kNoBlock);  // a pool block has no translation
  // Page 0: the next pool block; page 3: the bit mask; page 4: the table.
  const Bytes p0 = r.Handed(2047, 0, 0), p3 = r.Handed(2047, 3, 0), p4 = r.Handed(2046, 4, 0);
  EXPECT_EQ(Bytes(p0.begin() + 12, p0.begin() + 14), (Bytes{0xEB, 0x07}));
  EXPECT_EQ(p3[12], 0xEF);
  for (u32 k = 0; k < 256; ++k)
    if (k != 12) {
      ASSERT_EQ(p3[k], 0xFF) << k;
    }
  EXPECT_EQ(Bytes(p4.begin(), p4.begin() + 4), (Bytes{0x64, 0x00, 0xFF, 0xFF}));
  const Bytes t1 = r.Handed(2047, 4, 1);
  EXPECT_EQ(Bytes(t1.begin(), t1.begin() + 4), (Bytes{0x2C, 0x01, 0xFF, 0xFF}));
  // The rest of a table page is the image's, with a fresh code.
  Bytes want = r.ImagePage(2047, 0);
  want[12] = 0xEB;
  want[13] = 0x07;
  ModelCode(want.data(), 2048, want.data() + 2048);
  EXPECT_EQ(p0, want);
  BadBlockMgr::DATA_MODE_E mode;
  EXPECT_EQ(r.Handed(2047, 1, 0, &mode), r.ImagePage(2047, 1));
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_COMMON);
  EXPECT_TRUE(r.Handed(2030, 0, 0).empty());
}

TEST(MtkQlm, TableLimits) {
  QlmRig r(2048, 2048, 64, 8, 20, 256);
  Bad bad;
  for (u32 k = 0; k < 11; ++k) {
    if (k < 10) bad[0].push_back(10 + k);
    bad[2].push_back(10 + k);
  }
  ASSERT_NE(r.Up(kQlm, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0x4);
  EXPECT_TRUE(r.host.EventLogContains("Bad block Table overflow : 11 bad blocks on DUT3 \n"));
  const Bytes t = r.Handed(2047, 4, 0);
  EXPECT_EQ(Bytes(t.begin() + 16, t.begin() + 20), (Bytes{18, 0, 19, 0}));
}

TEST(MtkQlm, RefusedSettings) {
  const struct {
    u32 blocks, bbt, mask, img;
    const char* text;
  } cases[] = {
      {2048, 20, 253, 2048, "Parameter out of range: Bit Mask Table Size "},
      {2048, 20, 2049, 2048, "Parameter out of range: Bit Mask Table Size "},
      {64, 62, 8, 64, "RBA area exceeds device size."},
      {64, 4, 8, 60, "RBA area is not at the end of the device"},
      // Sizes no table of this device can have are not taken from the host.
      {64, 0xFFFFFFFFu, 8, 64, "RBA area exceeds device size."},
      {2048, 20, 0xFFFFFFFFu, 2048, "Parameter out of range: Bit Mask Table Size "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QlmRig r(c.blocks, 2048, 64, 8, c.bbt, c.mask, c.img);
    ASSERT_NE(r.Up(kQlm, Bad{}), nullptr);
    EXPECT_LT(r.host.LiveAllocationBytes(), 1u << 20);
    EXPECT_TRUE(r.Raised(553, c.text));
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_TRUE(r.Handed(c.blocks - 1, 0, 0).empty());
  }
}

TEST(MtkQlm, CodeOnAWideBus) {
  // 1024 words of 16 bits: the page is exchanged to the bus order around the
  // change and its code, and back.
  QlmRig r(64, 2048, 64, 16, 4, 8);
  Bad bad;
  bad[0] = {5};
  ASSERT_NE(r.Up(kQlm, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  Bytes want = r.ImagePage(63, 0);
  const auto swap = [](Bytes& b) {
    for (size_t k = 0; k + 1 < b.size(); k += 2) std::swap(b[k], b[k + 1]);
  };
  swap(want);
  want[12] = 59;  // pool 58 .. 61: 58 went to block 5
  want[13] = 0;
  ModelCode(want.data(), 2048, want.data() + 2048);
  swap(want);
  EXPECT_EQ(r.Handed(63, 0, 0), want);
  // Random page content: the code matches the model chunk by chunk.
  std::mt19937 rng(7);
  Bytes page(2112);
  for (u8& b : page) b = static_cast<u8>(rng());
  Bytes mine = page, model = page;
  r.Q().UpdateECCLargeBlk(mine.data(), mine.data() + 2048);
  ModelCode(model.data(), 2048, model.data() + 2048);
  EXPECT_EQ(mine, model);
}

}  // namespace
