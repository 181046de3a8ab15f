// Byte-order and table services, socket labels, settings, the user-data size
// check and the inline defaults.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <vector>

#include "ModHeap.h"
#include "SchemeKit.h"
#include "bbm/ChunkLayout.h"
#include "bbm/HostMem.h"
#include "bbm/EccGen3.h"
#include "bbm/MPFModel.h"
#include "ose.h"

using namespace schemekit;

namespace {

class Services : public ::testing::Test {
 protected:
  Services() : drv(host, Geometry::MT29C4G48()) { s = drv.Construct(0x1); }
  KitHost host;
  SchemeDriver drv;
  BadBlockMgr* s = nullptr;
};

struct SwapCase {
  unsigned char width;
  std::vector<u8> in;
  std::vector<u8> out;
  const char* error;  // null: none
};
std::ostream& operator<<(std::ostream& o, const SwapCase& c) { return o << "width " << int(c.width) << " len " << c.in.size(); }


class SwapEndian : public Services, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwapEndian, CopiesAndInPlace) {
  const SwapCase& c = GetParam();
  std::vector<u8> dst(c.in.size(), 0xEE);
  std::vector<u8> src = c.in;
  s->BBMgr_SwapEndian(src.data(), static_cast<u32>(src.size()), dst.data(), c.width);
  std::vector<u8> inplace = c.in;
  s->BBMgr_SwapEndian(inplace.data(), static_cast<u32>(inplace.size()), nullptr, c.width);
  if (c.error) {
    ASSERT_EQ(host.Errors().size(), 2u);
    EXPECT_EQ(host.Errors()[0].code, 553u);
    EXPECT_EQ(host.Errors()[0].text, c.error);
    EXPECT_EQ(dst, std::vector<u8>(c.in.size(), 0xEE));
    EXPECT_EQ(inplace, c.in);
  } else {
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(dst, c.out);
    EXPECT_EQ(inplace, c.out);
  }
  EXPECT_EQ(src, c.in);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, SwapEndian,
    ::testing::Values(SwapCase{16, {0x61, 0x62, 0x63, 0x64}, {0x62, 0x61, 0x64, 0x63}, nullptr},
                      SwapCase{32, {0x61, 0x62, 0x63, 0x64}, {0x64, 0x63, 0x62, 0x61}, nullptr},
                      SwapCase{8, {0x61, 0x62, 0x63}, {0x61, 0x62, 0x63}, nullptr},
                      SwapCase{0, {0x61, 0x62, 0x63}, {0x61, 0x62, 0x63}, nullptr},  // bus width 8
                      SwapCase{16, {0x61, 0x62, 0x63}, {}, "wrong parameters A\n"},
                      SwapCase{32, {0x61, 0x62, 0x63, 0x64, 0x65, 0x66}, {}, "wrong parameters A\n"},
                      SwapCase{24, {0x61, 0x62, 0x63}, {}, "wrong parameters 2\n"}));

TEST_F(Services, SwapEndianWithoutBuffersIsRefused) {
  u8 dst[2] = {1, 2};
  s->BBMgr_SwapEndian(nullptr, 2, dst, 16);
  s->BBMgr_SwapEndian(nullptr, 2, nullptr, 16);
  ASSERT_EQ(host.Errors().size(), 2u);
  EXPECT_EQ(host.Errors()[1].text, "wrong parameters 1\n");
  EXPECT_EQ(dst[0], 1);
}

TEST_F(Services, SwapEndianDefaultLengthIsARawPage) {
  std::vector<u8> page(4320 + 2, 0x5A);
  page[4320] = 0x11;
  s->BBMgr_SwapEndian(page.data(), 0, nullptr, 32);
  EXPECT_TRUE(host.Errors().empty());
  EXPECT_EQ(page[4320], 0x11);
}

TEST_F(Services, FlexmemcpyTakesTheLowByteOfEachReadWord) {
  const u16 words[2] = {0x0041, 0x0042};  // as the engine reads them
  u8 dst[4] = {0, 0, 0, 0};
  s->BBTable_Flexmemcpy(dst, reinterpret_cast<const unsigned char*>(words), 2, 8);
  EXPECT_EQ(dst[0], 0x41);
  EXPECT_EQ(dst[1], 0x42);
  EXPECT_EQ(dst[2], 0);
  const u16 wide[2] = {0x1234, 0xABCD};
  s->BBTable_Flexmemcpy(dst, reinterpret_cast<const unsigned char*>(wide), 2, 16);
  EXPECT_EQ(std::vector<u8>(dst, dst + 4), (std::vector<u8>{0x12, 0x34, 0xAB, 0xCD}));
  s->BBTable_Flexmemcpy(dst, reinterpret_cast<const unsigned char*>(wide), 2, 32);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].text, "BBTable_Flexmemcpy Error\n");
  EXPECT_EQ(host.Errors()[0].file, "..\\BadBlockMgr");
}

TEST_F(Services, FlexmemcpyDefaultsToAWholePageOfBusWords) {
  std::vector<u16> words(4320, 0x00A5);
  std::vector<u8> dst(4321, 0);
  s->BBTable_Flexmemcpy(dst.data(), reinterpret_cast<const unsigned char*>(words.data()), 0, 0);
  EXPECT_EQ(dst[4319], 0xA5);
  EXPECT_EQ(dst[4320], 0);
}

TEST(SocketLabels, DutToSocket) {
  EXPECT_EQ(BadBlockMgr::SocketNumChange(1), 4u);
  EXPECT_EQ(BadBlockMgr::SocketNumChange(4), 1u);
}

TEST_F(Services, PrivateSettingReaderReportsAbsence) {
  host.SetValue("Present", 7);
  u32 v = 99;
  EXPECT_TRUE(s->SFValueGetPrivate("Present", &v, 123, "..\\BBMgr_Test"));
  EXPECT_EQ(v, 7u);
  v = 99;
  EXPECT_FALSE(s->SFValueGetPrivate("Absent", &v, 123, "..\\BBMgr_Test"));
  EXPECT_EQ(v, 99u);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 553u);
  EXPECT_EQ(host.Errors()[0].line, 123);
  EXPECT_EQ(host.Errors()[0].file, "..\\BBMgr_Test");
  EXPECT_EQ(host.Errors()[0].text, "Missing parameter: Absent");
}

// A scheme cannot work without a required setting: the first one found
// missing fails every socket at the list checks, with its text, and nothing is
// programmed; the later ones only raise.
TEST_F(Services, MissingRequiredSettingFailsEverySocket) {
  host.SetImage(std::vector<u8>(4 * Geometry::MT29C4G48().BlockBytes(), 0x5A));
  u32 v = 0;
  drv.Initialize();
  s->SFValueGetPrivate("First absent", &v, 1, "..\\BBMgr_Test");
  s->SFValueGetPrivate("Second absent", &v, 2, "..\\BBMgr_Test");
  EXPECT_STREQ(s->MissingSetting(), "Missing parameter: First absent");
  drv.PowerUp();
  EXPECT_EQ(host.ActiveDutMask(), 0u);
  EXPECT_TRUE(host.EventLogContains("Missing parameter: First absent"));
  EXPECT_FALSE(host.EventLogContains("Missing parameter: Second absent"));
  drv.Program(0, 4);
  for (int d = 0; d < 4; ++d) EXPECT_TRUE(drv.Device().ProgrammedBlocks(d).empty());
}

TEST_F(Services, AllRequiredSettingsPresentFailNothing) {
  host.SetValue("Present", 7);
  u32 v = 0;
  drv.Initialize();
  EXPECT_TRUE(s->SFValueGetPrivate("Present", &v, 1, "..\\BBMgr_Test"));
  EXPECT_STREQ(s->MissingSetting(), "");
  drv.PowerUp();
  EXPECT_EQ(host.ActiveDutMask(), 0xFu);
}

struct SizeCase {
  const char* name;
  u32 provided;
  u32 max;
  u32 whole, die_avail_start, die_avail_end, die_data_start, die_data_end;
  const char* text;  // null: fits
};
std::ostream& operator<<(std::ostream& o, const SizeCase& c) { return o << c.name; }


class UserDataSize : public Services, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(UserDataSize, ChecksWholeAndDieLimits) {
  const SizeCase& c = GetParam();
  host.SetImage(std::vector<u8>(c.provided, 0xFF));
  s->m_whole_avail_size = c.whole;
  s->m_die_avail_start = c.die_avail_start;
  s->m_die_avail_end = c.die_avail_end;
  s->m_die_data_start = c.die_data_start;
  s->m_die_data_end = c.die_data_end;
  EXPECT_EQ(s->UserDataSizeCheck(c.max), c.text == nullptr);
  if (!c.text) {
    EXPECT_TRUE(host.Errors().empty());
    return;
  }
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 41u);
  EXPECT_EQ(host.Errors()[0].text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserDataSize,
    ::testing::Values(
        SizeCase{"plain_fits", 1000, 1000, 0, 0, 0, 0, 0, nullptr},
        SizeCase{"plain_too_big", 1001, 1000, 0, 0, 0, 0, 0,
                 "User data image size exceeds maximum available size (1001 bytes provided, 1000 bytes max)"},
        SizeCase{"whole", 3000, 5000, 2000, 0, 0, 0, 0,
                 "Whole user data image size exceeds whole maximum available size on the devic (3000 bytes provided, "
                 "2000 bytes max)"},
        SizeCase{"die_data", 1000, 5000, 2000, 100, 300, 0, 250,
                 "User data image size for the Die exceeds maximum available size on the Die (250 bytes provided, "
                 "200 bytes max)"},
        SizeCase{"die_scheme", 1000, 150, 2000, 100, 300, 0, 200,
                 "User data image size exceeds maximum available size on the Die for the requirement of the "
                 "BadBlockScheme (200 bytes provided, 150 bytes max)"},
        SizeCase{"die_fits", 1000, 200, 2000, 100, 300, 0, 200, nullptr}),
    [](const ::testing::TestParamInfo<SizeCase>& i) { return std::string(i.param.name); });

// A scheme that overrides only the operations a dependent default builds on.
class PageLimitScheme : public BadBlockMgr {
 public:
  using BadBlockMgr::BadBlockMgr;
  int BlockNumTranslate(u32, u32*) override { return 0; }
  u32 NumBlocksProgGet() override { return 0; }
  u32 NumBlocksReadGet() override { return 0; }
  u32 NumWordsProgPerPageGet(u32, u32) override { return 77; }
  int ErrorBitsAllowedPerPage(int) override { return 5; }
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p) { return PlaceScheme<PageLimitScheme>(p); }
};

TEST(InlineDefaults, DefaultsAndDependentDefaults) {
  KitHost host;
  BadBlockMgr::BB_SCHEME_PARAMS p = Geometry::MT29C4G48().Params(&host);
  BadBlockMgr* s = PageLimitScheme::Construct(&p);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->NumWordsReadPerPageGet(1, 2), 77u);
  EXPECT_EQ(s->ErrorBitsAllowedPerSector(3), 5);
  EXPECT_EQ(s->TotallyErrorBitsAllowedInBlock(3), -1);
  EXPECT_EQ(s->BB_QueryStyle(), BadBlockMgr::BBMARK_DEFAULT);
  EXPECT_FALSE(s->HasSpecialBBmark());
  EXPECT_EQ(s->GetSpecialBBmark(), nullptr);
  EXPECT_EQ(s->GetNumBlocksPreProg(), 0u);
  u32 phys[4];
  EXPECT_EQ(s->GetPreProgBlock(0, phys), 0xFFFFFFFFu);
  EXPECT_EQ(s->GetBlocksToMarkBad(nullptr, nullptr, nullptr, nullptr), BadBlockMgr::MARKBAD_NONE);
  EXPECT_EQ(s->BB_InitialHandleBBMark(), 1);
  EXPECT_EQ(s->BB_MarkAnalyzePageResult(0, 0, nullptr), 0xFF00u);
  EXPECT_FALSE(s->BB_GetBadBlockInfo(nullptr));
  EXPECT_EQ(s->GetBadBlockMarkOffset(), 0u);
  EXPECT_EQ(s->FillBadBlocksWithZeros(), 0);
  EXPECT_EQ(s->NeedBBMStyleErase(), 0);
  s->DeleteObj();
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
}

}  // namespace

namespace {

TEST(RepeatedInitialize, ReusesTheListsWithoutGrowingTheHeap) {
  KitHost host;
  SchemeDriver drv(host, Geometry::MT29C4G48());
  drv.Device().SetBad(2, 7);
  BadBlockMgr* s = drv.Construct(0x1);
  drv.Initialize();
  const modheap::Stats first = modheap::GetStats();
  drv.PowerUp();
  EXPECT_EQ(s->m_bad_blk_table[2][0].bad_blk, 7u);
  drv.Initialize();
  const modheap::Stats second = modheap::GetStats();
  EXPECT_EQ(second.used, first.used);
  EXPECT_EQ(second.live_blocks, first.live_blocks);
  EXPECT_EQ(s->m_bad_blk_table[2][0].bad_blk, 0u);  // zeroed as new
  EXPECT_EQ(drv.PowerUp(), 0);
  EXPECT_EQ(s->m_bad_blk_table[2][0].bad_blk, 7u);
  drv.Destroy();
}

// The partition model on BBMgr_Skip, as a carrier outside the Qualcomm family has it.
class SkipPartitions : public MPFModelOn<BBMgr_Skip> {
 public:
  using MPFModelOn<BBMgr_Skip>::MPFModelOn;
  ~SkipPartitions() override { ose::dbgprintf("SkipPartitions: dtor\n"); }
  static const Variant kVariant;

 protected:
  const Variant& Var() const override { return kVariant; }
};
const MPFVariant SkipPartitions::kVariant = {
    "..\\SkipPartitions", "QMP Partition %d Start", "QMP Partition %d End", "QMP Partition %d Length", 16,
    "Not enough blocks in partition %d on SKT %d \n", MPFVariant::ANNOUNCE_GAPS, &mark_list::kWords0And5,
};

TEST(PartitionModel, CarriedBySkipWithoutTheQualcommLine) {
  KitHost host;
  host.SetValue("QMP Partition 1 Start", 0);
  host.SetValue("QMP Partition 1 End", 99);
  host.SetValue("QMP Partition 1 Length", 80);
  BadBlockMgr::BB_SCHEME_PARAMS p = Geometry::MT29C4G48().Params(&host);
  BadBlockMgr* s = BadBlockMgr::PlaceScheme<SkipPartitions>(&p);
  ASSERT_NE(s, nullptr);
  s->Initialize();
  EXPECT_TRUE(s->HasSpecialBBmark());
  EXPECT_EQ(s->NumBlocksProgGet(), 2048u);
  ConsoleClear();
  s->DeleteObj();
  EXPECT_EQ(ConsoleText(), "SkipPartitions: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n");
  EXPECT_EQ(host.LiveAllocations(), 0u);
}

}  // namespace

namespace {

void HammingParity(const unsigned char* data, u32, unsigned char* parity) { EccGen_S(data, parity); }

struct ChunkCase {
  const char* name;
  chunk_layout::ChunkLayout layout;
  bool fits;
};

class ChunkLayouts : public Services, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(ChunkLayouts, FillsEveryChunkParityOrRefusesTheLayout) {
  const ChunkCase& c = GetParam();
  EXPECT_EQ(chunk_layout::Check(c.layout, *s, "..\\Layout"), c.fits);
  const auto errors = host.ErrorsWith(553);
  ASSERT_EQ(errors.size(), c.fits ? 0u : 1u);
  if (!c.fits) {
    EXPECT_EQ(errors[0].text, "Parameter out of range: spare area layout ");
  }
  std::vector<unsigned char> page(4096 + 224), expect;
  for (size_t k = 0; k < page.size(); ++k) page[k] = static_cast<unsigned char>(k * 7 + 3);
  expect = page;
  if (c.fits)
    for (u32 n = 0; n < chunk_layout::ChunkCount(c.layout, 4096); ++n)
      EccGen_S(&expect[n * c.layout.chunk_bytes], &expect[4096 + c.layout.parity_offset + n * c.layout.parity_stride]);
  chunk_layout::FillPage(c.layout, page.data(), 4096, 224);
  EXPECT_EQ(page, expect);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChunkLayouts,
    ::testing::Values(ChunkCase{"EightSectorsFromByte8", {512, 8, 3, 3, &HammingParity}, true},
                      ChunkCase{"SpacedParities", {512, 2, 16, 3, &HammingParity}, true},
                      ChunkCase{"ImageCarriesItsCodes", chunk_layout::kImageCodes, true},
                      ChunkCase{"PastTheSpareArea", {512, 202, 3, 3, &HammingParity}, false},
                      ChunkCase{"UnevenChunks", {500, 8, 3, 3, &HammingParity}, false},
                      ChunkCase{"OverlappingParities", {512, 8, 2, 3, &HammingParity}, false},
                      ChunkCase{"NoCode", {512, 8, 3, 3, nullptr}, false}),
    [](const ::testing::TestParamInfo<ChunkCase>& i) { return std::string(i.param.name); });

TEST_F(Services, RefusalFailsEverySocketWithItsText) {
  drv.Initialize();
  EXPECT_EQ(s->RefuseAllSockets("Parameter out of range: Spare area "), 1);  // no socket left
  ASSERT_EQ(host.SocketFails().size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(host.SocketFails()[i].op, 6u);
    EXPECT_EQ(host.SocketFails()[i].dut_mask, 1u << i);
    EXPECT_EQ(host.SocketFails()[i].address, 0u);
    EXPECT_EQ(host.SocketFails()[i].data, 1u);
  }
  EXPECT_EQ(std::count(host.EventLog().begin(), host.EventLog().end(), "Parameter out of range: Spare area "), 4);
}

}  // namespace

// A count whose size passes 32 bits reaches the host neither as it stands nor
// wrapped round to a small block.
TEST_F(Services, HostMemRefusesSizesPastThirtyTwoBits) {
  HostMem<u32> big;
  const u32 before = host.AllocationCalls();
  const size_t live = host.LiveAllocations();
  EXPECT_EQ(big.Alloc(&host, 0x40000001u), nullptr);
  EXPECT_EQ(big.Alloc(&host, 0xFFFFFFFFu), nullptr);
  EXPECT_EQ(host.AllocationCalls(), before);
  ASSERT_NE(big.Alloc(&host, 16), nullptr);
  EXPECT_EQ(big.Alloc(&host, 0x40000000u), nullptr);  // gives back the block it held
  EXPECT_EQ(host.LiveAllocations(), live);
}
