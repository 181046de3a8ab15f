// The two-bit table schemes on the simulated programmer: tables written in one
// job are read back at the next power-up, fresh devices beside programmed ones
// are refused, and the pages the schemes build pass the engine's image-mark check.
#include <gtest/gtest.h>

#include <string>

#include "OpsFixture.h"
#include "bbm/partition/BBMgr_BBM_VIMG.h"
#include "bbm/partition/BBMgr_NewKLA.h"

namespace {

using namespace opstest;
using namespace AlgorithmTypes;

constexpr u32 kVimg = 0x4B, kKla = 0x139;
constexpr u32 kImageBlocks = 6;

struct Part {
  u32 start, end, length;
};

class TableReadBack : public OpsTest {
 protected:
  void Partitions(u32 scheme, const std::vector<Part>& parts) {
    for (u32 n = 0; n < 16; ++n) {
      const std::string p = "QMP Partition " + std::to_string(n + 1) + " ";
      const bool used = n < parts.size();
      Set(p + "Start", used ? parts[n].start : 0xFFFFFFFFu);
      Set(p + "End", used ? parts[n].end : 0xFFFFFFFFu);
      Set(p + "Length", used ? parts[n].length : 0);
      if (scheme == kKla) Set(p + "Attribute", 0xFFFFFFFFu);
    }
    if (scheme == kKla) Set("Version Number", 1);
  }
  // One job's power-up and program on the sequencer path.
  void Job(u32 scheme, const std::vector<u32> (&bad)[4], std::vector<Part> parts = {}, Path path = Path::Seq) {
    if (parts.empty()) parts = {{0, 99, kImageBlocks}};
    if (scheme == kKla && parts.size() == 1) parts.push_back({2040, 2047, 8});
    scheme_ = scheme;
    Partitions(scheme, parts);
    Set("bad block detection", 2);
    simhw::BoardConfig cfg = BoardFor(path);
    for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = bad[d];
    Start(path, scheme, MakeImage(kImageBlocks, scheme), cfg);
    ASSERT_EQ(ProgramAll(0, kImageBlocks), ALG_OK);
    ASSERT_EQ(VerifyAll(0, kImageBlocks), ALG_OK);
  }
  // The next job on the same devices: power down and up again.
  void Again() {
    eng->PowerDown();
    eng->PowerUp();
  }
  // The found line of a DUT's table (debug level 2), socket 4 - d.
  bool FoundOn(int d, u32 blk, int index) const {
    return Logged("BB-Signature found in device: " + std::to_string(4 - d) + "  block: " + std::to_string(blk) +
                  "  index: " + std::to_string(index));
  }
  std::vector<u32> Listed(int d) {
    std::vector<u32> v;
    BadBlockMgr* s = eng->Scheme();
    for (u32 k = 0; k < s->ListedCount(d); ++k) v.push_back(s->ListedBlock(d, k));
    return v;
  }
  two_bit_table::Reader& Reader() {
    BadBlockMgr* s = eng->Scheme();
    if (scheme_ == kVimg) return static_cast<BBMgr_BBM_VIMG*>(s)->m_reader;
    return static_cast<BBMgr_NewKLA*>(s)->m_reader;
  }
  // A new board and engine for the next case of a loop.
  void Next() {
    TearDown();
    settings_.clear();
    SetUp();
  }
  u32 scheme_ = 0;
  // Table byte of block b in the page, with the pair set to `pair`.
  void SetPair(int d, u32 blk, u32 b, u8 pair) {
    std::vector<u8> raw(kRaw);
    Dut(d).ReadRaw(blk, 0, raw.data());
    u8& v = raw[b / 4];
    v = static_cast<u8>((v & ~(3u << (2 * (b % 4)))) | (pair << (2 * (b % 4))));
    Dut(d).Preload(blk, 0, raw.data(), kRaw);
  }
  void Erase(int d, u32 blk) {
    const std::vector<u8> erased(kRaw, 0xFF);
    Dut(d).Preload(blk, 0, erased.data(), kRaw);
  }
};

TEST_F(TableReadBack, VimgMainCopyIntactIsFoundAtIndexZero) {
  Set("Debug Messages in Eventlog", 2);
  const std::vector<u32> bad[4] = {{5}, {}, {}, {}};
  Job(kVimg, bad);
  Again();
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_EQ(Reader().m_nBBTFoundIndex, 0);
  for (int d = 0; d < 4; ++d) EXPECT_TRUE(FoundOn(d, 2047, 0)) << d;
  EXPECT_EQ(Listed(0), (std::vector<u32>{5}));
  EXPECT_EQ(Listed(1), std::vector<u32>{});
}

TEST_F(TableReadBack, PairsOtherThanElevenAreBad) {
  for (u32 scheme : {kVimg, kKla}) {
    SCOPED_TRACE(scheme);
    const std::vector<u32> bad[4] = {};
    Job(scheme, bad);
    eng->PowerDown();
    // Pairs 00 and 01 written by another writer; NewKLA's own 10 as well.
    for (u32 blk : {2047u, 2046u}) {
      SetPair(1, blk, 9, 0);
      SetPair(1, blk, 10, 1);
      SetPair(1, blk, 11, 2);
    }
    eng->PowerUp();
    EXPECT_TRUE(Host().SocketFails().empty());
    EXPECT_EQ(Listed(1), (std::vector<u32>{9, 10, 11}));
    EXPECT_EQ(Listed(0), std::vector<u32>{});
    // The next job maps around them.
    u32 phys[4];
    eng->Scheme()->BlockNumTranslate(9, phys);
    EXPECT_EQ(phys[1], 12u);
    EXPECT_EQ(phys[0], 9u);
    Next();
  }
}

TEST_F(TableReadBack, VimgMirrorIsFoundWhenTheMainCopyIsMissing) {
  Set("Debug Messages in Eventlog", 2);
  const std::vector<u32> bad[4] = {{}, {}, {7}, {}};
  Job(kVimg, bad);
  eng->PowerDown();
  Erase(2, 2047);
  eng->PowerUp();
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_TRUE(FoundOn(2, 2046, 1));
  EXPECT_TRUE(FoundOn(0, 2047, 0));
  EXPECT_EQ(Reader().m_nBBTFoundIndex, 1);
  EXPECT_EQ(Listed(2), (std::vector<u32>{7}));
}

TEST_F(TableReadBack, VimgCopiesBelowTwoBadTopBlocksAreFound) {
  Set("Debug Messages in Eventlog", 2);
  const std::vector<u32> bad[4] = {{}, {}, {}, {2046, 2047}};
  Job(kVimg, bad);
  EXPECT_FALSE(Dut(3).PageErased(2045, 0));
  EXPECT_FALSE(Dut(3).PageErased(2044, 0));
  Again();
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_TRUE(FoundOn(3, 2045, 2));
  EXPECT_EQ(Listed(3), (std::vector<u32>{2046, 2047}));
}

TEST_F(TableReadBack, FreshDeviceBesideProgrammedOnesIsFailed) {
  for (u32 scheme : {kVimg, kKla}) {
    SCOPED_TRACE(scheme);
    const std::vector<u32> bad[4] = {};
    Job(scheme, bad);
    eng->PowerDown();
    // A fresh device in socket 3 (DUT 1): no table on any top block.
    Erase(1, 2047);
    Erase(1, 2046);
    const size_t before = Host().SocketFails().size();
    eng->PowerUp();
    ASSERT_EQ(Host().SocketFails().size(), before + 1);
    const auto& f = Host().SocketFails().back();
    EXPECT_EQ(f.op, DEV_OP_E{6});
    EXPECT_EQ(f.dut_mask, 0x2);
    EXPECT_EQ(f.address, 0x4242u);
    EXPECT_EQ(f.data, 1);
    EXPECT_EQ(f.text, "Fresh and Reprogram devices are mixed " + std::string(scheme == kVimg ? "0" : "1"));
    Next();
  }
}

TEST_F(TableReadBack, OwnBlockListedSelectsItAtEveryLevel) {
  for (u32 level : {1u, 2u}) {
    SCOPED_TRACE(level);
    Set("Debug Messages in Eventlog", level);
    const std::vector<u32> bad[4] = {};
    Job(kVimg, bad);
    eng->PowerDown();
    SetPair(0, 2047, 2047, 0);
    Host().SectorSelectSet(ERASE_SECTOR_OP, 2047, false);
    Host().SectorSelectSet(PROGRAM_SECTOR_OP, 2047, false);
    eng->PowerUp();
    EXPECT_TRUE(Host().SectorSelectGet(ERASE_SECTOR_OP, 2047));
    EXPECT_TRUE(Host().SectorSelectGet(PROGRAM_SECTOR_OP, 2047));
    EXPECT_EQ(Listed(0), std::vector<u32>{});
    EXPECT_EQ(Logged("BBmark found: s:4 b:2047 i:0, Enabling Erase & Program for BBTABLE block."), level > 1);
    Next();
  }
}

TEST_F(TableReadBack, KlaReadsTheTopMaximumBadBlocks) {
  const std::vector<u32> bad[4] = {};
  Job(kKla, bad);
  eng->PowerDown();
  // A table copy on the 40th block from the top, listing block 77.
  std::vector<u8> raw(kRaw);
  Dut(0).ReadRaw(2047, 0, raw.data());
  raw[77 / 4] &= static_cast<u8>(~(1u << (2 * (77 % 4))));
  Dut(0).Preload(2008, 0, raw.data(), kRaw);
  raw[78 / 4] &= static_cast<u8>(~(1u << (2 * (78 % 4))));
  Dut(0).Preload(2007, 0, raw.data(), kRaw);
  eng->PowerUp();
  EXPECT_EQ(eng->Scheme()->BB_TableGetNumPages(), 40);
  EXPECT_EQ(Listed(0), (std::vector<u32>{77}));
}

TEST_F(TableReadBack, BuiltPagesPassTheImageMarkCheck) {
  for (Path path : {Path::Std, Path::Seq}) {
    SCOPED_TRACE(PathName(path));
    Set("VIMG: SwVersion", 0x10);
    Set("VIMG: TotalBlocks", 2);
    const std::vector<u32> bad[4] = {};
    Job(kVimg, bad, {{0, 0, 1}, {1, 3, 3}, {4, 9, 3}}, path);
    // Table and head pages carry code bytes at the factory-mark position.
    EXPECT_EQ(DevPage(0, 2047, 0)[simhw::kMainBytes], 0x00);
    EXPECT_EQ(DevPage(0, 1, 40)[simhw::kMainBytes], 0x00);
    for (const auto& e : Host().Errors()) ADD_FAILURE() << e.code << " " << e.text;
    Next();
  }
}

}  // namespace
