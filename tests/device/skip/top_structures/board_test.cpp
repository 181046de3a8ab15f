// The region scheme's management page and the i.MX51 scheme at its bad-block
// limit, through the engine on the simulated programmer.
#include <cstring>

#include "ByteOrder.h"
#include "OpsFixture.h"
#include "bbm/skip/tools_calculate_ecc.h"

namespace {

using namespace opstest;
using AlgorithmTypes::PROGRAM_SECTOR_OP;

constexpr u32 kA = 64 * 4096;  // main-area bytes of a block

class TopStructuresBoard : public OpsTest {
 protected:
  // Builds the sequencer board with factory bad blocks, sets image, work space
  // and the program selection, then initialises and powers up.
  void Up(u32 scheme, u32 image_blocks, u32 workspace, const std::vector<u32> (&bad)[4],
          const std::vector<u32>& selected) {
    Set("Bad block handling type", scheme);
    simhw::BoardConfig cfg = BoardFor(Path::Seq);
    for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = bad[d];
    image_ = MakeImage(image_blocks, scheme);
    Build(cfg);
    Host().SetImage(image_);
    Host().SetWorkSpaceSize(workspace);
    Host().SelectAll(PROGRAM_SECTOR_OP, false);
    for (u32 b : selected) Host().SectorSelectSet(PROGRAM_SECTOR_OP, b, true);
    eng->Initialize();
    eng->PowerUp();
  }
  u32 Entry(const std::vector<u8>& page, u32 a) { return bo::GetBE32(&page[a < 100 ? 10 + 4 * a : 128 + 4 * (a - 100)]); }
};

TEST_F(TopStructuresBoard, RegionManagementPage) {
  const std::vector<u32> bad[4] = {{}, {}, {66}, {}};
  Up(0x33, 1400, 100 * kBlockBytes, bad, {0, 65});
  ASSERT_EQ(ProgramAll(0, 1, 1), 0u);
  ASSERT_EQ(ProgramAll(65, 1, 1), 0u);
  EXPECT_EQ(Breaches(), 0u);
  const std::vector<u8> p = DevPage(0, 0, 0);
  EXPECT_EQ(std::memcmp(p.data(), "Kestrelax2", 10), 0);
  EXPECT_EQ(std::vector<u8>(&p[10], &p[14]), (std::vector<u8>{0x00, 0x04, 0x00, 0x00}));
  EXPECT_EQ(Entry(p, 24), 1718 * kA);
  const u32 region0[6] = {524, 526, 592, 592, 593, 922};
  for (u32 j = 0; j < 6; ++j) EXPECT_EQ(Entry(p, 100 + j), region0[j] * kA) << j;
  std::vector<u8> half(p.begin(), p.begin() + 256);
  std::memset(&half[124], 0xFF, 4);
  std::memset(&half[252], 0xFF, 4);
  u8 code[4];
  tools_store_ecc(code, tools_calculate_ecc(&half[0], 128));
  EXPECT_EQ(std::vector<u8>(&p[124], &p[128]), std::vector<u8>(code, code + 4));
  tools_store_ecc(code, tools_calculate_ecc(&half[128], 128));
  EXPECT_EQ(std::vector<u8>(&p[252], &p[256]), std::vector<u8>(code, code + 4));
  EXPECT_EQ(DevPage(0, 65, 0), p);
  // Block 66 bad: the runs move on, logical 65 lands on 67.
  const std::vector<u8> p2 = DevPage(2, 67, 0);
  EXPECT_EQ(Entry(p2, 2), 67 * kA);
  EXPECT_EQ(Entry(p2, 3), 69 * kA);
  EXPECT_EQ(bo::GetBE32(&p2[256]), 66 * kA);
}

// At the limit the reserve's first block (2004, holding data) has no room on
// socket 4: left out of the selection, every socket passes with the boot
// structure programmed once; selected, socket 4 alone fails, saying why. The
// rest of the reserve the scheme never programs: the host leaves it out.
TEST_F(TopStructuresBoard, Mx51AtTheBadBlockLimitProgramsNoPageTwice) {
  std::vector<u32> forty;
  for (u32 b = 100; b < 140; ++b) forty.push_back(b);
  const std::vector<u32> bad[4] = {forty, {}, {}, {}};
  for (bool reserve : {false, true}) {
    SCOPED_TRACE(reserve ? "2004 selected" : "2004 left out");
    settings_.clear();
    std::vector<u32> top;
    for (u32 b = 1990; b < 2048; ++b)
      if ((reserve || b != 2004) && (b <= 2004 || b >= 2044)) top.push_back(b);
    Up(0xB1, 2048, 5 * 4 * kRaw, bad, top);
    ASSERT_EQ(ProgramAll(1990, 58, 2), 0u);
    EXPECT_EQ(Breaches(), 0u);
    if (reserve) {
      EXPECT_EQ(Host().ActiveDutMask(), 0xE);
      EXPECT_TRUE(Logged("Block 2004 of socket 4 has no block below the boot structure"));
      const std::vector<u8> b2004 = ImageBlock(2004);
      EXPECT_EQ(DevPage(1, 2004, 5), std::vector<u8>(b2004.begin() + 5 * kRaw, b2004.begin() + 6 * kRaw));
      continue;
    }
    for (u32 p = 0; p < kPages; ++p) ASSERT_EQ(Dut(0).ProgramCount(2044, p), 1u) << p;
    EXPECT_EQ(VerifyAll(1990, 58, 2), 0u);
    EXPECT_EQ(Host().ActiveDutMask(), 0xF);
  }
}

}  // namespace
