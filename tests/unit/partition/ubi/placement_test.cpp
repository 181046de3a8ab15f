// Placement and page data of the UBI partition schemes on the kit's devices:
// which physical block got which logical block, which pages were programmed
// and what the generated header and boot pages hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Reference.h"
#include "UbiRig.h"
#include "bbm/partition/BBMgr_XR4415E_MICRON_UBI.h"
#include "bbm/partition/Bch8ReversedChunk.h"

using namespace ubitest;
using Bytes = std::vector<u8>;

namespace {

const schemekit::Geometry kG = schemekit::Geometry::MT29C4G48();

Bytes Slice(const Bytes& b, size_t from, size_t n) { return Bytes(b.begin() + from, b.begin() + from + n); }

uint32_t Crc(const Bytes& b) {
  uint32_t crc = 0xFFFFFFFFu;
  for (u8 x : b) {
    crc ^= x;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
  }
  return crc;
}

std::vector<u32> AllPages() {
  std::vector<u32> v;
  for (u32 p = 0; p < kG.pages; ++p) v.push_back(p);
  return v;
}

// ---- the table with a plain partition and a UBI partition after it ----

// Record 0 {0, 10, 0, 20} plain, record 1 {10, 100, 20, 120} UBI: data 1..110,
// spare logical blocks 111..130.
Image TwoPartitionImage(u32 blocks) {
  Image img(kG, blocks);
  img.Table(2, {{0, 10, 0, 20, 0}, {10, 100, 20, 120, 1}});
  for (u32 b = 111; b < 131 && b < blocks; ++b) img.Erase(b);
  return img;
}

class TwoPartitions : public ::testing::TestWithParam<u32> {};

TEST_P(TwoPartitions, PlacementAndSelection) {
  Rig r(Geo(140));
  Image img = TwoPartitionImage(140);
  r.host.SetImage(img.Bytes());
  ASSERT_EQ(r.Up(GetParam(), {{}, {25, 130}, {}, {}}), 0);
  EXPECT_EQ(r.Map(1), (std::vector<u32>{0, 0, 0, 0}));
  EXPECT_EQ(r.Map(10), (std::vector<u32>{9, 9, 9, 9}));
  EXPECT_EQ(r.Map(11), (std::vector<u32>{20, 20, 20, 20}));
  EXPECT_EQ(r.Map(16), (std::vector<u32>{25, 26, 25, 25}));
  EXPECT_EQ(r.Map(110), (std::vector<u32>{119, 120, 119, 119}));
  EXPECT_EQ(r.Map(111), (std::vector<u32>{120, 121, 120, 120}));
  EXPECT_EQ(r.Map(128), (std::vector<u32>{137, 139, 137, 137}));
  // The two bad blocks take the last two spare blocks, on that socket only.
  EXPECT_EQ(r.Map(129), (std::vector<u32>{138, kNo, 138, 138}));
  EXPECT_EQ(r.Map(130), (std::vector<u32>{139, kNo, 139, 139}));
  EXPECT_FALSE(r.host.Selected(0));
  for (u32 b = 1; b < 131; ++b) EXPECT_TRUE(r.host.Selected(b)) << b;
  for (u32 b = 131; b < 140; ++b) EXPECT_FALSE(r.host.Selected(b)) << b;
  EXPECT_EQ(r.host.ActiveDutMask(), 0xF);
  EXPECT_TRUE(r.host.Errors().empty());

  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  // Spare blocks: page 0 only, none where the socket has no block.
  for (int d : {0, 2, 3}) EXPECT_EQ(r.ProgrammedPages(d, 139), std::vector<u32>{0}) << d;
  EXPECT_EQ(r.ProgrammedPages(1, 139), std::vector<u32>{0});  // logical 128
  for (const auto& w : r.drv.Writes()) EXPECT_FALSE(w.dut == 1 && w.logical_blk >= 129) << w.logical_blk;
  // Data blocks as in the image.
  EXPECT_EQ(r.DevicePage(1, 26, 7), Bytes(img.At(16, 7), img.At(16, 7) + kG.RawPageBytes()));
}

INSTANTIATE_TEST_SUITE_P(Schemes, TwoPartitions, ::testing::Values(0x11Au, 0x104u),
                         [](const ::testing::TestParamInfo<u32>& i) { return i.param == 0x11A ? "UBIFSMPF" : "J6XX"; });

// Where each scheme finds the header page of UBI partition 1.
TEST(UbiHeaderPages, CopiedFromTheHeaderBlock) {
  for (u32 id : {0x11Au, 0x104u}) {
    SCOPED_TRACE(id);
    Rig r(Geo(131));
    Image img = TwoPartitionImage(131);
    const size_t at = id == 0x11A ? 2 * kG.RawPageBytes() : 2 * 2112;
    for (size_t i = 0; i < kG.RawPageBytes(); ++i) img.Bytes()[at + i] = static_cast<u8>(i * 3 + id);
    const Bytes hdr = Slice(img.Bytes(), at, kG.RawPageBytes());
    r.host.SetImage(img.Bytes());
    ASSERT_EQ(r.Up(id, {}), 0);
    r.drv.Program();
    EXPECT_EQ(r.DevicePage(0, 120, 0), hdr);
    EXPECT_EQ(r.DevicePage(0, 139, 0), hdr);
    EXPECT_EQ(r.ProgrammedPages(0, 125), std::vector<u32>{0});
    EXPECT_TRUE(r.host.Errors().empty());
  }
}

TEST(J6xxPages, ErasedPagesDecideWhatIsProgrammed) {
  Rig r(Geo(131));
  Image img = TwoPartitionImage(131);
  img.ErasePage(12, 0);                                   // erased data block start
  img.ErasePage(13, 5);                                   // data with an erased page later on
  std::memset(img.At(112, 0) + 100, 0x00, 1);             // a spare block not erased
  const Bytes hdr = Slice(img.Bytes(), 2 * 2112, kG.RawPageBytes());
  r.host.SetImage(img.Bytes());
  ASSERT_EQ(r.Up(0x104, {}), 0);
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  EXPECT_EQ(r.ProgrammedPages(0, 21), std::vector<u32>{0});
  EXPECT_EQ(r.DevicePage(0, 21, 0), hdr);
  EXPECT_EQ(r.ProgrammedPages(0, 22), AllPages());
  EXPECT_EQ(r.DevicePage(0, 22, 5), Bytes(kG.RawPageBytes(), 0xFF));
  EXPECT_EQ(r.DevicePage(0, 22, 6), Bytes(img.At(13, 6), img.At(13, 6) + kG.RawPageBytes()));
  EXPECT_TRUE(r.ProgrammedPages(0, 121).empty());
  EXPECT_EQ(r.ProgrammedPages(0, 122), std::vector<u32>{0});
}

// An image short of the last spare block lends block 0 (0x11A); the others
// take the exact size and refuse a shorter one.
TEST(UbiImageSize, OneBlockShortAndExact) {
  const std::vector<Rec> table = {{0, 10, 1, 19, 0}, {10, 100, 1928, 120, 1}};
  struct Case {
    u32 id, blocks;
    std::vector<std::string> asserts;
  } cases[] = {
      {0x11A, 131, {}}, {0x104, 131, {}}, {0xFA, 131, {}}, {0xFD, 131, {}},
      {0x11A, 130, {}}, {0x104, 130, {"assert failed: dwEnd < m_img_blocks"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.blocks));
    Rig r(Geo(c.blocks));
    Image img(kG, c.blocks);
    img.Table(2, table);
    for (u32 b = 111; b < c.blocks; ++b) img.Erase(b);
    const Bytes hdr = Slice(img.Bytes(), 2 * kG.RawPageBytes(), kG.RawPageBytes());
    r.host.SetImage(img.Bytes());
    ASSERT_EQ(r.Up(c.id, {{}, {}, {1930}, {}}), 0);
    EXPECT_EQ(r.host.ErrorTexts(32), c.asserts);
    EXPECT_TRUE(r.host.ErrorTexts(553).empty());
    if (c.id == 0xFD) continue;  // block 0 is its boot block
    const bool lends = c.id == 0x11A && c.blocks == 130;
    EXPECT_EQ(r.host.Selected(0), lends);
    EXPECT_EQ(r.Map(0), lends ? (std::vector<u32>{2047, 2047, kNo, 2047}) : (std::vector<u32>{kNo, kNo, kNo, kNo}));
    EXPECT_EQ(r.Map(c.blocks - 1)[0], 2047u - (131 - c.blocks));
    r.drv.Program();
    EXPECT_TRUE(r.drv.Device().Violations().empty());
    if (!lends) continue;
    EXPECT_EQ(r.ProgrammedPages(0, 2047), std::vector<u32>{0});
    EXPECT_EQ(r.DevicePage(0, 2047, 0), hdr);
    for (const auto& w : r.drv.Writes()) EXPECT_FALSE(w.dut == 2 && w.logical_blk == 0);
  }
}

// A table whose last partition's data end at the device's last block: the
// partition is mapped and programmed like any other, without an assertion.
TEST(UbiImageSize, DataUpToTheDeviceEnd) {
  schemekit::Geometry g = kG;
  g.blocks = g.img_blocks = 64;
  g.blk_bad_max = 4;
  for (u32 id : {0x11Au, 0x104u, 0xFAu, 0xFDu}) {
    SCOPED_TRACE(id);
    Rig r(g);
    Image img(g, 64);
    img.Table(2, {{0, 12, 1, 12, 0}, {12, 51, 13, 51, 0}});
    r.host.SetImage(img.Bytes());
    ASSERT_EQ(r.Up(id, {{}, {}, {}, {}}), 0);
    EXPECT_TRUE(r.host.ErrorTexts(32).empty());
    EXPECT_TRUE(r.host.ErrorTexts(553).empty());
    EXPECT_EQ(r.Map(63), (std::vector<u32>{63, 63, 63, 63}));
    r.drv.Program();
    EXPECT_EQ(r.DevicePage(1, 63, 5), Bytes(img.At(63, 5), img.At(63, 5) + g.RawPageBytes()));
    EXPECT_EQ(r.host.ActiveDutMask(), 0xF);
  }
}

// ---- the header page built in the words-reversed form ----

TEST(PelloxUbi, PlacementHeaderPageAndSpareCode) {
  Rig r(Geo(30));
  Image img(kG, 30);
  img.Table(2, {{0, 10, 100, 20, 1}, {10, 5, 200, 5, 0}});
  const Bytes seq = {0x01, 0x02, 0x03, 0x04};
  std::memcpy(img.At(1, 0) + 24, seq.data(), 4);
  img.ErasePage(3, 0);
  for (u32 b = 16; b < 26; ++b) img.Erase(b);
  r.host.SetImage(img.Bytes());
  // DUT 2 (socket 2) has 11 bad blocks in 100..119, one more than the spare.
  std::vector<u32> eleven;
  for (u32 b = 100; b <= 110; ++b) eleven.push_back(b);
  ASSERT_EQ(r.Up(0xFA, {{}, {}, eleven, {}}), 0);
  EXPECT_EQ(r.host.ActiveDutMask(), 0xB);
  EXPECT_TRUE(r.host.EventLogContains("Not enough blocks in partition 0 on SKT 2 \n"));
  EXPECT_EQ(r.Map(1)[0], 100u);
  EXPECT_EQ(r.Map(10)[0], 109u);
  EXPECT_EQ(r.Map(11)[0], 200u);
  EXPECT_EQ(r.Map(15)[0], 204u);
  EXPECT_EQ(r.Map(16)[0], 110u);
  EXPECT_EQ(r.Map(25)[0], 119u);
  EXPECT_TRUE(r.host.Selected(25));
  for (u32 b = 26; b < 30; ++b) EXPECT_FALSE(r.host.Selected(b)) << b;
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  EXPECT_EQ(r.ProgrammedPages(0, 102), std::vector<u32>{0});  // erased data block
  EXPECT_EQ(r.ProgrammedPages(0, 103), AllPages());
  EXPECT_EQ(r.ProgrammedPages(0, 115), std::vector<u32>{0});  // spare block

  const Bytes page = r.DevicePage(0, 115, 0);
  EXPECT_EQ(page, r.DevicePage(0, 102, 0));
  EXPECT_EQ(Slice(page, 0, 8), ref::Hex("23 49 42 55 00 00 00 01"));
  EXPECT_EQ(Slice(page, 8, 8), Bytes(8, 0));
  // VID header and data at one and two main pages.
  EXPECT_EQ(Slice(page, 16, 12), ref::Hex("00 10 00 00 00 20 00 00 01 02 03 04"));
  EXPECT_EQ(Slice(page, 28, 32), Bytes(32, 0));
  Bytes be = Slice(page, 0, 60);
  for (size_t i = 0; i < 60; i += 4) std::reverse(be.begin() + i, be.begin() + i + 4);
  const uint32_t crc = Crc(be);
  EXPECT_EQ(Slice(page, 60, 4), Bytes({u8(crc), u8(crc >> 8), u8(crc >> 16), u8(crc >> 24)}));
  EXPECT_EQ(Slice(page, 64, kG.main_bytes - 64), Bytes(kG.main_bytes - 64, 0xFF));
  // Spare: the sector codes, checked by plain division; everything else erased.
  const ref::Field gf(14, 0x5803);
  const ref::Bits g = ref::BchGenerator(gf, 4);
  for (u32 i = 0; i < 8; ++i) {
    Bytes msg = Slice(page, 512 * i, 512);
    msg.resize(521, 0xFF);
    const ref::Bits rem = ref::Remainder(ref::BytesMsbFirst(msg.data(), msg.size()), g);
    Bytes code(7, 0);
    for (int k = 0; k < 56; ++k)
      if (rem[55 - k]) code[k / 8] |= static_cast<u8>(0x80 >> (k % 8));
    const size_t s = kG.main_bytes + 16 * i;
    EXPECT_EQ(Slice(page, s, 9), Bytes(9, 0xFF)) << i;
    EXPECT_EQ(Slice(page, s + 9, 7), code) << i;
  }
  EXPECT_EQ(Slice(page, kG.main_bytes + 128, 96), Bytes(96, 0xFF));
}

// ---- boot record and the header page built in the big-endian form ----

const std::vector<Rec> kXrTable = {{0, 4, 1, 7, 0}, {4, 20, 8, 30, 1}, {24, 10, 256, 20, 0}};

Image XrImage(const schemekit::Geometry& g, u32 blocks) {
  Image img(g, blocks);
  img.Table(3, kXrTable);
  std::memcpy(img.At(5, 0) + 24, ref::Hex("12 34 56 78").data(), 4);
  img.ErasePage(6, 0);
  for (u32 b = 35; b < blocks; ++b) img.Erase(b);
  return img;
}

TEST(Xr4415e, BootRecordsPerSocket) {
  Rig r(Geo(50));
  r.host.SetImage(XrImage(kG, 50).Bytes());
  ASSERT_EQ(r.Up(0xFD, {{3, 9}, {}, {}, {}}), 0);
  EXPECT_EQ(r.Map(0), (std::vector<u32>{0, 0, 0, 0}));
  EXPECT_TRUE(r.host.Selected(0));
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  const Bytes head = ref::Hex("53 34 35 33 1F 0B 0E 0E 0F 0E 00 00 33 00 00 00 05 03 03 01 40 40 01 01");
  const struct {
    int dut;
    const char* pointers;
  } cases[] = {{0, "40 02 00 00 80 40 00 00"}, {1, "00 02 00 00 00 40 00 00"}};
  for (const auto& c : cases) {
    const Bytes page = r.DevicePage(c.dut, 0, 0);
    EXPECT_EQ(Slice(page, 0, 24), head);
    EXPECT_EQ(Slice(page, 24, 8), ref::Hex(c.pointers)) << c.dut;
    EXPECT_EQ(Slice(page, 32, 16), Bytes(16, 0xFF));
    EXPECT_EQ(Slice(page, 48, 4), ref::Hex("00 04 00 00"));
    EXPECT_EQ(Slice(page, 52, kG.main_bytes - 52), Bytes(kG.main_bytes - 52, 0xFF));
    for (u32 k = 0; k < 8; ++k) {
      Bytes code(13);
      bch8rc::ChunkCode(page.data() + 512 * k, 512, code.data());
      EXPECT_EQ(Slice(page, kG.main_bytes + 12 + 13 * k, 13), code) << k;
    }
    EXPECT_EQ(r.ProgrammedPages(c.dut, 0), std::vector<u32>{0});  // page 1 and up never
  }
}

TEST(Xr4415e, PartitionsHeaderPageAndSelection) {
  Rig r(Geo(50));
  Image img = XrImage(kG, 50);
  r.host.SetImage(img.Bytes());
  ASSERT_EQ(r.Up(0xFD, {{3, 9}, {}, {}, {}}), 0);
  // Logical block 1 holds the plain first partition's data: programmed.
  EXPECT_TRUE(r.host.Selected(1));
  EXPECT_EQ(r.Map(1), (std::vector<u32>{1, 1, 1, 1}));
  EXPECT_EQ(r.Map(4), (std::vector<u32>{5, 4, 4, 4}));
  EXPECT_EQ(r.Map(5), (std::vector<u32>{8, 8, 8, 8}));
  EXPECT_EQ(r.Map(6), (std::vector<u32>{10, 9, 9, 9}));
  EXPECT_EQ(r.Map(25), (std::vector<u32>{256, 256, 256, 256}));
  EXPECT_EQ(r.Map(35), (std::vector<u32>{29, 28, 28, 28}));
  for (u32 b = 45; b < 50; ++b) EXPECT_FALSE(r.host.Selected(b)) << b;
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  EXPECT_EQ(r.ProgrammedPages(1, 1), AllPages());
  EXPECT_EQ(r.DevicePage(1, 1, 3), Bytes(img.At(1, 3), img.At(1, 3) + kG.RawPageBytes()));
  const Bytes page = r.DevicePage(1, 9, 0);  // logical 6, erased page 0
  EXPECT_EQ(r.ProgrammedPages(1, 9), std::vector<u32>{0});
  EXPECT_EQ(page, r.DevicePage(1, 28, 0));
  EXPECT_EQ(Slice(page, 0, 28),
            ref::Hex("55 42 49 23 01 00 00 00 00 00 00 00 00 00 00 00 00 00 10 00 00 00 20 00 12 34 56 78"));
  const uint32_t crc = Crc(Slice(page, 0, 60));
  EXPECT_EQ(Slice(page, 60, 4), Bytes({u8(crc >> 24), u8(crc >> 16), u8(crc >> 8), u8(crc)}));
  Bytes want = page;
  std::memset(want.data() + kG.main_bytes, 0xFF, kG.spare_bytes);
  chunk_layout::FillPage(BBMgr_XR4415E_MICRON_UBI::kChunks, want.data(), kG.main_bytes, kG.spare_bytes);
  EXPECT_EQ(page, want);
}

TEST(Xr4415e, SequenceOffsetOnSmallPages) {
  const schemekit::Geometry g = Geo(50, schemekit::Geometry::SmallPage());
  Rig r(g);
  Image img = XrImage(g, 50);
  // The first data block of the UBI partition, page 0 byte 24, at 5 x 135168 + 24.
  std::memcpy(img.Bytes().data() + 5 * 135168 + 24, ref::Hex("A1 B2 C3 D4").data(), 4);
  r.host.SetImage(img.Bytes());
  ASSERT_EQ(r.Up(0xFD, {}), 0);
  r.drv.Program();
  const Bytes page = r.DevicePage(0, 9, 0);
  EXPECT_EQ(Slice(page, 16, 12), ref::Hex("00 00 08 00 00 00 10 00 A1 B2 C3 D4"));
}

// Block 0 is the boot block: a partition may not start there.
TEST(Xr4415e, PartitionOnTheBootBlockIsRefused) {
  Rig r(Geo(50));
  Image img(kG, 50);
  img.Table(2, {{0, 4, 0, 8, 0}, {4, 20, 8, 30, 1}});
  r.host.SetImage(img.Bytes());
  EXPECT_EQ(r.Up(0xFD, {}), 1);
  EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{"Image Error: Partition 0 starts in the boot block."});
  r.drv.Program();
  EXPECT_TRUE(r.drv.Writes().empty());
}

// Each chunk's code sits at 12 + 13 k and depends on that chunk alone.
TEST(Xr4415e, ChunkCodesAreIndependent) {
  const auto& layout = BBMgr_XR4415E_MICRON_UBI::kChunks;
  Bytes page = ref::RandomBytes(kG.RawPageBytes(), 77);
  std::memset(page.data() + kG.main_bytes, 0xFF, kG.spare_bytes);
  Bytes other = page;
  other[3 * 512 + 100] ^= 0x10;
  chunk_layout::FillPage(layout, page.data(), kG.main_bytes, kG.spare_bytes);
  chunk_layout::FillPage(layout, other.data(), kG.main_bytes, kG.spare_bytes);
  for (u32 k = 0; k < 8; ++k) {
    Bytes code(13);
    bch8rc::ChunkCode(page.data() + 512 * k, 512, code.data());
    const size_t at = kG.main_bytes + 12 + 13 * k;
    EXPECT_EQ(Slice(page, at, 13), code) << k;
    EXPECT_EQ(Slice(page, at, 13) == Slice(other, at, 13), k != 3) << k;
  }
  EXPECT_EQ(Slice(page, kG.main_bytes, 12), Bytes(12, 0xFF));
  EXPECT_EQ(Slice(page, kG.main_bytes + 116, kG.spare_bytes - 116), Bytes(kG.spare_bytes - 116, 0xFF));
  // An all-zero chunk has an all-zero code.
  Bytes zero(kG.RawPageBytes(), 0);
  std::memset(zero.data() + kG.main_bytes, 0xFF, kG.spare_bytes);
  chunk_layout::FillPage(layout, zero.data(), kG.main_bytes, kG.spare_bytes);
  EXPECT_EQ(Slice(zero, kG.main_bytes + 12, 104), Bytes(104, 0));
}

TEST(UbiSchemes, NoHostMemoryIsReportedAndNothingRunsOnIt) {
  for (u32 id : {0x11Au, 0x104u, 0xFAu, 0xFDu}) {
    SCOPED_TRACE(id);
    Rig r(Geo(50));
    r.host.SetImage(XrImage(kG, 50).Bytes());
    r.host.FailAllocationAfter(0);
    ASSERT_NE(r.drv.Construct(id), nullptr);
    r.drv.Initialize();
    EXPECT_FALSE(r.host.ErrorTexts(553).empty());
    for (const auto& t : r.host.ErrorTexts(553)) EXPECT_EQ(t, "No Enough memory allocated");
    EXPECT_EQ(r.drv.PowerUp(), 1);  // no socket left
    EXPECT_EQ(r.host.ActiveDutMask(), 0);
    r.drv.Program();
    EXPECT_TRUE(r.drv.Writes().empty());
    r.drv.Destroy();
    EXPECT_EQ(r.host.LiveAllocations(), 0u);
  }
}

// The block maps given, the header or blank pages refused: the UBI
// partitions' header pages cannot be programmed, so no socket passes without
// them; nothing is programmed.
TEST(UbiSchemes, WithoutHeaderPagesEverySocketFails) {
  for (u32 id : {0x11Au, 0x104u, 0xFAu, 0xFDu}) {
    for (long given : {4L, 5L}) {
      SCOPED_TRACE(std::to_string(id) + " after " + std::to_string(given));
      Rig r(Geo(50));
      r.host.SetImage(XrImage(kG, 50).Bytes());
      ASSERT_NE(r.drv.Construct(id), nullptr);
      r.host.FailAllocationAfter(given);
      r.drv.Initialize();
      r.host.FailAllocationAfter(-1);
      EXPECT_FALSE(r.host.ErrorTexts(553).empty());
      EXPECT_NE(r.drv.PowerUp(), 0);
      EXPECT_EQ(r.host.ActiveDutMask(), 0);
      EXPECT_TRUE(r.host.EventLogContains("No Enough memory allocated"));
      r.drv.Program();
      EXPECT_TRUE(r.drv.Writes().empty());
    }
  }
}

}  // namespace
