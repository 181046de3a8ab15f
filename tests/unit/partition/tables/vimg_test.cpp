// The block-head image scheme: where each socket's two table copies go, the
// table page's bytes and codes, the block heads and the refused head settings.
#include <gtest/gtest.h>

#include <cstring>

#include "ByteOrder.h"
#include "TableRig.h"
#include "bbm/partition/BBMgr_BBM_VIMG.h"

using namespace tablerig;

namespace {

const std::vector<u32> kNoBad[4] = {};
// Fixed bytes at offsets 3 to 5 of a spare slice, between the 3-byte code and the parity byte.
const std::vector<u8> kAfm = {0x41, 0x46, 0x4D};

std::vector<std::string> Partitions(const std::vector<std::vector<u32>>& parts) { return QmpPartitions(parts); }

// Start block, end block and image blocks of each partition. The tests below expect block heads in
// the second and third, at logical blocks 10 and 30.
const std::vector<std::vector<u32>> kHeadParts = {{0, 9, 6}, {10, 29, 8}, {30, 49, 8}};

u32 Translated(Rig& r, u32 logical, int dut) {
  u32 phys[4];
  r.drv.Translate(logical, phys);
  return phys[dut];
}

// The unit's spare slice as the scheme codes it.
std::vector<u8> Slice(const std::vector<u8>& unit, bool reversed) {
  // The table page is coded with each 4-byte group reversed (i ^ 3 swaps 0 with 3 and 1 with 2),
  // the block heads in plain order. The bytes on the device are not reversed in either case.
  std::vector<u8> data = unit;
  if (reversed)
    for (size_t i = 0; i < unit.size(); ++i) data[i] = unit[i ^ 3];
  std::vector<u8> s(7);
  BBMgr_BBM_VIMG::stm_ecc_gen(data.data(), 512, s.data());
  std::memcpy(&s[3], kAfm.data(), 3);
  u32 lo = 0, hi = 0;
  for (u32 i = 0; i < 512; ++i)
    for (u32 b = 0; b < 8; ++b) (i < 256 ? lo : hi) ^= (unit[i] >> b) & 1u;
  // Bit 0 is the parity of the first 256 bytes, bit 1 that of the second 256. A single set bit in
  // byte 300 gives 2. Reversal stays within a 4-byte group, so it cannot change either parity.
  s[6] = static_cast<u8>(lo | hi << 1);
  return s;
}

// Logical 2047 and 2046 go to the two highest good blocks of each DUT. With 2045 and 2047 bad, the
// main copy takes 2046 and the mirror skips 2045 to reach 2044. A third bad block at the top still
// gets a placement, but the socket is failed with operation 3.
TEST(VimgTablePlacement, CopiesOnTheHighestGoodBlocks) {
  const struct {
    const char* what;
    std::vector<u32> bad;
    u32 main, mirror;
    bool reported;
  } cases[] = {
      {"no bad blocks", {}, 2047, 2046, false},
      {"2047 and 2045 bad", {2045, 2047}, 2046, 2044, false},
      {"three of the top four bad", {2045, 2046, 2047}, 2044, 2043, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r(Geometry::MT29C4G48());
    const std::vector<u32> bad[4] = {{}, c.bad, {}, {}};
    ASSERT_NE(r.Up(0x4B, QmpPartition(0, 99, 6), bad), nullptr);
    EXPECT_EQ(Translated(r, 2047, 1), c.main);
    EXPECT_EQ(Translated(r, 2046, 1), c.mirror);
    EXPECT_EQ(Translated(r, 2047, 0), 2047u);
    ASSERT_EQ(r.host.SocketFails().size(), c.reported ? 1u : 0u);
    if (!c.reported) continue;
    const auto& f = r.host.SocketFails()[0];
    EXPECT_EQ(f.op, 3u);
    EXPECT_EQ(f.dut_mask, 0x2);
    EXPECT_EQ(f.address, 2047u);
    EXPECT_EQ(f.data, 2043u);
    EXPECT_EQ(f.text, "Dut 1 BB in the BBT area exceed 2, cause BBT to block 2043");
  }
}

TEST(VimgTablePlacement, TableBlockThatAlsoTakesPartitionDataFailsItsSocket) {
  // Logical 0 .. 2045 on DUT 1 with bad block 100: logical 2045 lands on the mirror 2046.
  Rig r(Geometry::MT29C4G48());
  const std::vector<u32> bad[4] = {{}, {100}, {}, {}};
  ASSERT_NE(r.Up(0x4B, QmpPartition(0, 2047, 2046), bad), nullptr);
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  const auto& f = r.host.SocketFails()[0];
  // Operation 6 tells this collision apart from operation 3, which reports too many bad blocks at
  // the top.
  EXPECT_EQ(f.op, 6u);
  EXPECT_EQ(f.dut_mask, 0x2);
  EXPECT_EQ(f.address, 1u);
  EXPECT_EQ(f.data, 0x4444);
}

// Unlike the U-Boot scheme, this page keeps its main area in one piece. The spare slices start at
// main, 28 bytes apart, and the signature sits at main + 8, just past the 7 bytes of slice 0.
TEST(VimgTablePage, BitMapSignatureAndCodes) {
  Rig r(Geometry::MT29C4G48());
  const std::vector<u32> bad[4] = {{5}, {}, {}, {}};
  ASSERT_NE(r.Up(0x4B, QmpPartition(0, 99, 6), bad), nullptr);
  r.drv.Program(0, 6);
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  const u32 main = r.geo.main_bytes;
  for (int d = 0; d < 2; ++d) {
    SCOPED_TRACE(d);
    for (u32 blk : {2047u, 2046u}) {
      const auto p = r.Page(d, blk, 0);
      EXPECT_EQ(p[0], 0xFF);
      EXPECT_EQ(p[1], d == 0 ? 0xF3 : 0xFF);
      for (u32 k = 2; k < main; ++k) ASSERT_EQ(p[k], 0xFF) << k;
      const std::vector<u8> sig = blk == 2047 ? std::vector<u8>{'B', 'b', 't', '0', 1} : std::vector<u8>{'1', 't', 'b', 'B', 1};
      EXPECT_EQ(Bytes(p, main + 8, 5), sig);
      for (u32 j = 0; j < main / 512; ++j)
        ASSERT_EQ(Bytes(p, main + 28 * j, 7), Slice(Bytes(p, 512 * j, 512), true)) << "unit " << j;
      // The table's other pages lie past the image: erased.
      EXPECT_FALSE(r.drv.Device().IsProgrammed(d, blk, 1));
    }
  }
  // Unit 0 of DUT 0 holds F3 at byte 1, coded as byte 2 of the reversed group.
  std::vector<u8> unit(512, 0xFF);
  // Built by hand rather than through Slice, so that an error in the helper's reversal cannot hide
  // one in the scheme: byte 1 moves to 1 ^ 3 = 2.
  unit[2] = 0xF3;
  std::vector<u8> code(3);
  BBMgr_BBM_VIMG::stm_ecc_gen(unit.data(), 512, code.data());
  EXPECT_EQ(Bytes(r.Page(0, 2047, 0), main, 3), code);
}

TEST(VimgHeads, WordsPerSocketAndCheckValue) {
  Rig r(Geometry::MT29C4G48(), 50);
  const std::vector<u32> bad[4] = {{}, {}, {32}, {}};
  ASSERT_NE(r.Up(0x4B, With(Partitions(kHeadParts), {"VIMG: SwVersion=0x10", "VIMG: TotalBlocks=2"}), bad), nullptr);
  r.drv.Program(0, 50);
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  const u32 main = r.geo.main_bytes;
  // The second and third head words follow the bad blocks of the DUT. Three head blocks put the
  // next block at offset 3 from the partition start. Bad block 32 on DUT 2 pushes the heads to 30,
  // 31 and 33, so the words become 4 and 5, while partition 10 keeps 3 and 4.
  const struct {
    u32 start;
    int dut;
    u32 w1, w2;
  } heads[] = {{10, 0, 3, 4}, {10, 2, 3, 4}, {30, 0, 3, 4}, {30, 2, 4, 5}};
  for (const auto& h : heads) {
    SCOPED_TRACE(std::to_string(h.start) + " DUT " + std::to_string(h.dut));
    for (u32 b = 0; b < 3; ++b) {
      const u32 phys = Translated(r, h.start + b, h.dut);
      std::vector<u8> head;
      // A head fills the main areas of 32 pages, 32 * 4096 = 131072 bytes. The spare bytes are
      // dropped here, as the check value covers main data only.
      for (u32 p = 0; p < 32; ++p) {
        const auto page = r.Page(h.dut, phys, p);
        head.insert(head.end(), page.begin(), page.begin() + main);
        ASSERT_EQ(Bytes(page, main, 7), Slice(Bytes(page, 0, 512), false)) << p;
      }
      EXPECT_EQ(bo::GetLE32(&head[0]), 0x10u);
      EXPECT_EQ(bo::GetLE32(&head[4]), h.w1);
      EXPECT_EQ(bo::GetLE32(&head[8]), h.w2);
      for (u32 k = 12; k < BBMgr_BBM_VIMG::kHeadBytes - 4; ++k) ASSERT_EQ(head[k], 0) << k;
      // The check value is stored in the last word and does not cover that word, so the head can
      // be passed with it in place.
      EXPECT_EQ(bo::GetLE32(&head[BBMgr_BBM_VIMG::kHeadBytes - 4]), BBMgr_BBM_VIMG::HeadCheckValue(head.data()));
      // Past the head: erased main areas with the erased unit's codes.
      for (u32 p = 32; p < 64; ++p) {
        const auto page = r.Page(h.dut, phys, p);
        ASSERT_EQ(Bytes(page, 0, main), std::vector<u8>(main, 0xFF)) << p;
        // An erased unit has an even number of ones under each parity, so code and parity byte are
        // 0. These pages are therefore written, not left blank.
        ASSERT_EQ(Bytes(page, main, 7), (std::vector<u8>{0, 0, 0, 0x41, 0x46, 0x4D, 0})) << p;
      }
    }
  }
}

TEST(VimgHeads, RefusedSettingsFailEverySocket) {
  // Without its heads the image would be programmed incomplete: every socket
  // fails at power-up and nothing is programmed.
  const struct {
    std::vector<std::string> settings;
    // Null marks the accepted row. The limit lies between 2015 and 2016, and 2015 passes although
    // the partitions are only 20 blocks long.
    const char* text;
  } cases[] = {
      {{"VIMG: TotalBlocks=0x7FFF"}, "Parameter out of range: VIMG: TotalBlocks "},
      {{"VIMG: TotalBlocks=2016"}, "Parameter out of range: VIMG: TotalBlocks "},
      {{"VIMG: BlockHeadStartPartition=0"}, "Parameter out of range: VIMG: BlockHeadStartPartition "},
      {{"VIMG: BlockHeadStartPartition=16"}, "Parameter out of range: VIMG: BlockHeadStartPartition "},
      {{"VIMG: TotalBlocks=2015"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings[0]);
    Rig r(Geometry::MT29C4G48(), 50);
    ASSERT_NE(r.Up(0x4B, With(Partitions(kHeadParts), c.settings), kNoBad), nullptr);
    r.drv.Program(0, 50);
    const auto errors = r.host.ErrorsWith(553);
    if (!c.text) {
      EXPECT_TRUE(errors.empty());
      EXPECT_TRUE(r.drv.Device().IsProgrammed(0, 10, 0));
      continue;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, c.text);
    // Power-up still returns a scheme, so the refusal must show in the cleared DUT bits and in a
    // device without programmed blocks.
    EXPECT_EQ(r.host.ActiveDutMask() & 0xF, 0);
    for (int d = 0; d < 4; ++d) EXPECT_EQ(r.drv.Device().ProgrammedBlocks(d), std::vector<u32>{}) << d;
  }
}

TEST(VimgMemory, RefusedAllocationsRaiseAndNothingRunsOnThem) {
  // The different counts move the refused allocation to different points of the run. Programming
  // goes ahead regardless, so the scheme has to cope with the buffers it did not get.
  for (long after : {0L, 3L, 9L, 14L, 20L}) {
    SCOPED_TRACE(after);
    Rig r(Geometry::MT29C4G48(), 50);
    r.host.FailAllocationAfter(after);
    const std::vector<u32> bad[4] = {{5}, {}, {}, {}};
    ASSERT_NE(r.Up(0x4B, With(Partitions(kHeadParts), {"VIMG: TotalBlocks=2"}), bad), nullptr);
    r.drv.Program(0, 50);
    // The refusal is lifted before power-down, so releasing what was allocated runs under normal
    // conditions.
    r.host.FailAllocationAfter(-1);
    r.drv.PowerDown();
    bool raised = false;
    for (const auto& e : r.host.ErrorsWith(553)) raised = raised || e.text == "No Enough memory allocated";
    EXPECT_TRUE(raised);
  }
}

}  // namespace
