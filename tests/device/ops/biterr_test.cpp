// Bit errors under and over each of the four limits (page, sector, block,
// device) on the sequencer path, where the FPGA counts them per socket.
#include "OpsFixture.h"

namespace opstest {
namespace {

using namespace AlgorithmTypes;

constexpr u32 kBlockAllowScheme = 0x7E2;
// The engine constructs the scheme through a registered function, so the test passes its allowance
// in this global. It must be set before Start, as the scheme reads it on each query.
u32 g_block_allowance = 0xFFFFFFFFu;

// Plain skip with a per-block allowance of bit errors.
class BlockAllowScheme : public BBMgr_Skip {
 public:
  using BBMgr_Skip::BBMgr_Skip;
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<BlockAllowScheme>(p); }
  // The answer is the same for every DUT. The default ~0u turns into -1 as an int, which the cases
  // without a block limit use.
  int TotallyErrorBitsAllowedInBlock(int) override { return static_cast<int>(g_block_allowance); }
};
// Registration ties the id to Construct, so that Start can select this scheme through the "Bad
// block handling type" setting.
BBM_REGISTER_SCHEME("Ops test block allowance", kBlockAllowScheme, "..\\OpsTestScheme", &BlockAllowScheme::Construct)

struct Flip {
  u32 page;
  u32 bits;
  bool correctable;
};

struct BitCase {
  const char* label;
  std::vector<std::pair<const char*, u32>> settings;
  u32 block_allowance;
  std::vector<Flip> flips;      // on socket 3 (DUT 1), block 1
  u32 fail_page;                // page reported failed, or ~0u: the socket passes
  const char* line;             // event-log line expected (or null)
  std::array<u32, 4> counts;    // DUT 1's pages with 1..4 bit errors
};

class BitErrorTest : public OpsTest, public ::testing::WithParamInterface<BitCase> {};

TEST_P(BitErrorTest, JudgedAgainstTheLimits) {
  const BitCase& c = GetParam();
  g_block_allowance = c.block_allowance;
  for (const auto& s : c.settings) Set(s.first, s.second);
  simhw::BoardConfig cfg = BoardFor(Path::Seq);
  // The read errors go into the configuration before Start builds the board from it. The leading 1
  // is the block, so block 0 stays free of errors.
  for (const Flip& f : c.flips) cfg.dut[1].faults.read_errors.push_back({1, f.page, f.bits, f.correctable});
  Start(Path::Seq, kBlockAllowScheme, MakeImage(2, 9), cfg);
  EXPECT_EQ(ProgramAll(0, 2), ALG_OK);
  // A socket over its limit does not make the operation itself fail: Verify still answers ALG_OK,
  // and the verdict has to be taken from SocketFails.
  EXPECT_EQ(VerifyAll(0, 2), ALG_OK);
  if (c.fail_page == ~0u) {
    EXPECT_TRUE(Host().SocketFails().empty());
  } else {
    ASSERT_EQ(Host().SocketFails().size(), 1u);
    EXPECT_EQ(Host().SocketFails()[0].op, DEV_OP_VERIFY);
    EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0x2);
    // The reported address carries the block above bit 12 and the page below it: block 1 page 4
    // gives 0x1004.
    EXPECT_EQ(Host().SocketFails()[0].address, (1u << 12) | c.fail_page);
  }
  if (c.line) {
    EXPECT_TRUE(Logged(c.line)) << c.line;
  }
  // Entry e counts pages with e + 1 bit errors. A failed page is counted too, as in NoAllowance,
  // but pages with more than 4 errors, such as the 5 of PageOver, appear in no entry.
  for (int e = 0; e < 4; ++e) EXPECT_EQ(eng->BitErrPageCount(1)[e], c.counts[e]) << e + 1 << " bit errors";
}

// Block and chip allowances are used up page by page. BlockAllowance starts with 6; page 4 takes
// 4, so the 3 errors of page 5 exceed the 2 left. ChipAllowance starts with 5; page 4 takes 3, and
// page 6 fails with 3 against 2. The sector cases share their settings: 8 correctable errors pass,
// while 3 uncorrectable ones exceed the sector limit of 2.
INSTANTIATE_TEST_SUITE_P(
    Limits, BitErrorTest,
    ::testing::Values(
        BitCase{"NoAllowance", {}, ~0u, {{4, 1, true}}, 4, nullptr, {1, 0, 0, 0}},
        BitCase{"PageUnder", {{"Error bits allowed in one page", 4}}, ~0u, {{4, 3, true}}, ~0u, nullptr, {0, 0, 1, 0}},
        BitCase{"PageOver",
                {{"Error bits allowed in one page", 4}},
                ~0u,
                {{4, 5, true}},
                4,
                "Verify blk 1 page 4 - fail Skt3 (5 bit-errors) - PageErrorBitsAllowed 4 \n",
                {0, 0, 0, 0}},
        BitCase{"BlockAllowance",
                {{"Error bits allowed in one page", 4}},
                6,
                {{4, 4, true}, {5, 3, true}},
                5,
                "Verify blk 1 page 5 - fail Skt3 (3 bit-errors, only 2 bit-errors left allowed in this block) \n",
                {0, 0, 1, 1}},
        BitCase{"ChipAllowance",
                {{"Error bits allowed in one page", 10}, {"Error bits allowed per chip", 5}},
                ~0u,
                {{4, 3, true}, {6, 3, true}},
                6,
                "Verify blk 1 page 6 - fail Skt3 (3 bit-errors) - m_pErrorBitsAllowLeftPerChip left #2 \n",
                {0, 0, 2, 0}},
        BitCase{"SectorUnder",
                {{"Error bits allowed in one page", 10}, {"Error bits allowed per sector", 2}},
                ~0u,
                {{4, 8, true}},
                ~0u,
                nullptr,
                {0, 0, 0, 0}},
        BitCase{"SectorOver",
                {{"Error bits allowed in one page", 10}, {"Error bits allowed per sector", 2}},
                ~0u,
                {{4, 3, false}},
                4,
                "Verify blk 1 page 4 sector 0 - fail Skt3 (3 bit-errors)- ErrBitsAllowedPerSector 2 \n",
                {0, 0, 1, 0}}),
    [](const ::testing::TestParamInfo<BitCase>& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace opstest
