// The streaming path leaves the same devices as the sequencer path for the UBI
// partition schemes: boot page, header pages on erased and spare blocks, and
// spare blocks a socket has no room for.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "QvFixture.h"
#include "os/simos.h"

namespace qvtest {
namespace {

using AlgorithmTypes::ALG_OK;
using opstest::MakeImage;
using opstest::Path;

constexpr u32 kImageBlocks = 45;
constexpr u32 kDeviceBlocks = 60;  // every block the table reaches

std::vector<u8> TableImage() {
  std::vector<u8> img = MakeImage(kImageBlocks, 23);
  auto put = [&](size_t at, u32 v) {
    for (int k = 0; k < 4; ++k) img[at + k] = static_cast<u8>(v >> (8 * k));
  };
  // Plain 1..7 with image blocks 1..4, UBI 8..37 with 5..24, plain 40..59 with
  // 25..34; image blocks 35..44 stand for the UBI partition's spare blocks.
  const u32 recs[3][5] = {{0, 4, 1, 7, 0}, {4, 20, 8, 30, 1}, {24, 10, 40, 20, 0}};
  std::memset(img.data(), 0xFF, opstest::kRaw);
  put(4, 3);
  for (int p = 0; p < 3; ++p) {
    for (int k = 0; k < 4; ++k) put(512 + 16 * p + 4 * k, recs[p][k]);
    img[752 + p] = static_cast<u8>(recs[p][4]);
  }
  std::memset(img.data() + 6 * kBlockBytes, 0xFF, kRaw);  // erased first page of a UBI data block
  std::memset(img.data() + 35 * kBlockBytes, 0xFF, static_cast<size_t>(10) * kBlockBytes);
  return img;
}

class UbiStream : public QvTest, public ::testing::WithParamInterface<u32> {
 protected:
  // Socket 3 (DUT 1) has 11 bad blocks in the UBI partition: its spare blocks
  // run out; socket 2 (DUT 2) one.
  Snapshot Job(bool stream) {
    simhw::BoardConfig cfg = stream ? StreamBoard() : BoardFor(Path::Seq);
    cfg.dut[1].faults.factory_bad_blocks = {3, 9};
    cfg.dut[2].faults.factory_bad_blocks = {12, 13, 14, 15, 16, 17, 18, 19};
    Start(Path::Seq, GetParam(), TableImage(), cfg);
    EXPECT_EQ(Host().ActiveDutMask(), 0xF);
    EXPECT_EQ(stream ? StreamRun(kProgram, 0, kImageBlocks, 4) : ProgramAll(0, kImageBlocks, 4), ALG_OK);
    EXPECT_EQ(stream ? StreamRun(kVerify, 0, kImageBlocks, 4) : VerifyAll(0, kImageBlocks, 4), ALG_OK);
    EXPECT_TRUE(Host().SocketFails().empty());
    EXPECT_EQ(simos::ConsoleText().find("StdNand::PV_QV runs blk") != std::string::npos, stream);
    return Take(kDeviceBlocks);
  }
};

TEST_P(UbiStream, DeviceBytesMatchTheSequencerPath) {
  const Snapshot seq = Job(false);
  Restart();
  const Snapshot qv = Job(true);
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    EXPECT_TRUE(qv.bytes[d] == seq.bytes[d]);
    EXPECT_TRUE(qv.counts[d] == seq.counts[d]);
  }
  // Built pages go out through the processor, without an error.
  for (const auto& e : Host().Errors()) ADD_FAILURE() << e.code << " " << e.file << ":" << e.line << " " << e.text;
}

INSTANTIATE_TEST_SUITE_P(Schemes, UbiStream, ::testing::Values(0xFAu, 0x11Au, 0x104u, 0xFDu),
                         [](const ::testing::TestParamInfo<u32>& i) {
                           std::ostringstream s;
                           s << "id_0x" << std::hex << i.param;
                           return s.str();
                         });

}  // namespace
}  // namespace qvtest
