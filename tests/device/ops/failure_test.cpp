// Failures in the middle of an operation: the failing socket is reported with
// its address, the others finish; the host's stop; free-page skipping.
#include <cstring>

#include "OpsFixture.h"

namespace opstest {
namespace {

using namespace AlgorithmTypes;

class FailureTest : public OpsTest, public ::testing::WithParamInterface<Path> {};

TEST_P(FailureTest, ProgramFailureReportsTheSocketAndTheOthersFinish) {
  simhw::BoardConfig cfg = BoardFor(GetParam());
  cfg.dut[1].faults.program_fail.push_back({3, 10});  // socket 3, block 3 page 10
  Start(GetParam(), 0x1, MakeImage(6, 3), cfg);
  EXPECT_EQ(ProgramAll(0, 6), ALG_OK);
  EXPECT_EQ(VerifyAll(0, 6), ALG_OK);
  ASSERT_FALSE(Host().SocketFails().empty());
  const auto& f = Host().SocketFails()[0];
  EXPECT_EQ(f.dut_mask, 0x2);
  if (GetParam() == Path::Std) {
    // The status of page 10 is read before page 11 starts: that page is reported.
    EXPECT_EQ(f.op, DEV_OP_PROGRAM);
    EXPECT_EQ(f.address, (3u << 12) | 11);
  } else {
    // The sequencer does not check each page's status; the verify finds the page.
    EXPECT_EQ(f.op, DEV_OP_VERIFY);
    EXPECT_EQ(f.address, (3u << 12) | 10);
  }
  EXPECT_EQ(Host().ActiveDutMask(), 0xD);
  for (int d : {0, 2, 3}) {
    const std::vector<u8> want = ImageBlock(5);
    EXPECT_EQ(0, std::memcmp(DevPage(d, 5, 63).data(), want.data() + 63 * kRaw, kRaw)) << d;
  }
  if (GetParam() == Path::Std) {
    EXPECT_TRUE(Dut(1).PageErased(4, 0)) << "nothing programmed after the failure";
  }
}

TEST_P(FailureTest, LastSocketFailingFailsTheProgram) {
  simhw::BoardConfig cfg = BoardFor(GetParam());
  for (int d = 0; d < 4; ++d) cfg.dut[d].faults.program_fail.push_back({2, 0});
  Start(GetParam(), 0x1, MakeImage(4, 3), cfg);
  const u32 r = ProgramAll(0, 4);
  if (GetParam() == Path::Std) {
    EXPECT_EQ(r, ALG_PROGRAM_FAIL);
  } else {
    EXPECT_EQ(VerifyAll(0, 4), ALG_VERIFY_FAIL);
  }
  EXPECT_EQ(Host().ActiveDutMask(), 0);
}

TEST_P(FailureTest, EraseFailureFailsOnlyThatSocket) {
  simhw::BoardConfig cfg = BoardFor(GetParam());
  cfg.dut[3].faults.erase_fail.push_back(5);
  cfg.dut[0].faults.factory_bad_blocks.push_back(7);
  Start(GetParam(), 0x1, MakeImage(2, 3), cfg);
  for (u32 b = 12; b < simhw::kBlocks; ++b) Host().SectorSelectSet(ERASE_SECTOR_OP, b, false);
  MarkSpare(2, 9, 0, 1, 0x00);  // something to erase on socket 2
  EXPECT_EQ(eng->Erase(), ALG_OK);
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  EXPECT_EQ(Host().SocketFails()[0].op, DEV_OP_ERASE);
  EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0x8);
  EXPECT_EQ(Host().SocketFails()[0].address, 5u << 12);
  EXPECT_TRUE(Dut(2).PageErased(9, 0));
  // The bad block on socket 4 was left alone, and the socket is active again.
  EXPECT_EQ(Dut(0).RawByte(7, 0, simhw::kBadBlockMarkByte), 0x00);
  EXPECT_EQ(Host().SocketState(4), ProgAPIConst::SOCKET_ACTIVE);
}

TEST_P(FailureTest, HostStopEndsTheOperationWithOne) {
  Start(GetParam(), 0x1, MakeImage(4, 3));
  Host().AbortAfterPolls(3);
  EXPECT_EQ(ProgramAll(0, 4, 4), ALG_ABORTED);
  Host().AbortAfterPolls(0);
  EXPECT_EQ(VerifyAll(0, 4, 4), ALG_ABORTED);
  EXPECT_EQ(eng->Erase(), ALG_ABORTED);
  EXPECT_EQ(eng->BlankCheck(), ALG_ABORTED);
  EXPECT_TRUE(Host().SocketFails().empty());
}

TEST_P(FailureTest, NoMemoryForTheBadBlockMapsRefusesEverySocketAtPowerUp) {
  // With the bad-block maps or the page buffer missing the job could not
  // keep off bad blocks: it must not start.
  simhw::BoardConfig cfg = BoardFor(GetParam());
  cfg.dut[2].faults.factory_bad_blocks.push_back(1);
  Set("Bad block handling type", 0x1);
  Build(cfg);
  Host().SetImage(MakeImage(4, 3));
  Host().FailAllocationAfter(0);
  eng->Initialize();
  eng->PowerUp();
  EXPECT_EQ(Host().ActiveDutMask(), 0);
  EXPECT_TRUE(Host().HasError(553));
  EXPECT_TRUE(Logged("No Enough memory allocated"));
  ProgramAll(0, 4);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(Dut(d).Programs(), 0u) << d;
}

INSTANTIATE_TEST_SUITE_P(Paths, FailureTest, ::testing::Values(Path::Std, Path::Seq),
                         [](const ::testing::TestParamInfo<Path>& i) { return std::string(PathName(i.param)); });

struct FreeCase {
  const char* label;
  const char* setting;
  std::vector<u32> skipped;  // pages of block 1 left unprogrammed
};

class FreePagesTest : public OpsTest, public ::testing::WithParamInterface<std::tuple<Path, FreeCase>> {};

TEST_P(FreePagesTest, ErasedPagesAreNotProgrammed) {
  const Path path = std::get<0>(GetParam());
  const FreeCase& c = std::get<1>(GetParam());
  std::vector<u8> img = MakeImage(2, 5);
  // Block 1: page 5 free in the middle, pages 61 to 63 free at the end.
  for (u32 p : {5u, 61u, 62u, 63u}) std::memset(img.data() + kBlockBytes + p * kRaw, 0xFF, kRaw);
  Set(c.setting, 1);
  Start(path, 0x1, img);
  EXPECT_EQ(ProgramAll(0, 2), ALG_OK);
  EXPECT_EQ(VerifyAll(0, 2), ALG_OK);
  for (u32 p = 0; p < kPages; ++p) {
    const bool skip = std::find(c.skipped.begin(), c.skipped.end(), p) != c.skipped.end();
    EXPECT_EQ(Dut(0).ProgramCount(1, p), skip ? 0u : 1u) << p;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, FreePagesTest,
    ::testing::Combine(::testing::Values(Path::Std, Path::Seq),
                       ::testing::Values(FreeCase{"SkipFreePages", "Skip Free Pages", {5, 61, 62, 63}},
                                         FreeCase{"SkipLastFreeSpace", "Skip Last Free Space", {61, 62, 63}})),
    [](const ::testing::TestParamInfo<std::tuple<Path, FreeCase>>& i) {
      return std::string(PathName(std::get<0>(i.param))) + "_" + std::get<1>(i.param).label;
    });

}  // namespace
}  // namespace opstest
