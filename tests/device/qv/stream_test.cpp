// The streaming path: the same device bytes as the sequencer path, the load
// rule, seeks and follow-on windows, the drain, failures, stream-unit faults,
// the per-socket fallback and the eligibility reasons.
#include <cstring>
#include <memory>

#include "DevTables.h"
#include "QvFixture.h"
#include "os/simos.h"

namespace qvtest {
namespace {

using AlgorithmTypes::ALG_OK;
using AlgorithmTypes::ALG_VERIFY_FAIL;
using opstest::MakeImage;
using opstest::Path;

constexpr u32 kImageBlocks = 6;
const char kIncompatible[] = "QV not compatible with this BBM ";

bool ConsoleHas(const std::string& t) { return simos::ConsoleText().find(t) != std::string::npos; }

// The same pages programmed, with the same bytes, on every DUT.
void ExpectSameDevices(const Snapshot& a, const Snapshot& b) {
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    EXPECT_TRUE(a.counts[d] == b.counts[d]) << "other pages programmed";
    EXPECT_TRUE(a.bytes[d] == b.bytes[d]) << "other bytes";
  }
}

// ---------------------------------------------------------------- same bytes as the sequencer path

struct EqualCase {
  const char* name;
  u32 scheme;
  u32 per;              // blocks per window
  bool per_dut;         // the test scheme serves blocks 1 and 3 per socket
  bool fill_pseudo;     // ... and builds those pages into the pseudo window
  // The image holds nothing in the bad blocks (a scheme that leaves them out
  // fails a socket that would lose image data there).
  bool blank_bad_blocks = false;
};

class EqualTest : public QvTest, public ::testing::WithParamInterface<EqualCase> {
 protected:
  const std::vector<u32> bad_[4] = {{1}, {}, {2, 4}, {}};

  Snapshot Job(bool stream) {
    const EqualCase& c = GetParam();
    g_qv.per_dut_blocks = c.per_dut ? std::set<u32>{1, 3} : std::set<u32>{};
    g_qv.fill_pseudo = c.fill_pseudo;
    std::vector<u8> img = MakeImage(kImageBlocks, 11);
    for (int d = 0; d < 4 && c.blank_bad_blocks; ++d)
      for (u32 b : bad_[d]) std::fill_n(img.begin() + static_cast<long>(b * kPages * kRaw), kPages * kRaw, u8{0xFF});
    return PathJob(stream, c.scheme, img, bad_, c.per, kImageBlocks + 6);
  }
};

TEST_P(EqualTest, DeviceBytesMatchTheSequencerPath) {
  const EqualCase& c = GetParam();
  const Snapshot seq = Job(false);
  Restart();
  const Snapshot qv = Job(true);
  ExpectSameDevices(qv, seq);
  // Schemes that do not build their per-socket pages into the pseudo window
  // are told so; their pages still go out through the processor.
  const bool warned = c.scheme == 0x111 || (c.per_dut && !c.fill_pseudo);
  EXPECT_EQ(ErrorsWith(552, kIncompatible) > 0, warned);
  for (const auto& e : Host().Errors()) EXPECT_EQ(e.text, kIncompatible) << e.code << " " << e.file << ":" << e.line;
  if (c.per_dut) {
    // Logical block 1 lies in physical block 1 on DUTs 1 and 3 (no bad block below it).
    const std::vector<u8> img = ImageBlock(1);
    EXPECT_EQ(DevPage(1, 1, 5), PerDutPage(img.data() + 5 * kRaw, 1));
    EXPECT_EQ(DevPage(3, 1, 5), PerDutPage(img.data() + 5 * kRaw, 3));
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, EqualTest,
                         ::testing::Values(EqualCase{"Skip_Windows2", 0x1, 2, false, false},
                                           EqualCase{"Skip_Windows4", 0x1, 4, false, false},
                                           EqualCase{"IgnoreBB", 0x111, 2, false, false, true},
                                           EqualCase{"PerSocket", kQvSchemeId, 3, true, true},
                                           EqualCase{"PerSocketIncompatible", kQvSchemeId, 2, true, false}),
                         [](const ::testing::TestParamInfo<EqualCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- pages the scheme leaves out or builds

// A page the scheme leaves out (null) is done on no socket, and one it serves
// from its own buffer gets that buffer, not the stream's image page, without
// an error (a full page is no partial one); either way the stream stays in
// step, so every later page is the image's.
struct LeftOutCase {
  const char* name;
  u32 scheme;
  std::vector<u32> bad[4];
  std::vector<std::pair<u32, u32>> blank;  // image pages made all 0xFF
  std::vector<std::pair<u32, u32>> erased;  // (DUT-0 physical block, page) the job leaves erased
  bool own_buffer;                          // the test scheme serves block 2 from its own buffer
};

void PrintTo(const LeftOutCase& c, std::ostream* os) { *os << c.name; }

// Every page of image block b.
std::vector<std::pair<u32, u32>> WholeBlock(u32 b) {
  std::vector<std::pair<u32, u32>> pages;
  for (u32 p = 0; p < kPages; ++p) pages.push_back({b, p});
  return pages;
}

class LeftOutTest : public QvTest, public ::testing::WithParamInterface<LeftOutCase> {
 protected:
  Snapshot Job(bool stream) {
    const LeftOutCase& c = GetParam();
    if (c.own_buffer) g_qv.own_blocks = {2};
    std::vector<u8> img = MakeImage(kImageBlocks, 23);
    for (const auto& bp : c.blank)
      std::fill_n(img.begin() + static_cast<long>((bp.first * kPages + bp.second) * kRaw), kRaw, u8{0xFF});
    return PathJob(stream, c.scheme, img, c.bad, 2, kImageBlocks + 2);
  }
};

TEST_P(LeftOutTest, StreamingLeavesTheDevicesOfTheSequencerPath) {
  const LeftOutCase& c = GetParam();
  const Snapshot seq = Job(false);
  Restart();
  const Snapshot qv = Job(true);
  ExpectSameDevices(qv, seq);
  for (const auto& bp : c.erased) EXPECT_EQ(Dut(0).ProgramCount(bp.first, bp.second), 0u) << bp.first << ":" << bp.second;
  EXPECT_EQ(ErrorsWith(553, "buf_p != data_pp[0]"), 0u);
  for (const auto& e : Host().Errors()) EXPECT_EQ(e.code, 553u) << e.text << " " << e.file << ":" << e.line;
  if (c.own_buffer) {
    const std::vector<u8> img = ImageBlock(2);
    EXPECT_EQ(DevPage(1, 2, 9), PerDutPage(img.data() + 9 * kRaw, 0));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, LeftOutTest,
    ::testing::Values(LeftOutCase{"MlcFixedPages", 0x62, {}, {}, {{0, 2}, {0, 3}, {0, 4}, {0, 5}}, false},
                      LeftOutCase{"MlcBlankPages", 0x8B, {}, {{1, 7}, {1, 8}, {4, 63}}, {{1, 7}, {1, 8}, {4, 63}}, false},
                      // Block 3 bad on one socket is read on none: left out everywhere
                      // (erased in the image: with data there every socket would fail).
                      LeftOutCase{"ReadBackBadBlock", 0x8C, {{}, {3}, {}, {}}, WholeBlock(3), {{3, 0}, {3, 63}}, false},
                      LeftOutCase{"OwnBuffer", kQvSchemeId, {}, {}, {}, true}),
    [](const ::testing::TestParamInfo<LeftOutCase>& i) { return std::string(i.param.name); });

// A scheme's own full pages in common mode: 0x8D's file-system map blocks
// (logical 2008 and 2009 below its reserved area) carry each socket's map in
// page 0 and pages 1 to 63 erased from one buffer of the scheme. On a
// device-sized image they go out as on the sequencer path, with no error.
TEST_F(QvTest, SchemeOwnFullPagesGoOutWithoutAnError) {
  const std::vector<u32> bad[4] = {{}, {43}, {}, {85, 87}};
  auto img = std::make_shared<simhost::SparseImage>();
  img->size = u64{simhw::kBlocks} * kBlockBytes;
  const std::vector<std::pair<u32, u32>> data = {{0, 2}, {42, 2}, {84, 4}};
  for (const auto& r : data) img->extents[u64{r.first} * kBlockBytes] = MakeImage(r.second, 41 + r.first);
  const auto job = [&](bool stream) {
    simhw::BoardConfig cfg = stream ? StreamBoard() : BoardFor(Path::Seq);
    for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = bad[d];
    Set("Bad block handling type", 0x8D);
    Set("TI Parition: 1st Image Start Block", 0);
    Set("TI Partition: 1st Image Code Size (blocks)", 2);
    Set("TI Partition: 2nd Image Start Block", 42);
    Set("TI Partition: 2nd Image Code Size (blocks)", 2);
    Set("TI Partition: FS Image Start Block", 84);
    Build(cfg);
    Host().SetSparseImage(img);
    eng->Initialize();
    eng->PowerUp();
    for (Op op : {kProgram, kVerify}) {
      Host().SetCurrentOp(op == kProgram ? AlgorithmTypes::DEV_OP_PROGRAM : AlgorithmTypes::DEV_OP_VERIFY);
      for (const auto& r : std::vector<std::pair<u32, u32>>{{0, 2}, {42, 2}, {84, 4}, {2008, 2}}) {
        std::vector<u8> bytes(size_t{r.second} * kBlockBytes);
        Host().ImageRead(u64{r.first} * kBlockBytes, bytes.data(), bytes.size());
        ImagePageInfo w = Window(bytes, r.first, r.second, u64{r.first} * kBlockBytes);
        if (stream) w.data_source = AlgorithmTypes::DATA_SOURCE_MASS_STORAGE;
        EXPECT_EQ(op == kProgram ? eng->Program(w) : eng->Verify(w), ALG_OK) << r.first;
      }
    }
    EXPECT_TRUE(Host().SocketFails().empty());
    EXPECT_EQ(simos::ConsoleText().find("StdNand::PV_QV runs blk") != std::string::npos, stream);
    if (!Host().Errors().empty())
      ADD_FAILURE() << Host().Errors().size() << " errors, the first " << Host().Errors()[0].code << ": "
                    << Host().Errors()[0].text;
    return TakeProgrammed();
  };
  const ProgrammedPages seq = job(false);
  Restart();
  const ProgrammedPages qv = job(true);
  for (int d = 0; d < 4; ++d) {
    EXPECT_TRUE(seq[d] == qv[d]) << "DUT " << d;
    // The map block's erased pages were programmed (once each) from the scheme's buffer.
    size_t erased = 0;
    for (const auto& [at, bytes] : qv[d]) erased += at.second > 0 && bytes == std::vector<u8>(kRaw, 0xFF);
    EXPECT_GE(erased, 2u * (kPages - 1)) << "DUT " << d;
  }
}

// ---------------------------------------------------------------- load rule, seeks, drain

class StreamRuleTest : public QvTest, public ::testing::WithParamInterface<u8> {};

// A fresh seek counts the 16 prefilled sectors; each later load asks for the
// sectors still missing for the next page, and one whole block asks for 524.
TEST_P(StreamRuleTest, LoadsPerPageAndWholeBlock) {
  simhw::BoardConfig cfg = StreamBoard();
  cfg.stream_start_half = GetParam();
  Start(Path::Seq, kQvSchemeId, MakeImage(3, 5), cfg);
  const u64 p = kBlockBytes;  // a window that starts mid-stream
  std::vector<u64> asked;
  g_qv.on_page = [&](u32, u32 page) {
    if (page < 4) asked.push_back((Board().StreamPos() - p - 0x2000) / 512);
  };
  Host().SetCurrentOp(AlgorithmTypes::DEV_OP_PROGRAM);
  ASSERT_EQ(StreamWindow(kProgram, 1, 1), ALG_OK);
  EXPECT_EQ(asked, (std::vector<u64>{0, 1, 10, 18}));
  ASSERT_FALSE(Host().StreamReports().empty());
  EXPECT_EQ(Host().StreamReports().back(), p + 268288);
  EXPECT_EQ(ConsoleCount("StdNand::PV_QV: runnning Seek"), 1u);
  const std::vector<u8> img = ImageBlock(1);
  for (u32 page = 0; page < kPages; page += 21)
    EXPECT_EQ(DevPage(0, 1, page), std::vector<u8>(img.begin() + page * kRaw, img.begin() + (page + 1) * kRaw));
  EXPECT_TRUE(Host().Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Halves, StreamRuleTest, ::testing::Values(u8{0}, u8{1}));

TEST_F(QvTest, FollowOnWindowsNeedNoSeek) {
  Start(Path::Seq, 0x1, MakeImage(kImageBlocks, 3), StreamBoard());
  ASSERT_EQ(StreamRun(kProgram, 0, kImageBlocks, 2), ALG_OK);
  EXPECT_EQ(ConsoleCount("runnning Seek"), 1u);
  // Windows without a stream position take their image offset.
  Host().SetCurrentOp(AlgorithmTypes::DEV_OP_VERIFY);
  for (u32 b = 0; b < kImageBlocks; b += 3) ASSERT_EQ(StreamWindow(kVerify, b, 3, false), ALG_OK);
  EXPECT_EQ(ConsoleCount("runnning Seek"), 2u);
  const Snapshot s = Take(kImageBlocks);
  EXPECT_TRUE(std::vector<u8>(s.bytes[2].begin(), s.bytes[2].end()) == image_);
  EXPECT_TRUE(Host().Errors().empty());
}

// A window beyond the scheme's blocks is drained through page memory at a new
// position, and not at the position just used.
TEST_F(QvTest, DrainBeyondTheSchemeOnlyAtANewPosition) {
  g_qv.prog_blocks = 4;
  Start(Path::Seq, kQvSchemeId, MakeImage(kImageBlocks, 9), StreamBoard());
  // The host leaves the blocks past the scheme's out: image data there is not
  // the scheme's to drop.
  for (u32 b : {4u, 5u}) Host().SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, false);
  Host().SetCurrentOp(AlgorithmTypes::DEV_OP_PROGRAM);
  const u64 p = 2ull * kBlockBytes;
  ASSERT_EQ(StreamWindow(kProgram, 2, 4), ALG_OK);
  EXPECT_TRUE(ConsoleHas("StdNand::Program_QV() blk 4 to 5 - Calc CRC"));
  EXPECT_EQ(Host().StreamReports().back(), p + 512ull * (524 + 3 * 540));
  // The drained pages land at the start of the window's buffer: the last one.
  const std::vector<u8> last = ImageBlock(5);
  EXPECT_EQ(0, std::memcmp(window_bytes_.data(), last.data() + 63 * kRaw, kRaw));
  Host().SetCurrentOp(AlgorithmTypes::DEV_OP_VERIFY);
  ASSERT_EQ(StreamWindow(kVerify, 2, 4), ALG_OK);
  EXPECT_FALSE(ConsoleHas("StdNand::Verify _QV() blk 4 to 5 - Calc CRC"));
  EXPECT_EQ(Host().StreamReports().back(), p + 512ull * (524 + 540));
  for (int d = 0; d < 4; ++d) EXPECT_EQ(Dut(d).ProgramCount(4, 0), 0u);
  EXPECT_TRUE(Host().Errors().empty());
}

// A verify failure that leaves no socket ends the run at a known position;
// at a new position the run streams to the end of the window and then fails.
TEST_F(QvTest, FailureEndsTheRunOnlyAtAKnownPosition) {
  for (const bool known : {true, false}) {
    SCOPED_TRACE(known);
    if (!known) Restart();
    Start(Path::Seq, 0x1, MakeImage(4, 21), StreamBoard());
    ASSERT_EQ(StreamRun(kProgram, 0, 2, 2), ALG_OK);
    if (!known) {
      ASSERT_EQ(StreamRun(kProgram, 2, 2, 2), ALG_OK);
    }
    std::vector<u8> junk(kRaw, 0x00);
    for (int d = 0; d < 4; ++d) Dut(d).Preload(0, 3, junk.data(), kRaw);
    Host().SetCurrentOp(AlgorithmTypes::DEV_OP_VERIFY);
    EXPECT_EQ(StreamWindow(kVerify, 0, 2), ALG_VERIFY_FAIL);
    ASSERT_EQ(Host().SocketFails().size(), 1u);
    EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0xF);
    EXPECT_EQ(Host().SocketFails()[0].address, 3u);
    const u64 whole = 512ull * (524 + 540);
    EXPECT_EQ(Host().StreamReports().back() == whole, !known);
  }
}

// ---------------------------------------------------------------- stream-unit faults

struct FaultCase {
  const char* name;
  std::function<void(simhw::BoardConfig&)> board;
  std::function<void(QvTest&)> before;
  u32 code;
  const char* text;       // null: no text
  u32 memory_verify;      // the devices checked against the image from memory
};

class FaultTest : public QvTest, public ::testing::WithParamInterface<FaultCase> {
 public:
  simhost::SimHost& H() { return Host(); }
  simhw::Board& B() { return Board(); }
};

TEST_P(FaultTest, RaisesItsErrorAndLosesNoDataSilently) {
  const FaultCase& c = GetParam();
  simhw::BoardConfig cfg = StreamBoard();
  if (c.board) c.board(cfg);
  Start(Path::Seq, 0x1, MakeImage(2, 4), cfg);
  if (c.before) c.before(*this);
  Host().SetCurrentOp(AlgorithmTypes::DEV_OP_PROGRAM);
  StreamWindow(kProgram, 0, 1);
  bool raised = false;
  for (const auto& e : Host().Errors())
    raised |= e.code == c.code && (c.text ? e.has_text && e.text == c.text : !e.has_text);
  EXPECT_TRUE(raised);
  // What the run left on the devices, checked from memory on the sequencer path.
  EXPECT_EQ(VerifyAll(0, 1, 1), c.memory_verify);
}

const FaultCase kFaults[] = {
    {"Busy", [](simhw::BoardConfig& b) { b.timing.sector_load_ns = 6000000; }, nullptr, 553, nullptr, ALG_OK},
    {"ErrorFlag", nullptr, [](QvTest& t) { static_cast<FaultTest&>(t).B().InjectStreamError(0x1000); }, 553,
     nullptr, ALG_OK},
    {"AddressReadBack",
     [](simhw::BoardConfig& b) {
       b.stuck_addr = simhw::kFpgaBase + 0x250;
       b.stuck_bits = 0x4000;
     },
     nullptr, 553, "i=000 ", ALG_VERIFY_FAIL},
    {"SeekFails", nullptr, [](QvTest& t) { static_cast<FaultTest&>(t).H().FailNextSeek(); }, 689, nullptr,
     ALG_VERIFY_FAIL},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- eligibility

struct ReasonCase {
  const char* name;
  const char* setting;  // null: the parameters give two dies
  const char* line;     // null: the path stays available
};

class ReasonTest : public QvTest, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(ReasonTest, DisablesThePathWithItsLine) {
  const ReasonCase& c = GetParam();
  if (c.setting) Set(c.setting, 1);
  else if (c.line) parms.reserved4 |= 0x100;
  Start(Path::Seq, 0x1, MakeImage(2, 8), StreamBoard());
  const bool on = c.line == nullptr;
  if (!on) {
    EXPECT_TRUE(Host().EventLogContains(c.line));
  }
  EXPECT_EQ(Host().EventLogContains("WARNNING: Quorvane can't fully support checking BB mark within data file"), on);
  EXPECT_EQ(eng->IsSupported(AlgorithmTypes::ALG_SUPPORT_QUORVANE, nullptr), on);
  Host().SetCurrentOp(AlgorithmTypes::DEV_OP_PROGRAM);
  EXPECT_EQ(StreamWindow(kProgram, 0, 1), ALG_OK);
  EXPECT_EQ(ConsoleHas("StdNand::PV_QV runs blk 0 to 0"), on);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, ReasonTest,
    ::testing::Values(ReasonCase{"Available", "Unrelated setting", nullptr},
                      ReasonCase{"SkipFreePages", "Skip Free Pages", "Disable QV as Skip Free Pages enabled."},
                      ReasonCase{"SkipLastFreeSpace", "Skip Last Free Space", "Disable QV as Skip Free Pages enabled."},
                      ReasonCase{"OnChipEcc", "Hardware ECC", "Disable QV as On-Chip ECC enabled."},
                      ReasonCase{"TwoDies", nullptr, "Disable QV as Multi-Dies not supported yet"},
                      ReasonCase{"Setting", "Disable Quorvane", "Disable QV as special feature disabled it"}),
    [](const ::testing::TestParamInfo<ReasonCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qvtest
