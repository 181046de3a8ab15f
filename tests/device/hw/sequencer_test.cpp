// The sequencer: overlapped two-bank program and compare, results, time-outs
// and the bit-error units.
#include <cstring>

#include "HwTestKit.h"

namespace hwtest {
namespace {

struct SeqKind {
  const char* name;
  u16 version;
  u8 revision;
};
// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name and not
// the raw bytes of the struct.
void PrintTo(const SeqKind& c, std::ostream* os) { *os << c.name; }

const SeqKind kSeqKinds[] = {
    {"f116", 0xF116, 6}, {"f111_rev4", 0xF111, 4}, {"f112", 0xF112, 3}, {"f117", 0xF117, 2}};

class OverlapTest : public HwTest, public ::testing::WithParamInterface<SeqKind> {
 protected:
  // DUT i's own good block: each socket has different factory bad blocks.
  const u32 blocks[4] = {5, 6, 7, 5};

  // The bad lists are chosen against blocks[]: DUT 1 has 5 and 9 bad and uses 6, DUT 2 has 5 and 6
  // bad and uses 7. The data can only land correctly if each socket gets its own block address.
  void BuildBoard() {
    simhw::BoardConfig cfg = Config(GetParam().version, GetParam().revision);
    cfg.dut[0].faults.factory_bad_blocks = {3};
    cfg.dut[1].faults.factory_bad_blocks = {5, 9};
    cfg.dut[2].faults.factory_bad_blocks = {5, 6};
    cfg.dut[3].faults.factory_bad_blocks = {4, 6, 7};
    Build(cfg);
    SetUpSequencer();
    // The streamed text is evaluated only when the check fails, so Errors()[0] is read only if an
    // entry exists.
    ASSERT_TRUE(host->Errors().empty()) << host->Errors()[0].text;
  }

  // Page n goes into one bank while the sequencer still programs page n - 1 from the other.
  void ProgramBlock(u32 seed) {
    api->SM_Clear();
    // The sequencer needs the switch mask to reach the sockets; without it every socket times out,
    // as SequencerWithoutTheBusTimesOutEverySocket shows.
    api->SM_SetSwitchMask(2, 1);
    u32 bank = 0;
    for (u32 p = 0; p < simhw::kPagesPerBlock; ++p) {
      u32 addr[5];
      SeqAddr(blocks, p, addr);
      // Address and data go into the bank that the running page does not use: page 0 takes bank 0,
      // page 1 bank 1, page 2 bank 0 again. Loading has to come before the wait below, or nothing
      // would overlap.
      api->SM_SetNandAddr(addr, bank);
      const std::vector<u8> page = PageData(seed + p);
      api->CopyData2BRAM(page.data(), bank, simhw::kRawPageBytes);
      // The result collected here belongs to page p - 1 and must be in before page p starts; page
      // 0 has no predecessor to wait for.
      if (p) {
        ASSERT_EQ(api->SM_ProgData_GetResult(), 0) << "page " << p - 1;
      }
      api->SM_DataWriteBuff8(simhw::kRawPageBytes, bank);
      bank ^= 1;
    }
    // The loop collects only the results of earlier pages, so the last page is still outstanding
    // here.
    ASSERT_EQ(api->SM_ProgData_GetResult(), 0);
    api->SM_ResetSwitchMask();
  }

  // Compares every page, answering the OR of the per-page results.
  u32 CompareBlock(u32 seed) {
    api->SM_Clear();
    api->SM_SetSwitchMask(2, 1);
    u32 bank = 0, all = 0;
    for (u32 p = 0; p < simhw::kPagesPerBlock; ++p) {
      u32 addr[5];
      SeqAddr(blocks, p, addr);
      api->SM_SetNandAddr(addr, bank);
      const std::vector<u8> page = PageData(seed + p);
      api->CopyData2BRAM(page.data(), bank, simhw::kRawPageBytes);
      // Each result has one bit per socket, so the OR tells which sockets differed on at least one
      // page, but not on which page.
      if (p) all |= api->SM_VerData_GetResult();
      api->SM_DataCompareBuff8(simhw::kRawPageBytes, bank, true);
      bank ^= 1;
    }
    all |= api->SM_VerData_GetResult();
    api->SM_ResetSwitchMask();
    return all;
  }
};

TEST_P(OverlapTest, ProgramsOneBlockOnFourSocketsFromAlternatingBanks) {
  BuildBoard();
  const u64 t0 = board->NowNs();
  ProgramBlock(100);
  const u64 took = board->NowNs() - t0;
  // Overlap hides only the data loading. The pages of a block are still programmed one after the
  // other, so simulated time must grow by at least one tPROG per page, counted once for all four
  // sockets.
  EXPECT_GE(took, simhw::kPagesPerBlock * simhw::DeviceTiming().tPROG_ns);
  for (int d = 0; d < 4; ++d) {
    simhw::NandDevice& dev = *board->Dut(d);
    for (u32 p = 0; p < simhw::kPagesPerBlock; ++p) {
      u8 raw[simhw::kRawPageBytes];
      dev.ReadRaw(blocks[d], p, raw);
      ASSERT_EQ(0, std::memcmp(raw, PageData(100 + p).data(), simhw::kRawPageBytes)) << "dut " << d << " page " << p;
      // A page programmed twice with the same data would still pass the compare above, but not
      // this count.
      ASSERT_EQ(dev.ProgramCount(blocks[d], p), 1u);
    }
    EXPECT_TRUE(dev.Breaches().empty());
    // Nothing else was written: the other blocks are the factory-bad ones with their marks.
    EXPECT_EQ(dev.AllocatedBlocks(), board->Config().dut[d].faults.factory_bad_blocks.size() + 1);
    for (u32 b : board->Config().dut[d].faults.factory_bad_blocks) EXPECT_EQ(dev.RawByte(b, 0, 4096), 0x00);
  }
  EXPECT_EQ(CompareBlock(100), 0u);
  EXPECT_EQ(CompareBlock(101), 0xFu);  // shifted pages differ on every socket
  EXPECT_TRUE(host->Errors().empty());
  EXPECT_EQ(board->Stats().seq_without_bus, 0u);
  EXPECT_EQ(board->Stats().seq_start_while_busy, 0u);
  EXPECT_EQ(board->Stats().unmapped, 0u);
}

// The lambda's names become test-name suffixes, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, OverlapTest, ::testing::ValuesIn(kSeqKinds),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(HwTest, InterleavedVerifyComparesWhileProgramming) {
  Build(Config(0xF116, 6));
  SetUpSequencer();
  api->SM_Clear();
  api->SM_SetInterleavedVerify(true);
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase + 0x84) & 0x20, 0x20u);
  const u32 blocks[4] = {8, 8, 8, 8};
  // Programming can only turn ones into zeros, so the 16 zero bytes on DUT 3 cannot become the
  // page's data.
  board->Dut(3)->Preload(8, 0, std::vector<u8>(simhw::kRawPageBytes, 0x00).data(), 16);  // holds zeros
  api->SM_SetSwitchMask(2, 1);
  u32 addr[5];
  SeqAddr(blocks, 0, addr);
  api->SM_SetNandAddr(addr, 0);
  const std::vector<u8> page = PageData(1);
  api->CopyData2BRAM(page.data(), 0, simhw::kRawPageBytes);
  api->SM_DataWriteBuff8(simhw::kRawPageBytes, 0);
  // The program result stays 0 although DUT 3 holds wrong data. The interleaved compare reports in
  // the register at 0x8C instead, where DUT 3 is bit 3 (1 << 3 = 0x8).
  EXPECT_EQ(api->SM_ProgData_GetResult(), 0);
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase + 0x8C), 0x8u);  // DUT 3 could not take the page
  EXPECT_EQ(board->Dut(3)->Breaches().size(), 1u);
}

TEST_F(HwTest, VerDataAnswersDutTimeoutsWithTheirMarks) {
  simhw::BoardConfig cfg = Config(0xF116, 6);
  cfg.dut[0].faults.stuck_busy = true;
  cfg.dut[1].faults.stuck_busy = true;
  Build(cfg);
  SetUpSequencer();
  api->SM_Clear();
  api->SM_SetSwitchMask(2, 1);
  const u32 blocks[4] = {1, 1, 1, 1};
  u32 addr[5];
  SeqAddr(blocks, 0, addr);
  api->SM_SetNandAddr(addr, 0);
  // An erased page reads 0xFF, so DUTs 2 and 3 match and only the two stuck sockets contribute to
  // the result.
  const std::vector<u8> ff(simhw::kRawPageBytes, 0xFF);
  api->CopyData2BRAM(ff.data(), 0, simhw::kRawPageBytes);
  api->SM_DataCompareBuff8(simhw::kRawPageBytes, 0, true);
  // Timed-out sockets show in both nibbles: mask 0x3 gives 0x33. A plain mismatch sets only the
  // low nibble, as the 0x4 and 0x2 of the bit-error tests show.
  EXPECT_EQ(api->SM_VerData_GetResult(), 0x33);
  EXPECT_TRUE(Console("VerData_GetResult: DUT timeout, mask 0x3 "));
  // The reset pulse cleared the sequencer.
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase + 0x80) & 0xFF, 0u);

  // The test sets no new address, data or switch mask, so this program relies on what the compare
  // above left in place.
  api->SM_DataWriteBuff8(simhw::kRawPageBytes, 0);
  EXPECT_EQ(api->SM_ProgData_GetResult(), 0x33);
  EXPECT_TRUE(Console("ProgData_GetResult: DUT timeout, mask 0x3 "));
  EXPECT_TRUE(host->Errors().empty());
}

TEST_F(HwTest, SequencerWithoutTheBusTimesOutEverySocket) {
  Build(Config(0xF116, 6));
  SetUpSequencer();
  api->SM_Clear();
  api->SM_DataCompareBuff8(simhw::kRawPageBytes, 0, true);  // no SM_SetSwitchMask
  // All four sockets time out, so mask 0xF fills both nibbles.
  EXPECT_EQ(api->SM_VerData_GetResult(), 0xFF);
  EXPECT_EQ(board->Stats().seq_without_bus, 1u);
}

struct SectorCase {
  u32 structure;
  u32 sector;
};
void PrintTo(const SectorCase& c, std::ostream* os) { *os << "structure " << c.structure; }

class BitErrTest : public HwTest, public ::testing::WithParamInterface<SectorCase> {};

// One bit differs at word 4100 of a 4096 + 224 page on DUT 2.
TEST_P(BitErrTest, CountsLandInTheSectorOfTheStructure) {
  Build(Config(0xF116, 6), false,
        {{"Error bits allowed per sector", 1}, {"sector structure for error bits", GetParam().structure}});
  SetUpSequencer();
  ASSERT_TRUE(host->Errors().empty());
  const std::vector<u8> data = PageData(5);
  std::vector<u8> bad = data;
  bad[4100] ^= 0x40;
  // Only DUT 2 gets the flipped bit; the other three match exactly, so their columns in the table
  // must stay zero.
  for (int d = 0; d < 4; ++d) board->Dut(d)->Preload(3, 0, (d == 2 ? bad : data).data(), simhw::kRawPageBytes);
  const u32 blocks[4] = {3, 3, 3, 3};
  api->SM_Clear();
  api->SM_SetSwitchMask(2, 1);
  u32 addr[5];
  SeqAddr(blocks, 0, addr);
  api->SM_SetNandAddr(addr, 1);
  api->CopyData2BRAM(data.data(), 1, simhw::kRawPageBytes);
  api->SM_DataCompareBuff8(simhw::kRawPageBytes, 1, true);
  EXPECT_EQ(api->SM_VerData_GetResult(), 0x4);
  u8 table[NANDHardwareAPI::kErrSectors][4] = {};
  // This kind reports eight bits per DUT, so the single error of DUT 2 sits at bit 8 * 2 = 16.
  EXPECT_EQ(api->GetBitErrStatus(table, 4096, 224), 1u << 16);
  for (u32 s = 0; s < NANDHardwareAPI::kErrSectors; ++s)
    for (int d = 0; d < 4; ++d) EXPECT_EQ(table[s][d], (s == GetParam().sector && d == 2) ? 1 : 0);
  // The upper half of the record, 0x1004, is 4100, the position of the flipped bit.
  EXPECT_TRUE(Console("ErrBRecord = 0x10040100 "));
  api->SM_Clear();
  EXPECT_TRUE(host->Errors().empty());
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase + 0xA4), 0u);
}

// 0: 4100 / 528; 1: (4100 - 4096) / 16; 2: 4100 / 540; 3: (4100 - 4096) / 28.
INSTANTIATE_TEST_SUITE_P(Structures, BitErrTest,
                         ::testing::Values(SectorCase{0, 7}, SectorCase{1, 0}, SectorCase{2, 7}, SectorCase{3, 0}));

TEST_F(HwTest, BitErrorStatusWidthFollowsTheKind) {
  for (u16 version : {u16(0xF110), u16(0xF116)}) {
    SCOPED_TRACE(version);
    Build(Config(version, 6));
    SetUpSequencer();
    std::vector<u8> bad = PageData(1);
    // One bit in each of 20 bytes gives a count above the 15 that four bits can hold, yet well
    // within eight bits.
    for (u32 i = 0; i < 20; ++i) bad[100 + i] ^= 0x01;  // 20 bit errors on DUT 1
    board->Dut(1)->Preload(2, 0, bad.data(), simhw::kRawPageBytes);
    for (int d : {0, 2, 3}) board->Dut(d)->Preload(2, 0, PageData(1).data(), simhw::kRawPageBytes);
    const u32 blocks[4] = {2, 2, 2, 2};
    api->SM_Clear();
    api->SM_SetSwitchMask(2, 1);
    u32 addr[5];
    SeqAddr(blocks, 0, addr);
    api->SM_SetNandAddr(addr, 0);
    api->CopyData2BRAM(PageData(1).data(), 0, simhw::kRawPageBytes);
    api->SM_DataCompareBuff8(simhw::kRawPageBytes, 0, true);
    EXPECT_EQ(api->SM_VerData_GetResult(), 0x2);
    u8 table[NANDHardwareAPI::kErrSectors][4] = {};
    // DUT 1 owns the second field: 20 << 8 = 0x1400 with eight bits per DUT, and 15 << 4 = 0xF0
    // with four, where the count of 20 stops at 15.
    const u32 want = version == 0xF116 ? 20u << 8 : 15u << 4;  // 8-bit fields, or 4-bit saturated
    EXPECT_EQ(api->GetBitErrStatus(table, 4096, 224), want);
  }
}

}  // namespace
}  // namespace hwtest
