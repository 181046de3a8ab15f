// Whole jobs of the XSR members and the QLM training scheme on the simulated
// programmer: the ADI boot area skipped per socket, data at the replacements,
// and the QLM table pages read back per socket.
#include <gtest/gtest.h>

#include <string>

#include "OpsFixture.h"

namespace {

using namespace opstest;
using Bytes = std::vector<u8>;

class XsrOnBoard : public OpsTest, public ::testing::WithParamInterface<Path> {
 protected:
  void Xsr(u32 boot) {
    Set("RBA area: Start block", 1984);
    Set("RBA area: Number of blocks", 64);
    Set("UBA area: Start block", 0);
    Set("Unlocked area: Start block", 13);
    Set("BootCode SizeBlock", boot);
    Set("Partition Table Format start size", 0);
    for (u32 n = 1; n <= 31; ++n)
      for (const char* f : {" ID", " Attribute", " Start", " Length"}) Set("Partition " + std::to_string(n) + f, n);
  }
  Bytes First(u32 logical) const {
    const Bytes image = ImageBlock(logical);
    return Bytes(image.begin(), image.begin() + kRaw);
  }
};

TEST_P(XsrOnBoard, AdiBootAreaAndReplacements) {
  Xsr(4);
  simhw::BoardConfig cfg = BoardFor(GetParam());
  cfg.dut[0].faults.factory_bad_blocks = {1, 3};      // boot area
  cfg.dut[1].faults.factory_bad_blocks = {9};         // locked area
  cfg.dut[2].faults.factory_bad_blocks = {15, 1984};  // unlocked area, RBA start
  cfg.dut[3].faults.factory_bad_blocks = {2, 4, 5, 6, 7};  // more than the boot area can spare
  Start(GetParam(), 0xAC, MakeImage(16, 0xAC), cfg);
  ASSERT_EQ(Host().ActiveDutMask(), 0x7);
  EXPECT_TRUE(Logged("There are too many bad blocks in BootLoader Area on the device need:2 blocks of padding on DUT1 \n"));
  ASSERT_EQ(ProgramAll(0, 16), 0u);
  EXPECT_EQ(VerifyAll(0, 16), 0u);
  for (int d = 0; d < 3; ++d) {
    SCOPED_TRACE(d);
    for (u32 logical : {0u, 2u, 3u, 9u, 15u}) {
      u32 phys = logical;
      if (d == 0 && logical == 2) phys = 4;
      if (d == 0 && logical == 3) phys = 5;
      if (d == 1 && logical == 9) phys = 2045;   // below LPCBs 2047 and 2046
      if (d == 2 && logical == 15) phys = 1989;  // past four RBA blocks from 1985
      EXPECT_EQ(DevPage(d, phys, 0), First(logical)) << logical;
    }
    // Boot blocks 4 to 7 of the image are not programmed.
    EXPECT_EQ(DevPage(d, d == 0 ? 6 : 7, 0), Bytes(kRaw, 0xFF));
  }
}

TEST_P(XsrOnBoard, Gbbm2XsrReplacements) {
  Xsr(0);
  simhw::BoardConfig cfg = BoardFor(GetParam());
  cfg.dut[1].faults.factory_bad_blocks = {2};
  cfg.dut[2].faults.factory_bad_blocks = {15, 1984};
  Start(GetParam(), 0x106, MakeImage(16, 0x106), cfg);
  ASSERT_EQ(Host().ActiveDutMask(), 0xF);
  EXPECT_EQ(eng->Scheme()->NumBlocksProgGet(), 1987u);
  ASSERT_EQ(ProgramAll(0, 16), 0u);
  EXPECT_EQ(VerifyAll(0, 16), 0u);
  EXPECT_EQ(DevPage(1, 2046, 0), First(2));
  EXPECT_EQ(DevPage(2, 1987, 0), First(15));
  EXPECT_EQ(DevPage(0, 15, 0), First(15));
}

TEST_P(XsrOnBoard, QlmTablesPerSocket) {
  Set("Bad Block Table Size", 20);
  Set("Bit Mask Table Size", 256);
  simhw::BoardConfig cfg = BoardFor(GetParam());
  cfg.dut[0].faults.factory_bad_blocks = {10};
  cfg.dut[1].faults.factory_bad_blocks = {2026, 2047};  // the pool's first block, the device top
  cfg.dut[2].faults.factory_bad_blocks = {3, 12};
  Start(GetParam(), 0x94, MakeImage(16, 0x94), cfg);
  ASSERT_EQ(Host().ActiveDutMask(), 0xF);
  ASSERT_EQ(ProgramAll(0, 16), 0u);
  ASSERT_EQ(ProgramAll(2046, 2), 0u);
  EXPECT_EQ(VerifyAll(0, 16), 0u);
  EXPECT_EQ(DevPage(0, 2026, 0), First(10));
  EXPECT_EQ(DevPage(2, 2026, 0), First(3));
  EXPECT_EQ(DevPage(2, 2027, 0), First(12));
  const struct {
    int dut;
    u32 table_blk;
    u16 next;
    Bytes list;
  } want[] = {
      {0, 2047, 2027, {10, 0}}, {1, 2046, 2026, {}}, {2, 2047, 2028, {3, 0, 12, 0}}, {3, 2047, 2026, {}},
  };
  for (const auto& w : want) {
    SCOPED_TRACE(w.dut);
    for (u32 blk : {w.table_blk, w.table_blk - 1}) {
      const Bytes p0 = DevPage(w.dut, blk, 0);
      EXPECT_EQ(Bytes(p0.begin() + 12, p0.begin() + 14), (Bytes{static_cast<u8>(w.next), static_cast<u8>(w.next >> 8)}));
      const Bytes p4 = DevPage(w.dut, blk, 4);
      Bytes list = w.list;
      list.resize(20, 0xFF);
      EXPECT_EQ(Bytes(p4.begin(), p4.begin() + 20), list);
      const Bytes p3 = DevPage(w.dut, blk, 3);
      Bytes mask(256, 0xFF);
      for (size_t k = 0; k < w.list.size(); k += 2) mask[w.list[k] / 8] &= static_cast<u8>(~(1u << (w.list[k] % 8)));
      EXPECT_EQ(Bytes(p3.begin(), p3.begin() + 256), mask);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, XsrOnBoard, ::testing::Values(Path::Std, Path::Seq),
                         [](const ::testing::TestParamInfo<Path>& i) { return std::string(PathName(i.param)); });

}  // namespace
