// Spare-area codes written by the scheme: the storage layer's 256-byte codes
// in block 0 and the update areas' BCH chunks.
#include <gtest/gtest.h>

#include <cstring>

#include "Pages.h"

using namespace schemekit;
using namespace genpages;

namespace {

constexpr u32 kStorageLayer = 0x136;
constexpr u32 kUpdateAreas = 0x10D;

// ---- storage layer ----

// An image of one block: page 0 all 0xFF, page 1 "abc" and zeros in unit 0
// and 0xFF elsewhere, page 2 patterned.
Bytes StorageImage(const Geometry& g) {
  Bytes img(g.BlockBytes(), 0xFF);
  u8* p1 = img.data() + g.RawPageBytes();
  std::memset(p1, 0, 256);
  std::memcpy(p1, "abc", 3);
  u8* p2 = img.data() + 2 * g.RawPageBytes();
  for (u32 i = 0; i < g.RawPageBytes(); ++i) p2[i] = static_cast<u8>(i * 7 + 3);
  return img;
}

TEST(StorageLayerCode, Block0PagesCarryTheCodes) {
  Geometry g = Geometry::SmallPage();
  g.img_blocks = 2;
  Rig r(g);
  Bytes img = StorageImage(g);
  img.resize(2 * g.BlockBytes(), 0x3C);
  r.host.SetImage(img);
  ASSERT_NE(r.Up(kStorageLayer, {}), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  // An all-0xFF page comes back unchanged.
  EXPECT_EQ(r.drv.Device().Page(0, 0, 0), Bytes(2112, 0xFF));
  // Unit 0 = "abc" + zeros: code 0xC0FFFC, hi FF lo FC top C3, at spare 12, 14, 15.
  const Bytes p1 = r.drv.Device().Page(1, 0, 1);
  const Bytes want_main = r.drv.ImagePage(0, 1);
  EXPECT_EQ(Slice(p1, 0, 2048), Slice(want_main, 0, 2048));
  EXPECT_EQ(p1[2048 + 12], 0xFF);
  EXPECT_EQ(p1[2048 + 14], 0xC3);
  EXPECT_EQ(p1[2048 + 15], 0xFC);
  EXPECT_EQ(p1[2048 + 13], want_main[2048 + 12]);  // the image's own spare byte, moved
  // Units 1..7 of that page are all 0xFF: their codes keep every byte 0xFF.
  for (u32 k = 0; k < 64; ++k) {
    if (k >= 12 && k <= 15) continue;
    EXPECT_EQ(p1[2048 + k], 0xFF) << "spare " << k;
  }
  // The layout table: pair j = units 2j, 2j + 1 in spare 16j + 8 .. 16j + 15.
  const Bytes p2 = r.drv.Device().Page(0, 0, 2);
  const Bytes src = r.drv.ImagePage(0, 2);
  for (u32 j = 0; j < 4; ++j) {
    SCOPED_TRACE(j);
    const u8* s = p2.data() + 2048 + 16 * j;
    EXPECT_EQ(s[10], src[2048 + 16 * j + 11]);
    EXPECT_EQ(s[13], src[2048 + 16 * j + 12]);
    EXPECT_EQ(s[11] & 0x03, 0x03);
    EXPECT_EQ(s[14] & 0x03, 0x03);
  }
  // Blocks 1 on are the image's, with on-chip error correction.
  EXPECT_EQ(r.drv.Device().Page(0, 1, 0), r.drv.ImagePage(1, 0));
  EXPECT_EQ(r.drv.Scheme()->QueryExpOnChipECCState(0), 0);
  EXPECT_EQ(r.drv.Scheme()->QueryExpOnChipECCState(1), 0xF);
  EXPECT_EQ(r.drv.Scheme()->QueryExpOnChipECCState(2000), 0xF);
}

TEST(StorageLayerCode, RefusedOnOtherMainAreas) {
  Rig r;  // 4096-byte main area
  r.PatternImage(1);
  int notify = 0;
  ASSERT_NE(r.Up(kStorageLayer, {}, &notify), nullptr);
  EXPECT_TRUE(ErrorText(r, 553, "Current only support 2048 bytes devices."));
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_EQ(notify, 1);
  EXPECT_TRUE(r.host.EventLogContains("Current only support 2048 bytes devices."));
  EXPECT_EQ(r.drv.Program(), 0u);
}

// ---- update areas ----

constexpr u32 kW = 4096;  // main-area words per page (8-bit bus)
constexpr u32 kNo = 0xFFFFFFFFu;

std::vector<std::string> Areas(u32 start, u32 size) {
  std::vector<std::string> s;
  for (int n = 1; n <= 8; ++n) {
    const std::string p = "VRL Partition " + std::to_string(n) + " ";
    s.push_back(p + "Start=" + std::to_string(n == 1 ? start : kNo));
    s.push_back(p + "Size=" + std::to_string(n == 1 ? size : 0));
  }
  return s;
}

struct AreaCase {
  const char* name;
  u32 start;
  u32 size;
  std::vector<std::pair<u32, u32>> coded;  // (block, page) that receive codes
};

class UpdateArea : public ::testing::TestWithParam<AreaCase> {};

// Pages 0..2 of block 0 and 61..63 of block 0 and 0..1 of block 1 are checked.
TEST_P(UpdateArea, PagesThatReceiveCodes) {
  const AreaCase& c = GetParam();
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 2;
  Rig r(g);
  r.PatternImage(2);
  r.Settings(Areas(c.start, c.size));
  ASSERT_NE(r.Up(kUpdateAreas, {}), nullptr);
  EXPECT_TRUE(r.host.ErrorsWith(553).empty());
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  for (u32 blk = 0; blk < 2; ++blk)
    for (u32 page = 0; page < 64; ++page) {
      bool coded = false;
      for (const auto& k : c.coded) coded |= k.first == blk && k.second == page;
      const bool same = r.drv.Device().Page(0, blk, page) == r.drv.ImagePage(blk, page);
      EXPECT_EQ(same, !coded) << "block " << blk << " page " << page;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateArea,
    ::testing::Values(AreaCase{"Unused", kNo, kW, {}},
                      AreaCase{"LargerThanAPage", 3 * kW, kW + 1, {}},
                      AreaCase{"OnePageOfWords", 3 * kW, kW, {{0, 3}, {0, 4}}},
                      AreaCase{"OneWordLess", 3 * kW, kW - 1, {{0, 3}}},
                      AreaCase{"AcrossABlock", 63 * kW + 10, kW, {{0, 63}, {1, 0}}}),
    [](const ::testing::TestParamInfo<AreaCase>& i) { return std::string(i.param.name); });

TEST(UpdateAreaCode, ChunksOnTheDevice) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 1;
  Rig r(g);
  // Page 0: chunk 0 zeros, chunk 1 0xFF, the rest patterned; page 1 blank.
  Bytes img(g.BlockBytes(), 0xFF);
  for (u32 i = 0; i < g.RawPageBytes(); ++i) img[i] = static_cast<u8>(i * 5 + 1);
  std::memset(img.data(), 0, 1024);
  std::memset(img.data() + 1056, 0xFF, 1024);
  r.host.SetImage(img);
  r.Settings(Areas(0, kW));  // pages 0 and 1
  ASSERT_NE(r.Up(kUpdateAreas, {}), nullptr);
  r.drv.Program();
  const Bytes p = r.drv.Device().Page(2, 0, 0);
  EXPECT_EQ(Slice(p, 0, 1024), Bytes(1024, 0));
  EXPECT_EQ(Slice(p, 1024, 32), Hex("FF FF FF FF FF FF FF FF FF 14 9E 3E 5C 77 4E 20 95 0B FC D4 21 62 D5 C6 31 A2 "
                                    "22 D1 F4 58 FF FF"));
  EXPECT_EQ(Slice(p, 1056 + 1024, 32), Hex("FF FF FF FF FF FF FF FF FF E5 70 D0 61 CE 39 8E 4F 90 F2 65 1C 92 78 "
                                           "B1 42 B3 54 9C B3 4B FF FF"));
  // Data bytes of every chunk and the page's last 96 bytes are the image's.
  for (u32 c = 0; c < 4; ++c) EXPECT_EQ(Slice(p, 1056 * c, 1024), Slice(img, 1056 * c, 1024));
  EXPECT_EQ(Slice(p, 4224, 96), Slice(img, 4224, 96));
  // A blank page in the area stays blank.
  EXPECT_EQ(r.drv.Device().Page(2, 0, 1), Bytes(4320, 0xFF));
}

// Test-side GF(2^14) with x^14 + x^10 + x^6 + x + 1.
struct Gf14 {
  std::vector<u32> exp, log;
  Gf14() : exp(2 * 16383), log(16384) {
    u32 v = 1;
    for (u32 i = 0; i < 16383; ++i) {
      exp[i] = exp[i + 16383] = v;
      log[v] = i;
      v <<= 1;
      if (v & 0x4000) v ^= 0x4443;
    }
  }
};

TEST(UpdateAreaCode, StoredChunkIsACodeword) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = 1;
  Rig r(g);
  r.PatternImage(1);
  r.Settings(Areas(5 * kW, 0));  // page 5 alone
  ASSERT_NE(r.Up(kUpdateAreas, {}), nullptr);
  r.drv.Program();
  const Bytes p = r.drv.Device().Page(1, 0, 5);
  static const Gf14 f;
  for (u32 c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    const u8* chunk = p.data() + 1056 * c;
    // Coefficients from the highest power down: 1033 message bytes least
    // significant bit first, then the 168 parity bits as stored.
    std::vector<u8> bits;
    for (u32 n = 0; n < 1033; ++n)
      for (int b = 0; b < 8; ++b) bits.push_back((chunk[n] >> b) & 1);
    for (u32 j = 0; j < 21; ++j)
      for (int b = 0; b < 8; ++b) bits.push_back((chunk[1033 + j] >> b) & 1);  // x^(8(20-j)+7) .. x^(8(20-j))
    ASSERT_EQ(bits.size(), 8432u);
    for (u32 root = 1; root <= 23; root += 2) {
      u32 s = 0;
      for (size_t k = 0; k < bits.size(); ++k)
        if (bits[k]) s ^= f.exp[(static_cast<u64>(root) * (bits.size() - 1 - k)) % 16383];
      ASSERT_EQ(s, 0u) << "alpha^" << root;
    }
  }
}

TEST(UpdateAreaCode, ChunksThatDoNotFitThePageAreRefused) {
  Geometry g = Geometry::MT29C4G48();
  g.spare_bytes = 64;  // four chunks need 4224 bytes, the page has 4160
  Rig r(g);
  r.Settings(Areas(kNo, 0));
  int notify = 0;
  ASSERT_NE(r.Up(kUpdateAreas, {}, &notify), nullptr);
  EXPECT_FALSE(r.host.ErrorsWith(553).empty());
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_EQ(notify, 1);
}

TEST(UpdateAreaCode, MissingAreaSettingsAreReported) {
  Rig r;
  int notify = 0;
  ASSERT_NE(r.Up(kUpdateAreas, {}, &notify), nullptr);
  EXPECT_TRUE(ErrorText(r, 553, "Missing parameter: VRL Partition 1 Start"));
  EXPECT_TRUE(ErrorText(r, 553, "Missing parameter: VRL Partition 8 Size"));
  // Without its areas the scheme cannot place the image: every socket fails
  // with the first missing setting.
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.host.EventLogContains("Missing parameter: VRL Partition 1 Start"));
}

}  // namespace
