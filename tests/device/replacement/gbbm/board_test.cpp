// Whole jobs of the GBBM replacement members on the simulated programmer, on
// the standard and the sequencer path. This device's 4096-byte main area on an
// 8-bit bus is not one whose special pages any member builds, so a member
// cannot keep its replacement record on any socket: it raises its page text
// once and fails every socket at power-up, and nothing reaches a device.
#include <gtest/gtest.h>

#include <string>

#include "OpsFixture.h"

namespace {

using namespace opstest;
using Bytes = std::vector<u8>;

struct Case {
  u32 id;
  const char* name;
  Path path;
};

class GbbmOnBoard : public OpsTest, public ::testing::WithParamInterface<Case> {
 protected:
  // Every setting any member reads: sound areas (RBA 1984 + 64), partitions and
  // the members' own values.
  void Settings() {
    Set("RBA area: Start block", 1984);
    Set("RBA area: Number of blocks", 64);
    Set("UBA area: Start block", 0);
    Set("Unlocked area: Start block", 13);
    Set("OS: Start block", 0);
    Set("OS: Number of blocks", 13);
    Set("LPCB location in image file", 0);
    Set("NumOfPartEntry", 2);
    Set("EZEBID", 1);
    Set("EZEBSize", 2);
    Set("BootCode SizeBlock", 4);
    Set("Partition Table Format start size", 0);
    for (u32 n = 1; n <= 31; ++n)
      for (const char* f : {" ID", " Attribute", " Start", " Length"}) Set("Partition " + std::to_string(n) + f, n);
  }
};

TEST_P(GbbmOnBoard, RefusedOnThisDeviceBeforeAnythingIsProgrammed) {
  const Case c = GetParam();
  Settings();
  simhw::BoardConfig cfg = BoardFor(c.path);
  cfg.dut[1].faults.factory_bad_blocks = {2};
  cfg.dut[2].faults.factory_bad_blocks = {15, 1984};
  Start(c.path, c.id, MakeImage(16, c.id), cfg);
  EXPECT_EQ(Host().ActiveDutMask(), 0u) << "every socket fails at power-up";
  EXPECT_TRUE(Logged("Not defined spare area."));
  // One text for the job: the member's page text once, then the engine's own
  // answer to the refusal.
  std::vector<std::pair<u32, std::string>> errors;
  for (const auto& e : Host().Errors()) errors.emplace_back(e.code, e.text);
  EXPECT_EQ(errors, (std::vector<std::pair<u32, std::string>>{
                        {552, "Not defined spare area."},
                        {553, "unexpected number or position of bad blocks see eventlog"}}));
  EXPECT_NE(ProgramAll(0, 16), 0u);
  for (int d = 0; d < 4; ++d)
    for (u32 b : {0u, 2u, 15u, 1984u, 1985u, 1986u, 2046u, 2047u})
      for (u32 p : {0u, 1u, 63u}) EXPECT_EQ(Dut(d).ProgramCount(b, p), 0u) << "DUT" << d << " block " << b;
}

std::vector<Case> Cases() {
  const std::pair<u32, const char*> members[] = {{0x21, "GBBM2"}, {0x1C, "UPCB"},  {0x5F, "TLR"}, {0x70, "OBRI"},
                                                 {0x4D, "ZEB"},   {0xAC, "ADI"},   {0x106, "XSR"}};
  std::vector<Case> v;
  for (const auto& m : members)
    for (Path p : {Path::Std, Path::Seq}) v.push_back({m.first, m.second, p});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Jobs, GbbmOnBoard, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(i.param.name) + "_" + PathName(i.param.path);
                         });

}  // namespace
