// Selection and construction by "Bad block handling type".
#include <gtest/gtest.h>

#include <ostream>

#include "SchemeKit.h"

using namespace schemekit;

namespace {

struct SelectCase {
  u32 id;
  const char* logged;
  const char* dtor_lines;  // the class chain, seen through its destructor lines
};
std::ostream& operator<<(std::ostream& o, const SelectCase& c) { return o << "0x" << std::hex << c.id; }


class Selection : public ::testing::TestWithParam<SelectCase> {};

TEST_P(Selection, BuildsTheSchemeOfTheIdentifier) {
  const SelectCase& c = GetParam();
  KitHost host;
  SchemeDriver drv(host, Geometry::MT29C4G48());
  ASSERT_NE(drv.Construct(c.id), nullptr);
  EXPECT_EQ(host.EventLog().back(), std::string("Bad blocking scheme = ") + c.logged);
  EXPECT_TRUE(host.Errors().empty());
  ConsoleClear();
  drv.Destroy();
  EXPECT_EQ(ConsoleText(), c.dtor_lines);
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
}

const char kSkipChain[] = "BBMgr_Skip: dtor\nBadBlockMgr: dtor\n";

INSTANTIATE_TEST_SUITE_P(
    Identifiers, Selection,
    ::testing::Values(SelectCase{0x0, "None", "BBMgr_None: dtor\nBadBlockMgr: dtor\n"},
                      SelectCase{0x1, "Skip Bad Blocks", kSkipChain},
                      SelectCase{0x6, "Qualcomm MSM6100 style", "BBMgr_Qualcomm: dtor\nBBMgr_Skip: dtor\nBadBlockMgr: dtor\n"},
                      SelectCase{0x111, "None_IgnoreBB", "BBMgr_None_IgnoreBB: dtor\nBadBlockMgr: dtor\n"},
                      SelectCase{0xB5, "Skip with Atmel BBM Largepage", kSkipChain},
                      SelectCase{0x116, "Skip With 3 ByteECC", kSkipChain},
                      SelectCase{0x12B, "Skip Bad Blocks with ECC", kSkipChain},
                      SelectCase{0x13B, "Skip BB With Hamming Ecc", kSkipChain},
                      SelectCase{0x142, "Skip BB With BBT With BCH4 Ecc", kSkipChain},
                      SelectCase{0x149, "Skip ZV BCH4 32B Spare", kSkipChain}));

struct RefusalCase {
  const char* name;
  bool set;
  u32 value;
  const char* text;
};
std::ostream& operator<<(std::ostream& o, const RefusalCase& c) { return o << c.name; }


class SelectionRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SelectionRefused, RaisesTheSettingErrorAndBuildsNothing) {
  const RefusalCase& c = GetParam();
  KitHost host;
  if (c.set) host.SetValue("Bad block handling type", c.value);
  SchemeDriver drv(host, Geometry::MT29C4G48());
  EXPECT_EQ(drv.Construct(), nullptr);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 553u);
  EXPECT_EQ(host.Errors()[0].file, "..\\BadBlockMgr");
  EXPECT_EQ(host.Errors()[0].text, c.text);
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionRefused,
    ::testing::Values(RefusalCase{"missing", false, 0, "Missing parameter: Bad block handling type"},
                      RefusalCase{"unregistered", true, 0x200, "Unsupported Bad block handling type ID=0x200"},
                      RefusalCase{"one_digit", true, 5, "Unsupported Bad block handling type ID=0x 5"}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

TEST(SelectionSetting, OtherSettingNameIsBoundedTo99Characters) {
  KitHost host;
  const std::string long_name(150, 'n');
  host.SetValue(long_name.substr(0, 99), 0x1);
  BadBlockMgr::BB_SCHEME_PARAMS p = Geometry::MT29C4G48().Params(&host);
  std::string arg = long_name;
  BadBlockMgr* s = BadBlockMgr::Construct(&p, &arg[0]);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->NumBlocksProgGet(), 2008u);
  s->DeleteObj();
}

TEST(SelectionArea, FullAreaYieldsNullWithoutConstruction) {
  KitHost host;
  void* filler = LM_Phapi::AlignedBufGet(LM_Phapi::kAlignedAreaSize - 64);
  ASSERT_NE(filler, nullptr);
  SchemeDriver drv(host, Geometry::MT29C4G48());
  EXPECT_EQ(drv.Construct(0x111), nullptr);
  EXPECT_TRUE(host.HasError(31));
  LM_Phapi::AlignedBufFree(filler);
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
}

}  // namespace
