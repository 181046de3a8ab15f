// The base schemes on a device: where each logical block's pages land per socket.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "SchemeKit.h"

using namespace schemekit;

namespace {

// An image of `blocks` blocks whose every byte tells its page apart.
std::vector<u8> MakeImage(const Geometry& g, u32 blocks) {
  std::vector<u8> img(static_cast<size_t>(g.BlockBytes()) * blocks);
  // Byte k of page p is (193 * p + 31 * k) mod 256 with 2112-byte raw pages, so pages 0, 1 and 2
  // start with 0x00, 0xC1 and 0x82, and no two of 256 consecutive pages are alike.
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>((i * 31 + i / g.RawPageBytes()) & 0xFF);
  return img;
}

// Runs one scheme from construction to power-up on four simulated devices. Tests set their bad
// blocks before Run, because the scan inside PowerUp is what hands them to the scheme.
class BaseScheme : public ::testing::Test {
 protected:
  BaseScheme() : g(Geometry::SmallPage()), drv(host, g) {}
  // `erased`: an image block left erased.
  void Run(u32 id, u32 image_blocks, u32 erased = ~0u) {
    std::vector<u8> img = MakeImage(g, image_blocks);
    // The default of ~0u is never below image_blocks, so by default the whole image keeps its
    // data.
    if (erased < image_blocks)
      std::fill_n(img.begin() + static_cast<long>(erased * g.BlockBytes()), g.BlockBytes(), u8{0xFF});
    host.SetImage(img);
    // A fatal assertion leaves only Run; the calling test carries on after it.
    ASSERT_NE(drv.Construct(id), nullptr);
    drv.Initialize();
    drv.PowerUp();
  }
  // Every page of the logical block holds the image's page on that socket's block.
  void ExpectBlockAt(u32 logical, int dut, u32 phys) {
    // Whole raw pages are compared, main and spare bytes together.
    for (u32 p = 0; p < g.pages; ++p)
      ASSERT_EQ(drv.Device().Page(dut, phys, p), drv.ImagePage(logical, p))
          << "logical " << logical << " DUT " << dut << " phys " << phys << " page " << p;
  }
  Geometry g;
  KitHost host;
  // Declared last because it is built from g and host, and is destroyed first, so a scheme it
  // still holds can use the host while being torn down.
  SchemeDriver drv;
};

// DUT 0 loses blocks 3 and 4, so logical 3 lands on 5 and logical 7 on 9. DUT 2 loses block 1, so
// logical 1 lands on 2. The other DUTs keep logical and physical equal.
TEST_F(BaseScheme, SkipPlacesAroundBadBlocksPerSocket) {
  drv.Device().SetBad(0, 3);
  drv.Device().SetBad(0, 4);
  drv.Device().SetBad(2, 1);
  Run(0x1, 8);
  // Eight blocks in windows of three also cover a block shift that spans window boundaries.
  drv.SetWindowBlocks(3);
  EXPECT_EQ(drv.Program(), 8u * 64 * 4);
  ExpectBlockAt(2, 0, 2);
  ExpectBlockAt(3, 0, 5);
  ExpectBlockAt(7, 0, 9);
  ExpectBlockAt(3, 1, 3);
  ExpectBlockAt(0, 2, 0);
  ExpectBlockAt(1, 2, 2);
  ExpectBlockAt(7, 3, 7);
  EXPECT_EQ(drv.Device().ProgrammedBlocks(0), (std::vector<u32>{0, 1, 2, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(drv.Device().Violations().empty());
  EXPECT_EQ(drv.Verify(), 0u);
  EXPECT_TRUE(host.Errors().empty());
  // Reading skips the same blocks as programming, so the bytes come back in image order without
  // gaps.
  const std::vector<u8> back = drv.Read(0, 8, 0);
  EXPECT_EQ(back, host.Image());
}

TEST_F(BaseScheme, SkipWithBadBlockZeroFailsThatSocket) {
  drv.Device().SetBad(0, 0);
  drv.Device().SetBad(0, 5);
  Run(0x1, 6);
  EXPECT_TRUE(host.EventLogContains("Block 0 is bad on Skt4"));
  ASSERT_EQ(host.SocketFails().size(), 1u);
  u32 phys[4];
  drv.Translate(0, phys);
  EXPECT_EQ(phys[0], 1u);
  EXPECT_EQ(phys[1], 0u);
  drv.Translate(4, phys);
  // The good blocks of DUT 0 are 1, 2, 3, 4, 6, so logical 4 is block 6; the mapping still answers
  // for a failed socket.
  EXPECT_EQ(phys[0], 6u);
  drv.Program();
  EXPECT_TRUE(drv.Device().ProgrammedBlocks(0).empty());  // the failed socket takes nothing
  ExpectBlockAt(4, 1, 4);
}

TEST_F(BaseScheme, NoneMapsEveryBlockToItself) {
  drv.Device().SetBad(0, 0);
  drv.Device().SetBad(0, 5);
  Run(0x0, 6);
  EXPECT_TRUE(host.SocketFails().empty());
  drv.Program();
  ExpectBlockAt(5, 0, 5);
  ExpectBlockAt(0, 0, 0);
  EXPECT_EQ(drv.Scheme()->NumBlocksProgGet(), 2048u);
}

// An erased image block costs nothing where it is left out.
TEST_F(BaseScheme, IgnoreBBLeavesBadBlocksEmptyOnTheirSocket) {
  // Block 7 is the erased image block, so leaving it out on DUT 2 loses no data and fails no
  // socket.
  drv.Device().SetBad(2, 7);
  drv.Device().SetBad(1, 0);
  Run(0x111, 9, 7);
  EXPECT_TRUE(host.SocketFails().empty());
  // Starts as common so that the switch to per-DUT data is visible as the scheme's own doing.
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_COMMON;
  unsigned char* data[4];
  ImagePageInfo info{};
  std::vector<u8> window(g.BlockBytes() * 9);
  info.beg_data_p = window.data();
  // The end pointer addresses the last byte of the window, not one past it.
  info.end_data_p = window.data() + window.size() - 1;
  drv.Scheme()->PageDataGet(7, 0, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_DUT);
  // A null pointer means that this DUT gets no data for the page.
  EXPECT_EQ(data[2], nullptr);
  EXPECT_NE(data[1], nullptr);
  // Cleared so that the search below sees only what Program prints.
  ConsoleClear();
  drv.Program();
  EXPECT_NE(ConsoleText().find("   Drop Block 7, Skt 2\n"), std::string::npos);
  for (u32 p = 0; p < g.pages; ++p) EXPECT_FALSE(drv.Device().IsProgrammed(2, 7, p));
  ExpectBlockAt(7, 0, 7);
  ExpectBlockAt(8, 2, 8);
  ExpectBlockAt(0, 1, 0);  // block 0 is programmed everywhere
  EXPECT_EQ(drv.Verify(), 0u);
  // Destroyed explicitly, since the driver's destructor would run only after the allocation count
  // is checked.
  drv.Destroy();
  EXPECT_EQ(host.LiveAllocations(), 0u);
}

// Image data in a block left out on a socket would be lost there: that socket fails at power-up.
TEST_F(BaseScheme, IgnoreBBFailsASocketThatWouldLoseImageData) {
  drv.Device().SetBad(2, 7);
  Run(0x111, 9);
  EXPECT_TRUE(host.EventLogContains("Image data in block 7 is left out on Skt2"));
  ASSERT_EQ(host.SocketFails().size(), 1u);
  // The mask has one bit per DUT: 4 is DUT 2, which the log calls Skt2 because sockets count down
  // from 4.
  EXPECT_EQ(host.SocketFails()[0].dut_mask, 4u);
  drv.Program();
  EXPECT_TRUE(drv.Device().ProgrammedBlocks(2).empty());
  ExpectBlockAt(7, 1, 7);
}

TEST_F(BaseScheme, IgnoreBBWithoutItsMapsFailsTheSockets) {
  // Two allocations succeed, and DUTs 0 and 1 keep working. Each failure gives one error 553 and
  // one failed socket, and a DUT without its map translates to kNoBlock.
  host.FailAllocationAfter(2);
  Run(0x111, 2);
  EXPECT_EQ(host.ErrorsWith(553).size(), 2u);
  EXPECT_EQ(host.ErrorsWith(553)[0].text, "No Enough memory allocated");
  ASSERT_EQ(host.SocketFails().size(), 2u);
  EXPECT_EQ(host.SocketFails()[0].dut_mask, 4u);
  u32 phys[4];
  drv.Translate(1, phys);
  EXPECT_EQ(phys[3], BadBlockMgr::kNoBlock);
  EXPECT_EQ(phys[1], 1u);
}

struct ProgCountCase {
  u32 img_blocks;
  u32 blk_bad_max;
  u32 expect;
};
// Lets gtest print a failing case readably instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const ProgCountCase& c) { return o << c.img_blocks << "/" << c.blk_bad_max; }


class SkipBlockCount : public ::testing::TestWithParam<ProgCountCase> {};

TEST_P(SkipBlockCount, ProgramCountLeavesRoomForBadBlocks) {
  KitHost host;
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = GetParam().img_blocks;
  g.blk_bad_max = GetParam().blk_bad_max;
  SchemeDriver drv(host, g);
  // The counts are already valid after construction, without Initialize or a power-up.
  BadBlockMgr* s = drv.Construct(0x1);
  EXPECT_EQ(s->NumBlocksProgGet(), GetParam().expect);
  EXPECT_EQ(s->NumBlocksReadGet(), GetParam().expect);
}

// 2048 - 40 leaves 2008; an image of 100 blocks fits below that and stays 100; a reserve of 3000
// exceeds the device, so nothing is subtracted.
INSTANTIATE_TEST_SUITE_P(Counts, SkipBlockCount,
                         ::testing::Values(ProgCountCase{2048, 40, 2008}, ProgCountCase{100, 40, 100},
                                           ProgCountCase{2048, 3000, 2048}));

TEST_F(BaseScheme, SkipPastTheDeviceKeepsTheWalkedBlockOnEverySocket) {
  Geometry small{16, 4, 2048, 64, 8, 16, 2};
  SchemeDriver d(host, small);
  d.Device().SetBad(1, 13);
  d.Device().SetBad(1, 14);
  // The scan covers active sockets only, so DUT 3 gets its bad blocks from the direct reports
  // below, where mask 8 selects it.
  host.SetSocketActive(1, false);  // DUT 3
  d.Construct(0x1);
  d.Initialize();
  d.PowerUp();
  d.Scheme()->ReportBadBlock(8, 14);  // listed on the inactive DUT too
  d.Scheme()->ReportBadBlock(8, 15);
  u32 phys[4];
  // Asked of the scheme directly, because the driver's Translate stops at the scheme's block
  // counts. Two bad blocks push logical 15 to 17 on DUTs 1 and 3, past the last block 15, and each
  // of them raises error 40.
  EXPECT_EQ(d.Scheme()->BlockNumTranslate(15, phys), 1);
  EXPECT_EQ(phys[0], 15u);
  EXPECT_EQ(phys[1], 17u);
  EXPECT_EQ(phys[3], 17u);
  const auto errors = host.ErrorsWith(40);
  ASSERT_EQ(errors.size(), 2u);  // active or not
  EXPECT_EQ(errors[0].file, "..\\BBMgr_Skip");
  EXPECT_FALSE(errors[0].has_text);
}

struct MarkOffsetCase {
  u32 id;
  u32 main_bytes;
  bool set;
  u32 value;
  u32 offset;
  const char* file;  // of the 553 error; null: none
};
std::ostream& operator<<(std::ostream& o, const MarkOffsetCase& c) { return o << "0x" << std::hex << c.id << std::dec << " main " << c.main_bytes << " value " << c.value; }


class MarkOffset : public ::testing::TestWithParam<MarkOffsetCase> {};

TEST_P(MarkOffset, SettingOneMovesTheMarkOnLargePagesOnly) {
  const MarkOffsetCase& c = GetParam();
  KitHost host;
  // Without this the setting is absent, which is a case of its own and must give offset 0.
  if (c.set) host.SetValue("Bad Block Marker Offset", c.value);
  Geometry g = Geometry::SmallPage();
  g.main_bytes = c.main_bytes;
  SchemeDriver drv(host, g);
  ASSERT_NE(drv.Construct(c.id), nullptr);
  drv.Initialize();
  EXPECT_EQ(drv.MarkOffset(), c.offset);
  const auto errors = host.ErrorsWith(553);
  // The expected file doubles as a flag: null means that no error 553 may appear.
  ASSERT_EQ(errors.size(), c.file ? 1u : 0u);
  if (c.file) {
    EXPECT_EQ(errors[0].text, "Invalid setting for \"BB Marker Offset\"");
    EXPECT_EQ(errors[0].file, c.file);
  }
}

// For 0x0 and 0x111, value 1 gives offset 48 with 2048 main bytes, but error 553 and offset 0 with
// 4096. Value 2 is ignored silently, and scheme 0x1 stays at 0 even for value 1.
INSTANTIATE_TEST_SUITE_P(
    Settings, MarkOffset,
    ::testing::Values(MarkOffsetCase{0x0, 2048, true, 1, 48, nullptr},
                      MarkOffsetCase{0x0, 4096, true, 1, 0, "..\\BBMgr_None"},
                      MarkOffsetCase{0x0, 2048, true, 2, 0, nullptr},
                      MarkOffsetCase{0x0, 2048, false, 0, 0, nullptr},
                      MarkOffsetCase{0x111, 2048, true, 1, 48, nullptr},
                      MarkOffsetCase{0x111, 4096, true, 1, 0, "..\\BBMgr_None_IgnoreBB"},
                      MarkOffsetCase{0x1, 2048, true, 1, 0, nullptr}));

}  // namespace
