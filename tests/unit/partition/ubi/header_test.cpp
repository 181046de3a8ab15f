// The image's partition table: every malformed table is refused with 553 and
// maps nothing, within a bounded number of host calls; good tables give their
// partitions.
#include <gtest/gtest.h>

#include "UbiRig.h"

using namespace ubitest;

namespace {

// Feeds one partition table at a time to four partition schemes and expects the same verdict from
// each. A case pairs the table to write with its outcome. The test builds an image from the case,
// brings a fresh scheme up on it and bounds the host calls that took. It then follows one of two
// paths: a refusal text with no block mapped or selected, or partitions and block totals that
// match the case.
struct HeaderCase {
  const char* name;
  // Written to the table as its count whatever the size of recs: count_16 claims 16 records and
  // supplies one.
  u32 n;
  std::vector<Rec> recs;
  bool bus16;
  long read_limit;  // -1: whole reads
  // Accepted: the partitions in use and the first block after the data.
  u32 parts;
  // Image block 0 holds the table and data start at block 1, so LSize 10 and 100 give 1 + 10 + 100
  // = 111.
  u32 data_end;
  // Adds PSize - LSize spare blocks for UBI partitions only: 111 + (120 - 100) = 131, while the
  // plain partition's 19 - 10 add nothing.
  u32 total;
  const char* refusal;  // null: accepted
};

class UbiHeader : public ::testing::TestWithParam<HeaderCase> {};

constexpr u32 kImageBlocks = 160;

TEST_P(UbiHeader, AcceptedOrRefused) {
  const HeaderCase& c = GetParam();
  schemekit::Geometry g = Geo(kImageBlocks);
  if (c.bus16) g.bus_bits = 16;
  for (u32 id : {0x104u, 0x11Au, 0xFAu, 0xFDu}) {
    SCOPED_TRACE(id);
    Rig r(g);
    Image img(g, kImageBlocks, false);
    img.Table(c.n, c.recs, c.bus16);
    r.host.SetImage(img.Bytes());
    r.host.LimitImageReads(c.read_limit);
    ASSERT_NE(r.drv.Construct(id), nullptr);
    r.drv.Initialize();
    // A table never drives a loop beyond the image: a few reads, and at most
    // one selection call per image block and pass.
    EXPECT_LE(r.host.image_reads, 3u + 15u);
    EXPECT_LE(r.host.select_calls, 3u * kImageBlocks + 8u);
    // The cap covers construction and initialization only, so a short_image_read refusal has to be
    // remembered until PowerUp.
    r.host.LimitImageReads(-1);
    // A refused table fails every socket: there is nothing to place.
    EXPECT_EQ(r.drv.PowerUp(), c.refusal ? 1 : 0);
    EXPECT_EQ(r.host.ActiveDutMask(), c.refusal ? 0 : 0xF);
    UbiPartitionScheme& s = r.Ubi();
    EXPECT_TRUE(r.host.ErrorTexts(32).empty());
    if (c.refusal) {
      // Comparing the whole list also catches a refusal that is reported twice.
      EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{c.refusal});
      EXPECT_TRUE(r.host.EventLogContains(c.refusal));
      EXPECT_EQ(s.m_header.Count(), 0u);
      for (u32 b = 0; b < kImageBlocks; ++b) {
        EXPECT_EQ(r.Map(b), (std::vector<u32>{kNo, kNo, kNo, kNo})) << b;
        EXPECT_FALSE(r.host.Selected(b)) << b;
      }
      continue;
    }
    EXPECT_TRUE(r.host.ErrorTexts(553).empty());
    // Must hold before the loop indexes recs. A mismatch leaves the whole test, so the remaining
    // ids are not run.
    ASSERT_EQ(s.m_header.Count(), c.parts);
    for (u32 p = 0; p < c.parts; ++p) {
      EXPECT_EQ(s.m_header.Part(p).LStart, c.recs[p].lstart);
      EXPECT_EQ(s.m_header.Part(p).LSize, c.recs[p].lsize);
      EXPECT_EQ(s.m_header.Part(p).PStart, c.recs[p].pstart);
      EXPECT_EQ(s.m_header.Part(p).PSize, c.recs[p].psize);
      EXPECT_EQ(s.m_header.IsUbi(p), c.recs[p].ubi == 1);
    }
    EXPECT_EQ(s.m_tot_real_img_blks, c.data_end);
    EXPECT_EQ(s.m_tot_img_blks, c.total);
  }
}

// Starts at physical block 1 because the table also goes to 0xFD, which keeps block 0 for its boot
// record. It covers 1..19, so the next partition can start at 20.
const Rec kPlain010 = {0, 10, 1, 19, 0};
const Rec kUbi10_100 = {10, 100, 20, 120, 1};

// Several rows sit on an edge. pstart_wraps adds up to 0x10 in 32 bits, so a plain sum would look
// small enough. data_beyond_the_image needs blocks up to 1 + 10 + 150 - 1 = 160, one past the last
// image block, 159.
INSTANTIATE_TEST_SUITE_P(
    Tables, UbiHeader,
    ::testing::Values(
        HeaderCase{"two_partitions_ubi_second", 2, {kPlain010, kUbi10_100}, false, -1, 2, 111, 131, nullptr},
        HeaderCase{"two_partitions_ubi_first", 2, {{0, 10, 100, 20, 1}, {10, 5, 200, 5, 0}}, false, -1, 2, 16, 26,
                   nullptr},
        HeaderCase{"count_0", 0, {kPlain010}, false, -1, 0, 0, 0, "Image Error: Number of Partitions set to 0."},
        HeaderCase{"count_16", 16, {kPlain010}, false, -1, 0, 0, 0, "Image Error: Number of Partitions above 15."},
        HeaderCase{"count_huge", 0xFFFFFFFFu, {kPlain010}, false, -1, 0, 0, 0,
                   "Image Error: Number of Partitions above 15."},
        // Records after the first one without data are neither counted nor mapped.
        HeaderCase{"lsize_0_in_record_1", 3, {kPlain010, {10, 0, 30, 5, 1}, {10, 5, 40, 5, 1}}, false, -1, 1, 11, 11,
                   nullptr},
        HeaderCase{"lsize_0_in_record_0", 2, {{0, 0, 0, 5, 1}, kPlain010}, false, -1, 0, 0, 0,
                   "Image Error: Partition 0 has LSize 0."},
        HeaderCase{"psize_below_lsize", 2, {kPlain010, {10, 100, 20, 99, 1}}, false, -1, 0, 0, 0,
                   "Image Error: Partition 1 has PSize below LSize."},
        HeaderCase{"beyond_the_device", 1, {{0, 10, 2040, 20, 1}}, false, -1, 0, 0, 0,
                   "Image Error: Partition 0 exceeds device size."},
        HeaderCase{"pstart_wraps", 1, {{0, 10, 0xFFFFFFF0u, 0x20, 1}}, false, -1, 0, 0, 0,
                   "Image Error: Partition 0 exceeds device size."},
        HeaderCase{"data_beyond_the_image", 2, {kPlain010, {10, 150, 20, 200, 0}}, false, -1, 0, 0, 0,
                   "Image Error: Partition 1 exceeds image size."},
        HeaderCase{"lstart_beyond_the_image", 2, {kPlain010, {0xFFFFFFF5u, 10, 20, 20, 0}}, false, -1, 0, 0, 0,
                   "Image Error: Partition 1 is out of image order."},
        HeaderCase{"records_out_of_image_order", 2, {{10, 100, 20, 120, 1}, {0, 10, 0, 20, 0}}, false, -1, 0, 0, 0,
                   "Image Error: Partition 0 is out of image order."},
        HeaderCase{"overlapping_partitions", 2, {kPlain010, {10, 100, 15, 120, 1}}, false, -1, 0, 0, 0,
                   "Image Error: Partition 1 overlaps an earlier partition."},
        HeaderCase{"short_image_read", 2, {kPlain010, kUbi10_100}, false, 100, 0, 0, 0,
                   "Image Error: Partition table could not be read."},
        HeaderCase{"bus_16", 2, {kPlain010, kUbi10_100}, true, -1, 2, 111, 131, nullptr}),
    [](const ::testing::TestParamInfo<HeaderCase>& i) { return std::string(i.param.name); });

}  // namespace
