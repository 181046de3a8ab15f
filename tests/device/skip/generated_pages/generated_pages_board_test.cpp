// Generated pages as the engine programs them on the simulated board, on the
// standard and the sequencer path: the table block of Mode4 and Mode5, the
// coded system block, and the storage layer's refusal on this device.
#include <gtest/gtest.h>

#include <string>

#include "OpsFixture.h"

namespace {

using namespace opstest;
using Bytes = std::vector<u8>;

Bytes Slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

class GeneratedPagesOnBoard : public OpsTest, public ::testing::WithParamInterface<Path> {};

const Bytes kNoBad4 = {0x01, 0x00, 0x00, 0xFF};
const Bytes kBad4 = {0x03, 0x00, 0x00, 0x05, 0x00, 0x2C, 0x01, 0xFF};
const Bytes kNoBad5 = {0x01, 0x00, 0x00, 0x00, 0xFF};
const Bytes kBad5 = {0x03, 0x00, 0x00, 0x00, 0x05, 0x00, 0x2C, 0x01, 0xFF};

class TableBlockOnBoard : public OpsTest, public ::testing::WithParamInterface<Path> {
 protected:
  // Programs a 4-block image with bad blocks 5 and 300 on DUT 1 and checks the
  // table block on every socket (bytes from 16 on: `none`, DUT 1 `with_bad`).
  void Check(u32 id, const std::string& sig, const Bytes& none, const Bytes& with_bad) {
    simhw::BoardConfig cfg = BoardFor(GetParam());
    cfg.dut[1].faults.factory_bad_blocks = {5, 300};
    Start(GetParam(), id, MakeImage(4, id), cfg);
    ASSERT_EQ(Host().ActiveDutMask(), 0xF);
    // The engine hands the scheme the whole device as image: the table block
    // is logical block 2048 - 40 - 1 behind the image's good blocks.
    const u32 table = eng->Scheme()->NumBlocksProgGet() - 1;
    EXPECT_EQ(table, 2007u);
    ASSERT_EQ(ProgramAll(0, 4), 0u);
    ASSERT_EQ(ProgramAll(table, 1), 0u);
    EXPECT_EQ(VerifyAll(0, 4), 0u);
    EXPECT_EQ(VerifyAll(table, 1), 0u);
    Bytes head(sig.begin(), sig.end());
    head.insert(head.end(), {0x00, 0xFF, 0xFF});
    for (int d = 0; d < 4; ++d) {
      const Bytes& tail = d == 1 ? with_bad : none;
      for (u32 page : {0u, 63u}) {
        const Bytes p = DevPage(d, 0, page);
        EXPECT_EQ(Slice(p, 0, 16), head) << "DUT" << d;
        EXPECT_EQ(Slice(p, 16, tail.size()), tail) << "DUT" << d << " page " << page;
        EXPECT_EQ(Slice(p, 16 + tail.size(), kRaw - 16 - tail.size()), Bytes(kRaw - 16 - tail.size(), 0xFF));
      }
      // Image block 0 follows in block 1.
      EXPECT_EQ(DevPage(d, 1, 0), Slice(ImageBlock(0), 0, kRaw));
    }
  }
};

TEST_P(TableBlockOnBoard, Mode4) { Check(0x35, "NAND128MMODE4", kNoBad4, kBad4); }
TEST_P(TableBlockOnBoard, Mode5) { Check(0x48, "NAND002GMODE5", kNoBad5, kBad5); }

INSTANTIATE_TEST_SUITE_P(Paths, TableBlockOnBoard, ::testing::Values(Path::Std, Path::Seq),
                         [](const ::testing::TestParamInfo<Path>& i) { return std::string(PathName(i.param)); });

TEST_P(GeneratedPagesOnBoard, SystemBlockPagesPerSocket) {
  Set("Quindel_Skip: Boot and DMSS Size (in blocks)", 4);
  Set("Quindel_Skip: Data 1 Size (in blocks)", 10);
  Set("Quindel_Skip: Data 2 Size (in blocks)", 10);
  simhw::BoardConfig cfg = BoardFor(GetParam());
  cfg.dut[2].faults.factory_bad_blocks = {2};
  Start(GetParam(), 0x76, MakeImage(4, 0x76), cfg);
  ASSERT_EQ(Host().ActiveDutMask(), 0xF);
  ASSERT_EQ(ProgramAll(0, 4), 0u);
  EXPECT_EQ(VerifyAll(0, 4), 0u);
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    for (u32 k = 0; k < 8; ++k) EXPECT_EQ(Slice(DevPage(d, 0, k), 2112, kRaw - 2112), Bytes(kRaw - 2112, 0xFF)) << k;
    // Partition 0's list in page 1, unit 1: one entry (block 2 x 16) on DUT 2 only.
    const Bytes list = Slice(DevPage(d, 0, 1), 528, 16);
    EXPECT_EQ(Slice(list, 0, 8), Bytes({'F', 'V', 'A', 'T', '0', 'S', '1', 'S'}));
    EXPECT_EQ(Slice(list, 8, 4), d == 2 ? Bytes({0, 0, 0, 1}) : Bytes({0, 0, 0, 0}));
    EXPECT_EQ(Slice(list, 12, 4), d == 2 ? Bytes({0, 0, 0, 0x20}) : Bytes(4, 0xFF));
    EXPECT_EQ(DevPage(d, 0, 8), Slice(ImageBlock(0), 8 * kRaw, kRaw));
  }
  // Pages 0-7 of the sockets that share a list are the same; DUT 2's differ.
  EXPECT_EQ(DevPage(0, 0, 1), DevPage(3, 0, 1));
  EXPECT_NE(DevPage(0, 0, 1), DevPage(2, 0, 1));
  // Logical block 3 lands behind bad block 2 on DUT 2.
  EXPECT_EQ(DevPage(2, 4, 0), Slice(ImageBlock(3), 0, kRaw));
}

TEST_P(GeneratedPagesOnBoard, StorageLayerRefusedOnThisDevice) {
  Start(GetParam(), 0x136, MakeImage(2, 0x136));
  EXPECT_EQ(Host().ActiveDutMask(), 0);
  bool logged = false;
  for (const std::string& l : Host().EventLog()) logged |= l == "Current only support 2048 bytes devices.";
  EXPECT_TRUE(logged);
  ProgramAll(0, 2);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(DevPage(d, 0, 0), Bytes(kRaw, 0xFF));
}

INSTANTIATE_TEST_SUITE_P(Paths, GeneratedPagesOnBoard, ::testing::Values(Path::Std, Path::Seq),
                         [](const ::testing::TestParamInfo<Path>& i) { return std::string(PathName(i.param)); });

}  // namespace
