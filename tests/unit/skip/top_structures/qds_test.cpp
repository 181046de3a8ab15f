// Skip scheme with the top-of-device area and patched parameter pages.
#include <gtest/gtest.h>

#include "Bench.h"
#include "bbm/skip/BBMgr_Skip_QDS.h"
#include "bbm/skip/make_ecc_256word.h"

using namespace schemekit;
using namespace top_structures;

namespace {

Geometry WithImage(u32 img_blocks) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = img_blocks;
  return g;
}

struct PlaceCase {
  const char* name;
  Bad bad;
  std::vector<std::pair<u32, std::vector<u32>>> maps;
};

class QdsPlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(QdsPlacement, TopBlocksGoTopDown) {
  const PlaceCase& c = GetParam();
  Bench b(WithImage(2000));
  ASSERT_NE(b.Up(0x54, c.bad), nullptr);
  EXPECT_EQ(b.drv.Scheme()->NumBlocksProgGet(), 2000u);
  EXPECT_EQ(b.drv.Scheme()->NumBlocksReadGet(), 1996u);
  for (const auto& m : c.maps) EXPECT_EQ(b.Map(m.first), m.second) << "logical " << m.first;
}

INSTANTIATE_TEST_SUITE_P(
    N2000, QdsPlacement,
    ::testing::Values(
        PlaceCase{"no_bad_blocks",
                  {},
                  {{0, {0, 0, 0, 0}}, {1995, {1995, 1995, 1995, 1995}}, {1996, {2044, 2044, 2044, 2044}},
                   {1999, {2047, 2047, 2047, 2047}}}},
        PlaceCase{"bad_2047_on_dut1",
                  {{}, {2047}, {}, {}},
                  {{1999, {2047, 2046, 2047, 2047}}, {1998, {2046, 2045, 2046, 2046}},
                   {1997, {2045, 2044, 2045, 2045}}, {1996, {2044, 2043, 2044, 2044}}}},
        PlaceCase{"skip_below_and_top_down_above",
                  {{3, 2040, 2046}, {}, {}, {}},
                  {{2, {2, 2, 2, 2}}, {3, {4, 3, 3, 3}}, {1999, {2047, 2047, 2047, 2047}},
                   {1998, {2045, 2046, 2046, 2046}}, {1996, {2043, 2044, 2044, 2044}}}}),
    [](const ::testing::TestParamInfo<PlaceCase>& i) { return std::string(i.param.name); });

TEST(Qds, ShortImageTakesNoNegativeTop) {
  Bench b(WithImage(3));
  ASSERT_NE(b.Up(0x54, {}), nullptr);
  EXPECT_EQ(b.drv.Scheme()->NumBlocksReadGet(), 0u);
  EXPECT_EQ(b.Map(0), (std::vector<u32>{2045, 2045, 2045, 2045}));
  EXPECT_EQ(b.Map(2), (std::vector<u32>{2047, 2047, 2047, 2047}));
}

// Pointers P0..P15 at 104 + 48j (from j = 9 on 16 bytes further).
u32 PtrAt(u32 j) { return 104 + 48 * j + (j >= 9 ? 16 : 0); }

struct PatchCase {
  const char* name;
  std::vector<u32> bad;
  u32 b52, b52_after;
  std::vector<u32> ptrs, after;
};

class QdsParameterPage : public ::testing::TestWithParam<PatchCase> {};

TEST_P(QdsParameterPage, PatchedPerSocket) {
  const PatchCase& c = GetParam();
  Bench b(WithImage(8));
  b.PatternImage(8);
  for (u32 blk = 4; blk < 8; ++blk) {
    bo::PutLE32(b.At(blk, 0, 52), c.b52);
    for (u32 j = 0; j < 16; ++j) bo::PutLE32(b.At(blk, 0, PtrAt(j)), c.ptrs[j]);
  }
  ASSERT_NE(b.Up(0x54, {c.bad, {}, {}, {}}), nullptr);
  b.drv.Program();
  EXPECT_EQ(b.drv.Verify(), 0u);
  for (int d : {0, 1}) {
    SCOPED_TRACE(d);
    const u32 phys = b.Map(7)[d];
    const std::vector<u8> got = b.DevicePage(d, phys, 0);
    const std::vector<u8> img = b.ImagePage(7, 0);
    EXPECT_EQ(bo::GetLE32(&got[52]), d == 0 ? c.b52_after : c.b52);
    EXPECT_EQ(bo::GetLE32(&got[68]), d == 0 ? c.bad.size() : 0u);
    for (u32 j = 0; j < 16; ++j) EXPECT_EQ(bo::GetLE32(&got[PtrAt(j)]), d == 0 ? c.after[j] : c.ptrs[j]) << "P" << j;
    for (u32 u = 0; u < 4; ++u) {
      u8 code[3];
      make_ecc_256word_store(&got[528 * u], code);
      EXPECT_EQ(std::vector<u8>(&got[528 * u + 518], &got[528 * u + 521]), std::vector<u8>(code, code + 3)) << u;
    }
    // Everything else is the image's.
    for (u32 k = 0; k < got.size(); ++k) {
      const bool patched = k == 52 || k == 68 || (k % 528 >= 518 && k % 528 < 521 && k < 2112);
      bool ptr = false;
      for (u32 j = 0; j < 16; ++j) ptr |= k >= PtrAt(j) && k < PtrAt(j) + 4;
      if ((k >= 52 && k < 56) || (k >= 68 && k < 72) || ptr || patched) continue;
      ASSERT_EQ(got[k], img[k]) << "byte " << k;
    }
    // Other pages of the top blocks come from the image unchanged.
    EXPECT_EQ(b.DevicePage(d, phys, 1), b.ImagePage(7, 1));
  }
}

std::vector<u32> Ptrs(std::vector<u32> head, u32 p15) {
  head.resize(15, 0);
  head.push_back(p15);
  return head;
}

INSTANTIATE_TEST_SUITE_P(
    Pointers, QdsParameterPage,
    ::testing::Values(
        // c = 3: P0..P2 move past bad block 15, P3 onwards stay; P15 only moves down.
        PatchCase{"first_descent_at_3", {15}, 15, 16, Ptrs({10, 20, 30, 5, 40}, 2000), Ptrs({10, 21, 31, 5, 40}, 2000)},
        PatchCase{"p15_below_top_bad_blocks", {2046, 2047}, 100, 100, Ptrs({1, 2}, 2047), Ptrs({1, 2}, 2045)},
        PatchCase{"increasing_to_p14",
                  {3, 5},
                  2,
                  2,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
                  {1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 15, 16}}),
    [](const ::testing::TestParamInfo<PatchCase>& i) { return std::string(i.param.name); });

TEST(Qds, MarkListJudgesBytesZeroAnd53) {
  Bench b(WithImage(8));
  b.PatternImage(8);
  BadBlockMgr* s = b.Up(0x54, {});
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->HasSpecialBBmark());
  const u16* list = s->GetSpecialBBmark();
  for (u32 k = 0; k < BBMgr_Skip_QDS::kMarkEntries; ++k) {
    const u16 want = (k == 0 || k == 53) ? SPECIAL_BBMARK_LOW_GOOD : k == 54 ? SPECIAL_BBMARK_END : SPECIAL_BBMARK_SKIP;
    EXPECT_EQ(list[k], want) << k;
  }
}

TEST(Qds, WideBusHasNoMarkList) {
  Geometry g = WithImage(8);
  g.bus_bits = 16;
  Bench b(g);
  b.PatternImage(8);
  BadBlockMgr* s = b.Up(0x54, {});
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->HasSpecialBBmark());
  EXPECT_EQ(b.host.ErrorTexts(553), std::vector<std::string>{"device data width specified niether 16 nor 8!?"});
}

TEST(Qds, AllocationFailureRefuses) {
  Bench b(WithImage(8));
  b.PatternImage(8);
  b.host.FailAllocationAfter(2);  // the list and one page buffer
  int notify = 0;
  ASSERT_NE(b.Up(0x54, {}, &notify), nullptr);
  EXPECT_EQ(b.host.ErrorTexts(553), std::vector<std::string>(3, "Allocation of QDS Failed."));
  EXPECT_EQ(b.Failed(), 0xF);
  EXPECT_EQ(notify, 1);
}

}  // namespace
