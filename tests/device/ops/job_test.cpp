// Whole jobs on four sockets: erase, blank check, program, verify and read
// back, on both paths, with the device bytes checked against the image.
#include <algorithm>
#include <cstring>

#include "OpsFixture.h"

namespace opstest {
namespace {

using AlgorithmTypes::ALG_OK;

constexpr u32 kImageBlocks = 6;

struct JobCase {
  Path path;
  u32 scheme;
};

class JobTest : public OpsTest, public ::testing::WithParamInterface<JobCase> {
 protected:
  // Bad blocks per DUT: sockets 4 and 2 carry some among the image's blocks.
  const std::vector<u32> bad_[4] = {{1}, {}, {2, 4}, {}};

  simhw::BoardConfig Config() const {
    simhw::BoardConfig cfg = BoardFor(GetParam().path);
    for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = bad_[d];
    return cfg;
  }
  // Physical block of logical block b on DUT d.
  u32 Place(int d, u32 b) const {
    if (GetParam().scheme == 0) return b;
    u32 p = 0;
    for (u32 k = 0;; ++p) {
      if (std::find(bad_[d].begin(), bad_[d].end(), p) != bad_[d].end()) continue;
      if (k++ == b) return p;
    }
  }
  // Blank check and erase look at the first blocks only, so the job stays short.
  void LimitSelection(u32 blocks) {
    for (u32 b = blocks; b < simhw::kBlocks; ++b) {
      Host().SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, false);
      Host().SectorSelectSet(AlgorithmTypes::ERASE_SECTOR_OP, b, false);
    }
  }
};

TEST_P(JobTest, EraseBlankProgramVerifyRead) {
  Start(GetParam().path, GetParam().scheme, MakeImage(kImageBlocks, 7), Config());
  LimitSelection(kImageBlocks + 4);
  ASSERT_EQ(Host().ActiveDutMask(), 0xF);
  EXPECT_EQ(eng->Erase(), ALG_OK);
  EXPECT_EQ(eng->BlankCheck(), ALG_OK);
  for (u32 b = 0; b < kImageBlocks + 4; ++b) Host().SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, true);
  EXPECT_EQ(ProgramAll(0, kImageBlocks), ALG_OK);
  EXPECT_EQ(VerifyAll(0, kImageBlocks), ALG_OK);
  // Without a scheme the erase reaches the bad blocks too, and the devices
  // refuse them: exactly those sockets are failed, at the first such block.
  u8 failed = 0;
  for (const auto& f : Host().SocketFails()) {
    EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_ERASE);
    for (int d = 0; d < 4; ++d) {
      if ((f.dut_mask >> d) & 1) {
        EXPECT_EQ(f.address, bad_[d][0] << 12) << d;
      }
    }
    failed |= f.dut_mask;
  }
  EXPECT_EQ(failed, GetParam().scheme == 0 ? 0x5 : 0x0);
  EXPECT_EQ(Breaches(), 0u);

  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    if ((failed >> d) & 1) continue;
    for (u32 b = 0; b < kImageBlocks; ++b) {
      const u32 p = Place(d, b);
      const std::vector<u8> want = ImageBlock(b);
      for (u32 page = 0; page < kPages; ++page) {
        ASSERT_EQ(Dut(d).ProgramCount(p, page), 1u) << "block " << p << " page " << page;
        ASSERT_EQ(0, std::memcmp(DevPage(d, p, page).data(), want.data() + page * kRaw, kRaw))
            << "logical " << b << " page " << page;
      }
    }
    // A bad block keeps its factory mark.
    for (u32 b : bad_[d]) EXPECT_EQ(Dut(d).RawByte(b, 0, simhw::kBadBlockMarkByte), 0x00) << b;
    u32 r = 99;
    const std::vector<u8> back = ReadBack(d, 0, kImageBlocks, &r);
    EXPECT_EQ(r, ALG_OK);
    EXPECT_TRUE(std::equal(back.begin(), back.end(), image_.begin())) << "read-back differs";
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, JobTest,
                         ::testing::Values(JobCase{Path::Std, 0x0}, JobCase{Path::Std, 0x1},
                                           JobCase{Path::Seq, 0x0}, JobCase{Path::Seq, 0x1}),
                         [](const ::testing::TestParamInfo<JobCase>& i) {
                           return std::string(PathName(i.param.path)) + (i.param.scheme ? "_Skip" : "_None");
                         });

}  // namespace
}  // namespace opstest
