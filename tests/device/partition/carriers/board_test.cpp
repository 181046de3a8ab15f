// On the simulated programmer: the blank-page rule of 0x99, the main-area page
// check of 0xDB and the mixed on-chip correction of 0x103.
#include <algorithm>
#include <string>

#include "OpsFixture.h"

namespace opstest {
namespace {

using AlgorithmTypes::ALG_OK;

class CarrierBoard : public OpsTest {
 protected:
  // Partition 1 holds `length` image blocks in [0, 99]; the others are unused.
  void OnePartition(u32 length) {
    // All 16 entries are written, so an unused one explicitly carries 0xFFFFFFFF bounds and length
    // 0.
    for (u32 n = 1; n <= 16; ++n) {
      const std::string p = "QMP Partition " + std::to_string(n) + " ";
      Set(p + "Start", n == 1 ? 0 : 0xFFFFFFFFu);
      Set(p + "End", n == 1 ? 99 : 0xFFFFFFFFu);
      Set(p + "Length", n == 1 ? length : 0);
    }
  }
};

class BlankPages : public CarrierBoard, public ::testing::WithParamInterface<Path> {};

TEST_P(BlankPages, AreSkippedOnProgramAndReadBackErased) {
  OnePartition(2);
  std::vector<u8> img = MakeImage(2, 11);
  std::fill(img.begin() + 3 * kRaw, img.begin() + 4 * kRaw, 0xFF);                  // block 0, page 3
  // kPages + 9 steps over the whole of block 0 first. The fill covers kRaw bytes, so the spare
  // area is blank as well as the main area.
  std::fill(img.begin() + (kPages + 9) * kRaw, img.begin() + (kPages + 10) * kRaw, 0xFF);  // block 1, page 9
  Start(GetParam(), 0x99, img, BoardFor(GetParam()));
  ASSERT_EQ(Host().ActiveDutMask(), 0xF);
  EXPECT_EQ(ProgramAll(0, 2), ALG_OK);
  EXPECT_EQ(VerifyAll(0, 2), ALG_OK);
  for (int d = 0; d < 4; ++d) {
    // The program counts tell a skipped page from one programmed with 0xFF, which would read back
    // the same.
    EXPECT_EQ(Dut(d).ProgramCount(0, 3), 0u) << d;
    EXPECT_EQ(Dut(d).ProgramCount(1, 9), 0u) << d;
    EXPECT_EQ(Dut(d).ProgramCount(0, 2), 1u) << d;
    // Page 4 follows the blank page 3: its data must stay at its own page number and not move up
    // into the gap.
    EXPECT_EQ(DevPage(d, 0, 4), std::vector<u8>(img.begin() + 4 * kRaw, img.begin() + 5 * kRaw)) << d;
  }
  // Starts nonzero, so the check for ALG_OK below relies on ReadBack storing its result.
  u32 result = 1;
  EXPECT_EQ(ReadBack(1, 0, 2, &result), img);
  EXPECT_EQ(result, ALG_OK);
  EXPECT_EQ(Breaches(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SkipMpfMlc, BlankPages, ::testing::Values(Path::Std, Path::Seq),
                         [](const ::testing::TestParamInfo<Path>& i) { return std::string(PathName(i.param)); });

TEST_F(CarrierBoard, MainAreaMarkOfOneSocketMakesTheBlockBadThereOnly) {
  OnePartition(10);
  Set("bad block detection", 1);
  Set("Bad block handling type", 0xDB);
  image_ = MakeImage(10, 5);
  // The steps run one by one because the mark has to be put on a device that Build has set up, and
  // be there before PowerUp.
  Build(BoardFor(Path::Seq));
  Host().SetImage(image_);
  // Only main byte 0 differs from 0xFF; the spare area stays erased, so nothing but the main-area
  // check can find this block bad.
  std::vector<u8> raw(kRaw, 0xFF);
  raw[0] = 0x00;
  Dut(2).Preload(7, 1, raw.data(), kRaw);  // socket 2: main byte 0 of page 1
  eng->Initialize();
  eng->PowerUp();
  // One marked block must not cost socket 2 its place in the job.
  ASSERT_EQ(Host().ActiveDutMask(), 0xF);
  EXPECT_EQ(ProgramAll(0, 10), ALG_OK);
  EXPECT_EQ(VerifyAll(0, 10), ALG_OK);
  const std::vector<u8> blk7 = ImageBlock(7);
  const std::vector<u8> page0(blk7.begin(), blk7.begin() + kRaw);
  // With block 7 bad, DUT 2 takes logical block 7 in physical block 8, while the other three keep
  // it in 7.
  for (int d = 0; d < 4; ++d) EXPECT_EQ(DevPage(d, d == 2 ? 8 : 7, 0), page0) << d;
  EXPECT_EQ(Dut(2).ProgramCount(7, 0), 0u);
  EXPECT_EQ(Breaches(), 0u);
}

class MixedEcc : public CarrierBoard, public ::testing::WithParamInterface<Path> {};

TEST_P(MixedEcc, DeviceCorrectionOnlyFromTheSecondPartition) {
  // Partition 1 in blocks 0 .. 1, partition 2 from block 2.
  for (u32 n = 1; n <= 16; ++n) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    // Partition 1 spans exactly its two blocks and partition 2 starts right after, so without bad
    // blocks image blocks 0 to 3 land on the same physical numbers.
    Set(p + "Start", n == 1 ? 0 : n == 2 ? 2 : 0xFFFFFFFFu);
    Set(p + "End", n == 1 ? 1 : n == 2 ? 99 : 0xFFFFFFFFu);
    Set(p + "Length", n <= 2 ? 2 : 0);
  }
  std::vector<u8> img = MakeImage(4, 3);
  // With the image's spare bytes all 0xFF, anything else found there afterwards was not taken from
  // the image.
  for (size_t p = 0; p < img.size(); p += kRaw)
    std::fill(img.begin() + p + simhw::kMainBytes, img.begin() + p + kRaw, 0xFF);
  Start(GetParam(), 0x103, img, BoardFor(GetParam()));
  ASSERT_EQ(Host().ActiveDutMask(), 0xF);
  EXPECT_EQ(ProgramAll(0, 4), ALG_OK);
  const std::vector<u8> erased_spare(simhw::kSpareBytes, 0xFF);
  for (int d = 0; d < 4; ++d) {
    for (u32 b = 0; b < 4; ++b) {
      const std::vector<u8> page = DevPage(d, b, 5);
      const std::vector<u8> want = ImageBlock(b);
      EXPECT_TRUE(std::equal(page.begin(), page.begin() + simhw::kMainBytes, want.begin() + 5 * kRaw)) << d << " " << b;
      // The device writes its parity into the spare area when its correction is on.
      const bool spare_kept = std::equal(page.begin() + simhw::kMainBytes, page.end(), erased_spare.begin());
      // Checks both directions: blocks 0 and 1 must keep an erased spare area, blocks 2 and 3 must
      // not.
      EXPECT_EQ(spare_kept, b < 2) << "DUT " << d << " block " << b;
    }
  }
  EXPECT_EQ(Breaches(), 0u);
}

INSTANTIATE_TEST_SUITE_P(SkipMixedEcc, MixedEcc, ::testing::Values(Path::Std, Path::Seq),
                         [](const ::testing::TestParamInfo<Path>& i) { return std::string(PathName(i.param)); });

}  // namespace
}  // namespace opstest
