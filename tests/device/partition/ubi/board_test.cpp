// UBI partition schemes on the simulated programmer: the partitions of the
// image's table placed around each socket's bad blocks, header pages in
// page 0 of spare and erased blocks only, on the standard and sequencer paths.
#include <algorithm>
#include <cstring>

#include "OpsFixture.h"

namespace opstest {
namespace {

using AlgorithmTypes::ALG_OK;
using Bytes = std::vector<u8>;

struct Rec {
  u32 lstart, lsize, pstart, psize;
  u8 ubi;
};

void Table(Bytes& img, const std::vector<Rec>& recs) {
  auto put = [&](size_t at, u32 v) {
    for (int k = 0; k < 4; ++k) img[at + k] = static_cast<u8>(v >> (8 * k));
  };
  put(4, static_cast<u32>(recs.size()));
  for (size_t i = 0; i < 15; ++i) {
    const Rec r = i < recs.size() ? recs[i] : Rec{0, 0, 0, 0, 0};
    put(512 + 16 * i, r.lstart);
    put(516 + 16 * i, r.lsize);
    put(520 + 16 * i, r.pstart);
    put(524 + 16 * i, r.psize);
    img[752 + i] = r.ubi;
  }
}

void EraseBlock(Bytes& img, u32 blk) { std::memset(img.data() + static_cast<size_t>(blk) * kBlockBytes, 0xFF, kBlockBytes); }
void ErasePage(Bytes& img, u32 blk, u32 page) {
  std::memset(img.data() + static_cast<size_t>(blk) * kBlockBytes + page * kRaw, 0xFF, kRaw);
}
Bytes ImagePage(const Bytes& img, u32 blk, u32 page) {
  const size_t at = static_cast<size_t>(blk) * kBlockBytes + page * kRaw;
  return Bytes(img.begin() + at, img.begin() + at + kRaw);
}

class UbiOnBoard : public OpsTest, public ::testing::WithParamInterface<Path> {
 protected:
  void Job(u32 scheme, const Bytes& img, const std::vector<u32> (&bad)[4], u32 blocks) {
    simhw::BoardConfig cfg = BoardFor(GetParam());
    for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = bad[d];
    Start(GetParam(), scheme, img, cfg);
    ASSERT_EQ(Host().ActiveDutMask(), 0xF);
    EXPECT_EQ(ProgramAll(0, blocks, 4), ALG_OK);
    EXPECT_EQ(VerifyAll(0, blocks, 4), ALG_OK);
    EXPECT_EQ(Breaches(), 0u);
    EXPECT_TRUE(Host().Errors().empty());
  }
  // Pages of a DUT's block that were programmed.
  std::vector<u32> Programmed(int d, u32 blk) {
    std::vector<u32> v;
    for (u32 p = 0; p < kPages; ++p)
      if (Dut(d).ProgramCount(blk, p)) v.push_back(p);
    return v;
  }
  static std::vector<u32> All() {
    std::vector<u32> v(kPages);
    for (u32 p = 0; p < kPages; ++p) v[p] = p;
    return v;
  }
};

// A plain partition on 0..19 with image blocks 1..10 and a UBI partition on
// 20..139 with image blocks 11..110; logical 111..130 stand for its spare blocks.
TEST_P(UbiOnBoard, J6xxTwoPartitions) {
  Bytes img = MakeImage(131, 41);
  Table(img, {{0, 10, 0, 20, 0}, {10, 100, 20, 120, 1}});
  for (u32 b = 111; b < 131; ++b) EraseBlock(img, b);
  ErasePage(img, 12, 0);
  const Bytes hdr(img.begin() + 2 * 2112, img.begin() + 2 * 2112 + kRaw);
  Job(0x104, img, {{}, {25, 130}, {}, {}}, 131);
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    EXPECT_TRUE(Programmed(d, 10).empty());  // reserve of the plain partition
    EXPECT_EQ(Programmed(d, 9), All());
    EXPECT_EQ(DevPage(d, 9, 5), ImagePage(img, 10, 5));
    // Logical 12: erased page 0 in the image, so the header page and nothing else.
    EXPECT_EQ(Programmed(d, 21), std::vector<u32>{0});
    EXPECT_EQ(DevPage(d, 21, 0), hdr);
  }
  // Socket 3 (DUT 1) skips block 25: logical 16 lands on 26, the last data on 120.
  EXPECT_EQ(DevPage(1, 26, 7), ImagePage(img, 16, 7));
  EXPECT_EQ(DevPage(0, 26, 7), ImagePage(img, 17, 7));
  EXPECT_EQ(Programmed(1, 120), All());
  // Spare blocks: page 0 only; DUT 1 runs out of them at 139.
  for (int d : {0, 2, 3}) {
    EXPECT_EQ(Programmed(d, 120), std::vector<u32>{0}) << d;
    EXPECT_EQ(Programmed(d, 139), std::vector<u32>{0}) << d;
    EXPECT_EQ(DevPage(d, 139, 0), hdr) << d;
  }
  EXPECT_EQ(Programmed(1, 139), std::vector<u32>{0});
  EXPECT_TRUE(Programmed(1, 140).empty());
  EXPECT_TRUE(Programmed(1, 141).empty());
  EXPECT_TRUE(Programmed(0, 140).empty());
}

// A UBI partition on 100..119 with image blocks 1..10 and a plain one on
// 200..204 with 11..15; logical 16..25 are the spare blocks, built here.
TEST_P(UbiOnBoard, PelloxHeaderPages) {
  Bytes img = MakeImage(26, 43);
  Table(img, {{0, 10, 100, 20, 1}, {10, 5, 200, 5, 0}});
  const Bytes seq = ImagePage(img, 1, 0);
  ErasePage(img, 3, 0);
  for (u32 b = 16; b < 26; ++b) EraseBlock(img, b);
  Job(0xFA, img, {{}, {}, {105}, {}}, 26);
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(Programmed(d, 100), All());
    EXPECT_EQ(DevPage(d, 100, 0), ImagePage(img, 1, 0));
    EXPECT_EQ(Programmed(d, 102), std::vector<u32>{0});
    EXPECT_EQ(DevPage(d, 200, 3), ImagePage(img, 11, 3));
    const Bytes h = DevPage(d, 102, 0);
    EXPECT_EQ(Bytes(h.begin(), h.begin() + 8), Bytes({0x23, 0x49, 0x42, 0x55, 0, 0, 0, 1}));
    EXPECT_EQ(Bytes(h.begin() + 16, h.begin() + 24), Bytes({0x00, 0x10, 0, 0, 0x00, 0x20, 0, 0}));
    EXPECT_EQ(Bytes(h.begin() + 24, h.begin() + 28), Bytes(seq.begin() + 24, seq.begin() + 28));
    // The spare blocks after the ten data blocks, page 0 each.
    const u32 last = d == 2 ? 120 : 119;
    EXPECT_EQ(Programmed(d, last), d == 2 ? std::vector<u32>{} : std::vector<u32>{0});
    EXPECT_EQ(Programmed(d, 110 + (d == 2)), std::vector<u32>{0});
    EXPECT_EQ(DevPage(d, 110 + (d == 2), 0), h);
    EXPECT_TRUE(Programmed(d, 120).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, UbiOnBoard, ::testing::Values(Path::Std, Path::Seq),
                         [](const ::testing::TestParamInfo<Path>& i) { return std::string(PathName(i.param)); });

}  // namespace
}  // namespace opstest
