// The PocketMory scheme on the kit: banks, layout refusals, the block map, the
// VFL context page and its spare bytes, as they land on the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "Rig.h"
#include "bbm/reserved/BBMgr_SAM_PocketMory.h"
#include "bbm/reserved/enc_reg.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;
using Parts = std::array<std::array<u32, 3>, 7>;  // start, end, length

namespace {

// Describes seven partitions to the host as text settings, brings the scheme up on a patterned
// image with bad lists per socket, and checks the resulting map, block selections, context page
// and spare bytes. Settings and image must be in the host before Up, because the scheme reads and
// checks the layout while coming up. Most tests start from the wide layout and change a single
// partition or option. Expected sector codes come from the module's own encoder, so the tests
// check where codes lie and what they cover, not the encoder's arithmetic.
constexpr u32 kPM = 0x6F;
// Partition 4 at 7-40, context blocks 41-44, reserved area 45-92.
const Parts kWide = {{{0, 0, 1}, {1, 2, 1}, {3, 6, 2}, {7, 40, 34}, {41, 44, 1}, {45, 92, 0}, {93, 2047, 2}}};

// The default of 95 blocks ends with the second block of partition 7, which starts at 93 and has
// length 2.
schemekit::Geometry Geo(u32 img = 95, bool small = false) {
  schemekit::Geometry g = small ? schemekit::Geometry::SmallPage() : schemekit::Geometry::MT29C4G48();
  g.img_blocks = img;
  return g;
}

void Layout(Rig& r, const Parts& p, u32 option = 0) {
  for (int n = 0; n < 7; ++n) {
    // Setting names count the partitions from 1, the array from 0.
    const std::string k = "PocketMory " + std::to_string(n + 1) + " ";
    r.host.SetSetting(k + "Start=" + std::to_string(p[n][0]));
    r.host.SetSetting(k + "End=" + std::to_string(p[n][1]));
    r.host.SetSetting(k + "Length=" + std::to_string(p[n][2]));
    // Only partition 1 carries an option word; it selects banks and planes.
    r.host.SetSetting(k + "Option=" + std::to_string(n == 0 ? option : 0));
  }
}

BBMgr_SAMSUNG_Pocketmory* Up(Rig& r, const Bad& bad, const Parts& p = kWide, u32 option = 0) {
  Layout(r, p, option);
  r.PatternImage(r.drv.Geo().img_blocks);
  // The cast is unchecked and holds only because kPM selects this class.
  return static_cast<BBMgr_SAMSUNG_Pocketmory*>(r.Up(kPM, bad));
}

bool Logged(const Rig& r, const std::string& text) {
  for (const auto& l : r.host.EventLog())
    if (l == text) return true;
  return false;
}

u16 Le16(const Bytes& p, size_t at) { return static_cast<u16>(p[at] | (p[at + 1] << 8)); }
u32 Le32(const Bytes& p, size_t at) { return Le16(p, at) | (static_cast<u32>(Le16(p, at + 2)) << 16); }

Bytes Code(const u8* data) {
  Bytes p(7);
  pocketmory::enc_reg(512, data, p.data());
  return p;
}

TEST(PocketMory, OptionGivesBanksAndPlanes) {
  struct Case {
    u32 option;
    u32 banks;
    u32 planes;
  };
  Parts quarter = kWide;
  // With four banks each bank has 2048 / 4 = 512 blocks, so partition 7 may not end beyond 511.
  quarter[6][1] = 511;
  for (const Case& c : {Case{0x11000000u, 4, 1}, Case{0x10000u, 1, 2}, Case{0, 1, 1}}) {
    Rig r(Geo());
    BBMgr_SAMSUNG_Pocketmory* s = Up(r, Bad{}, quarter, c.option);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_dwTotBankNum, c.banks) << c.option;
    EXPECT_EQ(s->m_planes, c.planes) << c.option;
    // For four banks the last one starts at 3 * 512 = 1536, and its map offset is 1536 as well;
    // with one bank both are 0.
    EXPECT_EQ(s->m_dwBankStart[c.banks - 1], (c.banks - 1) * (2048 / c.banks));
    EXPECT_EQ(s->m_dwBankMapOffset[c.banks - 1], (c.banks - 1) * 512);
    EXPECT_EQ(r.Failed(), 0);
  }
}

TEST(PocketMory, OneBankMapIsIdentityAndPairsSkipBadBlocks) {
  Rig r(Geo());
  Bad bad;
  bad[1] = {4};
  Up(r, bad);
  EXPECT_EQ(r.Failed(), 0);
  for (u32 b : {0u, 1u, 3u, 4u, 7u, 41u, 93u, 94u}) EXPECT_EQ(r.Map(b)[0], b) << b;
  // DUT 1: the pair 3-4 holds a bad block, 5-6 takes image blocks 3 and 4.
  EXPECT_EQ(r.Map(3)[1], 5u);
  EXPECT_EQ(r.Map(4)[1], 6u);
}

TEST(PocketMory, BadBlocksOfPartitionsFourAndSevenGoToTheReservedArea) {
  Rig r(Geo());
  Bad bad;
  // Blocks 35 and 36 belong to partition 4, 93 and 1700 to partition 7. Replacements are taken
  // upward from 45 in that order. Block 1700 lies beyond the two blocks partition 7 programs, yet
  // the context must list it.
  bad[0] = {35, 36, 93, 1700};
  Up(r, bad);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.Map(35)[0], 45u);
  EXPECT_EQ(r.Map(36)[0], 46u);
  EXPECT_EQ(r.Map(93)[0], 47u);
  EXPECT_EQ(r.Map(35)[1], 35u);
  r.drv.Program(41, 1);
  const Bytes c = r.drv.Device().Page(0, 41, 0);
  EXPECT_EQ(Le32(c, 0), 0u);
  // Ten entries count up from 93, the start of partition 7; the other 55 stay erased.
  for (u32 i = 0; i < 65; ++i) EXPECT_EQ(Le16(c, 4 + 2 * i), i < 10 ? 93 + i : 0xFFFF) << i;
  EXPECT_EQ(Le32(c, 136), 0xFFFFFFFFu);
  EXPECT_EQ(Le32(c, 140), 3u);
  EXPECT_EQ(Le16(c, 144), 4u);
  EXPECT_EQ(Le16(c, 150), 4u);
  EXPECT_EQ((std::vector<u16>{Le16(c, 152), Le16(c, 154), Le16(c, 156), Le16(c, 158), Le16(c, 160)}),
            (std::vector<u16>{35, 36, 93, 1700, 0}));
  // One bit stands for a group of eight blocks, highest bit first, and is cleared if the group has
  // a bad block. Block 93 is in group 93 / 8 = 11: byte 1752 + 1, bit 7 - 3 = 4, giving 0xEF.
  EXPECT_EQ(c[1752], 0xF7);  // blocks 35 and 36: group 4
  EXPECT_EQ(c[1753], 0xEF);  // block 93: group 11
  EXPECT_EQ(c[1752 + 26], 0xF7);  // block 1700: group 212
  EXPECT_EQ(c[1754], 0xFF);
  EXPECT_EQ((Bytes(c.begin() + 2008, c.begin() + 2012)), (Bytes{0, 0, 0xFF, 0xFF}));
  for (u32 i = 2012; i < 4096; ++i) ASSERT_EQ(c[i], 0x00) << i;
  // Another socket's context lists nothing.
  EXPECT_NE(r.drv.Device().Page(1, 41, 0), c);
  EXPECT_EQ(Le16(r.drv.Device().Page(1, 41, 0), 144), 0u);
}

TEST(PocketMory, ContextBlockFollowsTheStateBytes) {
  struct Case {
    u32 option;
    std::vector<u32> bad;
    u32 block;
    u32 field;
  };
  // Context blocks 41-48; one plane: byte i holds block 42 + 2i, two planes: block 41 + 2i.
  Parts p = kWide;
  p[4] = {41, 48, 1};
  // Partition 6 has to move up with the longer context partition, or the two would overlap.
  p[5] = {49, 92, 0};
  // A bad block 41 moves the context to 43 with either plane count. Bad even blocks alone leave it
  // on 41 with one plane. The word at byte 140 goes with the block: 3 on 41 and 0 on 43.
  for (const Case& c : {Case{0, {}, 41, 3}, Case{0x10000u, {41}, 43, 0}, Case{0, {41}, 43, 0},
                        Case{0, {42, 44, 46, 48}, 41, 3}}) {
    Rig r(Geo());
    Bad bad;
    bad[2] = c.bad;
    Up(r, bad, p, c.option);
    EXPECT_EQ(r.Failed(), 0);
    EXPECT_EQ(r.Map(41)[2], c.block) << c.option;
    r.drv.Program(41, 1);
    EXPECT_EQ(Le32(r.drv.Device().Page(2, c.block, 0), 140), c.field);
  }
}

TEST(PocketMory, Block0AlwaysSelected) {
  Rig r(Geo());
  Parts p = kWide;
  // No partition covers block 0 now, so its selection cannot come from the layout.
  p[0] = {1, 1, 1};
  p[1] = {2, 2, 1};
  Up(r, Bad{}, p);
  const auto off = r.host.OffCalls();
  EXPECT_NE(std::find(off.begin(), off.end(), 0u), off.end());
  // Neither on nor off, so the check fails if the trace never mentions block 0. The last entry
  // counts, because the block is switched off first and on again later.
  u32 last0 = 2;
  for (const auto& c : r.host.trace)
    if (c.sector == 0) last0 = c.on;
  EXPECT_EQ(last0, 1u);
  EXPECT_EQ(r.host.Updates(), 1u);
}

TEST(PocketMory, SocketFailures) {
  struct Case {
    u32 option;
    std::vector<u32> bad;
    Parts parts;
    std::string line;
  };
  Parts tight = kWide;
  // Leaves two reserved blocks for three bad ones; partition 7 moves down to 47 to stay adjacent.
  tight[5] = {45, 46, 0};
  tight[6] = {47, 2047, 2};
  Parts two = kWide;
  two[6][1] = 1023;
  // Block 1024 is past partition 7's end at 1023 and still fails the socket as a system block.
  // Blocks 1 and 2 are the whole of partition 2. With 8 and 45 bad the socket fails although 46 to
  // 92 are good. Blocks 3 and 6 spoil both pairs of partition 3, which needs one.
  for (const Case& c : {Case{0x01000000u, {1024}, two, "System block is bad, 1024 bad block in socket 3 \n"},
                        Case{0, {1, 2}, kWide, "Not enough blocks in TOC on DUT3 \n"},
                        Case{0, {8, 9, 10}, tight, "Not enough blocks in VFS reserved area on DUT3 \n"},
                        Case{0, {8, 45}, kWide, "Not enough blocks in VFS reserved area on DUT3 \n"},
                        Case{0, {3, 6}, kWide, "Not enough good block pairs in partition 3 on DUT3 \n"}}) {
    Rig r(Geo());
    Bad bad;
    bad[1] = c.bad;
    Up(r, bad, c.parts, c.option);
    // Bit 1 only: the bad list is on socket 1, which the messages call 3.
    EXPECT_EQ(r.Failed(), 0x2) << c.line;
    EXPECT_TRUE(Logged(r, c.line)) << c.line;
  }
}

TEST(PocketMory, LayoutsThatLeaveTheContextOrMapsAreRefused) {
  struct Case {
    int n;
    u32 field;
    u32 value;
    u32 option;
    std::string text;
  };
  // Each case breaks one rule: a start inside the partition before it or away from its end, an end
  // beyond the device or the bank, or a length of 3 in a partition of two blocks.
  for (const Case& c : {Case{3, 0, 2, 0, "Parameter out of range: PocketMory 3 Start "},
                        Case{6, 0, 50, 0, "Parameter out of range: PocketMory 6 Start "},
                        Case{7, 0, 1000, 0, "Parameter out of range: PocketMory 7 Start "},
                        Case{7, 1, 0xFFFFFFFFu, 0, "Parameter out of range: PocketMory 7 End "},
                        Case{7, 1, 2047, 0x11000000u, "Parameter out of range: PocketMory 7 End "},
                        Case{2, 2, 3, 0, "Parameter out of range: PocketMory 2 Length "}}) {
    Rig r(Geo());
    Parts p = kWide;
    p[c.n - 1][c.field] = c.value;
    if (c.n == 6 && c.field == 0) p[5][1] = 92;
    // Keeps partition 6 adjacent to the moved start, so the refusal is about the value 1000
    // itself.
    if (c.n == 7 && c.field == 0) p[5][1] = 999;
    Up(r, Bad{}, p, c.option);
    const auto errors = r.host.ErrorTexts(553);
    EXPECT_NE(std::find(errors.begin(), errors.end(), c.text), errors.end()) << c.text;
    EXPECT_EQ(r.Failed(), 0xF) << c.text;
    // A refused layout must not have touched the block selection.
    EXPECT_TRUE(r.host.trace.empty()) << c.text;
  }
}

TEST(PocketMory, SpareDataOnBothPageSizes) {
  for (bool small : {false, true}) {
    Rig r(Geo(95, small));
    BBMgr_SAMSUNG_Pocketmory* s = Up(r, Bad{});
    const u32 main = small ? 2048 : 4096;
    const u32 spare = small ? 64 : 224;
    // Large pages have eight codes from 24, so the tail starts at 24 + 64 = 88; small pages have
    // four from 16, and it starts at 48.
    const u32 sectors = main / 512, at = small ? 16 : 24, tail = at + 8 * sectors;
    Bytes kinds[2];
    for (u32 kind : {0u, 1u}) {
      Bytes page(main + spare, 0xFF);
      for (u32 i = 0; i < main; ++i) page[i] = static_cast<u8>(i * 31 + 7);
      s->MakeSpareData(page.data(), page.data() + main, kind);
      const u8* sp = page.data() + main;
      EXPECT_EQ(sp[0], 0xFF);
      EXPECT_EQ(sp[1], 0x00);
      EXPECT_EQ(sp[8], kind ? 0x00 : 0xFF);
      for (u32 b : {2u, 3u, 4u, 7u, 9u, at - 1}) EXPECT_EQ(sp[b], 0xFF) << b;
      for (u32 i = 0; i < sectors; ++i) {
        EXPECT_EQ(Bytes(sp + at + 8 * i, sp + at + 8 * i + 7), Code(page.data() + 512 * i)) << i;
        EXPECT_EQ(sp[at + 8 * i + 7], 0x00);
      }
      Bytes block(512, 0xFF);
      // The tail code covers spare bytes 4 up to the tail, padded with FF to a full 512-byte
      // sector: 84 bytes on large pages, 44 on small ones. Its eight bytes are then stored twice.
      std::copy(sp + 4, sp + tail, block.begin());
      EXPECT_EQ(Bytes(sp + tail, sp + tail + 7), Code(block.data()));
      EXPECT_EQ(sp[tail + 7], 0x00);
      EXPECT_EQ(Bytes(sp + tail + 8, sp + tail + 16), Bytes(sp + tail, sp + tail + 8));
      // On small pages 48 + 16 = 64 is the whole spare area, so this loop runs on large pages
      // only.
      for (u32 b = tail + 16; b < spare; ++b) EXPECT_EQ(sp[b], 0xFF) << b;
      kinds[kind] = Bytes(sp + tail, sp + tail + 7);
    }
    // The kind is written to spare byte 8, inside the range the tail code covers, so the codes
    // must differ.
    EXPECT_NE(kinds[0], kinds[1]);
    // The context page carries kind 1.
    r.drv.Program(41, 1);
    const Bytes c = r.drv.Device().Page(0, 41, 0);
    EXPECT_EQ(c[main + 8], 0x00);
    EXPECT_EQ(Bytes(c.begin() + main + at, c.begin() + main + at + 7), Code(c.data()));
  }
}

// A 16-bit device whose image words are swapped (option 8 false) gets the
// generated pages with the bytes of every word exchanged.
TEST(PocketMory, SixteenBitContextPageInTheImagesByteOrder) {
  Bytes pages[2];
  for (bool option8 : {true, false}) {
    schemekit::Geometry g = Geo(95, true);
    g.bus_bits = 16;
    Rig r(g);
    r.host.SetOptionFlag(8, option8);
    Up(r, Bad{});
    r.drv.Program(41, 1);
    // Index 1 holds the page made with option 8 set, index 0 the page with swapped words.
    pages[option8] = r.drv.Device().Page(0, 41, 0);
  }
  ASSERT_EQ(pages[0].size(), pages[1].size());
  for (size_t i = 0; i + 1 < pages[1].size(); i += 2) {
    EXPECT_EQ(pages[0][i], pages[1][i + 1]) << i;
    EXPECT_EQ(pages[0][i + 1], pages[1][i]) << i;
  }
  // Without this, a page whose words have two equal bytes would pass the exchange check unnoticed.
  EXPECT_NE(pages[0], pages[1]);
}

TEST(PocketMory, BlankImagePagesStayErased) {
  Rig r(Geo());
  Layout(r, kWide);
  r.PatternImage(95);
  const auto& g = r.drv.Geo();
  // Image block 7: page 5 erased, page 6 erased but one spare byte.
  Bytes img(static_cast<size_t>(95) * g.BlockBytes());
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i * 13 + 1);
  const size_t p5 = (7 * 64 + 5) * size_t{g.RawPageBytes()};
  std::fill(img.begin() + p5, img.begin() + p5 + 2 * g.RawPageBytes(), 0xFF);
  // One programmed byte at the very end of page 6's spare area is enough to make the page count as
  // not blank.
  img[p5 + 2 * g.RawPageBytes() - 1] = 0x00;
  // Replaces the pattern image set above and must come before Up.
  r.host.SetImage(img);
  r.Up(kPM, Bad{});
  r.host.SetCurrentOp(AlgorithmTypes::DEV_OP_PROGRAM);
  r.drv.Program(7, 1);
  EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 7, 5));
  EXPECT_TRUE(r.drv.Device().IsProgrammed(0, 7, 6));
  EXPECT_EQ(r.drv.Device().Page(0, 7, 6), r.drv.ImagePage(7, 6));
  EXPECT_EQ(r.drv.Device().Page(0, 7, 4), r.drv.ImagePage(7, 4));
  // This device has no page 126: block 0 carries its image pages only.
  r.drv.Program(0, 1);
  EXPECT_EQ(r.drv.Device().Page(0, 0, 63), r.drv.ImagePage(0, 63));
}

// A bad block of partition 4 or 7 lands on a reserved block whose own image
// block is blank: that blank block is left out of the verify as of the
// programming, so the verify passes and compares the moved data where it lies.
TEST(PocketMory, BlankReservedBlocksAreLeftOutOfEveryOperation) {
  for (u32 bad_block : {35u, 93u}) {
    Rig r(Geo());
    Layout(r, kWide);
    const auto& g = r.drv.Geo();
    // Everything is erased except the four blocks filled below, so reserved block 45 has a blank
    // image block of its own while it receives moved data.
    Bytes img(static_cast<size_t>(95) * g.BlockBytes(), 0xFF);
    for (u32 b : {7u, 35u, 93u, 94u})
      for (size_t i = 0; i < g.BlockBytes(); ++i) img[b * g.BlockBytes() + i] = static_cast<u8>(i * 13 + b);
    r.host.SetImage(img);
    Bad bad;
    bad[0] = {bad_block};
    r.Up(kPM, bad);
    ASSERT_EQ(r.Failed(), 0);
    ASSERT_EQ(r.Map(bad_block)[0], 45u);
    r.host.SetCurrentOp(AlgorithmTypes::DEV_OP_PROGRAM);
    r.drv.Program();
    EXPECT_EQ(r.drv.Device().Page(0, 45, 3), r.drv.ImagePage(bad_block, 3));
    r.host.SetCurrentOp(AlgorithmTypes::DEV_OP_VERIFY);
    // If logical block 45 took part, its blank image would be compared with the data moved there
    // and give mismatches.
    EXPECT_EQ(r.drv.Verify(), 0u) << bad_block;
    for (const auto& m : r.drv.Mismatches()) ADD_FAILURE() << "block " << m.logical_blk << " page " << m.page;
  }
}

}  // namespace
