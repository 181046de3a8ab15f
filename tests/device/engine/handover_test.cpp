// Hand-over to the scheme, block translation and its guard, first-program duties,
// the image's own bad-block marks.
#include <cstring>

#include "EngineFixture.h"

namespace enginetest {
namespace {

// Drives the engine with a scheme that answers from g_script, then checks what reaches the device,
// the socket fail records and the log. HandOverTest selects that scheme and powers up. The tests
// then call translation, page-data filtering or the bad-block writers directly. A script entry
// used at power-up has to be filled before Start, while translate entries can also change later.
// ImageMarkTest starts the engine in SetUp and passes it page buffers instead. DUT d is socket 4 -
// d in messages, and masks carry DUT d in bit d.
constexpr u32 N = StdNand::kNoBlock;

class HandOverTest : public EngineTest {
 protected:
  // The scheme id has to be set before BuildAndInit, which picks the scheme from the settings. A
  // test that needs device marks placed between initialisation and the scan can't use this helper
  // and runs the two steps itself.
  void Start(const simhw::BoardConfig& cfg = Board16()) {
    Set("Bad block handling type", kTestSchemeId);
    BuildAndInit(cfg);
    eng->PowerUp();
  }
};

struct GuardCase {
  const char* label;
  std::array<u32, 4> scheme;  // the scheme's answer for logical block 3
  // Expected result for each DUT. With a single die it is also the expected block within the die.
  std::array<u32, 4> phys;
  // Bit d is set when DUT d has a physical block on the device.
  u8 inside;
};

class TranslateGuardTest : public HandOverTest, public ::testing::WithParamInterface<GuardCase> {};

// The device has 2048 blocks, so 2047 is the last one that passes and 2048 the first that becomes
// kNoBlock. From {3, N, 2048, 5000} only DUT 0 keeps a block, which gives the mask 0x1.
TEST_P(TranslateGuardTest, BlocksBeyondTheDeviceBecomeNone) {
  g_script.translate[3] = GetParam().scheme;
  Start();
  u32 phys[4], die_blk[4], die_idx[4];
  EXPECT_EQ(eng->BlockNumTranslate(3, phys, die_blk, die_idx), 1u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(phys[i], GetParam().phys[i]) << i;
    EXPECT_EQ(die_blk[i], GetParam().phys[i]) << i;
    EXPECT_EQ(die_idx[i], 0u);
  }
  EXPECT_EQ(eng->InsideDutsGet(phys), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TranslateGuardTest,
    ::testing::Values(GuardCase{"AllInside", {3, 4, 2047, 0}, {3, 4, 2047, 0}, 0xF},
                      GuardCase{"NoneAndBeyond", {3, N, 2048, 5000}, {3, N, N, N}, 0x1}),
    [](const ::testing::TestParamInfo<GuardCase>& i) { return std::string(i.param.label); });

// With 2046 and 2047 bad on DUT 0, the walk for logical 2046 steps over both and ends at 2048. The
// scheme itself doesn't clamp that, so the engine's guard has to catch it.
TEST_F(HandOverTest, SkipAnswerPastTheDeviceAndOneBeyondAddressNothing) {
  Start();
  BadBlockMgr* s = eng->Scheme();
  s->ReportBadBlock(0x1, 2046);
  s->ReportBadBlock(0x1, 2047);
  u32 walked[4];
  EXPECT_EQ(s->BlockNumTranslate(2046, walked), 1);
  // Fatal on failure, because the scripted answers below are built from this value: 2048 for block
  // 5 and 2049 for block 6.
  ASSERT_EQ(walked[0], 2048u);  // the walk keeps its value past the end
  EXPECT_EQ(walked[1], 2046u);
  // A scheme that adds to the answer stays past the device too.
  g_script.translate[5] = {walked[0], 5, 5, 5};
  g_script.translate[6] = {walked[0] + 1, 6, 6, 6};
  for (u32 blk : {5u, 6u}) {
    u32 phys[4], die_blk[4], die_idx[4];
    eng->BlockNumTranslate(blk, phys, die_blk, die_idx);
    EXPECT_EQ(phys[0], N) << blk;
    EXPECT_EQ(die_blk[0], N) << blk;
    EXPECT_EQ(phys[1], blk);
    // 0xE is DUTs 1 to 3: one socket without a block doesn't cost the others theirs.
    EXPECT_EQ(eng->InsideDutsGet(phys), 0xE) << blk;
  }
}

// The physical array is input as well as output. For the logical number kNoBlock the engine skips
// the scheme, keeps the caller's entries and derives the die blocks from them, so the array must
// be filled before the call.
TEST_F(HandOverTest, OutOfRangeBlockKeepsTheGivenPhysicalBlocks) {
  Start();
  u32 phys[4] = {1, 2, N, 2047}, die_blk[4], die_idx[4];
  eng->BlockNumTranslate(N, phys, die_blk, die_idx);
  EXPECT_EQ((std::vector<u32>(phys, phys + 4)), (std::vector<u32>{1, 2, N, 2047}));
  EXPECT_EQ((std::vector<u32>(die_blk, die_blk + 4)), (std::vector<u32>{1, 2, N, 2047}));
}

// In common mode slot 0 serves every socket. Once DUTs 1 and 3 have no block, the call spreads
// that pointer over the remaining slots and changes the mode to per-DUT, so the two outside
// sockets can get null.
TEST_F(HandOverTest, PageDataForAnOutsideBlockFailsThatSocketOncePerBlock) {
  Start();
  u8 page[8] = {};
  const u32 phys[4] = {10, N, 12, N};
  // Pages 0 and 1 of the same block are sent. The second page must add no further error or fail
  // record. Data and mode are rebuilt in the loop because the call rewrites both.
  for (u32 p = 0; p < 2; ++p) {
    u8* data[4] = {page, nullptr, nullptr, nullptr};
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
    EXPECT_TRUE(eng->DropOutsideDuts(77, p, phys, mode, data, AlgorithmTypes::DEV_OP_PROGRAM));
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_DUT);
    EXPECT_EQ(data[0], page);
    EXPECT_EQ(data[1], nullptr);
    EXPECT_EQ(data[2], page);
    EXPECT_EQ(data[3], nullptr);
  }
  EXPECT_EQ(ErrorsWith(40, "Block 77 of socket 3 has no physical block on the device"), 1u);
  EXPECT_EQ(ErrorsWith(40, "Block 77 of socket 1 has no physical block on the device"), 1u);
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  EXPECT_EQ(Host().SocketFails()[0].op, AlgorithmTypes::DEV_OP_PROGRAM);
  // Bits 1 and 3, that is sockets 3 and 1, share one fail record although each has its own error
  // text.
  EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0xA);
  EXPECT_EQ(Host().SocketFails()[0].address, 77u << 12);
}

// An outside block is an error only if data would be lost. DUT 1 has no verify data in the first
// call, and in the second its read buffer is dropped silently. The different block numbers keep
// the second call clear of the once-per-block reporting.
TEST_F(HandOverTest, NullDataAndReadsOfOutsideBlocksAreNoError) {
  Start();
  u8 page[8] = {};
  const u32 phys[4] = {10, N, 12, 13};
  u8* data[4] = {page, nullptr, page, page};
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_PER_DUT;
  EXPECT_TRUE(eng->DropOutsideDuts(5, 0, phys, mode, data, AlgorithmTypes::DEV_OP_VERIFY));
  u8* rdata[4] = {page, page, page, page};
  EXPECT_TRUE(eng->DropOutsideDuts(6, 0, phys, mode, rdata, AlgorithmTypes::DEV_OP_READ));
  EXPECT_EQ(rdata[1], nullptr);
  EXPECT_FALSE(Host().HasError(40));
  EXPECT_TRUE(Host().SocketFails().empty());
}

// The scheme names blocks 300 and 5000 for DUT 1. Block 300 enters the map as 0x2 and is counted.
// Block 5000 lies past the 2048 blocks, so it draws the range error and the count stays at 1.
TEST_F(HandOverTest, RecordOnlyListsJoinTheMapButWriteNothing) {
  g_script.mark_bad_answer = BadBlockMgr::MARKBAD_RECORD_ONLY;
  g_script.mark_bad[1] = {300, 5000};
  Start();
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[300], 0x2u);
  EXPECT_EQ(eng->Scheme()->m_bad_blk_cnt[1], 1u);
  EXPECT_EQ(ErrorsWith(40, "Parameter out of range: GetBlocksToMarkBad block "), 1u);
  EXPECT_TRUE(Dut(1).PageErased(300, 0));
  // The second scan adds the recorded blocks too: nothing looks inconsistent.
  eng->PowerDown();
  EXPECT_FALSE(Host().EventLogContains("Inconsistent"));
}

// Block 400 is already in the map from the scan when the scheme asks for 400 and 401 on DUT 2, so
// only 401 is programmed, and on that socket alone.
TEST_F(HandOverTest, WriteNewBadBlocksMarksOnlyBlocksNotAlreadyBad) {
  simhw::BoardConfig cfg = Board16();
  cfg.dut[2].faults.factory_bad_blocks = {400};
  g_script.mark_bad_answer = BadBlockMgr::MARKBAD_WRITE;
  g_script.mark_bad[2] = {400, 401};
  Start(cfg);
  eng->WriteNewBadBlocks();
  EXPECT_EQ(Dut(2).ProgramCount(401, 0), 1u);
  EXPECT_EQ(Dut(2).ProgramCount(400, 0), 0u);  // bad since the factory: not written
  for (int d : {0, 1, 3}) EXPECT_EQ(Dut(d).ProgramCount(401, 0), 0u) << d;
  EXPECT_EQ(Breaches(), 0u);
}

// The mark has to be on the device before PowerUp, since FillBadBlock works from the map of that
// scan.
TEST_F(HandOverTest, FillBadBlockZeroesTheFirstTwoPagesOnTheBadSocketsOnly) {
  BuildAndInit();
  MarkSpare(1, 20, 0, 0, 0x00);  // marked bad (a factory-bad block would refuse the program)
  eng->PowerUp();
  eng->FillBadBlock();
  std::vector<u8> raw(simhw::kRawPageBytes);
  for (u32 p = 0; p < 2; ++p) {
    Dut(1).ReadRaw(20, p, raw.data());
    // The buffer covers main and spare bytes, so a full count of zeros means the whole raw page
    // was written.
    EXPECT_EQ(std::count(raw.begin(), raw.end(), 0), static_cast<long>(raw.size())) << p;
  }
  EXPECT_TRUE(Dut(1).PageErased(20, 2));
  EXPECT_TRUE(Dut(0).PageErased(20, 0));
  EXPECT_EQ(Breaches(), 0u);
}

// Bad block 8 gives the call something to mark, so an unchanged program count shows that the
// refusal comes before any write.
TEST_F(HandOverTest, MarkBadBlockNeedsALargePageDevice) {
  simhw::BoardConfig cfg = Board16();
  cfg.dut[0].faults.factory_bad_blocks = {8};
  Start(cfg);
  const u32 programs = Dut(0).Programs();
  eng->MarkBadBlock();
  EXPECT_EQ(ErrorsWith(552, "MarkBadBlock() can only run with large page device!"), 1u);
  EXPECT_EQ(Dut(0).Programs(), programs);
}

// Image pages with a bad-block mark in their spare bytes.
class ImageMarkTest : public HandOverTest {
 protected:
  // Script changes made in a test body come after power-up here, because Start already runs in
  // this method.
  void SetUp() override {
    HandOverTest::SetUp();
    Start();
    window.assign(simhw::kRawPageBytes * 2, 0xFF);
    own.assign(simhw::kRawPageBytes, 0xFF);
    info = {};
    info.beg_data_p = window.data();
    // The end pointer is inclusive: it addresses the last byte of the window.
    info.end_data_p = window.data() + window.size() - 1;
  }
  // The window stands for data-file pages. The own buffer lies outside the range in info, which is
  // how a page built by the scheme is told apart.
  std::vector<u8> window, own;
  ImagePageInfo info;
  // The bus is 8 bits wide, so a word count equals a byte count.
  const u32 words = simhw::kRawPageBytes;
};

// Without a code list the check looks at the default mark position, the first spare byte.
TEST_F(ImageMarkTest, MarkedImagePageIsReported) {
  window[simhw::kMainBytes] = 0x00;
  u8* data[4] = {nullptr, nullptr, nullptr, window.data()};
  eng->CheckImageBadBlkmark(words, data, BadBlockMgr::DATA_MODE_COMMON, 4, 0, nullptr, &info);
  EXPECT_TRUE(Logged("Datafile has invalid bad block mark: blk=4, page=0\n"));
  EXPECT_EQ(ErrorsWith(553, "m_DataWidth = 8, m_bUse8BitBadBlockMarking = 0, adjustedBBMarkOffset = 0, "
                            "m_BadBlkmarkOffset = 0\n"),
            1u);
}

// Four calls must stay silent: a page outside the window, a page only in slot 0, a transfer that
// ends before the spare bytes, and a page sent after ProgDoneSet(true). The last repeats the input
// that MarkedImagePageIsReported shows to be an error, so only the flag can silence it.
TEST_F(ImageMarkTest, SchemeBuiltPagesAndUncheckedSlotsAreLeftAlone) {
  own[simhw::kMainBytes] = 0x00;
  window[simhw::kMainBytes] = 0x00;
  u8* scheme_page[4] = {nullptr, nullptr, nullptr, own.data()};
  eng->CheckImageBadBlkmark(words, scheme_page, BadBlockMgr::DATA_MODE_COMMON, 4, 0, nullptr, &info);
  u8* first_slot_only[4] = {window.data(), nullptr, nullptr, nullptr};  // common mode checks the fourth
  eng->CheckImageBadBlkmark(words, first_slot_only, BadBlockMgr::DATA_MODE_COMMON, 4, 0, nullptr, &info);
  u8* main_only[4] = {nullptr, nullptr, nullptr, window.data()};
  eng->CheckImageBadBlkmark(simhw::kMainBytes, main_only, BadBlockMgr::DATA_MODE_COMMON, 4, 0, nullptr, &info);
  eng->ProgDoneSet(true);
  eng->CheckImageBadBlkmark(words, main_only, BadBlockMgr::DATA_MODE_COMMON, 4, 0, nullptr, &info);
  EXPECT_FALSE(Host().HasError(553));
}

// Code k judges spare word k. Word 0 is skipped and word 1 holds 0x12 instead of the erased value,
// hence i = 1 in the text. The page sits in slot 1, which is socket 3.
TEST_F(ImageMarkTest, CodeListNamesTheSocket) {
  window[simhw::kMainBytes + 1] = 0x12;
  const u16 codes[] = {SPECIAL_BBMARK_SKIP, SPECIAL_BBMARK_LOW_BAD, SPECIAL_BBMARK_END};
  u8* data[4] = {nullptr, window.data(), nullptr, nullptr};
  eng->CheckImageBadBlkmark(words, data, BadBlockMgr::DATA_MODE_PER_DUT, 9, 1, codes, &info);
  const std::string text = "Datafile has invalid bad block mark: blk=9, page=1 skt=3 BBmark != NULL i =  1\n";
  EXPECT_TRUE(Logged(text));
  EXPECT_EQ(ErrorsWith(553, text), 1u);
  window[simhw::kMainBytes + 1] = 0xFF;  // evaluated BAD code, erased word: good
  eng->CheckImageBadBlkmark(words, data, BadBlockMgr::DATA_MODE_PER_DUT, 9, 2, codes, &info);
  EXPECT_EQ(Host().Errors().size(), 1u);
}

}  // namespace
}  // namespace enginetest
