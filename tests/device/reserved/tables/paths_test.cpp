// The per-socket NR table pages go out alike on the sequencer and the
// streaming path: the streaming path's second question over its pseudo page
// neither rebuilds the pages from that page nor leaves it unwritten.
#include <gtest/gtest.h>

#include "QvFixture.h"

namespace {

using namespace qvtest;
using namespace AlgorithmTypes;

constexpr u32 kImageBlocks = 4;

struct PathCase {
  const char* name;
  u32 scheme;
  const char* count_setting;
};

class TablePagePaths : public QvTest, public ::testing::WithParamInterface<PathCase> {
 protected:
  Snapshot Job(bool stream) {
    const PathCase& c = GetParam();
    Set(c.count_setting, 16);
    Set("Spare area", 1);
    simhw::BoardConfig cfg = stream ? StreamBoard() : BoardFor(opstest::Path::Seq);
    const std::vector<u32> bad[4] = {{5}, {}, {2, 7}, {}};
    for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = bad[d];
    Start(opstest::Path::Seq, c.scheme, opstest::MakeImage(kImageBlocks, 34), cfg);
    EXPECT_EQ(stream ? StreamRun(kProgram, 0, kImageBlocks, 2) : ProgramAll(0, kImageBlocks, 2), ALG_OK);
    EXPECT_EQ(stream ? StreamRun(kVerify, 0, kImageBlocks, 2) : VerifyAll(0, kImageBlocks, 2), ALG_OK);
    EXPECT_TRUE(Host().SocketFails().empty());
    return Take(kImageBlocks + 4);
  }
};

TEST_P(TablePagePaths, StreamingLeavesTheSequencerPathsDevices) {
  const Snapshot seq = Job(false);
  Restart();
  const Snapshot qv = Job(true);
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    EXPECT_TRUE(qv.bytes[d] == seq.bytes[d]);
    EXPECT_TRUE(qv.counts[d] == seq.counts[d]);
    const std::vector<u8> page = DevPage(d, 0, kPages - 1);
    EXPECT_EQ(page[0], 0x4E);
    EXPECT_EQ(page[2], (std::vector<u8>{1, 0, 2, 0})[d]);  // the entries listed per DUT
  }
  // Only the geometry warning of this device's spare area.
  for (const auto& e : Host().Errors())
    EXPECT_EQ(e.text, "Only Large page devices supportted by this BBM now") << e.code << " " << e.file << ":" << e.line;
}

INSTANTIATE_TEST_SUITE_P(Schemes, TablePagePaths,
                         ::testing::Values(PathCase{"Monahans", 0x6C, "MON: Number of Reserved blocks"},
                                           PathCase{"BchCode", 0xF8, "MON: Number of Reserved blocks"},
                                           PathCase{"BootRom", 0xE1, "RBA area: Number of blocks"}),
                         [](const ::testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

}  // namespace
