// The one-time-programmable area: program, verify, read, blank check and the
// lock, with SET FEATURES and with the legacy commands.
#include <cstring>

#include "OpsFixture.h"

namespace opstest {
namespace {

using namespace AlgorithmTypes;

constexpr u32 kOtpSector0 = 0x800;

class OtpTest : public OpsTest, public ::testing::WithParamInterface<u32> {
 protected:
  void SetUp() override {
    OpsTest::SetUp();
    Set("MT29FCMD", GetParam());
    Start(Path::Seq, 0x1, MakeImage(1, 1));
    otp_ = MakeImage(1, 4);
    otp_.resize(4 * kRaw);  // host sectors 0x802 .. 0x805: device pages 4 .. 7 of the area
    // The main array's blank check looks at one block only.
    for (u32 b = 1; b < simhw::kBlocks; ++b) Host().SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
  }
  ImagePageInfo OtpWindow(std::vector<u8>& bytes) { return Window(bytes, kOtpSector0 + 2, 4, 0); }
  std::vector<u8> otp_;
};

TEST_P(OtpTest, ProgramVerifyReadBlankAndLock) {
  EXPECT_EQ(eng->BlankCheck(), ALG_OK);
  ImagePageInfo w = OtpWindow(otp_);
  EXPECT_EQ(eng->Program(w), ALG_OK);
  for (int d = 0; d < 4; ++d) {
    std::vector<u8> page(kRaw);
    for (u32 i = 0; i < 4; ++i) {
      Dut(d).ReadOtpRaw(2 + i, page.data());
      EXPECT_EQ(0, std::memcmp(page.data(), otp_.data() + i * kRaw, kRaw)) << d << " " << i;
    }
    Dut(d).ReadOtpRaw(1, page.data());
    EXPECT_EQ(page, std::vector<u8>(kRaw, 0xFF)) << "OTP page outside the window untouched";
  }
  EXPECT_EQ(eng->Verify(w), ALG_OK);
  EXPECT_EQ(eng->BlankCheck(), ALG_BLANKCHECK_FAIL);
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  EXPECT_EQ(Host().SocketFails()[0].op, DEV_OP_BLANKCHECK);
  EXPECT_EQ(Host().SocketFails()[0].address, 4u);  // OTP page 4, word 0
  for (int s = 1; s <= 4; ++s) Host().SetSocketActive(s, true);

  std::vector<u8> back(otp_.size(), 0);
  ImagePageInfo r = OtpWindow(back);
  Board().SetSingleSocket(2);
  EXPECT_EQ(eng->Read(r), ALG_OK);
  EXPECT_EQ(back, otp_);

  EXPECT_EQ(eng->Protect(), ALG_OK);
  for (int d = 0; d < 4; ++d) EXPECT_TRUE(Dut(d).OtpLocked()) << d;
  // A locked area refuses programming: the status check fails and says why.
  Host().ClearRecords();
  std::vector<u8> again(4 * kRaw, 0x00);
  ImagePageInfo w2 = OtpWindow(again);
  EXPECT_EQ(eng->Program(w2), ALG_PROGRAM_FAIL);
  EXPECT_TRUE(Logged("MT29OTP pages are protected."));
  ASSERT_FALSE(Host().SocketFails().empty());
  EXPECT_EQ(Host().SocketFails()[0].op, DEV_OP_PROGRAM);
  std::vector<u8> page(kRaw);
  Dut(0).ReadOtpRaw(2, page.data());
  EXPECT_EQ(0, std::memcmp(page.data(), otp_.data(), kRaw));
  EXPECT_EQ(Breaches(), 0u);
}

TEST_P(OtpTest, VerifyAndBlankCheckReportTheWord) {
  ImagePageInfo w = OtpWindow(otp_);
  ASSERT_EQ(eng->Program(w), ALG_OK);
  std::vector<u8> other = otp_;
  other[kRaw + 100] ^= 0x10;  // host sector 0x803 = OTP page 5
  ImagePageInfo w2 = OtpWindow(other);
  EXPECT_EQ(eng->Verify(w2), ALG_VERIFY_FAIL);
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  EXPECT_EQ(Host().SocketFails()[0].op, DEV_OP_VERIFY);
  EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0xF);
  EXPECT_EQ(Host().SocketFails()[0].address, ((0u << 12) | 5) + 100);
}

INSTANTIATE_TEST_SUITE_P(Commands, OtpTest, ::testing::Values(0u, 1u),
                         [](const ::testing::TestParamInfo<u32>& i) {
                           return std::string(i.param ? "SetFeatures" : "Legacy");
                         });

}  // namespace
}  // namespace opstest
