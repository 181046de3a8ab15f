// The ST U-Boot and NAND-tools table schemes on the simulated programmer: a
// table written in one job is read back at the next power-up, and a batch that
// mixes programmed and fresh devices is refused as each scheme's rule says.
#include <gtest/gtest.h>

#include <string>

#include "OpsFixture.h"
#include "bbm/bbt/BBMgr_ST_SKIP_BBT.h"
#include "bbm/bbt/BBMgr_Skip_BBT_MPF_BCH18_STM.h"

namespace {

using namespace opstest;
using namespace AlgorithmTypes;

constexpr u32 kSt = 0x11D, kStm = 0x13F;
constexpr u32 kImageBlocks = 6;

class MirrorTableReadBack : public OpsTest {
 protected:
  void Job(u32 scheme, const std::vector<u32> (&bad)[4]) {
    for (u32 n = 0; n < 16 && scheme == kStm; ++n) {
        const std::string p = "QMP Partition " + std::to_string(n + 1) + " ";
        Set(p + "Start", n == 0 ? 0 : 0xFFFFFFFFu);
        Set(p + "End", n == 0 ? 99 : 0xFFFFFFFFu);
        Set(p + "Length", n == 0 ? kImageBlocks : 0);
        Set(p + "Attribute", 0);
    }
    Set("bad block detection", 2);
    simhw::BoardConfig cfg = BoardFor(Path::Seq);
    for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = bad[d];
    Start(Path::Seq, scheme, MakeImage(kImageBlocks, scheme), cfg);
    ASSERT_EQ(ProgramAll(0, kImageBlocks), ALG_OK);
    // The partition scheme's tables lie at the top of an image over the device.
    if (scheme == kStm) {
      ASSERT_EQ(ProgramAll(2046, 2), ALG_OK);
    }
  }
  std::vector<u32> Listed(int d) {
    std::vector<u32> v;
    BadBlockMgr* s = eng->Scheme();
    for (u32 k = 0; k < s->ListedCount(d); ++k) v.push_back(s->ListedBlock(d, k));
    return v;
  }
  void Erase(int d, u32 blk, u32 page) {
    const std::vector<u8> erased(kRaw, 0xFF);
    Dut(d).Preload(blk, page, erased.data(), kRaw);
  }
};

TEST_F(MirrorTableReadBack, StFreshDevicesFallBackToTheMarks) {
  const std::vector<u32> bad[4] = {{5}, {}, {}, {}};
  Job(kSt, bad);
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_EQ(Listed(0), (std::vector<u32>{5}));
  // The pre-programmed main table, the header in the last page.
  EXPECT_EQ(DevPage(0, 2047, 0)[1], 0xF3);
  EXPECT_EQ(DevPage(0, 2047, 63)[0], 'B');
}

TEST_F(MirrorTableReadBack, StProgrammedDevicesGiveTheirMainTable) {
  const std::vector<u32> bad[4] = {{5}, {}, {300}, {}};
  Job(kSt, bad);
  eng->PowerDown();
  eng->PowerUp();
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_EQ(Listed(0), (std::vector<u32>{5}));
  EXPECT_EQ(Listed(2), (std::vector<u32>{300}));
  EXPECT_EQ(Listed(1), std::vector<u32>{});
}

TEST_F(MirrorTableReadBack, StReprogrammedBesideFreshFailsTheReprogrammed) {
  const std::vector<u32> bad[4] = {};
  Job(kSt, bad);
  eng->PowerDown();
  // Sockets 2..4 (DUTs 0..2) fresh again; socket 1 keeps its table.
  for (int d = 0; d < 3; ++d) {
    Erase(d, 2047, 0);
    Erase(d, 2047, 63);
  }
  const size_t before = Host().SocketFails().size();
  eng->PowerUp();
  EXPECT_TRUE(Logged("BYTE 8 will to disable re-program ones\n"));
  ASSERT_EQ(Host().SocketFails().size(), before + 1);
  const auto& f = Host().SocketFails().back();
  EXPECT_EQ(f.op, DEV_OP_E{3});
  EXPECT_EQ(f.dut_mask, 0x8);
  EXPECT_EQ(f.address, 0u);
  EXPECT_EQ(f.data, 1);
}

TEST_F(MirrorTableReadBack, StmRoundTripTakesTheMirrorWhenTheMainBlockIsBad) {
  const std::vector<u32> bad[4] = {{}, {2047, 9}, {}, {}};
  Job(kStm, bad);
  EXPECT_FALSE(Dut(1).PageErased(2046, 0));
  EXPECT_FALSE(Dut(1).PageErased(2045, 63));
  eng->PowerDown();
  // The main copy lost: the mirror in block 2045 answers for DUT 1.
  Erase(1, 2046, 63);
  eng->PowerUp();
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_EQ(Listed(1), (std::vector<u32>{9, 2047}));
  auto* s = static_cast<BBMgr_Skip_BBT_MPF_BCH18_STM*>(eng->Scheme());
  EXPECT_EQ(s->m_reader.m_nBBTFoundIndex, 5);
}

}  // namespace
