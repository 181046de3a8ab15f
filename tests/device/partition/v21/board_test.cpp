// On the simulated programmer: a block that a scheme leaves without a physical
// block on one socket on purpose (0xB6's partition 0 in place, 0xF3's group 1)
// reaches the other sockets only, and that socket is not failed.
#include <string>

#include "OpsFixture.h"

namespace opstest {
namespace {

using AlgorithmTypes::ALG_OK;

struct UnmappedCase {
  const char* name;
  u32 id;
  std::vector<std::pair<std::string, u32>> settings;
};

class UnmappedBlock : public OpsTest, public ::testing::WithParamInterface<std::tuple<UnmappedCase, Path>> {};

// Runs one four-block job with block 2 bad on DUT 1 alone, then compares that block per DUT: image
// bytes on 0, 2 and 3, no programming on 1.
TEST_P(UnmappedBlock, ReachesTheOtherSocketsOnly) {
  const UnmappedCase& c = std::get<0>(GetParam());
  const Path path = std::get<1>(GetParam());
  for (const auto& s : c.settings) Set(s.first, s.second);
  const std::vector<u8> img = MakeImage(4, 9);
  simhw::BoardConfig cfg = BoardFor(path);
  cfg.dut[1].faults.factory_bad_blocks = {2};  // socket 3
  Start(path, c.id, img, cfg);
  // Shows that the unmapped block does not already fail DUT 1 at power-up; without all four
  // active, the later checks would say nothing about programming.
  ASSERT_EQ(Host().ActiveDutMask(), 0xF);
  EXPECT_EQ(ProgramAll(0, 4), ALG_OK);
  EXPECT_EQ(VerifyAll(0, 4), ALG_OK);
  // Read again after both operations, because a socket could also be dropped while block 2 is
  // being programmed or verified.
  EXPECT_EQ(Host().ActiveDutMask(), 0xF);
  const std::vector<u8> blk2 = ImageBlock(2);
  for (int d = 0; d < 4; ++d) {
    // First and last page of the block, so a block that was only started or only finished is
    // noticed.
    for (u32 p : {0u, 63u}) {
      if (d == 1) {
        // Verify passing is not enough here: the count proves that the bad block itself was never
        // written, and the image comparison is then skipped for this DUT.
        EXPECT_EQ(Dut(d).ProgramCount(2, p), 0u) << p;
        continue;
      }
      EXPECT_EQ(DevPage(d, 2, p), std::vector<u8>(blk2.begin() + p * kRaw, blk2.begin() + (p + 1) * kRaw)) << d;
    }
  }
  EXPECT_EQ(Host().Errors().size(), 0u);
  EXPECT_EQ(Breaches(), 0u);
}

// Start 0 to End 3 is four blocks, the same as Length 4, so the partition has no spare block to
// take over from bad block 2.
const UnmappedCase kR710{"r710_first_partition_in_place",
                         0xB6,
                         {{"QMP Max Partitions", 1},
                          {"QMP Data Offset", 0},
                          {"QMP Partition 0 Start", 0},
                          {"QMP Partition 0 End", 3},
                          {"QMP Partition 0 Length", 4}}};
// Partition 0 has Length and Size both 4, so image blocks 0 to 3 fill it and nothing is left to
// replace block 2; partition 1 starts behind it with Length 0 and takes no image block.
const UnmappedCase kMbbs{"mbbs_group_1_in_place",
                         0xF3,
                         {{"ALG_MBBS: Partition 0 Start", 0},
                          {"ALG_MBBS: Partition 0 Length", 4},
                          {"ALG_MBBS: Partition 0 Size", 4},
                          {"ALG_MBBS: Partition 1 Start", 4},
                          {"ALG_MBBS: Partition 1 Length", 0},
                          {"ALG_MBBS: Partition 1 Size", 2}}};

INSTANTIATE_TEST_SUITE_P(Schemes, UnmappedBlock,
                         ::testing::Combine(::testing::Values(kR710, kMbbs), ::testing::Values(Path::Std, Path::Seq)),
                         [](const ::testing::TestParamInfo<std::tuple<UnmappedCase, Path>>& i) {
                           // The path is appended because Combine runs both cases on both paths,
                           // and the four test names must differ.
                           return std::string(std::get<0>(i.param).name) + "_" + PathName(std::get<1>(i.param));
                         });

}  // namespace
}  // namespace opstest
