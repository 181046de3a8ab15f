// MediaTek file-transfer layouts through the scheme kit on a small-page
// device: code-area skipping, the file-system regions and their limits, the
// refused layouts, and the pages rewritten per socket.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "ByteOrder.h"
#include "Rig.h"
#include "bbm/mediatek/BBMgr_MTK.h"
#include "bbm/mediatek/GetECCVal.h"
#include "bbm/mediatek/SetSpareAreaValues_Ver2.h"

using namespace schemekit;
using namespace schemerig;

namespace {

// 2048 blocks of 4 pages of 512 + 16 bytes: one sector per page, 128
// block-address entries per page.
Geometry Small(u32 img_blocks) { return Geometry{2048, 4, 512, 16, 8, img_blocks, 40}; }

struct Part {
  u32 start, size, code, flag, max;
};

// Sixteen partitions, the given ones first, the rest absent.
std::vector<std::string> Parts(const std::vector<Part>& p, bool fdm) {
  std::vector<std::string> s;
  for (u32 n = 1; n <= 16; ++n) {
    const std::string k = "MTK Partition " + std::to_string(n) + " ";
    const Part q = n <= p.size() ? p[n - 1] : Part{0xFFFFFFFFu, 0, 1, 0, 0};
    s.push_back(k + "Start=" + std::to_string(q.start));
    s.push_back(k + "Size=" + std::to_string(q.size));
    s.push_back(k + "CodeFlag=" + std::to_string(q.code));
    s.push_back(k + (fdm ? "MRFlag=" : "MFlag=") + std::to_string(q.flag));
    if (fdm) s.push_back(k + "Max blocks=" + std::to_string(q.max));
  }
  return s;
}

// Code partitions at 0 (4 blocks), 4 (1 block) and 5 (128 blocks); the file
// system at 140 with `regions` regions and `fs` blocks.
std::vector<Part> Layout(u32 regions, u32 fs) {
  return {{0, 4, 1, 0, 0}, {4, 1, 1, 1, 0}, {5, 128, 1, 1, 0}, {140, 256 * regions, 0, fs, fs}};
}

struct Mtk {
  Rig r;
  u32 fs_start = 140;
  explicit Mtk(u32 img_blocks) : Mtk(Small(img_blocks)) {}
  explicit Mtk(const Geometry& g) : r(g) { r.PatternImage(g.img_blocks); }
  // Writes the region table (one LE value per file-system block) into image block `blk`.
  void Table(u32 blk, const std::vector<u32>& v) {
    std::vector<u8> img(r.host.Image());
    for (size_t j = 0; j < v.size(); ++j) bo::PutLE32(img.data() + blk * r.drv.Geo().BlockBytes() + 4 * j, v[j]);
    r.host.SetImage(img);
  }
  BBMgr_MTK* Up(const std::vector<std::string>& s, const Bad& bad, int* notify = nullptr, u32 id = 0x63) {
    r.Settings(s);
    return static_cast<BBMgr_MTK*>(r.Up(id, bad, notify));
  }
};

struct MapCase {
  const char* name;
  std::vector<u32> bad;     // DUT 0
  std::vector<u32> table;   // region-table values of the five file-system blocks
  std::vector<u32> fs;      // physical blocks of file-system blocks 0..4
  std::vector<u32> pattern; // physical blocks of the two pattern blocks
  std::vector<u32> code;    // physical blocks of image blocks 0..4
};

class MtkMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(MtkMapping, PlacesCodeAndFileSystem) {
  const MapCase& c = GetParam();
  Mtk m(148);
  m.Table(140 + 5 + 2, c.table);
  Bad bad;
  bad[0] = c.bad;
  auto* s = m.Up(Parts(Layout(2, 5), false), bad);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(m.r.Failed(), 0);
  for (u32 j = 0; j < 5; ++j) EXPECT_EQ(m.r.Map(140 + j)[0], c.fs[j]) << "FS block " << j;
  for (u32 k = 0; k < 2; ++k) EXPECT_EQ(m.r.Map(145 + k)[0], c.pattern[k]) << "pattern " << k;
  for (u32 a = 0; a < 5; ++a) EXPECT_EQ(m.r.Map(a)[0], c.code[a]) << "code block " << a;
  // A socket without bad blocks keeps the identity in its code area.
  EXPECT_EQ(m.r.Map(3)[1], 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, MtkMapping,
    ::testing::Values(
        MapCase{"no_bad_ascending", {}, {0, 1, 244, 300, 400}, {141, 142, 397, 398, 399}, {140, 396},
                {0, 1, 2, 3, 4}},
        MapCase{"descending_returns_continue", {}, {300, 0, 250, 1, 2}, {397, 141, 398, 142, 143}, {140, 396},
                {0, 1, 2, 3, 4}},
        MapCase{"code_area_bad", {2}, {0, 1, 2, 3, 4}, {141, 142, 143, 144, 145}, {140, 396}, {0, 1, 3, 4, 5}},
        // Region bad blocks move the pattern block and the placements;
        // capacities become 243 and 243.
        MapCase{"bad_per_region", {140, 398}, {0, 242, 243, 244, 300}, {142, 143, 397, 399, 400}, {141, 396},
                {0, 1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<MapCase>& i) { return std::string(i.param.name); });

// 244 x R - L bad blocks in the file-system area pass; one more fails the socket.
TEST(MtkLimits, FileSystemAreaLimit) {
  for (u32 extra = 0; extra < 2; ++extra) {
    Mtk m(382);
    m.Table(381, std::vector<u32>(240, 0));
    Bad bad;
    // R = 1, L = 240: four bad blocks allowed.
    for (u32 k = 0; k < 4 + extra; ++k) bad[2].push_back(150 + 10 * k);
    bad[2].push_back(396);  // just after the area: not counted
    auto parts = Layout(1, 240);
    m.Up(Parts(parts, false), bad);
    EXPECT_EQ(m.r.Failed(), extra ? 0x4 : 0);
    EXPECT_EQ(m.r.host.EventLogContains("Found too many bad blocks in FS area: 5, on DUT2, max allowed is 4 \n"),
              extra == 1);
  }
}

// A value at or beyond the total capacity, and an unreadable table, fail only that socket.
TEST(MtkLimits, TableValueOutsideEveryRegion) {
  Mtk m(148);
  m.Table(147, {0, 1, 487, 3, 4});  // capacity 244 + 243 on DUT 1
  Bad bad;
  bad[1] = {300};
  m.Up(Parts(Layout(2, 5), false), bad);
  EXPECT_EQ(m.r.Failed(), 0x2);  // 487 fits 488 elsewhere
  EXPECT_TRUE(m.r.host.EventLogContains("Region table entry 2 = 487 lies in no region, on DUT3 \n"));
}

// Random bad sets and a random table: each socket's map is one-to-one and
// keeps off its bad blocks.
TEST(MtkLimits, MapsAreInjectiveAndKeepOffBadBlocks) {
  std::mt19937 rng(5);
  for (int round = 0; round < 4; ++round) {
    Mtk m(148);
    std::vector<u32> table;
    for (int j = 0; j < 5; ++j) table.push_back(rng() % 480);
    m.Table(147, table);
    Bad bad;
    for (int d = 0; d < 4; ++d)
      for (int k = 0; k < 12; ++k) bad[d].push_back(1 + rng() % 700);
    for (auto& b : bad) {
      std::sort(b.begin(), b.end());
      b.erase(std::unique(b.begin(), b.end()), b.end());
    }
    m.Up(Parts(Layout(2, 5), false), bad);
    for (int d = 0; d < 4; ++d) {
      if (m.r.Failed() & (1u << d)) continue;
      std::set<u32> seen;
      const std::set<u32> bs(bad[d].begin(), bad[d].end());
      for (u32 b : {0u, 1u, 2u, 3u, 4u, 5u, 132u, 140u, 141u, 142u, 143u, 144u, 145u, 146u}) {
        const u32 p = m.r.Map(b)[d];
        EXPECT_TRUE(seen.insert(p).second) << "DUT" << d << " block " << b << " twice on " << p;
        EXPECT_EQ(bs.count(p), 0u) << "DUT" << d << " block " << b << " on bad " << p;
      }
    }
  }
}

struct RefuseCase {
  const char* name;
  std::vector<Part> parts;
  const char* text;
};
class MtkRefusal : public ::testing::TestWithParam<RefuseCase> {};

// Layouts that reach past the device are refused: 553 and every socket failed.
TEST_P(MtkRefusal, FailsEverySocket) {
  const RefuseCase& c = GetParam();
  Mtk m(8);
  int notify = 0;
  m.Up(Parts(c.parts, false), Bad{}, &notify);
  EXPECT_EQ(m.r.Failed(), 0xF);
  EXPECT_EQ(notify, 1);
  EXPECT_TRUE(m.r.host.EventLogContains(c.text)) << c.text;
  bool raised = false;
  for (const auto& e : m.r.host.Errors()) raised |= e.code == 553 && e.text == c.text;
  EXPECT_TRUE(raised);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MtkRefusal,
    ::testing::Values(
        RefuseCase{"regions_past_device", {{0, 4, 1, 0, 0}, {1900, 512, 0, 5, 0}},
                   "Parameter out of range: MTK Partition 2 Size "},
        RefuseCase{"fs_start_past_device", {{0, 4, 1, 0, 0}, {2100, 256, 0, 5, 0}},
                   "Parameter out of range: MTK Partition 2 Size "},
        RefuseCase{"fs_blocks_wrap_the_limit", {{0, 4, 1, 0, 0}, {100, 512, 0, 489, 0}},
                   "Parameter out of range: MTK Partition 2 MFlag "},
        RefuseCase{"code_partition_past_device", {{0, 2100, 1, 0, 0}, {100, 256, 0, 5, 0}},
                   "Parameter out of range: MTK Partition 1 Size "}),
    [](const ::testing::TestParamInfo<RefuseCase>& i) { return std::string(i.param.name); });

// A start equal to the device size passes with the Part's own error for larger ones.
TEST(MtkRefusalEdges, StartAtDeviceEndAndNoFileSystem) {
  {
    Mtk m(8);
    auto p = Layout(1, 2);
    p.push_back({2048, 0, 1, 0, 0});
    p.push_back({2049, 0, 1, 0, 0});
    m.Up(Parts(p, false), Bad{});
    EXPECT_EQ(m.r.host.ErrorsWith(553).size(), 1u);
    EXPECT_EQ(m.r.host.ErrorsWith(553)[0].text, "Partition Address exceeds device size.");
  }
  {  // no CodeFlag 0 anywhere: no file system, the device is skip-mapped
    Mtk m(8);
    Bad bad;
    bad[0] = {3};
    auto* s = m.Up(Parts({{0, 4, 1, 0, 0}, {4, 1, 1, 0, 0}}, false), bad);
    EXPECT_EQ(s->m_FS_Start, 2048u);
    EXPECT_EQ(s->m_fs_present, 0);
    EXPECT_EQ(m.r.Map(5)[0], 6u);
    EXPECT_EQ(m.r.Failed(), 0);
  }
}

// The code area may not run into the file system.
TEST(MtkLimits, CodeAreaIntoFileSystemFails) {
  Mtk m(148);
  m.Table(147, {0, 1, 2, 3, 4});
  Bad bad;
  for (u32 b = 1; b <= 7; ++b) bad[3].push_back(b);  // partition 3 ends at 132 + 7 = 139: fits
  bad[0] = {1, 2, 3, 4, 5, 6, 7, 8};                 // ... and at 140 on DUT 0
  m.Up(Parts(Layout(2, 5), false), bad);
  EXPECT_EQ(m.r.Failed(), 0x1);
  EXPECT_TRUE(m.r.host.EventLogContains("Code area runs into the FS area at 140, on DUT4 \n"));
}

// A repeated Initialize with another region count gets region counts of the new size.
TEST(MtkLimits, RepeatedInitializeResizesRegionCounts) {
  Mtk m(148);
  m.Table(147, {0, 1, 2, 3, 4});
  m.r.Settings(Parts(Layout(1, 5), false));
  ASSERT_NE(m.r.drv.Construct(0x63), nullptr);
  m.r.drv.Initialize();
  m.r.Settings(Parts(Layout(2, 5), false));
  m.r.drv.Initialize();
  Bad bad;
  bad[0] = {500};
  for (u32 b : bad[0]) m.r.drv.Device().SetBad(0, b);
  m.r.drv.PowerUp();
  auto* s = static_cast<BBMgr_MTK*>(m.r.drv.Scheme());
  EXPECT_EQ(s->m_region_num, 2u);
  EXPECT_EQ(s->m_BadBlksInRegion[0][1], 1u);
}

// ---- pages ------------------------------------------------------------------

struct PageRig : Mtk {
  explicit PageRig(u32 id, const std::vector<std::string>& extra = {}, bool fdm = false)
      : Mtk(148) {
    Table(147, {0, 1, 2, 3, 4});
    Bad bad;
    bad[0] = {2, 141};
    bad[2] = {7};
    std::vector<std::string> s = Parts(Layout(2, 5), fdm);
    s.insert(s.end(), extra.begin(), extra.end());
    Up(s, bad, nullptr, id);
    r.drv.Program();
  }
  std::vector<u8> Page(int dut, u32 logical, u32 page) { return r.drv.Device().Page(dut, r.Map(logical)[dut], page); }
  // The image page with the spare code of the page as given; spare byte 0,
  // the bad-block mark, stays the image page's (`mark`).
  static void ExpectCode1(const std::vector<u8>& pg, bool pattern, u8 mark = 0) {
    std::vector<u8> want(pg);
    mtk::SetSpareAreaValues(want.data(), want.data() + 512, pattern, static_cast<int>(bo::GetLE32(want.data() + 64)),
                            512, 16);
    if (pattern) want[512] = mark;
    EXPECT_EQ(pg, want);
  }
};

TEST(MtkPages, RecordPartitionTableAddressAndPatternPages) {
  PageRig p(0x63);
  for (int d : {0, 2}) {
    SCOPED_TRACE(d);
    const std::vector<u8> rec = p.Page(d, 0, 0);
    for (u32 k = 0; k < 8; ++k)
      for (u32 i = 1; i <= 6; ++i)
        EXPECT_EQ(bo::GetLE16(rec.data() + 64 * k + 50 + 2 * (i - 1)), i < 4 ? p.r.Map(i)[d] : 0u) << k << " " << i;
    PageRig::ExpectCode1(rec, false);

    const std::vector<u8> tab = p.Page(d, 4, 3);
    EXPECT_EQ(bo::GetLE32(tab.data() + 8), p.r.Map(4)[d]);        // k = 1
    EXPECT_EQ(bo::GetLE32(tab.data() + 16 + 8), p.r.Map(5)[d]);   // k = 2
    EXPECT_EQ(bo::GetLE32(tab.data() + 32 + 8), 0u);              // k = 3: the file system
    EXPECT_EQ(std::memcmp(tab.data() + 12, "ENFB", 4), 0);
    EXPECT_EQ(std::memcmp(tab.data() + 28, "ENFB", 4), 0);
    EXPECT_EQ(bo::GetLE16(tab.data() + 160), 2u);
    PageRig::ExpectCode1(tab, false);

    // Partition 3: 128 entries on page 0, page 1 generated with none rewritten.
    const std::vector<u8> a0 = p.Page(d, 5, 0);
    for (u32 e = 0; e < 128; ++e) EXPECT_EQ(bo::GetLE32(a0.data() + 4 * e), p.r.Map(6 + e)[d]) << e;
    const std::vector<u8> a1 = p.Page(d, 5, 1);
    const std::vector<u8> img1 = p.r.drv.ImagePage(5, 1);
    EXPECT_TRUE(std::equal(img1.begin(), img1.begin() + 512, a1.begin()));
    EXPECT_NE(std::vector<u8>(img1.begin() + 512, img1.end()), std::vector<u8>(a1.begin() + 512, a1.end()));
    PageRig::ExpectCode1(a1, false);
    EXPECT_EQ(p.Page(d, 5, 2), p.r.drv.ImagePage(5, 2));  // p x N above the size

    // Pattern pages: 12 + the region's bad blocks.
    const std::vector<u8> pat = p.Page(d, 145, 0);
    const u32 v = 12 + (d == 0 ? 1 : 0);
    EXPECT_EQ(bo::GetLE32(pat.data() + 64), v);
    EXPECT_EQ(bo::GetLE32(pat.data() + 320), v);
    PageRig::ExpectCode1(pat, true, p.r.drv.ImagePage(145, 0)[512]);
    EXPECT_EQ(bo::GetLE32(p.Page(d, 146, 0).data() + 64), 12u);
  }
}

// On this device spare byte 0 is the bad-block mark: a pattern page keeps the
// image page's byte there (erased), the rest of its spare code as computed.
TEST(MtkPages, PatternPagesKeepTheMarkByte) {
  const struct Case {
    u32 id;
    std::vector<std::string> extra;
  } cases[] = {{0x63, {}}, {0x9D, {"Version=1", "Feature set=1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Geometry g = Geometry::MT29C4G48();
    g.img_blocks = 148;
    Mtk m(g);
    std::vector<u8> img(m.r.host.Image());
    for (size_t at = g.main_bytes; at < img.size(); at += g.RawPageBytes()) img[at] = 0xFF;
    m.r.host.SetImage(img);
    m.Table(147, {0, 1, 2, 3, 4});
    std::vector<std::string> s = Parts(Layout(2, 5), c.id == 0x9D);
    s.insert(s.end(), c.extra.begin(), c.extra.end());
    Bad bad;
    bad[1] = {400};
    m.Up(s, bad, nullptr, c.id);
    ASSERT_EQ(m.r.Failed(), 0);
    m.r.drv.Program();
    for (int d : {0, 1})
      for (u32 blk : {145u, 146u}) {
        SCOPED_TRACE(testing::Message() << d << " " << blk);
        const std::vector<u8> pg = m.r.drv.Device().Page(d, m.r.Map(blk)[d], 0);
        EXPECT_EQ(pg[g.main_bytes], 0xFF);
        const u32 v = bo::GetLE32(pg.data() + 64);
        EXPECT_EQ(v, 12u + (d == 1 && blk == 146 ? 1u : 0u));
        std::vector<u8> want(pg);
        mtk::SetSpareAreaValues(want.data(), want.data() + g.main_bytes, true, static_cast<int>(v), g.main_bytes,
                                g.spare_bytes);
        want[g.main_bytes] = 0xFF;
        EXPECT_EQ(pg, want);
      }
  }
}

TEST(MtkPages, NoFileSystemCountsFFFF) {
  Mtk m(8);
  auto parts = Layout(1, 2);
  parts[3].start = 0xFFFFFFFFu;
  m.Up(Parts(parts, false), Bad{});
  m.r.drv.Program();
  const std::vector<u8> tab = m.r.drv.Device().Page(0, 4, 3);
  EXPECT_EQ(bo::GetLE16(tab.data() + 160), 0xFFFFu);
  EXPECT_EQ(bo::GetLE32(tab.data() + 8), 0u);
}

// FDM 4.5 in the compatible layout: the 0x63 pages plus "RESB" and a four-byte count.
TEST(MtkFdm45, CompatibleLayoutMatchesTheFileTransFormat) {
  PageRig a(0x63);
  PageRig b(0x9D, {"Version=1", "Feature set=1"}, true);
  for (u32 blk : {0u, 5u, 145u, 146u})
    for (u32 pg = 0; pg < 4; ++pg) EXPECT_EQ(a.Page(0, blk, pg), b.Page(0, blk, pg)) << blk << " " << pg;
  const std::vector<u8> ta = a.Page(0, 4, 3), tb = b.Page(0, 4, 3);
  EXPECT_EQ(bo::GetLE32(tb.data() + 160), 2u);
  EXPECT_TRUE(std::equal(ta.begin(), ta.begin() + 160, tb.begin()));
}

TEST(MtkFdm45, ResbTagAndSpareCode2) {
  Mtk m(148);
  m.Table(147, {0, 1, 2, 3, 4});
  auto parts = Layout(2, 5);
  parts[2].flag = 2;
  auto s = Parts(parts, true);
  s.push_back("Version=2");
  s.push_back("Feature set=1");
  m.Up(s, Bad{}, nullptr, 0x9D);
  m.r.drv.Program();
  const std::vector<u8> tab = m.r.drv.Device().Page(0, 4, 3);
  EXPECT_EQ(std::memcmp(tab.data() + 28, "RESB", 4), 0);
  std::vector<u8> want(tab);
  mtk::SetSpareAreaValues_Ver2(want.data(), want.data() + 512, false, 0, 512, 16);
  EXPECT_EQ(tab, want);
}

// Reserved-block layout: partition index 2 reserves 100 blocks, so index 3
// starts 100 blocks after index 2's physical start.
TEST(MtkFdm45, ReservedBlocksAndSuperBlockPages) {
  Mtk m(300);
  m.Table(203, {0, 1});
  // indexes: 0 (0, 2), 1 (2, 1), 2 (3, 10, max 100), 3 (13, 5), FS at 200 (1 region, 2 blocks)
  const std::vector<Part> parts{{0, 2, 1, 0, 0}, {2, 1, 1, 0, 0}, {3, 10, 1, 1, 100}, {13, 5, 1, 2, 0},
                                {200, 256, 0, 0, 2}};
  auto s = Parts(parts, true);
  s.push_back("Version=1");
  s.push_back("Feature set=0");
  Bad bad;
  bad[1] = {5};
  m.Up(s, bad, nullptr, 0x9D);
  EXPECT_EQ(m.r.Failed(), 0);
  EXPECT_EQ(m.r.Map(3)[0], 3u);
  EXPECT_EQ(m.r.Map(13)[0], 103u);
  EXPECT_EQ(m.r.Map(17)[0], 107u);
  EXPECT_EQ(m.r.Map(3)[1], 3u);
  EXPECT_EQ(m.r.Map(4)[1], 4u);
  EXPECT_EQ(m.r.Map(5)[1], 6u);
  EXPECT_EQ(m.r.Map(13)[1], 103u);
  m.r.drv.Program();
  // Page 0 of partition 2's first block: the header text, the image's spare.
  const std::vector<u8> h = m.r.drv.Device().Page(0, 2, 0), himg = m.r.drv.ImagePage(2, 0);
  EXPECT_EQ(std::memcmp(h.data(), "MTK_FOTA_SUPER_BLOCK_HEADER_V01", 31), 0);
  EXPECT_TRUE(std::equal(himg.begin() + 31, himg.end(), h.begin() + 31));
  // Page 1: ranges, the 0xFF gap, the checksum over bytes 0..267.
  const std::vector<u8> g = m.r.drv.Device().Page(0, 2, 1), gimg = m.r.drv.ImagePage(2, 1);
  EXPECT_TRUE(std::equal(gimg.begin(), gimg.begin() + 4, g.begin()));
  EXPECT_EQ(bo::GetLE32(g.data() + 4), 2u);
  EXPECT_EQ(bo::GetLE32(g.data() + 8), 3u);
  EXPECT_EQ(bo::GetLE32(g.data() + 12), 12u);
  EXPECT_EQ(bo::GetLE32(g.data() + 16), 102u);
  EXPECT_EQ(bo::GetLE32(g.data() + 20), 103u);
  EXPECT_EQ(bo::GetLE32(g.data() + 28), 107u);
  EXPECT_EQ(bo::GetLE32(g.data() + 32), 0u);  // index 4: the file system
  for (u32 b = 128; b < 144; ++b) EXPECT_EQ(g[b], 0xFF) << b;
  u32 sum = 0;
  for (u32 w = 0; w < 268; w += 4) sum += bo::GetLE32(g.data() + w);
  EXPECT_EQ(bo::GetLE32(g.data() + 268), sum);
  // Page 2: the table from index 2 and its count.
  const std::vector<u8> t = m.r.drv.Device().Page(0, 2, 2);
  EXPECT_EQ(bo::GetLE32(t.data() + 8), 3u);
  EXPECT_EQ(std::memcmp(t.data() + 12, "ENFB", 4), 0);
  EXPECT_EQ(bo::GetLE32(t.data() + 24), 103u);
  EXPECT_EQ(std::memcmp(t.data() + 28, "RESB", 4), 0);
  EXPECT_EQ(bo::GetLE32(t.data() + 160), 2u);
}

// A reserved partition that outgrows its blocks fails the socket.
TEST(MtkFdm45, ReservedPartitionOverflowFails) {
  Mtk m(300);
  m.Table(203, {0, 1});
  const std::vector<Part> parts{{0, 2, 1, 0, 0}, {2, 1, 1, 0, 0}, {3, 10, 1, 0, 11}, {13, 5, 1, 0, 0},
                                {200, 256, 0, 0, 2}};
  auto s = Parts(parts, true);
  s.push_back("Version=1");
  s.push_back("Feature set=0");
  Bad bad;
  bad[2] = {6, 8};  // ten blocks need 3 .. 14, two past the eleven reserved
  m.Up(s, bad, nullptr, 0x9D);
  EXPECT_EQ(m.r.Failed(), 0x4);
  EXPECT_TRUE(m.r.host.EventLogContains("Partition 3 runs out of its blocks, on DUT2 \n"));
}

}  // namespace
