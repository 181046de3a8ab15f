// The bad-block scan: default style, special-mark codes, page-check and table styles.
#include <algorithm>

#include "DevTables.h"
#include "EngineFixture.h"

namespace enginetest {
namespace {

struct DefaultCase {
  const char* label;
  u32 reserved4;
  u8 mark;
  u8 expect;  // map value of the block (mark on DUT 2)
};

class DefaultScanTest : public EngineTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultScanTest, FirstSpareByteOfPageZero) {
  parms.reserved4 = GetParam().reserved4;
  BuildAndInit();
  MarkSpare(2, 33, 0, 0, GetParam().mark);
  MarkSpare(1, 34, 1, 0, 0x00);  // page 1 is not a mark page of this device
  eng->PowerUp();
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[33], GetParam().expect);
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[34], 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, DefaultScanTest,
    ::testing::Values(DefaultCase{"ZeroMeansBad", 0xC0, 0x00, 0x04}, DefaultCase{"OtherValueGood", 0xC0, 0x12, 0x00},
                      DefaultCase{"NotErasedMeansBad", 0x40, 0x12, 0x04}, DefaultCase{"ErasedGood", 0x40, 0xFF, 0x00}),
    [](const ::testing::TestParamInfo<DefaultCase>& i) { return std::string(i.param.label); });

struct CodeCase {
  const char* label;
  std::vector<u16> codes;
  std::vector<u8> spare;  // first spare bytes of page 0 on DUT 0
  u8 expect;
};

class SpecialMarkTest : public EngineTest, public ::testing::WithParamInterface<CodeCase> {};

// One bus word per code: on this 8-bit bus the LOW codes test the byte.
TEST_P(SpecialMarkTest, CodesJudgeTheSpareWords) {
  parms.reserved4 = 0x40;  // compare against erased
  g_script.codes = GetParam().codes;
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  for (size_t k = 0; k < GetParam().spare.size(); ++k) MarkSpare(0, 40, 0, static_cast<u32>(k), GetParam().spare[k]);
  eng->PowerUp();
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[40], GetParam().expect);
}

constexpr u16 LB = SPECIAL_BBMARK_LOW_BAD, LG = SPECIAL_BBMARK_LOW_GOOD, SK = SPECIAL_BBMARK_SKIP,
              EN = SPECIAL_BBMARK_END;

INSTANTIATE_TEST_SUITE_P(
    Codes, SpecialMarkTest,
    ::testing::Values(CodeCase{"BadCleanThenGoodFails", {LB, SK, LG, EN}, {0xFF, 0x00, 0x00}, 0x0},
                      CodeCase{"BadThenGoodClean", {LB, SK, LG, EN}, {0x12, 0x00, 0xFF}, 0x0},
                      CodeCase{"BadThenGoodFails", {LB, SK, LG, EN}, {0x12, 0x00, 0x12}, 0x1},
                      CodeCase{"GoodFirstClean", {LG, LB, EN}, {0xFF, 0x00}, 0x0},
                      CodeCase{"EndFirst", {EN, LB}, {0x00, 0x00}, 0x0}),
    [](const ::testing::TestParamInfo<CodeCase>& i) { return std::string(i.param.label); });

// A list of LOW_GOOD codes at the given spare bytes, ended after the last.
std::vector<u16> GoodAt(const std::vector<u32>& bytes, u32 end) {
  std::vector<u16> codes(end + 1, SPECIAL_BBMARK_SKIP);
  for (u32 b : bytes) codes[b] = SPECIAL_BBMARK_LOW_GOOD;
  codes[end] = SPECIAL_BBMARK_END;
  return codes;
}

struct ListCase {
  const char* label;
  u32 reserved4;
  std::vector<u16> codes;
  std::vector<std::pair<u32, u8>> spare;  // spare byte, value (the rest erased)
  u8 expect;
};

class MarkListTest : public EngineTest, public ::testing::WithParamInterface<ListCase> {};

// This device (reserved4 0xC0) marks a factory-bad block with 0x00 at spare
// byte 0: a zero at any listed byte makes the block bad, whatever the other
// listed bytes read. Compared against erased (0x40), a block is bad only when
// every listed byte differs from 0xFF.
TEST_P(MarkListTest, PartitionListsOnThisDevice) {
  parms.reserved4 = GetParam().reserved4;
  g_script.codes = GetParam().codes;
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  for (const auto& m : GetParam().spare) MarkSpare(1, 40, 0, m.first, m.second);
  eng->PowerUp();
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[40], GetParam().expect);
}

const std::vector<u16> kInfinion = GoodAt({0, 52, 53}, 54);  // 0x88
const std::vector<u16> kPosition5 = GoodAt({0, 5}, 63);      // 0x73, "BB Mark position"=5

INSTANTIATE_TEST_SUITE_P(
    Lists, MarkListTest,
    ::testing::Values(ListCase{"InfinionFactoryMarkBad", 0xC0, kInfinion, {{0, 0x00}}, 0x2},
                      ListCase{"InfinionZeroAt53Bad", 0xC0, kInfinion, {{53, 0x00}}, 0x2},
                      ListCase{"InfinionOtherValueGood", 0xC0, kInfinion, {{0, 0x12}, {52, 0x34}}, 0x0},
                      ListCase{"InfinionErasedGood", 0xC0, kInfinion, {}, 0x0},
                      ListCase{"Position5FactoryMarkBad", 0xC0, kPosition5, {{0, 0x00}}, 0x2},
                      ListCase{"Position5ZeroAt5Bad", 0xC0, kPosition5, {{5, 0x00}}, 0x2},
                      ListCase{"AgainstErasedOneMarkGood", 0x40, kInfinion, {{0, 0x00}}, 0x0},
                      ListCase{"AgainstErasedEveryMarkBad", 0x40, kInfinion, {{0, 0x00}, {52, 0x12}, {53, 0x00}},
                               0x2}),
    [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.label); });

TEST_F(EngineTest, SpecialMarkListWithoutEndStopsAtTheSpareArea) {
  parms.reserved4 = 0x40;
  g_script.codes.assign(300, SPECIAL_BBMARK_LOW_BAD);
  g_script.codes.push_back(SPECIAL_BBMARK_END);
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  MarkSpare(1, 41, 0, 223, 0x00);
  eng->PowerUp();
  EXPECT_EQ(ErrorsWith(553, "Parameter out of range: special bad block mark list "), 1u);
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[41], 0x2);  // words up to the last spare word were judged
}

TEST_F(EngineTest, PageCheckStyleReadsTheSchemesPagesAndTakesItsMap) {
  g_script.style = BadBlockMgr::BBMARK_PAGECHECK;
  g_script.mark_pages_below = 4;
  g_script.give_info = true;
  g_script.info = {{2, 0x8}};
  Set("bad block detection", 2);
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  EXPECT_EQ(eng->MarkStyle(), 1u);
  std::vector<u8> raw(simhw::kRawPageBytes, 0xFF);
  raw[17] = 0x00;
  Dut(3).Preload(2, 0, raw.data(), static_cast<u32>(raw.size()));
  eng->PowerUp();
  EXPECT_EQ(g_script.mark_query_calls, 4);
  EXPECT_EQ(g_script.pagecheck_fails, (std::map<u32, u16>{{2, 0x8}}));
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[2], 0x8u);
  EXPECT_TRUE(Logged("WARNNING! Use BBM specified BB mark style, this should normally only be for RE-PROGRAMMING!\n"));
  EXPECT_TRUE(Logged("BBM Use BBMARK_PAGECHECK BB mark style\n"));
}

TEST_F(EngineTest, PageCheckAnswerWithEveryDutEndsTheScanAtOnce) {
  g_script.style = BadBlockMgr::BBMARK_PAGECHECK;
  g_script.mark_pages_below = 4;
  g_script.analyze_answer = 0xFF00;
  g_script.give_info = true;
  Set("bad block detection", 1);
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  eng->PowerUp();
  EXPECT_EQ(g_script.mark_query_calls, 1);
}

// A device that stops answering its ID ends the page-check scan on every die.
TEST_F(EngineTest, PageCheckIdFailureEndsTheScanOnEveryDie) {
  static NandDieInfo dies[2] = {{0xAC, AlgorithmTypes::PIN_CE, 0, 1023}, {0xAC, AlgorithmTypes::PIN_CE, 1024, 2047}};
  dies_ = dies;
  parms.reserved4 |= 0x100;  // two dies
  g_script.style = BadBlockMgr::BBMARK_PAGECHECK;
  g_script.mark_pages_below = 2048;
  g_script.give_info = true;
  g_script.on_mark_query = [this](int blk) {
    if (blk == 2)
      for (int d = 0; d < 4; ++d) Dut(d).SetId({0x2C, 0x00});
  };
  Set("bad block detection", 1);
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  eng->PowerUp();
  EXPECT_EQ(g_script.mark_query_calls, 3);  // blocks 0 to 2 of die 0, none of die 1
  EXPECT_TRUE(Logged("StdNand::BadBlockMemUpdate() BBMARK_PAGECHECK: ID read failed at blk=3 on socket(s): 1, 2, 3, 4, "));
}

struct FlagCase {
  const char* label;
  bool flag_type;
  bool flag_value;  // "Special BB flag" present (0x55)
  u8 expect40;      // block 40: spare byte 0x55 on DUT 1
  u8 expect41;      // block 41: spare byte 0x00 on DUT 1
  bool missing_error;
};

class SpecialFlagTest : public EngineTest, public ::testing::WithParamInterface<FlagCase> {};

// With "Bad Block Flag Type" the special-mark test looks for the flag word:
// a socket whose word equals it is bad.
TEST_P(SpecialFlagTest, FlagWordDecides) {
  const FlagCase& c = GetParam();
  parms.reserved4 = 0x40;  // compare against erased
  g_script.codes = {SPECIAL_BBMARK_LOW_BAD, SPECIAL_BBMARK_END};
  Set("Bad block handling type", kTestSchemeId);
  if (c.flag_type) Set("Bad Block Flag Type", 1);
  if (c.flag_value) Set("Special BB flag", 0x55);
  BuildAndInit();
  MarkSpare(1, 40, 0, 0, 0x55);
  MarkSpare(1, 41, 0, 0, 0x00);
  eng->PowerUp();
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[40], c.expect40);
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[41], c.expect41);
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[42], 0u);
  EXPECT_EQ(Host().HasError(552) && ErrorsWith(552, "Cannot find Special BB mark") > 0, c.missing_error);
}

INSTANTIATE_TEST_SUITE_P(Flags, SpecialFlagTest,
                         ::testing::Values(FlagCase{"NoFlag", false, true, 0x2, 0x2, false},
                                           FlagCase{"FlagWord", true, true, 0x2, 0x0, false},
                                           FlagCase{"FlagMissing", true, false, 0x2, 0x2, true}),
                         [](const ::testing::TestParamInfo<FlagCase>& i) { return std::string(i.param.label); });

// On an adapter whose chip enables the FPGA drives, the data pins are released
// for the mark compare; the marks are still read from the right byte.
TEST_F(EngineTest, ScanReleasesTheDataPinsOnFpgaChipEnableAdapters) {
  parms.adapter_id = kPerSocketCEAdapters[0];
  simhw::BoardConfig cfg = Board16();
  cfg.fpga_ce_adapter = true;
  cfg.cle_pin = 0xA4;  // the strobes and latches that adapter routes through the FPGA
  cfg.ale_pin = 0xA5;
  params.pin_we = static_cast<AlgorithmTypes::PIN_NAME_E>(0xA6);
  params.pin_oe = static_cast<AlgorithmTypes::PIN_NAME_E>(0xA7);
  params.pin_ale = static_cast<AlgorithmTypes::PIN_NAME_E>(0xA5);
  params.pin_cle = static_cast<AlgorithmTypes::PIN_NAME_E>(0xA4);
  cfg.dut[2].faults.factory_bad_blocks = {33};
  BuildAndInit(cfg);
  const u64 before = Board().Stats().data_pin_reads;
  eng->PowerUp();
  EXPECT_EQ(Board().Stats().data_pin_reads - before, 2048u);  // one per block's mark page
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[33], 0x4);
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_EQ(std::count_if(eng->PrimaryBadBlockInfo(), eng->PrimaryBadBlockInfo() + 2048, [](u8 v) { return v; }), 1);
}

TEST_F(EngineTest, TableStyleHandsEachSocketsPageToTheScheme) {
  g_script.style = BadBlockMgr::BBMARK_TABLE;
  g_script.table_pages = {{2040, 0}, {2041, 5}};
  g_script.give_info = true;
  g_script.info = {{7, 0x3}};
  Set("bad block detection", 1);
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  for (int d = 0; d < 4; ++d) {
    std::vector<u8> raw(simhw::kRawPageBytes, 0xFF);
    raw[0] = static_cast<u8>(0x10 + d);
    raw[3] = static_cast<u8>(0xA0 + d);
    Dut(d).Preload(2041, 5, raw.data(), static_cast<u32>(raw.size()));
  }
  eng->PowerUp();
  ASSERT_EQ(g_script.table_seen.size(), 2u);
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(g_script.table_seen[0][d], (std::vector<u16>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(g_script.table_seen[1][d], (std::vector<u16>{static_cast<u16>(0x10 + d), 0xFF, 0xFF,
                                                           static_cast<u16>(0xA0 + d)}));
  }
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[7], 0x3u);
  EXPECT_EQ(eng->Scheme()->m_bad_blk_cnt[0], 1u);
  EXPECT_EQ(eng->Scheme()->m_bad_blk_cnt[2], 0u);
}

TEST_F(EngineTest, SchemeStyleWithoutInfoFailsEveryActiveSocket) {
  g_script.style = BadBlockMgr::BBMARK_TABLE;
  Set("bad block detection", 1);
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  Host().SetSocketActive(2, false);
  eng->PowerUp();
  ASSERT_FALSE(Host().SocketFails().empty());
  EXPECT_EQ(Host().SocketFails()[0].op, static_cast<AlgorithmTypes::DEV_OP_E>(7));
  EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0xBu);
  EXPECT_TRUE(Logged("BB mark style As error met\n"));
  EXPECT_EQ(ErrorsWith(553, "Unknown error calling BadBlockMemUpdate"), 1u);
}

TEST_F(EngineTest, SchemeStyleWithoutInfoFallsBackToTheDefaultStyle) {
  g_script.style = BadBlockMgr::BBMARK_TABLE;
  Set("bad block detection", 2);
  Set("Bad block handling type", kTestSchemeId);
  BuildAndInit();
  MarkSpare(1, 12, 0, 0, 0x00);
  eng->PowerUp();
  EXPECT_TRUE(Logged("Use BBMARK_DEFAULT BB mark style As error met\n"));
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[12], 0x2u);
  EXPECT_TRUE(Host().SocketFails().empty());
}

}  // namespace
}  // namespace enginetest
