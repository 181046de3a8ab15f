// The default page lookup into the host's image window.
#include <gtest/gtest.h>

#include <ostream>

#include "SchemeKit.h"

using namespace schemekit;

namespace {

class PageData : public ::testing::Test {
 protected:
  PageData() : drv(host, Geometry::SmallPage()) {
    s = drv.Construct(0x1);
    drv.Initialize();
    window.assign(2 * Geometry::SmallPage().BlockBytes(), 0);
    for (size_t i = 0; i < window.size(); ++i) window[i] = static_cast<u8>(i * 7);
    info = ImagePageInfo{};
    info.beg_data_p = window.data();
    info.end_data_p = window.data() + window.size() - 1;
    info.beg_offset = 3 * Geometry::SmallPage().BlockBytes();  // blocks 3 and 4
    info.first_sector = 3;
    info.num_sectors = 2;
  }
  unsigned char* Get(u32 blk, u32 page, BadBlockMgr::DATA_MODE_E* mode_out = nullptr) {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_PER_DUT;
    unsigned char* data[4] = {window.data(), window.data(), window.data(), window.data()};
    s->PageDataGet(blk, page, mode, data, info);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(data[i], data[0]);
    if (mode_out) *mode_out = mode;
    return data[0];
  }
  KitHost host;
  SchemeDriver drv;
  BadBlockMgr* s = nullptr;
  std::vector<u8> window;
  ImagePageInfo info;
};

TEST_F(PageData, PageInsideTheWindowIsCommonData) {
  BadBlockMgr::DATA_MODE_E mode;
  EXPECT_EQ(Get(4, 63, &mode), window.data() + window.size() - 2112);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_COMMON);
  EXPECT_EQ(Get(3, 1), window.data() + 2112);
  EXPECT_TRUE(host.Errors().empty());
  unsigned char* read = nullptr;
  s->PageDataGetRead(3, 2, read, info);
  EXPECT_EQ(read, window.data() + 2 * 2112);
}

struct FaultCase {
  const char* name;
  u32 blk;
  u32 page;
  size_t errors;
};
std::ostream& operator<<(std::ostream& o, const FaultCase& c) { return o << c.name; }


class PageDataFault : public PageData, public ::testing::WithParamInterface<FaultCase> {};

// After error 40 no pointer is handed out, so nothing outside the window is programmed.
TEST_P(PageDataFault, ErrorGivesNoData) {
  EXPECT_EQ(Get(GetParam().blk, GetParam().page), nullptr);
  const auto errors = host.ErrorsWith(40);
  ASSERT_EQ(errors.size(), GetParam().errors);
  EXPECT_FALSE(errors[0].has_text);
  EXPECT_EQ(errors[0].file, "..\\BadBlockMgr");
  unsigned char* read = window.data();
  s->PageDataGetRead(GetParam().blk, GetParam().page, read, info);
  EXPECT_EQ(read, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageDataFault,
    ::testing::Values(FaultCase{"page_past_block", 3, 64, 1}, FaultCase{"before_window", 2, 63, 1},
                      FaultCase{"after_window", 5, 0, 1}, FaultCase{"past_image", 2048, 0, 2},
                      FaultCase{"past_block_counts", 2010, 0, 2}),
    [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

TEST_F(PageData, ShortWindowCutsTheLastPage) {
  info.end_data_p = window.data() + window.size() - 2;
  EXPECT_EQ(Get(4, 63), nullptr);
  EXPECT_NE(Get(4, 62), nullptr);
}

TEST_F(PageData, WordsPerPageIncludeTheSpareAfterInitialize) {
  KitHost h2;
  SchemeDriver d2(h2, Geometry::MT29C4G48());
  BadBlockMgr* fresh = d2.Construct(0x0);
  EXPECT_EQ(fresh->NumWordsProgPerPageGet(0, 0), 4096u);
  d2.Initialize();
  EXPECT_EQ(fresh->NumWordsProgPerPageGet(0, 0), 4320u);
  EXPECT_EQ(fresh->NumWordsReadPerPageGet(0, 0), 4320u);
}

TEST(PageGeometry, SixteenBitBusSizes) {
  KitHost host;
  Geometry g{1024, 64, 2048, 64, 16, 1024, 20};
  SchemeDriver drv(host, g);
  BadBlockMgr* s = drv.Construct(0x1);
  EXPECT_EQ(s->m_page_size, 1024u);
  EXPECT_EQ(s->m_mainarea_sz_bytes, 2048u);
  EXPECT_EQ(s->m_spare_sz_bytes, 64u);
  EXPECT_EQ(s->m_page_sz_bytes, 2112u);
  EXPECT_EQ(s->m_rawpage_sz_bytes, 2112u);
  EXPECT_EQ(s->m_page_sz, 1056u);
  EXPECT_EQ(s->m_dev_word_size, 2u);
  drv.Initialize();
  EXPECT_EQ(s->m_bad_blk_list_len, 21u);
}

}  // namespace
