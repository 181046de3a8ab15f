// The controller-layout members on the simulated programmer: how the engine
// recognises their bad blocks, what the first program writes into them, which
// sockets the blank check reads, and the Reed-Solomon table pages as stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "OpsFixture.h"
#include "RsRowCheck.h"
#include "TemplateSettings.h"

namespace {

using namespace opstest;
using namespace AlgorithmTypes;

class MembersOnBoard : public OpsTest {
 protected:
  void Settings(const std::vector<std::string>& s) {
    for (const auto& a : s) {
      const size_t eq = a.find('=');
      Set(a.substr(0, eq), static_cast<u32>(std::stoul(a.substr(eq + 1), nullptr, 0)));
    }
  }
  void Next() {
    TearDown();
    settings_.clear();
    SetUp();
  }
  // Programs logical blocks [first, first + count) from `blocks` (one block each).
  u32 ProgramBlocks(u32 first, std::vector<std::vector<u8>> blocks) {
    Host().SetCurrentOp(DEV_OP_PROGRAM);
    for (u32 k = 0; k < blocks.size(); ++k) {
      ImagePageInfo w = Window(blocks[k], first + k, 1, static_cast<u64>(first + k) * kBlockBytes);
      if (const u32 r = eng->Program(w)) return r;
    }
    return ALG_OK;
  }
};

// No table to read: with "bad block detection" 1 every socket fails at the
// scan, with 2 the engine falls back to the marks.
TEST_F(MembersOnBoard, InternalEccFallsBackToTheMarkScan) {
  for (u32 detection : {1u, 2u}) {
    SCOPED_TRACE(detection);
    Settings(template_settings::Parts({{0, 99, 6}}));
    Set("Internal ECC Starting Block #", 3);
    Set("bad block detection", detection);
    const std::vector<u32> bad[4] = {{5}, {}, {9}, {}};
    Start(Path::Std, 0x101, MakeImage(6, 3), WithBad(bad));
    if (detection == 1) {
      ASSERT_EQ(Host().SocketFails().size(), 1u);
      EXPECT_EQ(Host().SocketFails()[0].op, DEV_OP_E{7});
      EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0xF);
      EXPECT_EQ(Host().ActiveDutMask(), 0);
    } else {
      EXPECT_TRUE(Host().SocketFails().empty());
      EXPECT_TRUE(Logged("Use BBMARK_DEFAULT BB mark style As error met\n"));
      EXPECT_EQ(Listed(0), (std::vector<u32>{5}));
      EXPECT_EQ(Listed(2), (std::vector<u32>{9}));
      EXPECT_EQ(Listed(1), std::vector<u32>{});
      // The data of block 5 on socket 4 goes to the next good block (main
      // area: the device's own correction owns part of the spare area there).
      EXPECT_EQ(ProgramAll(0, 6), ALG_OK);
      const std::vector<u8> five = ImageBlock(5), dev = DevPage(0, 6, 0);
      EXPECT_TRUE(std::equal(five.begin(), five.begin() + simhw::kMainBytes, dev.begin()));
    }
    Next();
  }
}

// Marks programmed by the test at spare bytes 0 and 53: with the device's
// parameters saying a mark is 0xFF-good (reserved4 bit 7 clear) a block is
// good when either reads 0xFF and bad when neither does; with bit 7 set (this
// board's default) a zero at either position means bad. The first program
// fills the bad blocks' mark page with zeros.
TEST_F(MembersOnBoard, FixedMarkTableAndZeroFill) {
  const struct Case {
    u32 block;
    u8 byte0, byte53;
    bool bad_ff_good, bad_zero_bad;
  } cases[] = {
      {10, 0x00, 0xFF, false, true}, {11, 0xFF, 0x00, false, true}, {12, 0x00, 0x00, true, true},
      {13, 0xFF, 0xFF, false, false}, {14, 0x12, 0x0F, true, false},
  };
  for (u32 reserved4 : {0x40u, 0xC0u}) {
    SCOPED_TRACE(reserved4);
    const bool zero_bad = reserved4 & 0x80u;
    Settings(template_settings::Parts({{0, 99, 6}}));
    Set("Bad block handling type", 0x81);
    parms.reserved4 = reserved4;
    Build(Board16());
    for (const auto& c : cases)
      for (u32 page : {0u, 1u}) {
        MarkSpare(1, c.block, page, 0, c.byte0);
        MarkSpare(1, c.block, page, 53, c.byte53);
      }
    image_ = MakeImage(6, 5);
    Host().SetImage(image_);
    eng->Initialize();
    eng->PowerUp();
    std::vector<u32> expect;
    for (const auto& c : cases)
      if (zero_bad ? c.bad_zero_bad : c.bad_ff_good) expect.push_back(c.block);
    EXPECT_EQ(Listed(1), expect);
    EXPECT_EQ(Listed(0), std::vector<u32>{});
    EXPECT_EQ(ProgramAll(0, 6), ALG_OK);
    for (const auto& c : cases) {
      const std::vector<u8> raw = DevPage(1, c.block, 0);
      if (zero_bad ? c.bad_zero_bad : c.bad_ff_good) {
        EXPECT_EQ(raw, std::vector<u8>(kRaw, 0)) << c.block;
      } else {
        EXPECT_EQ(raw[simhw::kMainBytes], c.byte0) << c.block;
        EXPECT_EQ(raw[simhw::kMainBytes + 53], c.byte53) << c.block;
        EXPECT_EQ(raw[0], 0xFF) << c.block;
      }
    }
    EXPECT_TRUE(Dut(1).PageErased(12, 2));
    EXPECT_TRUE(Host().SocketFails().empty());
    Next();
  }
}

// A boot-area bad block stays in place: the blank check leaves that socket out
// of it, while data in a good block of the same area still fails the socket.
TEST_F(MembersOnBoard, DaVinciBlankCheckLeavesTheBadBlocksSocketOut) {
  const struct Case {
    u32 block;
    bool marked_bad;
    bool fails;
  } cases[] = {{3, true, false}, {2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    Settings(template_settings::Parts({{0, 9, 4}, {10, 19, 2}, {20, 99, 2}}));
    Set("Bad block handling type", 0x11C);
    Build(Board16());
    // Old data in the block on socket 3 (DUT 1).
    std::vector<u8> old(kRaw, 0x5A);
    old[simhw::kMainBytes] = c.marked_bad ? 0x00 : 0xFF;
    Dut(1).Preload(c.block, 0, old.data(), kRaw);
    image_ = MakeImage(22, 9);
    image_[kBlockBytes + 1] = 0;  // no boot descriptor to check
    Host().SetImage(image_);
    eng->Initialize();
    eng->PowerUp();
    for (u32 b = 22; b < simhw::kBlocks; ++b) Host().SectorSelectSet(PROGRAM_SECTOR_OP, b, false);
    Host().SetCurrentOp(DEV_OP_BLANKCHECK);
    eng->BlankCheck();
    u8 failed = 0;
    for (const auto& f : Host().SocketFails()) failed |= f.dut_mask;
    EXPECT_EQ(failed, c.fails ? 0x2 : 0x0);
    EXPECT_EQ(ErrorsWith(552, ""), 0u);
    for (const auto& e : Host().Errors()) ADD_FAILURE() << e.code << " " << e.text;
    Next();
  }
}

// Table pages of the last two blocks taken from the image, a 4320-byte page:
// eight rows coded in order, parity at 2054 + 16r, all of it inside row 4.
TEST_F(MembersOnBoard, DaVinciTablePagesAsStored) {
  Settings(template_settings::Parts({{0, 99, 6}, {100, 199, 4}, {1948, 2047, 4}}));
  Set("Bad block handling type", 0x13E);
  const std::vector<u32> bad[4] = {{5}, {}, {}, {}};
  Build(WithBad(bad));
  const std::vector<u8> table = rsrow::KnownRowsPage(kRaw);
  auto img = std::make_shared<simhost::SparseImage>();
  img->size = static_cast<u64>(simhw::kBlocks) * kBlockBytes;
  std::vector<std::vector<u8>> blocks(2, std::vector<u8>(kBlockBytes, 0xFF));
  for (auto& b : blocks) {
    for (u32 i = kRaw; i < kBlockBytes; ++i) b[i] = static_cast<u8>(i * 5);
    std::memcpy(b.data(), table.data(), kRaw);
  }
  img->extents[static_cast<u64>(2046) * kBlockBytes] = blocks[0];
  img->extents[static_cast<u64>(2047) * kBlockBytes] = blocks[1];
  Host().SetSparseImage(img);
  eng->Initialize();
  eng->PowerUp();
  ASSERT_EQ(ProgramBlocks(2046, blocks), ALG_OK);
  for (int d : {0, 1})
    for (u32 blk : {2046u, 2047u}) {
      SCOPED_TRACE(std::to_string(d) + " " + std::to_string(blk));
      const std::vector<u8> p = DevPage(d, blk, 0);
      std::vector<u8> expect = table;
      if (d == 0) expect[1] &= 0xF3;
      // Rows 0..3 and 5..7 stand as coded; row 4 was coded before rows 4..7's
      // parity was stored into it.
      std::vector<u8> row4(expect.begin() + 2048, expect.begin() + 2560);
      for (u32 r = 0; r < 4; ++r)
        std::copy(p.begin() + rsrow::kParityAt + 16 * r, p.begin() + rsrow::kParityAt + 16 * r + 10,
                  row4.begin() + (rsrow::kParityAt + 16 * r - 2048));
      for (u32 r = 0; r < 8; ++r) {
        const u8* data = r == 4 ? row4.data() : p.data() + 512 * r;
        EXPECT_TRUE(rsrow::IsCodeword(data, p.data() + rsrow::kParityAt + 16 * r)) << "row " << r;
        std::copy(p.begin() + rsrow::kParityAt + 16 * r, p.begin() + rsrow::kParityAt + 16 * r + 10,
                  expect.begin() + rsrow::kParityAt + 16 * r);
      }
      if (d == 1) {
        for (u32 r = 0; r < 4; ++r) {
          EXPECT_EQ(std::vector<u8>(p.begin() + rsrow::kParityAt + 16 * r, p.begin() + rsrow::kParityAt + 16 * r + 10),
                    rsrow::KnownParity()[r])
              << "row " << r;
        }
      }
      // Every other byte, the spare area included, is the image's.
      EXPECT_EQ(p, expect);
      EXPECT_EQ(DevPage(d, blk, 1), std::vector<u8>(blocks[0].begin() + kRaw, blocks[0].begin() + 2 * kRaw));
    }
  EXPECT_EQ(DevPage(0, 2047, 0)[1], 0xF3);
}

}  // namespace
