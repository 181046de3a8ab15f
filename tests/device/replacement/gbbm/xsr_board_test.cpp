// Whole jobs of the QLM training scheme on the simulated programmer: data at
// the replacements and the table pages read back per socket. (The XSR members
// are refused on this device: board_test.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "OpsFixture.h"

namespace {

using namespace opstest;
using Bytes = std::vector<u8>;

class XsrOnBoard : public OpsTest, public ::testing::WithParamInterface<Path> {
 protected:
  Bytes First(u32 logical) const {
    const Bytes image = ImageBlock(logical);
    return Bytes(image.begin(), image.begin() + kRaw);
  }
};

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
