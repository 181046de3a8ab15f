// Verifies by the step of the job they belong to (the host's current-operation
// codes 10 and 13): the verify that follows a program with the sequencer's
// compare while programming, and the verify over what a read covers.
#include <cstring>

#include "OpsFixture.h"
#include "host/SimHost.h"
#include "os/simos.h"

namespace opstest {
namespace {

using namespace AlgorithmTypes;
using simhost::hostop::kVerifyAfterProgram;
using simhost::hostop::kVerifyReadRange;

constexpr char kSkipLine[] = "Verify After Programming - Skip separate Verify \n";

struct StepCase {
  const char* label;
  Path path;
  u32 verify_after;  // "Verify After Programming"
  u32 code;          // the host's code while verifying
  u32 bits;          // bit errors on socket 3, block 1, page 4
  bool skipped;      // the separate verify is skipped
  u32 judged;        // pages counted with that many bit errors (bits 1-4)
  bool fails;        // socket 3 reported failed, once, at page 4
};

class VerifyAfterProgramTest : public OpsTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(VerifyAfterProgramTest, EachPageIsJudgedOnce) {
  const StepCase& c = GetParam();
  Set("Verify After Programming", c.verify_after);
  Set("Error bits allowed in one page", 4);
  simhw::BoardConfig cfg = BoardFor(c.path);
  cfg.dut[1].faults.read_errors.push_back({1, 4, c.bits, true});
  Start(c.path, 0x1, MakeImage(2, 5), cfg);
  ASSERT_EQ(ProgramAll(0, 2), ALG_OK);
  u32 reads[4];
  for (int d = 0; d < 4; ++d) reads[d] = Dut(d).Reads();
  simos::ConsoleClear();
  verify_code_ = c.code;
  EXPECT_EQ(VerifyAll(0, 2), ALG_OK);
  const bool skip_line = simos::ConsoleText().find(kSkipLine) != std::string::npos;
  EXPECT_EQ(skip_line, c.skipped);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(Dut(d).Reads() == reads[d], c.skipped) << "DUT " << d;
  if (c.bits <= 4) {
    EXPECT_EQ(eng->BitErrPageCount(1)[c.bits - 1], c.judged);
  }
  if (c.fails) {
    ASSERT_EQ(Host().SocketFails().size(), 1u);
    EXPECT_EQ(Host().SocketFails()[0].op, DEV_OP_VERIFY);
    EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0x2);
    EXPECT_EQ(Host().SocketFails()[0].address, (1u << 12) | 4u);
  } else {
    EXPECT_TRUE(Host().SocketFails().empty());
  }
  // The sockets that remain keep their image.
  const std::vector<u8> blk = ImageBlock(1);
  EXPECT_EQ(DevPage(0, 1, 4), std::vector<u8>(blk.begin() + 4 * kRaw, blk.begin() + 5 * kRaw));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, VerifyAfterProgramTest,
    ::testing::Values(StepCase{"SeqAfterProgram", Path::Seq, 1, kVerifyAfterProgram, 2, true, 1, false},
                      StepCase{"SeqOverLimitAfterProgram", Path::Seq, 1, kVerifyAfterProgram, 5, true, 0, true},
                      // A verify of its own judges the page again.
                      StepCase{"SeqVerifyAlone", Path::Seq, 1, DEV_OP_VERIFY, 2, false, 2, false},
                      // Without the option programming compares nothing.
                      StepCase{"SeqNoCompareWhileProgramming", Path::Seq, 0, kVerifyAfterProgram, 2, false, 1, false},
                      StepCase{"SeqReadRangeVerify", Path::Seq, 1, kVerifyReadRange, 2, false, 2, false},
                      // The standard path has no compare while programming.
                      StepCase{"StdAfterProgram", Path::Std, 1, kVerifyAfterProgram, 5, false, 0, true}),
    [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.label); });

// Pages left out while programming: the compare of the page programmed last
// is reported at that page, not at the page before the next one programmed.
struct GapCase {
  const char* label;
  const char* setting;
  u32 first_free, last_free;  // pages of block 1 left all 0xFF in the image
  u32 flipped;                // page with 5 bit errors on socket 3
};

class CompareAcrossGapsTest : public OpsTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(CompareAcrossGapsTest, FailureNamesTheComparedPage) {
  const GapCase& c = GetParam();
  Set("Verify After Programming", 1);
  Set("Error bits allowed in one page", 4);
  Set(c.setting, 1);
  simhw::BoardConfig cfg = BoardFor(Path::Seq);
  cfg.dut[1].faults.read_errors.push_back({1, c.flipped, 5, true});
  std::vector<u8> img = MakeImage(2, 8);
  for (u32 p = c.first_free; p <= c.last_free; ++p) std::memset(img.data() + kBlockBytes + p * kRaw, 0xFF, kRaw);
  Start(Path::Seq, 0x1, img, cfg);
  ASSERT_EQ(ProgramAll(0, 2), ALG_OK);
  EXPECT_TRUE(Dut(0).PageErased(1, c.last_free));  // really left out
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  EXPECT_EQ(Host().SocketFails()[0].op, DEV_OP_VERIFY);
  EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0x2);
  EXPECT_EQ(Host().SocketFails()[0].address, (1u << 12) | c.flipped);
  const std::string line = "Verify blk 1 page " + std::to_string(c.flipped) +
                           " - fail Skt3 (5 bit-errors) - PageErrorBitsAllowed 4 \n";
  EXPECT_TRUE(Logged(line)) << line;
  verify_code_ = kVerifyAfterProgram;
  EXPECT_EQ(VerifyAll(0, 2), ALG_OK);
  EXPECT_EQ(Host().SocketFails().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Gaps, CompareAcrossGapsTest,
                         ::testing::Values(GapCase{"FreePageInside", "Skip Free Pages", 5, 5, 4},
                                           GapCase{"FreeSpaceAtTheEnd", "Skip Last Free Space", 61, 63, 60}),
                         [](const ::testing::TestParamInfo<GapCase>& i) { return std::string(i.param.label); });

// A scheme that reads back fewer blocks than it programs.
constexpr u32 kReadRangeScheme = 0x7E3;
class ReadRangeScheme : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<ReadRangeScheme>(p); }
  u32 NumBlocksReadGet() override { return 2; }
};
BBM_REGISTER_SCHEME("Ops test read range", kReadRangeScheme, "..\\OpsTestReadRange", &ReadRangeScheme::Construct)

struct RangeCase {
  Path path;
  u32 code;
  bool reaches_block_2;
};

class ReadRangeVerifyTest : public OpsTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(ReadRangeVerifyTest, EndsAtTheReadCount) {
  const RangeCase& c = GetParam();
  simhw::BoardConfig cfg = BoardFor(c.path);
  cfg.dut[1].faults.read_errors.push_back({2, 4, 3, true});
  Start(c.path, kReadRangeScheme, MakeImage(4, 6), cfg);
  ASSERT_EQ(ProgramAll(0, 4), ALG_OK);
  verify_code_ = c.code;
  EXPECT_EQ(VerifyAll(0, 4), ALG_OK);
  if (c.reaches_block_2) {
    ASSERT_EQ(Host().SocketFails().size(), 1u);
    EXPECT_EQ(Host().SocketFails()[0].address, (2u << 12) | 4u);
  } else {
    EXPECT_TRUE(Host().SocketFails().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, ReadRangeVerifyTest,
                         ::testing::Values(RangeCase{Path::Std, kVerifyReadRange, false},
                                           RangeCase{Path::Std, DEV_OP_VERIFY, true},
                                           RangeCase{Path::Seq, kVerifyReadRange, false},
                                           RangeCase{Path::Seq, kVerifyAfterProgram, true}),
                         [](const ::testing::TestParamInfo<RangeCase>& i) {
                           return std::string(PathName(i.param.path)) + "Code" + std::to_string(i.param.code);
                         });

}  // namespace
}  // namespace opstest
