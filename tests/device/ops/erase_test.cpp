// Erase strategies: the whole device (blocks past the scheme's count always,
// factory bad blocks kept) or the blocks the scheme maps; the closing reset
// of a run that resets once.
#include <algorithm>

#include "OpsFixture.h"

namespace opstest {
namespace {

using namespace AlgorithmTypes;
using enginetest::g_script;
using enginetest::kTestSchemeId;

constexpr u32 kProgBlocks = 100;

struct StrategyCase {
  const char* label;
  u32 reserved4_bit0;
  int bbm_erase;
  bool through_scheme;
};

class EraseStrategyTest : public OpsTest, public ::testing::WithParamInterface<StrategyCase> {};

// Socket 3 has block 3 bad: the skip scheme puts logical block 3 on its block 4.
TEST_P(EraseStrategyTest, BlocksErased) {
  const StrategyCase& c = GetParam();
  parms.reserved4 |= c.reserved4_bit0;
  g_script.bbm_erase = c.bbm_erase;
  g_script.prog_blocks = kProgBlocks;
  simhw::BoardConfig cfg = BoardFor(Path::Std);
  cfg.dut[1].faults.factory_bad_blocks = {3};
  Start(Path::Std, kTestSchemeId, MakeImage(1, 2), cfg);
  Host().SelectAll(ERASE_SECTOR_OP, false);
  for (u32 b = 2; b < 5; ++b) Host().SectorSelectSet(ERASE_SECTOR_OP, b, true);
  // Something to erase: selected and unselected blocks below the count, and above it.
  for (u32 b : {2u, 4u, 5u, 50u, kProgBlocks, 2047u})
    for (int d = 0; d < 4; ++d) MarkSpare(d, b, 0, 1, 0x00);
  EXPECT_EQ(eng->Erase(), ALG_OK);
  EXPECT_TRUE(Host().SocketFails().empty());
  for (int d = 0; d < 4; ++d) {
    EXPECT_TRUE(Dut(d).PageErased(2, 0)) << d;
    EXPECT_FALSE(Dut(d).PageErased(50, 0)) << d << ": not selected";
    // Only the whole-device erase takes the blocks past the scheme's count.
    EXPECT_EQ(Dut(d).PageErased(kProgBlocks, 0), !c.through_scheme) << d;
    EXPECT_EQ(Dut(d).PageErased(2047, 0), !c.through_scheme) << d;
  }
  // The factory bad block keeps its mark either way.
  EXPECT_EQ(Dut(1).RawByte(3, 0, simhw::kBadBlockMarkByte), 0x00);
  // Block 4: logical 4 on the others; on socket 3 it holds logical 3, which
  // only the erase through the scheme selects (logical 4 lies on its block 5).
  for (int d : {0, 2, 3}) EXPECT_TRUE(Dut(d).PageErased(4, 0)) << d;
  EXPECT_TRUE(Dut(1).PageErased(4, 0));
  EXPECT_EQ(Dut(1).PageErased(5, 0), c.through_scheme);
  for (int d : {0, 2, 3}) EXPECT_FALSE(Dut(d).PageErased(5, 0)) << d;
  EXPECT_EQ(Host().ActiveDutMask(), 0xF);
  EXPECT_EQ(Breaches(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Strategies, EraseStrategyTest,
                         ::testing::Values(StrategyCase{"FullDevice", 0, 0, false},
                                           StrategyCase{"ParameterBit", 0x1, 0, true},
                                           StrategyCase{"SchemeAsks", 0, 1, true}),
                         [](const ::testing::TestParamInfo<StrategyCase>& i) { return std::string(i.param.label); });

class EraseResetTest : public OpsTest, public ::testing::WithParamInterface<u32> {};

// With reserved3 bit 3 the run resets the devices once at its end instead of
// each die after each block, also when the run ended early.
TEST_P(EraseResetTest, RunThatResetsOnceResetsAlsoWhenStopped) {
  parms.reserved4 |= GetParam();
  parms.reserved3 |= 0x8;
  Start(Path::Std, 0x1, MakeImage(1, 2));
  Host().SelectAll(ERASE_SECTOR_OP, false);
  for (u32 b = 0; b < 8; ++b) Host().SectorSelectSet(ERASE_SECTOR_OP, b, true);
  Dut(2).RecordCommands(true);
  Host().AbortAfterPolls(4);
  EXPECT_EQ(eng->Erase(), ALG_ABORTED);
  const auto& cmds = Dut(2).Commands();
  const auto last_erase = std::find(cmds.rbegin(), cmds.rend(), u8{0xD0});
  ASSERT_NE(last_erase, cmds.rend());
  const long erases = std::count(cmds.begin(), cmds.end(), u8{0xD0});
  EXPECT_GE(erases, 1);
  EXPECT_LT(erases, 8);  // stopped before the last selected block
  // Blocks are not reset one by one; the run's reset follows the last erase.
  EXPECT_EQ(std::count(cmds.rbegin(), last_erase, u8{0xFF}), 1);
  EXPECT_EQ(std::count(cmds.begin(), cmds.end(), u8{0xFF}), 1);
}

INSTANTIATE_TEST_SUITE_P(Strategies, EraseResetTest, ::testing::Values(0u, 0x1u),
                         [](const ::testing::TestParamInfo<u32>& i) {
                           return std::string(i.param ? "ThroughScheme" : "FullDevice");
                         });

}  // namespace
}  // namespace opstest
