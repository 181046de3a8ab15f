// MLC page-skip schemes: which pages of logical block 0 reach the device,
// blank pages left out while programming only, and read-back of every page.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "Rig.h"

using namespace schemekit;
using namespace schemerig;
using AlgorithmTypes::DEV_OP_PROGRAM;
using AlgorithmTypes::DEV_OP_VERIFY;

namespace {

struct PageCase {
  u32 id;
  std::set<u32> empty_pages;  // of logical block 0; every other page is programmed
};

class FixedPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(FixedPages, ProgramVerifyAndRead) {
  const PageCase& c = GetParam();
  Rig r;
  r.PatternImage(3);
  // Block 0 is good everywhere; DUT 2 has block 1 bad, so its logical block 1 lies in 2.
  ASSERT_NE(r.Up(c.id, {{}, {}, {1}, {}}), nullptr);
  r.host.SetCurrentOp(DEV_OP_PROGRAM);
  r.drv.Program();
  for (int d = 0; d < 4; ++d) {
    for (u32 page = 0; page < 64; ++page) {
      const bool empty = c.empty_pages.count(page) > 0;
      EXPECT_EQ(r.drv.Device().IsProgrammed(d, 0, page), !empty) << "DUT" << d << " page " << page;
      if (!empty) {
        EXPECT_EQ(r.drv.Device().Page(d, 0, page), r.drv.ImagePage(0, page));
      }
    }
    const u32 blk1 = d == 2 ? 2 : 1;
    for (u32 page = 0; page < 64; ++page)
      EXPECT_EQ(r.drv.Device().Page(d, blk1, page), r.drv.ImagePage(1, page)) << "DUT" << d << " page " << page;
  }
  r.host.SetCurrentOp(DEV_OP_VERIFY);
  EXPECT_EQ(r.drv.Verify(), 0u);
  // Read-back takes every page to its image position, the empty ones included.
  const std::vector<u8> w = r.drv.Read(0, 1, 0, 0x00);
  const u32 raw = r.drv.Geo().RawPageBytes();
  for (u32 page : c.empty_pages) {
    EXPECT_EQ(w[page * raw], 0xFF) << "page " << page << " not read";
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, FixedPages,
                         ::testing::Values(PageCase{0x62, {2, 3, 4, 5}}, PageCase{0x8A, {4, 5, 6, 7, 8, 9}},
                                           PageCase{0xB0, {4, 5, 6, 7, 8, 9}}, PageCase{0xBA, {4, 5, 6, 7, 8, 9}}),
                         [](const ::testing::TestParamInfo<PageCase>& i) {
                           char name[16];
                           std::snprintf(name, sizeof name, "id_0x%X", static_cast<unsigned>(i.param.id));
                           return std::string(name);
                         });

// ---- blank pages ---------------------------------------------------------------

struct BlankCase {
  const char* name;
  u32 op;
  long touched;  // byte of page 3 changed from 0xFF (-1: none)
  bool given;    // whether PageDataGet hands the page out
};

class BlankPages : public ::testing::TestWithParam<BlankCase> {};

TEST_P(BlankPages, LeftOutOnlyWhileProgramming) {
  const BlankCase& c = GetParam();
  Rig r;
  const Geometry& g = r.drv.Geo();
  std::vector<u8> img(g.BlockBytes(), 0x5A);
  u8* page3 = img.data() + 3 * g.RawPageBytes();
  std::fill(page3, page3 + g.RawPageBytes(), 0xFF);
  if (c.touched >= 0) page3[c.touched] = 0x7F;
  r.host.SetImage(img);
  ASSERT_NE(r.Up(0x8B, {}), nullptr);
  r.host.SetCurrentOp(static_cast<AlgorithmTypes::DEV_OP_E>(c.op));
  ImagePageInfo info{};
  info.beg_data_p = img.data();
  info.end_data_p = img.data() + img.size() - 1;
  unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_PER_DUT;
  ConsoleClear();
  r.drv.Scheme()->PageDataGet(0, 3, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_COMMON);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(data[d], c.given ? page3 : nullptr);
  EXPECT_EQ(ConsoleText().find("Page Skip on Blk = 0, Page = 3") != std::string::npos, !c.given);
  // Other pages always come through.
  r.drv.Scheme()->PageDataGet(0, 2, mode, data, info);
  EXPECT_EQ(data[0], img.data() + 2 * g.RawPageBytes());
}

INSTANTIATE_TEST_SUITE_P(
    Scheme0x8B, BlankPages,
    ::testing::Values(BlankCase{"program_blank", DEV_OP_PROGRAM, -1, false},
                      BlankCase{"verify_blank", DEV_OP_VERIFY, -1, true},
                      BlankCase{"read_blank", AlgorithmTypes::DEV_OP_READ, -1, true},
                      BlankCase{"program_main_byte", DEV_OP_PROGRAM, 100, true},
                      BlankCase{"program_last_spare_byte", DEV_OP_PROGRAM, 4096 + 223, true}),
    [](const ::testing::TestParamInfo<BlankCase>& i) { return std::string(i.param.name); });

TEST(BlankPages, ProgramJobLeavesThemErasedAndVerifyPasses) {
  Rig r;
  const Geometry& g = r.drv.Geo();
  r.PatternImage(2);
  std::vector<u8> img = r.host.Image();
  for (u32 page : {0u, 63u}) {  // block 1, pages 0 and 63 blank
    u8* p = img.data() + (64 + page) * static_cast<size_t>(g.RawPageBytes());
    std::fill(p, p + g.RawPageBytes(), 0xFF);
  }
  r.host.SetImage(img);
  ASSERT_NE(r.Up(0x8B, {{}, {}, {}, {1}}), nullptr);
  r.host.SetCurrentOp(DEV_OP_PROGRAM);
  r.drv.Program();
  for (int d = 0; d < 4; ++d) {
    const u32 blk1 = d == 3 ? 2 : 1;
    EXPECT_FALSE(r.drv.Device().IsProgrammed(d, blk1, 0));
    EXPECT_FALSE(r.drv.Device().IsProgrammed(d, blk1, 63));
    EXPECT_EQ(r.drv.Device().Page(d, blk1, 1), r.drv.ImagePage(1, 1));
  }
  r.host.SetCurrentOp(DEV_OP_VERIFY);
  EXPECT_EQ(r.drv.Verify(), 0u);
}

}  // namespace
