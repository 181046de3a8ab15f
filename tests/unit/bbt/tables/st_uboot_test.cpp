// The ST U-Boot table scheme: header and table pages as they land on the
// device, where the two copies go, the read-back of programmed devices and the
// refusal of a batch that mixes them with fresh ones.
#include <gtest/gtest.h>

#include <cstring>

#include "TableRig.h"
#include "bbm/bbt/BBMgr_ST_SKIP_BBT.h"
#include "bbm/bbt/Ecc_bch_1kIn_Out32Byte.h"

using namespace tablerig;

namespace {

constexpr u32 kId = 0x11D;
// One list of bad blocks per socket, all empty.
const std::vector<u32> kNoBad[4] = {};

// Code of the 1024 bytes that start at the given offset; the buffer must reach that far.
std::vector<u8> Parity(const std::vector<u8>& page, u32 from) {
  std::vector<u8> p(32);
  Ecc_bch_1kIn_Out32Byte(page.data() + from, p.data());
  return p;
}

// The scheme fills in the places for all four sockets at once; one is picked here.
u32 Translated(Rig& r, u32 logical, int dut) {
  u32 phys[4];
  r.drv.Scheme()->BlockNumTranslate(logical, phys);
  return phys[dut];
}

// A small device whose image reaches the table blocks: 64 blocks, 4 bad at most.
Geometry Small() {
  Geometry g = Geometry::MT29C4G48();
  g.blocks = 64;
  g.blk_bad_max = 4;
  return g;
}

TEST(StUbootHeader, ConstantsOnTheDeviceMatchTheEncoderButForTheSpareBits) {
  // An image over both table blocks: the mirror is written with it.
  Rig r(Small(), 62);
  ASSERT_NE(r.Up(kId, {"bad block detection=2"}, kNoBad), nullptr);
  r.drv.Program();
  const std::vector<u8> text = {' ', ' ', ' ', ' ', 'S', 'T', 'M', 'i', 'c', 'r', 'o', 'e', 'l', 'e',
                                'c', 't', 'r', 'o', 'n', 'i', 'c', 's', ' ', 'U', '-', 'B', 'o', 'o',
                                't', ' ', '(', 's', 't', 'm', '2', '4', '_', '0', '1', '2', '0', ')'};
  const struct {
    u32 blk;
    std::vector<u8> sig;
    u8 top_bits;
  } copies[] = {{63, {'B', 'b', 't', '0'}, 0x50}, {62, {'1', 't', 'b', 'B'}, 0x00}};
  for (const auto& c : copies) {
    SCOPED_TRACE(c.blk);
    // The header is in the last of the block's 64 pages, the table in page 0.
    const std::vector<u8> h = r.Page(0, c.blk, 63);
    EXPECT_EQ(Bytes(h, 0, 4), c.sig);
    EXPECT_EQ(Bytes(h, 4, 4), (std::vector<u8>{0x01, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(h, 8, 8), std::vector<u8>(8, 0x10));
    EXPECT_EQ(Bytes(h, 16, 42), text);
    // The text ends at 16 + 42 = 58 with a zero byte; the rest of the first 1024 bytes stays
    // erased.
    EXPECT_EQ(h[58], 0x00);
    for (u32 k = 59; k < 1024; ++k) ASSERT_EQ(h[k], 0xFF) << k;
    // The stored code is the encoder's with the spare top bits of the last byte set.
    std::vector<u8> code = Parity(h, 0);
    code[31] |= c.top_bits;
    EXPECT_EQ(Bytes(h, 1024, 32), code);
    // The page is laid out in units of 1024 data and 32 code bytes, so the second code sits at
    // 1056 + 1024 = 2080. It is the code of an all-0xFF unit. Only two units are coded in the
    // header page, and everything from 2112 on is erased.
    std::vector<u8> ones(1024, 0xFF), code1 = Parity(ones, 0);
    code1[31] |= 0x30;
    EXPECT_EQ(Bytes(h, 2080, 32), code1);
    for (u32 k = 2112; k < h.size(); ++k) ASSERT_EQ(h[k], 0xFF) << k;
  }
}

TEST(StUbootTablePage, FourCodedUnitsAndTheBadPairs) {
  Rig r(Geometry::MT29C4G48());
  const std::vector<u32> bad[4] = {{}, {5, 6}, {}, {}};
  ASSERT_NE(r.Up(kId, {}, bad), nullptr);
  r.drv.Program();
  // A short image: only the pre-programmed main table is written.
  EXPECT_FALSE(r.drv.Device().IsProgrammed(1, 2046, 0));
  for (u32 blk : {2047u}) {
    const std::vector<u8> t = r.Page(1, blk, 0);
    ASSERT_EQ(t.size(), 4320u);
    // Two bits per block, lowest pair first: byte 1 holds blocks 4..7, and clearing the pairs of 5
    // and 6 leaves 11 00 00 11.
    EXPECT_EQ(t[1], 0xC3);
    EXPECT_EQ(t[0], 0xFF);
    for (u32 k = 2; k < 1024; ++k) ASSERT_EQ(t[k], 0xFF) << k;
    std::vector<u8> data(4096, 0xFF);
    data[1] = 0xC3;
    // Each 1024-byte piece is followed at once by its code, so piece c moves from 1024 * c to 1056
    // * c. Four units end at 4224 and leave 96 erased bytes.
    for (u32 c = 0; c < 4; ++c) {
      EXPECT_EQ(Bytes(t, 1056 * c, 1024), Bytes(data, 1024 * c, 1024)) << c;
      EXPECT_EQ(Bytes(t, 1056 * c + 1024, 32), Parity(data, 1024 * c)) << c;
    }
    EXPECT_EQ(Bytes(t, 4224, 96), std::vector<u8>(96, 0xFF));
    // Pages between the table and the header stay erased.
    EXPECT_FALSE(r.drv.Device().IsProgrammed(1, blk, 1));
  }
}

// The search runs down from 2047 and stays within the last four blocks. With 2045 and 2047 bad it
// takes 2046 and 2044; with three of the four bad only 2045 is left, too few for two copies, and
// the socket fails.
TEST(StUbootPlacement, TablesOnTheTwoHighestUnlistedBlocks) {
  const struct {
    std::vector<u32> bad;
    u32 main, mirror;
    bool fails;
  } cases[] = {{{}, 2047, 2046, false}, {{2045, 2047}, 2046, 2044, false}, {{2044, 2046, 2047}, 0, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad.size());
    Rig r(Geometry::MT29C4G48());
    const std::vector<u32> bad[4] = {{}, {}, c.bad, {}};
    ASSERT_NE(r.Up(kId, {}, bad), nullptr);
    if (!c.fails) {
      // Logical 2009 stands for the main table and 2008 for the mirror, whichever physical blocks
      // they got.
      EXPECT_EQ(Translated(r, 2009, 2), c.main);
      EXPECT_EQ(Translated(r, 2008, 2), c.mirror);
      EXPECT_TRUE(r.host.SocketFails().empty());
      continue;
    }
    ASSERT_EQ(r.host.SocketFails().size(), 1u);
    const auto& f = r.host.SocketFails()[0];
    // Bit 2 is device index 2, and the text calls it SKT 2, since sockets are numbered 4 minus the
    // index.
    EXPECT_EQ(f.dut_mask, 0x4);
    EXPECT_EQ(f.op, 6);
    EXPECT_EQ(f.text, "Can't find the block for bad block table in the last 4 blocks on SKT 2. \n");
  }
}

TEST(StUbootPlacement, MainBlockProgrammedOnceAndTheMirrorWithTheImage) {
  Rig r(Small(), 62);
  ASSERT_NE(r.Up(kId, {}, kNoBad), nullptr);
  r.drv.Program();
  for (int d = 0; d < 4; ++d)
    for (u32 blk : {63u, 62u}) {
      // The main table is written ahead of the image, and this image also covers its place. A
      // count of 1 shows that the image pass does not write the page a second time.
      EXPECT_EQ(r.drv.Device().ProgramCount(d, blk, 0), 1u) << blk;
      EXPECT_EQ(r.drv.Device().ProgramCount(d, blk, 63), 1u) << blk;
      EXPECT_FALSE(r.drv.Device().IsProgrammed(d, blk, 1));
    }
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  EXPECT_TRUE(r.host.SocketFails().empty());
}

TEST(StUbootPlacement, ImageReachingATableBlockFailsTheSocket) {
  Rig r(Small(), 62);
  // Four bad blocks at the bottom push the image up by four, into blocks 62 and 63 where the
  // tables go. The number of bad blocks is still within the device's limit of 4, so the collision
  // is what fails the socket.
  const std::vector<u32> bad[4] = {{}, {0, 1, 2, 3}, {}, {}};
  ASSERT_NE(r.Up(kId, {}, bad), nullptr);
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 0x2);
  EXPECT_EQ(r.host.SocketFails()[0].op, 6);
}

TEST(StUbootReadBack, FreshProgrammedAndMixedBatches) {
  Rig r(Geometry::MT29C4G48());
  const std::vector<u32> bad[4] = {{7}, {7, 300}, {}, {}};
  ASSERT_NE(r.Up(kId, {"bad block detection=2"}, bad), nullptr);
  BadBlockMgr* s = r.drv.Scheme();
  std::vector<u8> info(2048, 0);
  // Fresh devices: nothing found, the marks decide.
  EXPECT_FALSE(s->BB_GetBadBlockInfo(info.data()));
  r.drv.Program();
  // Programmed: the flags of each socket's main table.
  r.drv.PowerUp();
  ASSERT_TRUE(s->BB_GetBadBlockInfo(info.data()));
  // One bit per DUT: block 7 is bad on DUT 0 and 1, block 300 on DUT 1 only.
  EXPECT_EQ(info[7], 0x3);
  EXPECT_EQ(info[300], 0x2);
  EXPECT_EQ(info[8], 0x0);
  EXPECT_EQ(r.drv.BadMap()[300], 0x2);
  // Socket 1 (DUT 3) keeps its table, sockets 2..4 are fresh again.
  for (int d = 0; d < 3; ++d) r.drv.Device().Erase(d, 2047);
  // Drops earlier records, so that the single failure counted below comes from this power-up.
  r.host.ClearRecords();
  r.drv.PowerUp();
  EXPECT_TRUE(r.host.EventLogContains("BYTE 8 will to disable re-program ones\n"));
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  const auto& f = r.host.SocketFails()[0];
  EXPECT_EQ(f.op, 3);
  // The device that already has a table is failed, not the three fresh ones. Erasing block 2047
  // was enough to make those fresh, as the short image never wrote a mirror.
  EXPECT_EQ(f.dut_mask, 0x8);
  EXPECT_EQ(f.address, 0u);
  EXPECT_EQ(f.data, 1);
}

TEST(StUbootReadBack, WornAndReservedPairsReadBad) {
  Rig r(Geometry::MT29C4G48());
  ASSERT_NE(r.Up(kId, {"bad block detection=2"}, kNoBad), nullptr);
  BBMgr_ST_SKIP_BBT* s = static_cast<BBMgr_ST_SKIP_BBT*>(r.drv.Scheme());
  std::vector<u8> table(4320, 0xFF), header(4320, 0xFF);
  // 0xE4 is 11 10 01 00 with the lowest pair for block 8. Only 11 reads as good.
  table[2] = 0xE4;  // blocks 8..11: 00, 01, 10, 11
  BBMgr_ST_SKIP_BBT::BuildHeader(header.data(), 4320, true);
  std::vector<u16> w0(4320), w1(4320);
  // The scheme takes its read data as 16-bit words, with one page byte in each.
  for (u32 k = 0; k < 4320; ++k) w0[k] = table[k], w1[k] = header[k];
  // All four sockets share one buffer, so a bad pair shows up as 0xF.
  u16* p0[4] = {w0.data(), w0.data(), w0.data(), w0.data()};
  u16* p1[4] = {w1.data(), w1.data(), w1.data(), w1.data()};
  // The order matters: the mark handling is started first, then part 0 brings the table page and
  // part 1 the header page, and only then is the result asked for.
  s->BB_InitialHandleBBMark();
  s->BB_TableAnalyzeResult(0, p0);
  s->BB_TableAnalyzeResult(1, p1);
  std::vector<u8> info(2048, 0);
  ASSERT_TRUE(s->BB_GetBadBlockInfo(info.data()));
  EXPECT_EQ(Bytes(info, 8, 4), (std::vector<u8>{0xF, 0xF, 0xF, 0x0}));
}

}  // namespace
