// The version-2 ZV tables on the simulated programmer: the pages as they land,
// tables written in one job read back at the next power-up, fresh devices
// beside programmed ones refused, and the table-less member scanning marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OpsFixture.h"
#include "bbm/bbt/Ecc_bch_1kIn_Out32Byte.h"
#include "bbm/bbt/ZVPartitionModel.h"

namespace {

using namespace opstest;
using namespace AlgorithmTypes;

// kV2 and k2P write a header and a map page into the top blocks and read them back; kBch4 has no
// table and lists bad blocks from their marks.
constexpr u32 kV2 = 0x110, k2P = 0x12F, kBch4 = 0x135;
constexpr u32 kImageBlocks = 6;

class ZvReadBack : public OpsTest {
 protected:
  // Runs one whole job on four devices: settings, factory bad blocks, then program and verify of
  // blocks 0 to 5 and of the top two, where the table schemes put their pages. Partition 1 spans
  // blocks 0 to 99 with six used; the other fifteen carry 0xFFFFFFFF as start and end. A failed
  // ASSERT leaves Job alone, so the calling test still runs on.
  void Job(u32 scheme, const std::vector<u32> (&bad)[4]) {
    for (u32 n = 0; n < 16; ++n) {
      const std::string p = "QMP Partition " + std::to_string(n + 1) + " ";
      Set(p + "Start", n == 0 ? 0 : 0xFFFFFFFFu);
      Set(p + "End", n == 0 ? 99 : 0xFFFFFFFFu);
      Set(p + "Length", n == 0 ? kImageBlocks : 0);
      Set(p + "Attribute", 0xFFFFFFFFu);
    }
    Set("bad block detection", 2);
    simhw::BoardConfig cfg = BoardFor(Path::Seq);
    for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = bad[d];
    Start(Path::Seq, scheme, MakeImage(kImageBlocks, scheme), cfg);
    ASSERT_EQ(ProgramAll(0, kImageBlocks), ALG_OK);
    ASSERT_EQ(ProgramAll(2046, 2), ALG_OK);
    ASSERT_EQ(VerifyAll(0, kImageBlocks), ALG_OK);
    ASSERT_EQ(VerifyAll(2046, 2), ALG_OK);
  }
  // The scheme looks for its tables at power-up, so this cycle makes it read what the last job
  // left on the devices.
  void Again() {
    eng->PowerDown();
    eng->PowerUp();
  }
  // Keeps the scheme's own order, so the exact vector comparisons in the tests check that order
  // too.
  std::vector<u32> Listed(int d) {
    std::vector<u32> v;
    BadBlockMgr* s = eng->Scheme();
    for (u32 k = 0; k < s->ListedCount(d); ++k) v.push_back(s->ListedBlock(d, k));
    return v;
  }
  ZVPartitionModel& Scheme() { return *static_cast<ZVPartitionModel*>(eng->Scheme()); }
  // Starts over inside one test. settings_ is emptied before SetUp, so entries that SetUp adds
  // survive and those of the earlier job do not.
  void Next() {
    TearDown();
    settings_.clear();
    SetUp();
  }
  // Block b's pair in the map page (page 1) of a table block set to `pair`.
  void SetPair(int d, u32 blk, u32 b, u8 pair) {
    std::vector<u8> raw(kRaw);
    Dut(d).ReadRaw(blk, 1, raw.data());
    u8& v = raw[b / 4];
    // Each byte holds four blocks, lowest pair first: block 9 is byte 2, bits 2 and 3, so pair 1
    // turns 0xFF into 0xF7. The other pairs and the parity bytes stay as read.
    v = static_cast<u8>((v & ~(3u << (2 * (b % 4)))) | (pair << (2 * (b % 4))));
    Dut(d).Preload(blk, 1, raw.data(), kRaw);
  }
  void EraseHeader(int d, u32 blk) {
    const std::vector<u8> erased(kRaw, 0xFF);
    Dut(d).Preload(blk, 0, erased.data(), kRaw);
  }
};

TEST_F(ZvReadBack, TablePagesAndTheirCode) {
  for (u32 scheme : {kV2, k2P}) {
    SCOPED_TRACE(scheme);
    const std::vector<u32> bad[4] = {{5}, {}, {}, {}};
    Job(scheme, bad);
    const std::vector<u8> head = DevPage(0, 2047, 0), map = DevPage(0, 2047, 1);
    EXPECT_EQ(std::vector<u8>(head.begin(), head.begin() + 4), (std::vector<u8>{'B', 'B', 'T', 0}));
    EXPECT_EQ(std::vector<u8>(head.begin() + 12, head.begin() + 20), (std::vector<u8>{0, 2, 0, 0, 1, 0, 0, 0}));
    for (u32 k = 20; k < 64; ++k) EXPECT_EQ(head[k], 0) << k;
    // Block 5 is byte 1, bits 2 and 3; with both cleared 0xFF becomes 0xF3.
    EXPECT_EQ(map[1], 0xF3);
    // Two code words per page: 1024 data bytes with 32 parity bytes behind them, then the same
    // again from byte 1056, with parity at 2080.
    for (const auto* p : {&head, &map}) {
      u8 parity[32];
      Ecc_bch_1kIn_Out32Byte(p->data(), parity);
      EXPECT_EQ(std::vector<u8>(p->begin() + 1024, p->begin() + 1056), std::vector<u8>(parity, parity + 32));
      Ecc_bch_1kIn_Out32Byte(p->data() + 1056, parity);
      EXPECT_EQ(std::vector<u8>(p->begin() + 2080, p->begin() + 2112), std::vector<u8>(parity, parity + 32));
      EXPECT_EQ((*p)[simhw::kMainBytes], 0xFF);
    }
    // V2 repeats header and map; 2PBBT gives pages 2 and 3 to the image.
    EXPECT_EQ(DevPage(0, 2047, 2) == head, scheme == kV2);
    EXPECT_EQ(DevPage(0, 2047, 3) == map, scheme == kV2);
    EXPECT_EQ(DevPage(0, 2046, 2)[8] == 1, scheme == kV2);
    Again();
    EXPECT_TRUE(Host().SocketFails().empty());
    // Index 1 is page 1 of block 2047, the map of the first copy.
    EXPECT_EQ(Scheme().m_bbt.m_nBBTFoundIndex, 1);
    EXPECT_EQ(Listed(0), (std::vector<u32>{5}));
    EXPECT_EQ(Listed(1), std::vector<u32>{});
    Next();
  }
}

TEST_F(ZvReadBack, FreshBatchPassesAndAFreshDeviceBesideATabledOneFails) {
  const std::vector<u32> bad[4] = {};
  Job(kV2, bad);
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_EQ(Scheme().m_bbt.m_nBBTFoundIndex, -1);
  eng->PowerDown();
  // With page 0 blank in both table blocks DUT 1 counts as fresh, although its map pages are still
  // there. It is bit 1, hence the mask 0x2.
  EraseHeader(1, 2047);
  EraseHeader(1, 2046);
  eng->PowerUp();
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  const auto& f = Host().SocketFails().back();
  EXPECT_EQ(f.op, DEV_OP_E{6});
  EXPECT_EQ(f.dut_mask, 0x2);
  EXPECT_EQ(f.address, 0x4242u);
  EXPECT_EQ(f.data, 1);
}

TEST_F(ZvReadBack, BadTopBlockStaysBadWhenProgrammedAgain) {
  const std::vector<u32> bad[4] = {{2047}, {}, {}, {}};
  Job(k2P, bad);
  // With 2047 bad the first copy moves down to 2046 and the mirror to 2045; byte 8 tells them
  // apart, 0 in the first and 1 in the mirror.
  EXPECT_EQ(DevPage(0, 2046, 0)[8], 0);
  EXPECT_EQ(DevPage(0, 2045, 0)[8], 1);
  Again();
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_EQ(Scheme().m_bbt.m_nBBTFoundIndex, 3);  // the map of block 2046
  EXPECT_EQ(Listed(0), (std::vector<u32>{2047}));
  u32 phys[4];
  eng->Scheme()->BlockNumTranslate(2047, phys);
  EXPECT_EQ(phys[0], 2046u);
  ASSERT_EQ(ProgramAll(0, kImageBlocks), ALG_OK);
  ASSERT_EQ(ProgramAll(2046, 2), ALG_OK);
  Again();
  EXPECT_EQ(Listed(0), (std::vector<u32>{2047}));
}

TEST_F(ZvReadBack, PairsOtherThanElevenAreBad) {
  const std::vector<u32> bad[4] = {};
  Job(kV2, bad);
  eng->PowerDown();
  // Pairs 01 and 10 have one bit cleared each, which is enough to list the block. Both edits fall
  // in byte 2, which ends as 0xE7.
  SetPair(1, 2047, 9, 1);
  SetPair(1, 2047, 10, 2);
  eng->PowerUp();
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_EQ(Listed(1), (std::vector<u32>{9, 10}));
  EXPECT_EQ(Listed(0), std::vector<u32>{});
}

TEST_F(ZvReadBack, TablelessMemberScansMarks) {
  const std::vector<u32> bad[4] = {{5}, {}, {}, {}};
  Job(kV2, bad);
  eng->PowerDown();
  // The device now holds a ZV table listing block 5; the table-less member
  // takes block 7, whose pair that table leaves good, from the marks.
  std::vector<u8> map = DevPage(0, 2047, 1);
  const std::vector<u8> head = DevPage(0, 2047, 0);
  Next();
  const std::vector<u32> bad2[4] = {{7}, {}, {}, {}};
  Job(kBch4, bad2);
  eng->PowerDown();
  Dut(0).Preload(2047, 0, head.data(), kRaw);
  Dut(0).Preload(2047, 1, map.data(), kRaw);
  eng->PowerUp();
  // Had the table been used, the list would hold 5 and not 7: its byte 1 is 0xF3, where block 7's
  // pair, the top two bits, is still 11.
  EXPECT_EQ(Listed(0), (std::vector<u32>{7}));
  EXPECT_EQ(eng->Scheme()->BB_QueryStyle(), 0);
}

}  // namespace
