// Initialisation: settings and their edge cases, driver and scheme set-up.
#include "EngineFixture.h"

namespace enginetest {
namespace {

// Checks how Initialize turns host settings and the scheme's answers into engine state, and what
// it does with values out of range. A test normally fills settings, script or device parameters
// first and then calls BuildAndInit, because they are read there. Results are taken from the
// engine's getters, the error list and the event log. Two tests call Initialize again on a live
// engine to show what survives, and another destroys the engine to check that its memory is
// returned.
struct SettingCase {
  const char* label;
  const char* name;
  u32 value;
  // The defaults on this device are 40 bad blocks, mark offset 0 and mask 0xFF00. A case whose
  // setting is ignored expects exactly these.
  u32 blk_bad_max;
  u32 mark_offset;
  u16 mark_mask;
};

class InitSettingTest : public EngineTest, public ::testing::WithParamInterface<SettingCase> {};

// One setting is changed per case but all three results are checked, so a value that leaks into
// another field shows up. The scheme must also hold the same bad-block limit as the engine.
TEST_P(InitSettingTest, ValuesInRangeReplaceTheDefaults) {
  Set(GetParam().name, GetParam().value);
  BuildAndInit();
  EXPECT_EQ(eng->BlkBadMax(), GetParam().blk_bad_max);
  EXPECT_EQ(eng->BadBlkmarkOffset(), GetParam().mark_offset);
  EXPECT_EQ(eng->BBMarkCompMask(), GetParam().mark_mask);
  EXPECT_EQ(eng->Scheme()->m_blk_bad_max, eng->BlkBadMax());
}

// The bad-block limit must stay below the device's 2048 blocks, and zero is a valid limit. The
// mark position must lie in the 224 spare bytes, so 224 itself is already one too far.
INSTANTIATE_TEST_SUITE_P(
    Settings, InitSettingTest,
    ::testing::Values(SettingCase{"MaxBadTaken", "BB: max allowed", 30, 30, 0, 0xFF00},
                      SettingCase{"MaxBadZeroTaken", "BB: max allowed", 0, 0, 0, 0xFF00},
                      SettingCase{"MaxBadAtDeviceIgnored", "BB: max allowed", 2048, 40, 0, 0xFF00},
                      SettingCase{"MarkPositionTaken", "BB: mark position", 5, 40, 5, 0xFF00},
                      SettingCase{"MarkPositionPastSpareIgnored", "BB: mark position", 224, 40, 0, 0xFF00},
                      SettingCase{"MarkMaskIgnoredOn8Bit", "BB: mark mask", 0x00FF, 40, 0, 0xFF00}),
    [](const ::testing::TestParamInfo<SettingCase>& i) { return std::string(i.param.label); });

// The script offers the table style, but with detection unset the engine must not even ask for it.
TEST_F(EngineTest, DetectionOffNeverAsksTheSchemesStyle) {
  g_script.style = BadBlockMgr::BBMARK_TABLE;
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  EXPECT_EQ(g_script.query_style_calls, 0);
  EXPECT_EQ(eng->MarkStyle(), 0u);
}

// Detection has to be on here, otherwise the scheme's style is never queried and the bad value
// goes unnoticed.
TEST_F(EngineTest, UnknownSchemeStyleIsRejected) {
  g_script.style = 5;
  Set("Bad block handling type", kTestSchemeId);
  Set("bad block detection", 1);
  BuildAndInit();
  EXPECT_EQ(ErrorsWith(553, "Error: Unknown BB MARK STYLE"), 1u);
}

struct ExtraCountCase {
  u32 count;
  u32 expect;
  // Null when no line about extra IDs may appear in the log.
  const char* log;
};

class ExtraCountTest : public EngineTest, public ::testing::WithParamInterface<ExtraCountCase> {};

// Only the first ID value is set. With a count of 2 the missing second one is logged as 0xFFFF. A
// count of 11 is not cut down to ten but drops the check altogether.
TEST_P(ExtraCountTest, CountAboveTenIsNone) {
  Set("extra ID: check extra IDs", GetParam().count);
  Set("extra ID: 1th ID value", 0x90);
  BuildAndInit();
  EXPECT_EQ(eng->ExtraIDCount(), GetParam().expect);
  EXPECT_EQ(Host().EventLogContains("extra IDs"), GetParam().log != nullptr);
  if (GetParam().log) {
    EXPECT_TRUE(Logged(GetParam().log));
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, ExtraCountTest,
                         ::testing::Values(ExtraCountCase{2, 2, "check #2 extra IDs: _0x90_0xFFFF"},
                                           ExtraCountCase{11, 0, nullptr}, ExtraCountCase{0, 0, nullptr}));

struct LevelCase {
  u32 level;
  // 100 divided by the level for the known levels, so 25 gives 4. The unknown level 30 leaves the
  // initial 1.
  u8 divisor;
  bool error;
};

class VerifyLevelTest : public EngineTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(VerifyLevelTest, KnownLevelsSetTheDivisor) {
  Set("Verify Level", GetParam().level);
  BuildAndInit();
  EXPECT_EQ(eng->VerifyDivisor(), GetParam().divisor);
  EXPECT_EQ(ErrorsWith(553, "Unexpected setting for Verify Level"), GetParam().error ? 1u : 0u);
  EXPECT_TRUE(Logged("Verify Level=" + std::to_string(GetParam().level)));
}

INSTANTIATE_TEST_SUITE_P(Levels, VerifyLevelTest,
                         ::testing::Values(LevelCase{100, 1, false}, LevelCase{50, 2, false}, LevelCase{25, 4, false},
                                           LevelCase{10, 10, false}, LevelCase{30, 1, true}));

// On a repeated call an invalid level reports the error but keeps the divisor already in force, 4,
// and doesn't fall back to the initial 1.
TEST_F(EngineTest, RepeatedInitializeWithAnInvalidLevelKeepsTheDivisor) {
  Set("Verify Level", 25);
  BuildAndInit();
  // The last check proves something only if the divisor has left its initial value of 1 by now.
  ASSERT_EQ(eng->VerifyDivisor(), 4);
  Host().SetValue("Verify Level", 30);
  eng->Initialize();
  EXPECT_EQ(ErrorsWith(553, "Unexpected setting for Verify Level"), 1u);
  EXPECT_EQ(eng->VerifyDivisor(), 4);
}

struct PageLimitCase {
  const char* label;
  u16 fpga;
  u32 limit;
  // Zero leaves the per-sector setting absent. A value given here turns the per-page check off.
  u32 per_sector;
  bool over14, over254, not_checked;
};

class PageLimitTest : public EngineTest, public ::testing::WithParamInterface<PageLimitCase> {};

// The two maxima are checked apart: a value past both draws both errors.
TEST_P(PageLimitTest, MaximaOfTheBitErrorsInOnePage) {
  const PageLimitCase& c = GetParam();
  Set("Error bits allowed in one page", c.limit);
  if (c.per_sector) Set("Error bits allowed per sector", c.per_sector);
  simhw::BoardConfig cfg = Board16();
  cfg.fpga_version = c.fpga;
  cfg.fpga_revision = c.fpga == 0xF116 ? 6 : 0;
  BuildAndInit(cfg);
  EXPECT_EQ(ErrorsWith(553, "Error bits allowed per page exceeds maximum of 14"), c.over14 ? 1u : 0u);
  EXPECT_EQ(ErrorsWith(553, "Error bits allowed per page exceeds maximum of 254"), c.over254 ? 1u : 0u);
  EXPECT_EQ(Logged("We don't check SF <Error bits allowed in one page>"), c.not_checked);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, PageLimitTest,
    ::testing::Values(PageLimitCase{"FourBitCounts14", 0x0010, 14, 0, false, false, false},
                      PageLimitCase{"FourBitCounts15", 0x0010, 15, 0, true, false, false},
                      PageLimitCase{"FourBitCounts300", 0x0010, 300, 0, true, true, false},
                      PageLimitCase{"ByteCounts254", 0xF116, 254, 0, false, false, false},
                      PageLimitCase{"ByteCounts300", 0xF116, 300, 0, false, true, false},
                      PageLimitCase{"PerSector300", 0xF116, 300, 4, false, false, true}),
    [](const ::testing::TestParamInfo<PageLimitCase>& i) { return std::string(i.param.label); });

// The second call must keep the scheme object and not initialise it again. The unchanged count of
// live blocks shows that no second scheme or driver was allocated and left behind.
TEST_F(EngineTest, RepeatedInitializeKeepsTheScheme) {
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  BadBlockMgr* s = eng->Scheme();
  ASSERT_NE(s, nullptr);
  const u32 live = LM_Phapi::AlignedLiveBlocks();
  eng->Initialize();
  EXPECT_EQ(eng->Scheme(), s);
  EXPECT_EQ(g_script.initialize_calls, 1);
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), live);
  EXPECT_FALSE(Host().HasError(553));
}

// No scheme answers to this id. Scheme() then stays null, so code that runs after a failed
// initialisation has to expect that.
TEST_F(EngineTest, MissingSchemeLeavesTheEngineUninitialised) {
  Set("Bad block handling type", 0x200);
  BuildAndInit();
  EXPECT_EQ(eng->Scheme(), nullptr);
  EXPECT_EQ(ErrorsWith(553, "Initialization failed"), 1u);
}

// A full power cycle comes first, so memory taken during operation is covered as well as that of
// initialisation.
TEST_F(EngineTest, DestructionReleasesDriverSchemeAndHostMemory) {
  BuildAndInit();
  eng->PowerUp();
  eng->PowerDown();
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 3u);  // engine, driver, scheme
  TWAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(eng));
  // The object is gone, so the fixture's pointer must not be used again.
  eng = nullptr;
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
  EXPECT_EQ(Host().LiveAllocations(), 0u);
}

// The answer depends on the FPGA version and on the global bDisable_QV, which overrides it.
TEST_F(EngineTest, QuorvaneQueryAsksTheDriver) {
  simhw::BoardConfig cfg = Board16();
  cfg.fpga_version = 0xF117;
  cfg.fpga_revision = 2;
  BuildAndInit(cfg);
  EXPECT_TRUE(eng->IsSupported(AlgorithmTypes::ALG_SUPPORT_QUORVANE, nullptr));
  EXPECT_TRUE(Logged("WARNNING: Quorvane can't fully support checking BB mark within data file\n"));
  bDisable_QV = 1;
  // Starts non-null, so the null seen afterwards must have been written by the refusing call.
  void* out = &cfg;
  EXPECT_FALSE(eng->IsSupported(AlgorithmTypes::ALG_SUPPORT_QUORVANE, &out));
  EXPECT_EQ(out, nullptr);
}

// An offset supplied by the scheme is range-checked like the host's setting: it is reported, and
// the engine stays at offset 0.
TEST_F(EngineTest, SchemeMarkOffsetPastTheSpareAreaIsRefused) {
  g_script.mark_offset = 0xF0;  // low 8 bits 240: beyond the 224 spare words
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  EXPECT_EQ(eng->BadBlkmarkOffset(), 0u);
  EXPECT_EQ(ErrorsWith(553, "Parameter out of range: GetBadBlockMarkOffset "), 1u);
}

// Position 35 is below the spare size of 40 but beyond the code table for 16-bit small pages. That
// table is global, so its first and end entries are checked to be unchanged after the refusal.
TEST_F(EngineTest, SmallPageMarkPositionPastTheCodeTableIsRefused) {
  parms.data_width = 16;
  params.page_size = 512;
  params.spare_sz = 40;
  Set("BB: mark position", 35);
  BuildAndInit();
  EXPECT_EQ(ErrorsWith(553, "Parameter out of range: BB: mark position "), 1u);
  EXPECT_EQ(default_BBmark_16bitsmallpage[0], SPECIAL_BBMARK_WORD_BAD);
  EXPECT_EQ(default_BBmark_16bitsmallpage[6], SPECIAL_BBMARK_END);
}

}  // namespace
}  // namespace enginetest
