// Whole jobs of the GBBM2 schemes on the simulated programmer, on the
// standard and the sequencer path: image blocks at their places or at their
// replacements in the RBA, and the special blocks left unprogrammed on this
// device's 4096-byte main area (552 for every special page).
#include <gtest/gtest.h>

#include <string>

#include "OpsFixture.h"

namespace {

using namespace opstest;
using Bytes = std::vector<u8>;

struct Case {
  u32 id;
  Path path;
};

class GbbmOnBoard : public OpsTest, public ::testing::WithParamInterface<Case> {};

size_t Count552(const simhost::SimHost& h) {
  size_t n = 0;
  for (const auto& e : h.Errors()) n += e.code == 552 && e.text == "Not defined spare area.";
  return n;
}

TEST_P(GbbmOnBoard, DataAtTheReplacementsAndNoSpecialPages) {
  const Case c = GetParam();
  Set("RBA area: Start block", 1984);
  Set("RBA area: Number of blocks", 64);
  Set("UBA area: Start block", 0);
  Set("Unlocked area: Start block", 13);
  Set("OS: Start block", 0);
  Set("OS: Number of blocks", 13);
  Set("LPCB location in image file", 0);
  simhw::BoardConfig cfg = BoardFor(c.path);
  cfg.dut[1].faults.factory_bad_blocks = {2};         // locked area
  cfg.dut[2].faults.factory_bad_blocks = {15, 1984};  // unlocked area, RBA start
  Start(c.path, c.id, MakeImage(16, c.id), cfg);
  ASSERT_EQ(Host().ActiveDutMask(), 0xF);
  // Five page kinds per socket could not get their spare area.
  EXPECT_EQ(Count552(Host()), 20u);
  EXPECT_EQ(eng->Scheme()->NumBlocksProgGet(), 1987u);
  ASSERT_EQ(ProgramAll(0, 16), 0u);
  EXPECT_EQ(VerifyAll(0, 16), 0u);
  ProgramAll(1984, 3);
  EXPECT_EQ(Count552(Host()), 20u + 3 * 64);
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    for (u32 logical : {0u, 2u, 12u, 15u}) {
      u32 phys = logical;
      if (d == 1 && logical == 2) phys = 2046;   // below the LPCB
      if (d == 2 && logical == 15) phys = 1987;  // UPCB#1 1985, UPCB#2 1986
      const Bytes image = ImageBlock(logical);
      EXPECT_EQ(DevPage(d, phys, 0), Bytes(image.begin(), image.begin() + kRaw)) << logical;
    }
    // UPCB#1, UPCB#2 and the LPCB of the socket.
    const std::vector<u32> specials = d == 2 ? std::vector<u32>{1985, 1986, 2047} : std::vector<u32>{1984, 1985, 2047};
    for (u32 b : specials)
      for (u32 p : {0u, 1u, 2u, 63u}) EXPECT_EQ(DevPage(d, b, p), Bytes(kRaw, 0xFF)) << b << " page " << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, GbbmOnBoard,
                         ::testing::Values(Case{0x21, Path::Std}, Case{0x21, Path::Seq}, Case{0x1C, Path::Std},
                                           Case{0x1C, Path::Seq}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(i.param.id == 0x21 ? "GBBM2_" : "UPCB_") + PathName(i.param.path);
                         });

}  // namespace

namespace {

using namespace opstest;
using Bytes = std::vector<u8>;

struct Case22 {
  u32 id;
  Path path;
};

class Gbbm22OnBoard : public OpsTest, public ::testing::WithParamInterface<Case22> {};

// Six special blocks from the RBA start (1984) and the device top; data at the
// replacements; on this device the special pages are not defined.
TEST_P(Gbbm22OnBoard, DataAtTheReplacementsAndSixSpecialBlocks) {
  const Case22 c = GetParam();
  Set("RBA area: Start block", 1984);
  Set("RBA area: Number of blocks", 64);
  Set("UBA area: Start block", 0);
  Set("Unlocked area: Start block", 13);
  Set("NumOfPartEntry", 2);
  Set("EZEBID", 1);
  Set("EZEBSize", 2);
  Set("Partition Table Format start size", 0);
  for (u32 n = 1; n <= 31; ++n)
    for (const char* f : {" ID", " Attribute", " Start", " Length"}) Set("Partition " + std::to_string(n) + f, n);
  simhw::BoardConfig cfg = BoardFor(c.path);
  cfg.dut[1].faults.factory_bad_blocks = {2, 2047};   // locked area, device top
  cfg.dut[2].faults.factory_bad_blocks = {15, 1984};  // unlocked area, RBA start
  Start(c.path, c.id, MakeImage(16, c.id), cfg);
  ASSERT_EQ(Host().ActiveDutMask(), 0xF);
  EXPECT_EQ(eng->Scheme()->NumBlocksProgGet(), 1990u);
  ASSERT_EQ(ProgramAll(0, 16), 0u);
  EXPECT_EQ(VerifyAll(0, 16), 0u);
  ProgramAll(1984, 6);
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    for (u32 logical : {0u, 2u, 12u, 15u}) {
      u32 phys = logical;
      if (d == 1 && logical == 2) phys = 2044;   // below LPCBs 2046 and 2045
      if (d == 2 && logical == 15) phys = 1989;  // past four RBA blocks from 1985
      const Bytes image = ImageBlock(logical);
      EXPECT_EQ(DevPage(d, phys, 0), Bytes(image.begin(), image.begin() + kRaw)) << logical;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, Gbbm22OnBoard,
                         ::testing::Values(Case22{0x5F, Path::Std}, Case22{0x5F, Path::Seq}, Case22{0x70, Path::Std},
                                           Case22{0x70, Path::Seq}, Case22{0x4D, Path::Std}, Case22{0x4D, Path::Seq}),
                         [](const ::testing::TestParamInfo<Case22>& i) {
                           const char* n = i.param.id == 0x5F ? "TLR_" : i.param.id == 0x70 ? "OBRI_" : "ZEB_";
                           return std::string(n) + PathName(i.param.path);
                         });

}  // namespace
