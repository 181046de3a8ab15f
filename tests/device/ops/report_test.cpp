// What a failing socket's report carries (operation, address, data word) on
// both paths, the processor's counting compare with a page limit, and the
// pages that "Verify Level" leaves to the sequencer.
#include <algorithm>
#include <cstring>

#include "OpsFixture.h"

namespace opstest {
namespace {

using namespace AlgorithmTypes;

class ReportTest : public OpsTest, public ::testing::WithParamInterface<Path> {
 protected:
  // Only blocks [first, first + n) take part in a blank check.
  void BlankSelect(u32 first, u32 n) {
    Host().SelectAll(PROGRAM_SECTOR_OP, false);
    for (u32 b = first; b < first + n; ++b) Host().SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
  }
};

TEST_P(ReportTest, VerifyFailureCarriesTheCompareData) {
  simhw::BoardConfig cfg = BoardFor(GetParam());
  cfg.dut[1].faults.read_errors.push_back({2, 5, 3, false});  // socket 3, block 2 page 5
  Start(GetParam(), 0x1, MakeImage(3, 7), cfg);
  EXPECT_EQ(ProgramAll(0, 3), ALG_OK);
  EXPECT_EQ(VerifyAll(0, 3), ALG_OK);
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  const auto& f = Host().SocketFails()[0];
  EXPECT_EQ(f.op, DEV_OP_VERIFY);
  EXPECT_EQ(f.dut_mask, 0x2);
  EXPECT_EQ(f.address, (2u << 12) | 5);
  if (GetParam() == Path::Std) {
    // The processor compared the page byte by byte: its last byte is in the register.
    EXPECT_EQ(f.data, ImageBlock(2)[5 * kRaw + kRaw - 1]);
  } else {
    // The sequencer compares against its bank; the register keeps the ready
    // bit that the status waits before the compare loaded.
    EXPECT_EQ(f.data, 0x40);
  }
}

TEST_P(ReportTest, BlankCheckFailureAddress) {
  Start(GetParam(), 0x1, MakeImage(1, 3));
  MarkSpare(3, 12, 5, 10, 0xFE);  // socket 1, spare word 10 of page 5
  BlankSelect(11, 2);
  EXPECT_EQ(eng->BlankCheck(), ALG_OK);  // three sockets remain
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  const auto& f = Host().SocketFails()[0];
  EXPECT_EQ(f.op, DEV_OP_BLANKCHECK);
  EXPECT_EQ(f.dut_mask, 0x8);
  EXPECT_EQ(f.data, 0xFFFF);
  // The processor adds the index of the failing word; the sequencer knows only the page.
  const u32 page_addr = (12u << 12) | 5;
  EXPECT_EQ(f.address, GetParam() == Path::Std ? page_addr + simhw::kMainBytes + 10 : page_addr);
  EXPECT_EQ(Host().ActiveDutMask(), 0x7);
}

TEST_P(ReportTest, StatusPolledBlankCheckReadsEachPageOnce) {
  Start(GetParam(), 0x1, MakeImage(1, 3));
  parms.reserved2 |= 0x10;  // status-polled read that re-issues 0x30 on the verify read
  BlankSelect(20, 1);
  Dut(0).RecordCommands(true);
  EXPECT_EQ(eng->BlankCheck(), ALG_OK);
  const auto& cmds = Dut(0).Commands();
  const long reads = std::count(cmds.begin(), cmds.end(), u8{0x30});
  // 0x00, address, 0x30, ready, 0x00 and no second 0x30 (the sequencer sends its own).
  EXPECT_EQ(reads, static_cast<long>(kPages));
  EXPECT_TRUE(Host().SocketFails().empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, ReportTest, ::testing::Values(Path::Std, Path::Seq),
                         [](const ::testing::TestParamInfo<Path>& i) { return std::string(PathName(i.param)); });

struct CountCase {
  const char* label;
  u32 bits;          // uncorrectable flips on socket 3, block 1 page 7 (bytes 11, 48, 85, ...)
  bool fails;
  const char* line;  // the socket's count line, or null
};

class CountingCompareTest : public OpsTest, public ::testing::WithParamInterface<CountCase> {};

// The processor counts a socket's bits only until the page limit is passed
// and names the byte at which that happened.
TEST_P(CountingCompareTest, PageLimitOnTheStandardPath) {
  const CountCase& c = GetParam();
  Set("Error bits allowed in one page", 2);
  simhw::BoardConfig cfg = BoardFor(Path::Std);
  cfg.dut[1].faults.read_errors.push_back({1, 7, c.bits, false});
  Start(Path::Std, 0x1, MakeImage(2, 4), cfg);
  EXPECT_EQ(ProgramAll(0, 2), ALG_OK);
  EXPECT_EQ(VerifyAll(0, 2), ALG_OK);
  if (c.fails) {
    ASSERT_EQ(Host().SocketFails().size(), 1u);
    EXPECT_EQ(Host().SocketFails()[0].op, DEV_OP_VERIFY);
    EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0x2);
    EXPECT_EQ(Host().SocketFails()[0].address, (1u << 12) | 7);
    // Counting stops with the bit that passes the limit.
    EXPECT_TRUE(Logged("Verify blk 1 page 7 - fail Skt3 (3 bit-errors) - PageErrorBitsAllowed 2 \n"));
  } else {
    EXPECT_TRUE(Host().SocketFails().empty());
  }
  if (c.line) {
    EXPECT_TRUE(Logged(c.line)) << c.line;
  } else {
    EXPECT_FALSE(Host().EventLogContains("found ErrorBits"));
  }
  // Pages under the limit are not counted on this path.
  for (int e = 0; e < 4; ++e) EXPECT_EQ(eng->BitErrPageCount(1)[e], c.fails && e == 2 ? 1u : 0u) << e + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Bits, CountingCompareTest,
    ::testing::Values(CountCase{"UnderTheLimit", 2, false, nullptr},
                      CountCase{"OverTheLimit", 3,  true,
                                "Dut#1 found ErrorBits#3 till byte#85 (in one page), block=#1, page=#7"},
                      CountCase{"StopsCountingPastTheLimit", 6, true,
                                "Dut#1 found ErrorBits#3 till byte#85 (in one page), block=#1, page=#7"}),
    [](const ::testing::TestParamInfo<CountCase>& i) { return std::string(i.param.label); });

struct LevelCase {
  const char* label;
  Path path;
  u32 level;
  u32 pages;  // pages of a block that the verify and the blank check read
};

class VerifyLevelTest : public OpsTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(VerifyLevelTest, PagesReallyRead) {
  const LevelCase& c = GetParam();
  Set("Verify Level", c.level);
  simhw::BoardConfig cfg = BoardFor(c.path);
  // Bit errors on the last page the level still reads, and on the first it leaves.
  cfg.dut[2].faults.read_errors.push_back({1, c.pages - 1, 1, false});
  if (c.pages < kPages) cfg.dut[0].faults.read_errors.push_back({1, c.pages, 1, false});
  Start(c.path, 0x1, MakeImage(2, 6), cfg);
  EXPECT_EQ(ProgramAll(0, 2), ALG_OK);
  const u32 before = Dut(3).Reads();
  EXPECT_EQ(VerifyAll(1, 1), ALG_OK);
  EXPECT_EQ(Dut(3).Reads() - before, c.pages);
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0x4);
  EXPECT_EQ(Host().SocketFails()[0].address, (1u << 12) | (c.pages - 1));

  Host().SelectAll(PROGRAM_SECTOR_OP, false);
  Host().SectorSelectSet(PROGRAM_SECTOR_OP, 30, true);
  const u32 blank_before = Dut(3).Reads();
  EXPECT_EQ(eng->BlankCheck(), ALG_OK);
  EXPECT_EQ(Dut(3).Reads() - blank_before, c.pages);
}

INSTANTIATE_TEST_SUITE_P(Levels, VerifyLevelTest,
                         ::testing::Values(LevelCase{"Seq50", Path::Seq, 50, 32}, LevelCase{"Seq10", Path::Seq, 10, 6},
                                           LevelCase{"Seq100", Path::Seq, 100, 64},
                                           LevelCase{"Std10", Path::Std, 10, 64}),
                         [](const ::testing::TestParamInfo<LevelCase>& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace opstest

namespace opstest {
namespace {

// A sequencer that never gets the bus (the data lines of its first switch
// register are lost) times out on every socket: the report says so.
TEST_F(OpsTest, SequencerTimeOutIsTheProgramFailureReason) {
  simhw::BoardConfig cfg = BoardFor(Path::Seq);
  cfg.stuck_addr = simhw::kFpgaBase + 0x90;
  cfg.stuck_bits = 0xFFFF;
  Start(Path::Seq, 0x1, MakeImage(1, 5), cfg);
  EXPECT_EQ(ProgramAll(0, 1), AlgorithmTypes::ALG_PROGRAM_FAIL);
  ASSERT_FALSE(Host().SocketFails().empty());
  EXPECT_EQ(Host().SocketFails()[0].op, AlgorithmTypes::DEV_OP_PROGRAM);
  EXPECT_EQ(Host().SocketFails()[0].text, "Sequencer time-out programming on socket(s): 1, 2, 3, 4, ");
}

}  // namespace
}  // namespace opstest
