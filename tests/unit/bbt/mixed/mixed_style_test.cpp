// The mixed-style scheme on the kit: style decoding, selection and the map
// block, translation per style, map pages as they land, their read-back, the
// partition limit and the blank-check answer per object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rig.h"
#include "bbm/bbt/BBMgr_MixedStyleMPF.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;
using AlgorithmTypes::PROGRAM_SECTOR_OP;

namespace {

constexpr u32 kMixed = 0x9C;
constexpr u32 kRaw = 4096 + 224;

// Only the number of image blocks varies. It decides whether the image reaches the map blocks at
// the top of a partition.
schemekit::Geometry Geo(u32 img) { return {2048, 64, 4096, 224, 8, img, 40}; }
BBMgr_MixedStyleMPF* Mixed(Rig& r) { return static_cast<BBMgr_MixedStyleMPF*>(r.drv.Scheme()); }

// Setting names count partitions from 1, while the scheme's arrays and its log count from 0, so
// partition 1 is checked at index 0. The extra text gets the same prefix: "Style=1" becomes "QMP
// Partition 1 Style=1".
std::vector<std::string> Part(int n, u32 start, u32 end, u32 length, const std::string& extra = "") {
  const std::string p = "QMP Partition " + std::to_string(n) + " ";
  std::vector<std::string> s = {p + "Start=" + std::to_string(start), p + "End=" + std::to_string(end),
                                p + "Length=" + std::to_string(length)};
  if (!extra.empty()) s.push_back(p + extra);
  return s;
}

// All cases use blocks 0..99 with 90 data blocks. One Attribute word sets style, limit and padding
// together, and all ones counts as not given. Without a limit the default follows the style: 10
// for style 1, 99 for style 0, 98 for style 3. Explicit Style and maxBB settings win over the
// Attribute, and the padding flag is then false too.
TEST(MixedStyleDecoding, AttributeStyleAndMaxBB) {
  struct Case {
    std::vector<std::string> extra;
    u32 style, maxbb;
    bool no_padding;
  } cases[] = {
      {{"QMP Partition 1 Attribute=0x00050082"}, 2, 5, true},
      {{"QMP Partition 1 Attribute=0xFFFFFFFF"}, 1, 99 - 0 - 90 + 1, false},
      {{"QMP Partition 1 Style=0"}, 0, 99, false},
      {{"QMP Partition 1 Style=3"}, 3, 98, false},
      {{"QMP Partition 1 Attribute=0x00050082", "QMP Partition 1 Style=3", "QMP Partition 1 maxBB=7"}, 3, 7, false},
  };
  for (const Case& c : cases) {
    Rig r(Geo(100));
    r.Settings(Part(1, 0, 99, 90));
    r.Settings(c.extra);
    ASSERT_NE(r.Up(kMixed, Bad{}), nullptr);
    EXPECT_EQ(Mixed(r)->m_dwPartitionStyle[0], c.style) << c.extra[0];
    EXPECT_EQ(Mixed(r)->m_dwPartitionMaxBB[0], c.maxbb) << c.extra[0];
    EXPECT_EQ(Mixed(r)->m_bNoPadding[0], c.no_padding) << c.extra[0];
  }
}

// Two partitions side by side: 0..99 in style 1 with 90 data blocks and 10 spare, and 100..199 in
// style 3, filled to the last block. The image covers all 200 blocks, the map block included.
struct Board {
  Rig r{Geo(200)};
  explicit Board(const Bad& bad, std::vector<std::string> more = {}) {
    r.Settings(Part(1, 0, 99, 90, "Style=1"));
    r.Settings(Part(2, 100, 199, 100, "Style=3"));
    r.Settings(more);
    r.Settings({"bad block detection=2"});
    r.PatternImage(200);
    r.Up(kMixed, bad);
  }
};

TEST(MixedStyleLayout, SelectionMapBlockAndTranslation) {
  Board b(Bad{{5}, {150}, {}, {}});
  Rig& r = b.r;
  // The spare blocks of the style 1 partition, from 0 + 90 up to its end, are not handed out for
  // programming.
  for (u32 k = 90; k < 100; ++k) EXPECT_FALSE(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, k)) << k;
  EXPECT_TRUE(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, 199));
  // The last block of the style 3 partition.
  EXPECT_EQ(Mixed(r)->m_dwBBMapBlock, 199u);
  // Style 1 skips: the data moves up past the bad block on that socket. Style 3 keeps each number,
  // so the data for a bad block is dropped there instead of moved.
  EXPECT_EQ(r.Map(5), (std::vector<u32>{6, 5, 5, 5}));
  EXPECT_EQ(r.Map(150), (std::vector<u32>{150, 150, 150, 150}));
  // The style-3 block bad on DUT 1 gets no page there.
  EXPECT_TRUE(r.Handed(150, 3, 1).empty());
  EXPECT_FALSE(r.Handed(150, 3, 0).empty());
  // A block in no partition has no place.
  EXPECT_EQ(r.Map(95), (std::vector<u32>(4, 0xFFFFFFFFu)));
  EXPECT_TRUE(r.Handed(95, 3, 0).empty());
}

// Style 2 counts its data from the end of the partition: 10 blocks of 100..199 are 190..199. With
// 199 bad on DUT 0, all ten move down by one there, 199 to 198 and 190 to 189.
TEST(MixedStyleLayout, StyleTwoLastBlockBadGoesDown) {
  Rig r(Geo(200));
  r.Settings(Part(1, 100, 199, 10, "Style=2"));
  ASSERT_NE(r.Up(kMixed, Bad{{199}, {}, {}, {}}), nullptr);
  EXPECT_EQ(r.Map(199), (std::vector<u32>{198, 199, 199, 199}));
  EXPECT_EQ(r.Map(190), (std::vector<u32>{189, 190, 190, 190}));
}

TEST(MixedStyleMapPage, BytesOfTheMapPage) {
  Rig r(Geo(2048));
  r.Settings(Part(1, 2040, 2047, 8, "Style=3"));
  r.PatternImage(2048);
  ASSERT_NE(r.Up(kMixed, Bad{{2, 2041}, {}, {}, {}}), nullptr);
  // Both blocks carry the map in page 0 and differ in their signature, which is reversed in the
  // lower one.
  const Bytes last = r.Handed(2047, 0, 0), other = r.Handed(2046, 0, 0);
  const Bytes img = r.drv.ImagePage(2047, 0);
  ASSERT_EQ(last.size(), kRaw);
  EXPECT_EQ(std::string(last.begin() + 514, last.begin() + 518), "Bbt0");
  EXPECT_EQ(std::string(other.begin() + 514, other.begin() + 518), "1tbB");
  EXPECT_EQ(last[0], 0xCF);        // block 2: pair 2 cleared
  // Two bits per block, four blocks per byte, lowest pair first, 11 for good. 2041 = 4 * 510 + 1
  // gives byte 510, bits 2 and 3, so 0xF3. The 2048 blocks fill exactly the first 512 bytes, and
  // the signature at 514 comes after them.
  EXPECT_EQ(last[2041 / 4], 0xF3); // block 2041: pair 1
  EXPECT_EQ(last[1040], 0x01);
  for (u32 k = 528; k < 528 + 512; ++k) ASSERT_EQ(last[k], 0xFF) << k;
  // The map page replaces the image only up to 8 * 528 = 4224; the tail and the block's other
  // pages are still the image's.
  EXPECT_EQ(Bytes(last.begin() + 4224, last.end()), Bytes(img.begin() + 4224, img.end()));
  EXPECT_EQ(r.Handed(2047, 1, 0), r.drv.ImagePage(2047, 1));
}

TEST(MixedStyleReadBack, RoundTripAndACorruptedCode) {
  Rig r(Geo(2048));
  r.Settings(Part(1, 2040, 2047, 8, "Style=3"));
  r.Settings({"bad block detection=2"});
  r.PatternImage(2048);
  ASSERT_NE(r.Up(kMixed, Bad{{2, 600}, {}, {}, {}}), nullptr);
  r.drv.Program();
  // With the mark gone, only the stored map can still report block 600.
  r.drv.Device().SetBad(0, 600, false);
  r.drv.PowerUp();
  ASSERT_EQ(r.drv.BadMap().size(), 2048u);
  EXPECT_EQ(r.drv.BadMap()[600], 0x01);
  EXPECT_EQ(r.drv.BadMap()[2], 0x01);

  // Pairs 01 and 10 count as bad too: build such a sector by hand.
  BBMgr_MixedStyleMPF* m = Mixed(r);
  Bytes page = r.drv.Device().Page(1, 2040, 0);
  // 0xF6 is 11 11 01 10, read from the low end: blocks 42 and 43 stay good.
  page[10] = 0xF6;  // blocks 40 (10) and 41 (01)
  // The code at byte 518 covers the first 512 bytes and has to be recomputed after the edit, or
  // the page would be refused before its pairs count.
  Compute512_ReedSolomon(page.data(), page.data() + 518);
  // Written to all eight blocks of the partition, so that whichever copy the read-back takes is
  // the edited one.
  for (u32 b = 2040; b < 2048; ++b) {
    r.drv.Device().Erase(1, b);
    r.drv.Device().Program(1, b, 0, page.data(), kRaw);
  }
  r.drv.PowerUp();
  EXPECT_EQ(r.drv.BadMap()[40], 0x02);
  EXPECT_EQ(r.drv.BadMap()[41], 0x02);

  // Byte 520 is part of the code, so the flags are intact and the page is refused for its code
  // alone.
  page[520] ^= 0x01;
  for (u32 b = 2040; b < 2048; ++b) {
    r.drv.Device().Erase(1, b);
    r.drv.Device().Program(1, b, 0, page.data(), kRaw);
  }
  m->BB_InitialHandleBBMark();
  Bytes info(2048);
  EXPECT_FALSE(m->BB_GetBadBlockInfo(info.data()));
}

TEST(MixedStyleLimits, TooManyBadBlocksInAPartition) {
  Rig r(Geo(200));
  r.Settings(Part(1, 0, 99, 90, "maxBB=1"));
  int notify = 0;
  ASSERT_NE(r.Up(kMixed, Bad{{}, {}, {3, 4}, {}}, &notify), nullptr);
  // Exceeding the limit fails just the socket concerned; power-up itself still reports 0, unlike
  // the refusals below.
  EXPECT_EQ(notify, 0);
  EXPECT_EQ(r.Failed(), 0x4);
  bool logged = false;
  for (const auto& l : r.host.EventLog())
    logged |= l == "There are too many bad blocks(2) in partition#0 on DUT2, only #1 BB allowed\n";
  EXPECT_TRUE(logged);
}

TEST(MixedStyleBlankCheck, AnswerPerObject) {
  for (const char* style : {"Style=1", "Style=3", "Style=2", "Style=0"}) {
    Rig r(Geo(100));
    r.Settings(Part(1, 0, 99, 90, style));
    ASSERT_NE(r.Up(kMixed, Bad{}), nullptr);
    // There are no bad blocks in any case, so the answer depends on the style alone: yes for 0 and
    // 3, no for 1 and 2.
    const int want = std::string(style) == "Style=3" || std::string(style) == "Style=0";
    EXPECT_EQ(r.drv.Scheme()->BBMDisturbBlankCheck(), want) << style;
  }
}

}  // namespace

namespace {

// A layout or buffer the scheme cannot do without fails every socket at
// power-up, before anything is programmed.
TEST(MixedStyleRefusals, FailEverySocketBeforeProgramming) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    bool no_memory;
    const char* reason;
  } cases[] = {
      {"end past the device", Part(1, 0, 2048, 90, "Style=1"), false, "Partition End Address exceeds device size."},
      {"no buffers", Part(1, 0, 99, 90, "Style=2"), true, "Malloc is not successful."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(Geo(100));
    r.Settings(c.settings);
    r.PatternImage(100);
    const int notify = r.UpStarved(kMixed, c.no_memory);
    // Checked separately since -1 would pass the non-zero check too.
    ASSERT_NE(notify, -1);
    EXPECT_NE(notify, 0);
    r.drv.Program();
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_TRUE(r.host.EventLogContains(c.reason));
    for (int d = 0; d < 4; ++d) EXPECT_EQ(r.drv.Device().ProgrammedBlocks(d), std::vector<u32>{}) << d;
  }
}

// Block 0's page read from the map block's place in the image comes back
// short: no socket passes without it.
TEST(MixedStyleRefusals, AShortImageReadOfTheExchangedPageFailsEverySocket) {
  Board b(Bad{});
  Rig& r = b.r;
  ASSERT_EQ(r.Failed(), 0);
  // Set after power-up, which needs full image reads to succeed. Programming block 0 alone is then
  // enough to fail all four sockets.
  r.host.LimitImageReads(16);
  r.host.SetCurrentOp(AlgorithmTypes::DEV_OP_PROGRAM);
  r.drv.Program(0, 1);
  EXPECT_EQ(r.Failed(), 0xF);
}

}  // namespace
