// On the simulated programmer (4096-byte main areas): the two-strategy scheme
// raises its page-size error and, as it can write no table pages there, fails
// every socket at power-up before anything is programmed.
#include <string>

#include "OpsFixture.h"

namespace opstest {
namespace {

using AlgorithmTypes::ALG_OK;

// Runs once per path in Path::Std and Path::Seq; the refusal has to look the same on both.
class TableScheme : public OpsTest, public ::testing::WithParamInterface<Path> {};

TEST_P(TableScheme, LargePagesAreRefusedOnEverySocket) {
  const Path path = GetParam();
  // These go in before Start because the scheme is refused while Start brings the sockets up; the
  // mask below is read straight after it.
  for (const auto& s : std::vector<std::pair<std::string, u32>>{{"bad block detection", 2},
                                                                {"ALG_MBBS: Partition 0 Start", 0},
                                                                {"ALG_MBBS: Partition 0 Length", 3},
                                                                {"ALG_MBBS: Partition 0 Size", 3},
                                                                {"ALG_MBBS: Partition 1 Start", 3},
                                                                {"ALG_MBBS: Partition 1 Length", 1},
                                                                {"ALG_MBBS: Partition 1 Size", 97}})
    Set(s.first, s.second);
  const std::vector<u8> img = MakeImage(4, 17);
  simhw::BoardConfig cfg = BoardFor(path);
  cfg.dut[1].faults.factory_bad_blocks = {2};  // socket 3: group 1 block 2
  Start(path, 0xF9, img, cfg);
  // The low four bits stand for the four DUTs, so 0 means that none stayed active, including the
  // three without a bad block.
  EXPECT_EQ(Host().ActiveDutMask() & 0xF, 0);
  // Both results are dropped on purpose: what counts is that these calls leave the devices
  // untouched, which the loop below checks on page 0 of the same six blocks, 0 to 3 and 2046 to
  // 2047.
  ProgramAll(0, 4);
  ProgramAll(2046, 2);
  for (int d = 0; d < 4; ++d)
    for (u32 b : {0u, 1u, 2u, 3u, 2046u, 2047u}) EXPECT_EQ(Dut(d).ProgramCount(b, 0), 0u) << d << " " << b;
  // Asserted rather than expected, since the next lines index entry 0 and an empty list would be
  // read out of bounds.
  ASSERT_FALSE(Host().Errors().empty());
  EXPECT_EQ(Host().Errors()[0].code, 553u);
  EXPECT_EQ(Host().Errors()[0].text, "This BBM only support large page device.");
  EXPECT_TRUE(Host().EventLogContains("This BBM only support large page device."));
  EXPECT_EQ(Breaches(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, TableScheme, ::testing::Values(Path::Std, Path::Seq),
                         [](const ::testing::TestParamInfo<Path>& i) { return std::string(PathName(i.param)); });

}  // namespace
}  // namespace opstest
