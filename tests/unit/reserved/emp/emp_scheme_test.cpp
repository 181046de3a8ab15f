// The EMP scheme on the kit: skipping, the two blocks that must be good, the
// fixed mark list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rig.h"

using schemerig::Bad;
using schemerig::Rig;

namespace {

constexpr u32 kEmp = 0x92;

// Skipping is per DUT: with 5 and 6 bad, DUT 1 puts logical 5 at 7 and logical 6 at 8, while the
// other three keep their numbers.
TEST(EmpScheme, SkipsBadBlocksAndKeepsTheTopOut) {
  Rig r;
  r.PatternImage(12);
  Bad bad;
  bad[1] = {5, 6};
  ASSERT_NE(r.Up(kEmp, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.Map(4), (std::vector<u32>{4, 4, 4, 4}));
  EXPECT_EQ(r.Map(5), (std::vector<u32>{5, 7, 5, 5}));
  EXPECT_EQ(r.Map(6), (std::vector<u32>{6, 8, 6, 6}));
  r.drv.Program(0, 12);
  EXPECT_EQ(r.drv.Device().Page(1, 7, 0), r.drv.ImagePage(5, 0));
  EXPECT_EQ(r.drv.Device().Page(1, 8, 3), r.drv.ImagePage(6, 3));
  EXPECT_EQ(r.drv.Device().Page(1, 4, 0), r.drv.ImagePage(4, 0));
  // The top 40 blocks of the device are not offered for programming.
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 2048u - 40u);
}

TEST(EmpScheme, RunningOffTheDeviceRaises40) {
  Rig r;
  r.PatternImage(2);
  ASSERT_NE(r.Up(kEmp, Bad{}), nullptr);
  // More listed blocks than the limit below the block asked for.
  r.drv.Scheme()->m_bad_blk_table[2][0].bad_blk = 2047;
  r.drv.Scheme()->m_bad_blk_cnt[2] = 1;
  // Drops what power-up recorded, so that the single error 40 below can come only from Map().
  r.host.ClearRecords();
  // Skipping the last block leads to 2048, one past the end of the device.
  EXPECT_EQ(r.Map(2047)[2], 2048u);
  ASSERT_EQ(r.host.ErrorsWith(40).size(), 1u);
  EXPECT_EQ(r.host.ErrorsWith(40)[0].file, "..\\BBMgr_EMP_SDKR2A");
}

struct BootCase {
  u32 blk;
  std::vector<std::string> lines;  // the socket's failure lines, in order
};

// A bad block 0 is reported twice, first by a general line and then by the scheme; a bad block 1
// only by the scheme. Skt2 counts from zero and DUT3 from one: both are index 2, mask 0x4.
TEST(EmpScheme, BlocksZeroAndOneMustBeGood) {
  const BootCase cases[] = {
      {1, {"\tIFBS block of DUT3\tis bad\n"}},
      {0, {"Block 0 is bad on Skt2", "\tMBBS block of DUT3\tis bad\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blk);
    Rig r;
    r.PatternImage(4);
    Bad bad;
    bad[2] = {c.blk};
    ASSERT_NE(r.Up(kEmp, bad), nullptr);
    EXPECT_EQ(r.Failed(), 0x4);
    const auto& fails = r.host.SocketFails();
    // ASSERT rather than EXPECT, because the loop uses the same index on c.lines.
    ASSERT_EQ(fails.size(), c.lines.size());
    for (size_t k = 0; k < fails.size(); ++k) {
      EXPECT_EQ(fails[k].dut_mask, 0x4);
      EXPECT_EQ(fails[k].op, 6);
      EXPECT_EQ(fails[k].text, c.lines[k]);
    }
    EXPECT_EQ(fails.back().data, 0);  // the scheme's own report
  }
}

TEST(EmpScheme, MarkListOnBothBuses) {
  const std::vector<u16> want = {3, 3, 0, 0, 0, 3, 15};
  for (u32 bits : {8u, 16u}) {
    SCOPED_TRACE(bits);
    schemekit::Geometry g = schemekit::Geometry::SmallPage();
    g.bus_bits = bits;
    g.main_bytes = 2048;
    Rig r(g);
    r.PatternImage(2);
    BadBlockMgr* s = r.Up(kEmp, Bad{});
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->HasSpecialBBmark());
    const u16* list = s->GetSpecialBBmark();
    ASSERT_NE(list, nullptr);
    // The pointer carries no length, so the array must hold at least seven values.
    EXPECT_EQ(std::vector<u16>(list, list + 7), want);
  }
}

}  // namespace
