// The Mixed KQ2012 scheme on the kit: boot headers, RAW and windowed
// partitions, the descriptor page as they land on the device, the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Kq2012Settings.h"
#include "Rig.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

constexpr u32 kKq = 0x11F;

using P = kq2012::Part;
using kq2012::Settings;

// 2048 + 64 bytes, 64 pages: the large pages the scheme was made for.
schemekit::Geometry Geo(u32 img = 40) { return {2048, 64, 2048, 64, 8, img, 40}; }
constexpr u32 kBlockBytes = 2048 * 64;

const std::vector<P> kBase = {{0x20000000, 1, 0, 10 * 2048}, {0x21000000, 2, 0, 20 * 2048}, {0x22000000, 3, 0, 2048},
                              {0x30000000, 4, 0, 0}};

u32 Le(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<u32>(b[at + 3]) << 24;
}

std::vector<std::string> Texts(const Rig& r, u32 code) {
  std::vector<std::string> v;
  for (const auto& e : r.host.ErrorsWith(code)) v.push_back(e.text);
  return v;
}
bool Has(const std::vector<std::string>& v, const std::string& t) { return std::find(v.begin(), v.end(), t) != v.end(); }
bool Logged(const Rig& r, const std::string& text) {
  for (const auto& l : r.host.EventLog())
    if (l == text) return true;
  return false;
}

struct HeaderCase {
  u32 version;
  u32 w8, w9, w14, w15, w16, w17, w18, w19;
};

TEST(Kq2012Boot, HeadersOfEachVersion) {
  const HeaderCase cases[] = {
      {0, 0x0104886C, 0x700, 0x1F20011F, 0x02F25F13, 0x0000C621, 0x759, 0x10912A0A, 0x00090005},
      {1, 0x0104886C, 0x700, 0x1F300016, 0x03F27F13, 0x0001C621, 0x7DF, 0x10912A0A, 0x00090005},
      {2, 0x01080840, 0x200, 0x1F200119, 0x02F24F22, 0x0000C621, 0x759, 0x0A492189, 0x00070004},
  };
  for (const HeaderCase& c : cases) {
    Rig r(Geo(8));
    r.Settings(Settings(kBase, c.version));
    r.PatternImage(8);
    ASSERT_NE(r.Up(kKq, Bad{}), nullptr);
    r.drv.Program();
    const Bytes pg = r.drv.Device().Page(0, 2, 0);
    const std::vector<u32> want = {0xA1ACED00, 0x40000000, 20, 2, 1, 0x40900000, 0x12345678, 0xA1ACEDEF,
                                   c.w8, c.w9, 0x00800000, 0x80, 0x12923252, 0x000A0006, c.w14, c.w15,
                                   c.w16, c.w17, c.w18, c.w19};
    for (u32 w = 0; w < want.size(); ++w) EXPECT_EQ(Le(pg, 4 * w), want[w]) << c.version << " word " << w;
    for (u32 w = 20; w < 128; ++w) EXPECT_EQ(Le(pg, 4 * w), 0u) << w;
    EXPECT_TRUE(std::all_of(pg.begin() + 512, pg.end(), [](u8 b) { return b == 0xFF; }));
  }
}

// The boot ROM starts from any good boot-loader block: a bad one on a socket
// gets no page there, and loses nothing only when its image block is blank or
// a good boot block of that socket holds the same bytes.
TEST(Kq2012Boot, BadBootBlockLosesNothingOnlyWithACopy) {
  struct Case {
    const char* name;
    int from;  // -2: the image's own (differs from blocks 1 and 3), -1: erased, else the copy's source
    u8 fails;
  };
  const Case cases[] = {{"own data", -2, 0x1}, {"erased", -1, 0}, {"copy of block 1", 1, 0}, {"copy of block 3", 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(Geo(8));
    r.Settings(Settings(kBase));
    r.PatternImage(8);
    if (c.from == -1) r.EraseImageBlock(2);
    if (c.from >= 0) r.CopyImageBlock(static_cast<u32>(c.from), 2);
    r.Up(kKq, Bad{{2}, {}, {}, {}});
    EXPECT_EQ(r.Failed(), c.fails);
    EXPECT_EQ(Logged(r, "Image data in block 2 is left out on Skt4"), c.fails != 0);
    r.drv.Program();
    for (u32 p = 0; p < 64; ++p) EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 2, p)) << p;
    EXPECT_TRUE(r.drv.Device().IsProgrammed(1, 2, 0));
    EXPECT_EQ(r.drv.Device().Page(1, 2, 5), r.drv.ImagePage(2, 4));
    if (c.fails) continue;
    EXPECT_EQ(Le(r.drv.Device().Page(0, 1, 0), 12), 1u);
    EXPECT_EQ(Le(r.drv.Device().Page(0, 3, 0), 12), 3u);
    EXPECT_EQ(r.drv.Device().Page(0, 1, 5), r.drv.ImagePage(1, 4));
    EXPECT_EQ(r.drv.Device().Page(0, 3, 63), r.drv.ImagePage(3, 62));
    if (c.from >= 0) {
      EXPECT_EQ(r.drv.Device().Page(0, static_cast<u32>(c.from), 5), r.drv.ImagePage(2, 4));
    }
  }
}

TEST(Kq2012Boot, AllThreeBootBlocksBadFailTheSocket) {
  Rig r(Geo(8));
  r.Settings(Settings(kBase));
  r.PatternImage(8);
  r.Up(kKq, Bad{{}, {1, 2, 3}, {}, {}});
  EXPECT_EQ(r.Failed(), 0x2);
  EXPECT_TRUE(Logged(r, "All three bootloader block are bad. Bad device \n"));
}

// RSC partition 0 at 10 (two blocks), companion record 0; image blocks
// 0 .. image - 1; RAW's blocks 4 and 5 bad on DUT 0, so RAW moves onto 6..8.
void UpWithRawMoved(Rig& r, u32 image) {
  std::vector<P> parts = kBase;
  parts.push_back({0x40ABCDEF, 10, 3, 2 * kBlockBytes});
  parts.push_back({0x70000000, 30, 7, 999});
  r.Settings(Settings(parts));
  r.PatternImage(image);
  r.Up(kKq, Bad{{4, 5}, {}, {}, {}});
}

TEST(Kq2012Layout, RawMovesPastBadBlocksAndDescriptorPage) {
  // Seven image blocks: the blocks RAW moves onto carry no image block.
  Rig r(Geo(7));
  UpWithRawMoved(r, 7);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.Map(4)[0], 6u);
  EXPECT_EQ(r.Map(6)[0], 8u);
  EXPECT_EQ(r.Map(4)[1], 4u);
  r.drv.Program();
  const Bytes d0 = r.drv.Device().Page(0, 0, 63);
  EXPECT_EQ(r.drv.Device().Page(0, 6, 0), d0);  // the RAW block's page 0
  EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 6, 1));
  EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 0, 0));
  EXPECT_EQ(r.drv.Device().Page(0, 7, 9), r.drv.ImagePage(5, 9));
  const std::vector<u32> at400 = {6, 8, 0, 2047};
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(Le(d0, 400 + 4 * k), at400[k]);
  EXPECT_EQ(Bytes(d0.begin() + 416, d0.begin() + 420), (Bytes{1, 0, 0, 0}));
  const std::vector<u32> rsc = {0xABCDEF, 30, 7, 999, 10, 3, 128, 2 * kBlockBytes};
  for (u32 k = 0; k < 8; ++k) EXPECT_EQ(Le(d0, 420 + 4 * k), rsc[k]) << k;
  EXPECT_EQ(Le(d0, 2044), 0xFFFFFFFFu);  // no ARM DSP instance
  EXPECT_EQ(Le(r.drv.Device().Page(1, 0, 63), 400), 4u);
}

TEST(Kq2012Layout, RawMoveOntoALaterImageBlockFailsTheSocket) {
  // As above, but the image goes on to block 9: RAW's blocks move onto 6..8,
  // and image blocks 7 and 8 keep theirs; the socket fails before anything is programmed.
  Rig r(Geo(10));
  UpWithRawMoved(r, 10);
  EXPECT_EQ(r.Failed(), 0x1);
  EXPECT_TRUE(Logged(r, "Block placement failed on Skt4: block 7 mapped to 7 on a block used twice"));
}

struct BlankClashCase {
  const char* what;
  std::vector<P> extra;
  u32 image;                 // image blocks
  std::vector<u32> blank;    // erased image blocks
  std::vector<u32> bad;      // on DUT 0
  std::vector<std::pair<u32, u32>> lands;  // image block -> DUT 0 block
  std::string reported;      // "" none
};

TEST(Kq2012Layout, MovedPartitionOverBlankImageBlocksIsProgrammed) {
  const BlankClashCase cases[] = {
      // RAW's start and start + 1 bad: RAW moves to 6..8, over erased image blocks 7 and 8.
      {"RAW", {{0x40ABCDEF, 10, 3, 2 * kBlockBytes}, {0x70000000, 30, 7, 999}}, 11, {7, 8}, {4, 5},
       {{5, 7}, {6, 8}, {9, 9}, {10, 10}}, ""},
      // 24 blocks of data in the RSC window 10..34 with one bad block: its 25th
      // block moves onto 35, whose image block is erased; the check reports it.
      {"RSC", {{0x40000000, 10, 0, 24 * kBlockBytes}}, 37, {34, 35}, {12}, {{33, 34}, {34, 35}, {36, 36}},
       "Too many bad blocks in RSC Partition\n"},
  };
  for (const BlankClashCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<P> parts = kBase;
    parts.insert(parts.end(), c.extra.begin(), c.extra.end());
    Rig r(Geo(c.image));
    r.Settings(Settings(parts));
    r.PatternImage(c.image);
    std::vector<u8> img = r.host.Image();
    const long raw_block = r.drv.Geo().BlockBytes();
    for (u32 b : c.blank) std::fill(img.begin() + b * raw_block, img.begin() + (b + 1) * raw_block, 0xFF);
    r.host.SetImage(img);
    r.Up(kKq, Bad{c.bad, {}, {}, {}});
    EXPECT_EQ(r.Failed(), 0);
    EXPECT_EQ(Has(Texts(r, 553), c.reported), !c.reported.empty());
    r.drv.Program();
    r.drv.Verify();
    EXPECT_EQ(r.drv.Device().Violations(), std::vector<std::string>{});
    EXPECT_TRUE(r.drv.Mismatches().empty());
    for (const auto& [from, to] : c.lands)
      for (u32 page : {1u, 9u, 63u}) EXPECT_EQ(r.drv.Device().Page(0, to, page), r.drv.ImagePage(from, page)) << from;
  }
}

// An image block outside every partition keeps its own block: where that is
// bad, an erased image block is left out on that socket, and one with data
// fails the socket before anything is programmed.
TEST(Kq2012Layout, PlainBlockOnABadBlock) {
  Rig r(Geo(12));
  r.Settings(Settings(kBase));
  r.PatternImage(12);
  std::vector<u8> img = r.host.Image();
  const long raw_block = r.drv.Geo().BlockBytes();
  std::fill(img.begin() + 9 * raw_block, img.begin() + 10 * raw_block, 0xFF);
  r.host.SetImage(img);
  r.Up(kKq, Bad{{9}, {10}, {}, {}});
  EXPECT_EQ(r.Failed(), 0x2);
  EXPECT_TRUE(Logged(r, "Block placement failed on Skt3: block 10 mapped to 10 on a bad block"));
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  EXPECT_EQ(r.drv.Device().Violations(), std::vector<std::string>{});
  for (u32 page : {0u, 63u}) {
    EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 9, page));
    EXPECT_EQ(r.drv.Device().Page(0, 10, page), r.drv.ImagePage(10, page));
  }
}

TEST(Kq2012Layout, RscWindowReportsAndFails) {
  // 24 blocks of data in the 25-block window from 10.
  std::vector<P> parts = kBase;
  parts.push_back({0x40000000, 10, 0, 24 * kBlockBytes});
  Rig r(Geo(35));
  r.Settings(Settings(parts));
  r.PatternImage(35);
  r.Up(kKq, Bad{{12}, {12, 20}, {}, {}});
  EXPECT_TRUE(Has(Texts(r, 553), "Too many bad blocks in RSC Partition\n"));
  EXPECT_EQ(r.Failed(), 0x2);
  EXPECT_EQ(r.Map(33)[0], 34u);
  r.drv.Program();
  EXPECT_EQ(r.drv.Device().Page(0, 13, 2), r.drv.ImagePage(12, 2));
}

TEST(Kq2012Layout, DspRecordsAndTail) {
  std::vector<P> parts = kBase;
  parts.push_back({0xA0000000, 100, 0, 3 * 2048});
  parts.push_back({0xB0000000, 150, 0, 2048});
  parts.push_back({0xA1000000, 200, 0, 2048});
  Rig r(Geo(8));
  r.Settings(Settings(parts));
  // The setting names end with a blank, given as the user writes them.
  r.Settings({"ARMDSP Checksum 0 =0x1111", "ARMDSP Checksum 1 = 0x2222"});
  r.PatternImage(8);
  r.Up(kKq, Bad{{101}, {}, {}, {}});
  EXPECT_EQ(r.Failed(), 0);
  r.drv.Program();
  const Bytes d = r.drv.Device().Page(0, 0, 63);
  const std::vector<u32> dsp0 = {100, 3, 3 * 2048, 0x1111}, comp0 = {151, 0, 1, 2048, 1, 1}, dsp1 = {200, 1, 2048, 0x2222};
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(Le(d, 4 * k), dsp0[k]) << k;
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(Le(d, 100 + 4 * k), comp0[k]) << k;
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(Le(d, 200 + 4 * k), dsp1[k]) << k;
  EXPECT_EQ(Le(d, 408), 280u);
  EXPECT_EQ(Le(d, 416), 0xFFFFFFFFu);  // no RSC partition
  EXPECT_EQ(Bytes(d.begin() + 2044, d.begin() + 2048), (Bytes{0x34, 0x12, 0x55, 0xAA}));
}

struct RefusalCase {
  std::vector<P> extra;
  std::string text;
  u32 version = 0;
};

TEST(Kq2012Layout, LayoutsThatDoNotFitAreRefused) {
  const RefusalCase cases[] = {
      {{{0x23000000, 5, 0, 2048}}, "Parameter out of range: KQ2012 Partition 5 Attribute "},
      {{{0xA0000000, 100, 0, 1}, {0xA1000000, 300, 0, 1}, {0xA2000000, 500, 0, 1}},
       "Parameter out of range: KQ2012 Partition 7 Attribute "},
      {{{0x40000000, 2030, 0, 1}}, "Parameter out of range: RSC Partition 0 StartBlk "},
      {{{0xA0000000, 1990, 0, 1}}, "Parameter out of range: ARM DSP instance 0 StartBlk "},
      // A boot header of no known version: the boot blocks would go without one.
      {{}, "Not valid bootloader header version \n", 3},
  };
  for (const RefusalCase& c : cases) {
    std::vector<P> parts = kBase;
    parts.insert(parts.end(), c.extra.begin(), c.extra.end());
    Rig r(Geo(8));
    r.Settings(Settings(parts, c.version));
    for (int i = 0; i < 3; ++i) r.host.SetValue("ARMDSP Checksum " + std::to_string(i) + " ", 0);
    r.PatternImage(8);
    r.Up(kKq, Bad{});
    EXPECT_EQ(r.Failed(), 0xF) << c.text;
    EXPECT_TRUE(Has(Texts(r, 553), c.text)) << c.text;
    EXPECT_TRUE(Logged(r, c.text)) << c.text;
    r.drv.Program();
    for (int d = 0; d < 4; ++d) EXPECT_TRUE(r.drv.Device().ProgrammedBlocks(d).empty()) << c.text;
  }
}

}  // namespace
