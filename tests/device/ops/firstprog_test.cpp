// Duties of the first program after power-up, run through Program itself:
// pre-programmed blocks, new bad blocks written, initial bad blocks filled;
// the power-down rule for blocks the scheme asked to mark; the module's host
// sector lookup.
#include <algorithm>
#include <array>
#include <cstring>

#include "DevTables.h"
#include "OpsFixture.h"

namespace opstest {
namespace {

using namespace AlgorithmTypes;
using enginetest::g_script;
using enginetest::kTestSchemeId;

class FirstProgramTest : public OpsTest {
 protected:
  // Builds and initialises with the image; `before_power` runs just before power-up.
  template <class F>
  void StartWith(u32 blocks, F before_power, simhw::BoardConfig cfg = BoardFor(Path::Std)) {
    Set("Bad block handling type", kTestSchemeId);
    image_ = MakeImage(blocks, 11);
    Build(cfg);
    Host().SetImage(image_);
    eng->Initialize();
    before_power();
    eng->PowerUp();
  }
  bool BlockEquals(int dut, u32 phys, u32 logical) {
    const std::vector<u8> want = ImageBlock(logical);
    for (u32 p = 0; p < kPages; ++p)
      if (std::memcmp(DevPage(dut, phys, p).data(), want.data() + p * kRaw, kRaw) != 0) return false;
    return true;
  }
};

TEST_F(FirstProgramTest, PreProgrammedBlocks) {
  g_script.pre_blocks = {
      {1, {2000, 2000, 2000, 2000}},   // inside the user data: the image's block 1
      {9, {2010, 2011, 2012, 2013}},   // past the user data: all 0xFF, taken out of the selection too
      {2, {2020, 2020, 2020, 2020}},   // not selected by the host: skipped
  };
  StartWith(4, [] {});
  Host().SectorSelectSet(PROGRAM_SECTOR_OP, 2, false);
  EXPECT_EQ(ProgramAll(0, 4, 4), ALG_OK);
  EXPECT_TRUE(Logged("PreProgVeriBlocks() LogicBlock 1, ImageSize 0x10E000"));  // 4 blocks of 276,480 bytes
  for (int d = 0; d < 4; ++d) {
    EXPECT_TRUE(BlockEquals(d, 2000, 1)) << d;
    // Taken out of the selection, so the image's own pass leaves its place alone.
    EXPECT_TRUE(Dut(d).PageErased(1, 0)) << d;
    EXPECT_TRUE(BlockEquals(d, 0, 0)) << d;
    EXPECT_TRUE(BlockEquals(d, 3, 3)) << d;
    const u32 ff = 2010 + static_cast<u32>(d);
    for (u32 p = 0; p < kPages; ++p) {
      EXPECT_EQ(Dut(d).ProgramCount(ff, p), 1u) << d << " page " << p;
      EXPECT_TRUE(Dut(d).PageErased(ff, p)) << d << " page " << p;
    }
    EXPECT_EQ(Dut(d).ProgramCount(2020, 0), 0u) << d;
  }
  EXPECT_FALSE(Host().SectorSelectGet(PROGRAM_SECTOR_OP, 1));
  // Programmed from erased pages, so the image's own pass leaves it alone as well.
  EXPECT_FALSE(Host().SectorSelectGet(PROGRAM_SECTOR_OP, 9));
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_EQ(Breaches(), 0u);
  // The next power cycle gives the block back to the host's selection.
  eng->PowerDown();
  eng->PowerUp();
  EXPECT_TRUE(Host().SectorSelectGet(PROGRAM_SECTOR_OP, 1));
}

TEST_F(FirstProgramTest, FirstProgramWritesNewBadBlocksAndFillsInitialOnesOnce) {
  g_script.mark_bad_answer = BadBlockMgr::MARKBAD_WRITE;
  g_script.mark_bad[2] = {401};
  g_script.zero_mark_page = true;
  Set("Fill bad block with zero", 1);
  StartWith(4, [this] { MarkSpare(1, 20, 0, 0, 0x00); });  // socket 3: bad, yet programmable
  EXPECT_EQ(ProgramAll(0, 2, 2), ALG_OK);
  // Block 401 gets its mark page, then, bad in the map now, its zeros like the
  // initial bad block 20 (whose page 0 carried the preloaded mark).
  const std::array<u32, 2> counts401 = {2, 1}, counts20 = {2, 1};
  auto check = [&] {
    std::vector<u8> raw;
    for (u32 p = 0; p < 2; ++p) {
      EXPECT_EQ(Dut(2).ProgramCount(401, p), counts401[p]) << p;
      EXPECT_EQ(Dut(1).ProgramCount(20, p), counts20[p]) << p;
      for (int d : {2, 1}) {
        raw = DevPage(d, d == 2 ? 401 : 20, p);
        EXPECT_EQ(std::count(raw.begin(), raw.end(), 0), static_cast<long>(kRaw)) << d << " page " << p;
      }
    }
    EXPECT_TRUE(Dut(1).PageErased(20, 2));
    EXPECT_TRUE(Dut(2).PageErased(401, 2));
    for (int d : {0, 1, 3}) EXPECT_EQ(Dut(d).ProgramCount(401, 0), 0u) << d;
    for (int d : {0, 2, 3}) EXPECT_TRUE(Dut(d).PageErased(20, 0)) << d;
  };
  check();
  // The second window is no first program: nothing more is written there.
  EXPECT_EQ(ProgramAll(2, 2, 2), ALG_OK);
  check();
  EXPECT_EQ(Breaches(), 0u);
  // The written mark is found again at power-down.
  eng->PowerDown();
  EXPECT_FALSE(Host().EventLogContains("Inconsistent"));
  EXPECT_TRUE(Host().SocketFails().empty());
}

struct MarkRuleCase {
  const char* label;
  bool program;  // the first program writes the mark
  bool read;     // a read ran since power-up
  bool inconsistent;
};

class MarkWriteRuleTest : public FirstProgramTest, public ::testing::WithParamInterface<MarkRuleCase> {};

// Blocks asked to be written bad join the second map only after a read (a
// read-only job writes no marks); otherwise the second scan must find them.
TEST_P(MarkWriteRuleTest, SecondScanAfterWriteAnswer) {
  const MarkRuleCase& c = GetParam();
  g_script.mark_bad_answer = BadBlockMgr::MARKBAD_WRITE;
  g_script.mark_bad[2] = {401};
  g_script.zero_mark_page = true;
  StartWith(2, [] {});
  if (c.program) {
    EXPECT_EQ(ProgramAll(0, 1, 1), ALG_OK);
  }
  if (c.read) {
    u32 r = 1;
    ReadBack(0, 0, 1, &r);
    EXPECT_EQ(r, ALG_OK);
  }
  eng->PowerDown();
  EXPECT_EQ(Logged("Inconsistent Bad Block Info: Block 401 was 0x4, now it's 0x0\n"), c.inconsistent);
  if (c.inconsistent) {
    ASSERT_EQ(Host().SocketFails().size(), 1u);
    EXPECT_EQ(Host().SocketFails()[0].op, DEV_OP_READ);
    EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0x4);
  } else {
    EXPECT_TRUE(Host().SocketFails().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Jobs, MarkWriteRuleTest,
                         ::testing::Values(MarkRuleCase{"Programmed", true, false, false},
                                           MarkRuleCase{"ReadOnly", false, true, false},
                                           MarkRuleCase{"Neither", false, false, true}),
                         [](const ::testing::TestParamInfo<MarkRuleCase>& i) { return std::string(i.param.label); });

TEST(SectorLocate, WalksTheGroupsInOrder) {
  struct Case {
    const DEVSECTORGROUPS* groups;
    u32 sector;
    u64 addr;
    u32 size;
  };
  static const DEVSECTORGROUPS kEndsEarly[] = {{0, 100, 2}, {1000, 0, 3}, {2000, 50, 4}, {0, 0, 0}};
  const Case cases[] = {
      {IntWemSectorGroups, 0, 0, 276480},
      {IntWemSectorGroups, 2047, 2047ull * 276480, 276480},
      {IntWemSectorGroups, 2048, 566231040ull, 4320},  // one-time-programmable page 0
      {IntWemSectorGroups, 2077, 566231040ull + 29 * 4320, 4320},
      {IntWemSectorGroups, 2078, 0, 0},
      {kEndsEarly, 1, 100, 100},
      {kEndsEarly, 3, 0, 0},  // a group of size 0 ends the walk
      {nullptr, 0, 0, 0},
  };
  for (const Case& c : cases) {
    u64 addr = 1;
    u32 size = 1;
    StdNand::SectorLocate(c.groups, c.sector, &addr, &size);
    EXPECT_EQ(addr, c.addr) << c.sector;
    EXPECT_EQ(size, c.size) << c.sector;
  }
}

}  // namespace
}  // namespace opstest
