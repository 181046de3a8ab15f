// Every registered scheme through a whole job on four sockets with random and
// edge bad-block sets: nothing lands on a bad block, no page is programmed
// twice, every mapped page reads back, a socket that cannot hold the image is
// reported failed, no error is raised that the row does not expect, and
// everything the scheme took is given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "JobInputs.h"
#include "ModHeap.h"
#include "SchemeKit.h"

using schemekit::Geometry;
using schemekit::KitHost;
using schemekit::SchemeDriver;

namespace conformance {
namespace {

// Room the engine object and the sequencer driver take ahead of the scheme.
constexpr u32 kEngineArea = 2048 + 256;

PageLayout Layout(const Geometry& g) { return {g.main_bytes, g.spare_bytes, g.pages}; }

// A job's start: the engine's area, the set's bad blocks, the scheme built,
// initialized and powered up. Answers the sockets failed at power-up.
u8 PowerUpJob(SchemeDriver& drv, KitHost& host, const BadSet& set, u32 id) {
  drv.ReserveArea(kEngineArea);
  for (int d = 0; d < 4; ++d)
    for (u32 b : set.bad[d]) drv.Device().SetBad(d, b);
  if (!drv.Construct(id)) {
    ADD_FAILURE() << "no scheme 0x" << std::hex << id;
    return 0xF;
  }
  drv.Initialize();
  drv.PowerUp();
  return static_cast<u8>(~host.ActiveDutMask() & 0xF);
}

// The pages of DUT `d` of the kit's device, for the checks that read them.
DevicePages KitPages(const schemekit::MemDevice& dev, int d) {
  return {[&dev, d](u32 b, u32 p, u32 off, u8* key) {
            const u8* raw = dev.PageBytes(d, b, p);
            for (u32 i = 0; i < 8; ++i) key[i] = raw ? raw[off + i] : 0xFF;
          },
          [&dev, d](u32 b, u32 p, u8* raw) {
            const std::vector<u8> page = dev.Page(d, b, p);
            std::copy(page.begin(), page.end(), raw);
          },
          [&dev, d] { return dev.ProgrammedBlocks(d); }};
}

// Called before power-down of every job, for a test's own checks.
using Inspect = std::function<void(const BadSet&, SchemeDriver&, KitHost&)>;

// A row through whole jobs over every bad-block set, with every check.
void WholeJobs(const SchemeFixture& f, const Inspect& inspect = nullptr) {
  const Geometry g = Geometry::MT29C4G48();
  ASSERT_EQ(RowProblem(f, g.pages, g.RawPageBytes()), "");
  const std::shared_ptr<const simhost::SparseImage> image = RowImage(f, Layout(g), f.id, false);
  for (const BadSet& set : KitBadSets(f, g.blocks)) {
    SCOPED_TRACE(set.name);
    const modheap::Stats heap_before = modheap::GetStats();
    KitHost host;
    ASSERT_TRUE(SetUpHost(host, f, image));
    {
      SchemeDriver drv(host, g);
      const u8 failed_at_powerup = PowerUpJob(drv, host, set, f.id);
      if (f.refused_on_device) {
        EXPECT_EQ(failed_at_powerup, 0xF) << "a refused scheme must fail every socket";
      }
      for (const BlockRange& r : DataRanges(f)) drv.Program(r.first, r.count);
      u32 mismatches = 0;
      for (const BlockRange& r : DataRanges(f)) mismatches += drv.Verify(r.first, r.count);
      EXPECT_EQ(mismatches, 0u);

      // Nothing on a bad block, nothing programmed twice.
      for (const auto& w : drv.Writes()) {
        if (w.logical_blk == schemekit::kNoLogical) continue;
        EXPECT_FALSE(f.keeps_off_bad_blocks && w.phys_blk >= f.keeps_off_from && drv.Device().IsBad(w.dut, w.phys_blk))
            << "DUT" << w.dut << " logical " << w.logical_blk << " on bad block " << w.phys_blk;
      }
      EXPECT_TRUE(drv.Device().Violations().empty())
          << (drv.Device().Violations().empty() ? "" : drv.Device().Violations()[0]);

      // Which logical pages each socket received.
      std::map<int, std::set<std::pair<u32, u32>>> got;
      for (const auto& w : drv.Writes())
        if (w.logical_blk != schemekit::kNoLogical) got[w.dut].insert({w.logical_blk, w.page});
      const u8 active = host.ActiveDutMask();
      for (int d = 0; d < 4; ++d) {
        const bool alive = active & (1u << d);
        // A socket with more bad blocks than allowed, or a bad block where the
        // scheme needs a good one, cannot hold the image: it must be failed.
        u32 bad_in_scope = 0;
        bool protected_bad = false;
        for (u32 b : set.bad[d]) {
          ++bad_in_scope;
          protected_bad |= b < f.protected_blocks;
        }
        if (f.fails_unfit_sockets && (bad_in_scope > f.max_bad || protected_bad)) {
          EXPECT_FALSE(alive) << "DUT" << d << " cannot hold the image but was not failed";
        }
        if (!alive) {
          EXPECT_TRUE(failed_at_powerup & (1u << d)) << "DUT" << d << " failed only while programming";
          continue;
        }
        EXPECT_FALSE(got[d].empty()) << "DUT" << d << " received nothing";
        EXPECT_EQ(TwoLogicalOnOnePhysical(f, *image, Layout(g), g.blocks, KitPages(drv.Device(), d)), "")
            << "DUT" << d;
      }
      if (f.same_pages_on_all_sockets) {
        const std::set<std::pair<u32, u32>>* first = nullptr;
        for (int d = 0; d < 4; ++d) {
          if (!(active & (1u << d))) continue;
          if (!first) first = &got[d];
          EXPECT_EQ(got[d], *first) << "DUT" << d << " received other pages";
        }
      }
      if (inspect) inspect(set, drv, host);
      drv.PowerDown();
      drv.Destroy();
    }
    EXPECT_EQ(UnexpectedErrors(f, host.Errors()), "") << "errors the row does not expect";
    EXPECT_EQ(host.LiveAllocations(), 0u) << "host memory not given back";
    EXPECT_EQ(modheap::GetStats().used, heap_before.used) << "module heap not given back";
    EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
  }
}

class SchemeConformance : public ::testing::TestWithParam<SchemeFixture> {};

// A row's full-device job through the driver: an image of the device's size,
// every block handed over in windows of two blocks, a few bad blocks on DUT1
// and DUT3; every socket that passes holds every image page the row keeps.
void FullDeviceJob(const SchemeFixture& f) {
  const Geometry g = Geometry::MT29C4G48();
  const SchemeFixture full = FullDevice(f, g.blocks);
  ASSERT_EQ(RowProblem(full, g.pages, g.RawPageBytes()), "");
  const std::shared_ptr<const simhost::SparseImage> image = RowImage(full, Layout(g), f.id, false);
  // The row's first random set, on two sockets, three blocks each at most.
  const std::vector<BadSet> sets = KitBadSets(f, g.blocks);
  BadSet set = sets.back();
  for (int d = 0; d < 4; ++d) set.bad[d].resize(d % 2 ? std::min<size_t>(set.bad[d].size(), 3) : 0);
  KitHost host;
  ASSERT_TRUE(SetUpHost(host, full, image));
  host.SetUserDataSize(FileBytes(full, Layout(g)));
  SchemeDriver drv(host, g);
  drv.SetWindowBlocks(2);
  const u8 failed_at_powerup = PowerUpJob(drv, host, set, f.id);
  drv.Program(0, g.blocks);
  EXPECT_EQ(drv.Verify(0, g.blocks), 0u);
  EXPECT_TRUE(drv.Device().Violations().empty())
      << (drv.Device().Violations().empty() ? "" : drv.Device().Violations()[0]);
  const u8 active = host.ActiveDutMask();
  if (f.refused_on_device) {
    EXPECT_EQ(active, 0) << "a refused scheme must fail every socket";
  }
  for (int d = 0; d < 4 && !f.refused_on_device; ++d) {
    SCOPED_TRACE("DUT" + std::to_string(d));
    if (!(active & (1u << d))) {
      EXPECT_FALSE(set.bad[d].empty() && !f.bad_blocks_left_out_everywhere) << "a socket without bad blocks failed";
      EXPECT_TRUE(failed_at_powerup & (1u << d)) << "failed only while programming";
      continue;
    }
    const DevicePages pages = KitPages(drv.Device(), d);
    EXPECT_EQ(MissingPages(full, *image, Layout(g), g.blocks, pages), "");
    EXPECT_EQ(TwoLogicalOnOnePhysical(full, *image, Layout(g), g.blocks, pages), "");
  }
  drv.PowerDown();
  drv.Destroy();
  EXPECT_EQ(UnexpectedErrors(full, host.Errors()), "") << "errors the row does not expect";
}

TEST_P(SchemeConformance, FullDeviceJob) {
  FullDeviceJob(GetParam());
}

TEST(SchemeConformanceCoverage, EveryRegisteredSchemeHasAFixture) {
  std::set<u32> have;
  for (const SchemeFixture& f : Fixtures()) have.insert(f.id);
  for (u32 id : schemekit::RegisteredIds())
    EXPECT_TRUE(have.count(id)) << "no conformance fixture for scheme 0x" << std::hex << id;
  for (u32 id : have) EXPECT_FALSE(schemekit::RegisteredName(id).empty()) << "fixture of unregistered 0x" << std::hex << id;
}

TEST_P(SchemeConformance, WholeJobs) { WholeJobs(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Registered, SchemeConformance, ::testing::ValuesIn(Fixtures()), RowName);

// ---- image data a scheme withholds on a socket -------------------------------------------

// A block a scheme leaves unprogrammed on a socket (kept in place on its bad
// block, dropped, or pushed out of its partition): with data in its image
// block that socket fails at power-up, naming the block; blank, it costs
// nothing and the socket passes; for a boot structure another copy of which
// holds the same bytes (the boot ROM reads any good copy), nothing is lost either.
struct WithheldCase {
  u32 id;
  u32 bad;       // listed bad on DUT1
  u32 withheld;  // the logical block it withholds there
  u8 fails;      // the sockets that then lack its data
  u32 copy = 0;  // a block of the same boot structure, for the copy case (0: none)
  u32 differ = 0;  // a block whose bytes the withheld block takes for the data case, where the row's
                   // image holds equal copies (0: the row's image as given)
};

void PrintTo(const WithheldCase& c, std::ostream* os) { *os << "scheme 0x" << std::hex << c.id; }

// The row's image with block `blk` erased, or holding block `from`'s bytes.
std::shared_ptr<const simhost::SparseImage> WithBlock(const simhost::SparseImage& img, const PageLayout& l, u32 blk,
                                                      int from) {
  auto out = std::make_shared<simhost::SparseImage>();
  out->size = img.size;
  std::vector<u8> all(static_cast<size_t>(img.size), 0xFF);
  img.Read(0, all.data(), all.size());
  const size_t bytes = static_cast<size_t>(l.BlockBytes());
  if (from < 0) std::fill_n(all.begin() + static_cast<long>(blk * bytes), bytes, u8{0xFF});
  else std::copy_n(all.begin() + static_cast<long>(static_cast<u32>(from) * bytes), bytes, all.begin() + static_cast<long>(blk * bytes));
  out->extents[0] = std::move(all);
  return out;
}

class WithheldImageData : public ::testing::TestWithParam<WithheldCase> {};

TEST_P(WithheldImageData, FailsTheSocketsThatLackIt) {
  const WithheldCase& c = GetParam();
  const Geometry g = Geometry::MT29C4G48();
  const auto row = std::find_if(Fixtures().begin(), Fixtures().end(), [&](const SchemeFixture& f) { return f.id == c.id; });
  ASSERT_NE(row, Fixtures().end());
  const std::shared_ptr<const simhost::SparseImage> image = RowImage(*row, Layout(g), c.id, false);
  BadSet set;
  set.bad[1] = {c.bad};
  struct Variant {
    const char* name;
    int from;  // -2: the row's image, -1: the block erased, else the copy's source
    u8 fails;
  };
  std::vector<Variant> variants = {{"data", c.differ ? static_cast<int>(c.differ) : -2, c.fails}, {"blank", -1, 0}};
  if (c.copy) variants.push_back({"an equal copy", static_cast<int>(c.copy), 0});
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    KitHost host;
    ASSERT_TRUE(SetUpHost(host, *row, v.from == -2 ? image : WithBlock(*image, Layout(g), c.withheld, v.from)));
    SchemeDriver drv(host, g);
    EXPECT_EQ(PowerUpJob(drv, host, set, c.id), v.fails);
    for (int d = 0; d < 4; ++d) {
      const std::string line = "Image data in block " + std::to_string(c.withheld) + " is left out on Skt" +
                               std::to_string(4 - d);
      EXPECT_EQ(host.EventLogContains(line), ((v.fails >> d) & 1) != 0) << line;
    }
    for (const BlockRange& r : DataRanges(*row)) drv.Program(r.first, r.count);
    u32 mismatches = 0;
    for (const BlockRange& r : DataRanges(*row)) mismatches += drv.Verify(r.first, r.count);
    if (v.fails != 0xF) {
      EXPECT_EQ(mismatches, 0u);
    }
    for (const auto& w : drv.Writes()) {
      EXPECT_FALSE(w.logical_blk != schemekit::kNoLogical && drv.Device().IsBad(w.dut, w.phys_blk))
          << "DUT" << w.dut << " logical " << w.logical_blk << " on bad block " << w.phys_blk;
    }
    drv.PowerDown();
    drv.Destroy();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, WithheldImageData,
    ::testing::Values(WithheldCase{0x111, 3, 3, 0x2},           // identity placement, the bad block left empty
                      WithheldCase{0x8C, 3, 3, 0xF},            // a block bad anywhere is left out everywhere
                      WithheldCase{0x95, 1, 3, 0x2},            // partition 1's last block pushed past its End
                      WithheldCase{0xF3, 1, 1, 0x2},            // group 1 keeps its bad block in place
                      WithheldCase{0xB6, 1, 1, 0x2},            // partition 0 placed block for block
                      WithheldCase{0x11C, 11, 11, 0x2},         // a boot-loader area below the kernel block
                      WithheldCase{0x119, 5, 5, 0x2, 6},        // a DBBT copy block
                      WithheldCase{0x145, 5, 5, 0x2, 7},
                      WithheldCase{0x146, 5, 5, 0x2, 6},
                      WithheldCase{0x11F, 2, 2, 0x2, 1, 5}),    // a boot-loader block, its data unlike blocks 1 and 3
    [](const ::testing::TestParamInfo<WithheldCase>& info) {
      std::ostringstream s;
      s << "id_0x" << std::hex << info.param.id;
      return s.str();
    });

// ---- what a row can ask for, shown with the plain skip scheme --------------------------

// A row that asks for what no image can give is named before any job runs.
TEST(SchemeFixtureCapabilities, IllFormedRowsAreNamed) {
  const Geometry g = Geometry::MT29C4G48();
  const auto problem = [&](const SchemeFixture& f) { return RowProblem(f, g.pages, g.RawPageBytes()); };
  EXPECT_EQ(problem(Row(0x1).ImageBlocks(10).DataBlocks({{0, 2}, {8, 2}}).Lay(9, 63, 4318, {1, 2})), "");
  EXPECT_NE(problem(Row(0x1).ImageBlocks(10).DataBlocks({{0, 4}, {3, 2}})), "");  // overlapping
  EXPECT_NE(problem(Row(0x1).ImageBlocks(10).DataBlocks({{4, 2}, {0, 2}})), "");  // out of order
  EXPECT_NE(problem(Row(0x1).ImageBlocks(10).DataBlocks({{8, 3}})), "");          // past the image
  EXPECT_NE(problem(Row(0x1).ImageBlocks(10).DataBlocks({{0, 2}}).Lay(5, 0, 0, {1})), "");  // erased block
  EXPECT_NE(problem(Row(0x1).Lay(0, 0, 4319, {1, 2})), "");  // past the page
  EXPECT_NE(problem(Row(0x1).Lay(0, 64, 0, {1})), "");       // past the block
}

// A row names the errors it expects, by code alone or with the exact text;
// every other error is named, once per distinct report with its count.
TEST(SchemeFixtureCapabilities, UnexpectedErrorsAreNamed) {
  const std::vector<simhost::ErrorRecord> raised = {{553, 9, "..\\S", "Only Large page", true},
                                                    {40, 12, "..\\S", "", false},
                                                    {553, 9, "..\\S", "other text", true},
                                                    {553, 9, "..\\S", "other text", true}};
  EXPECT_EQ(UnexpectedErrors(Row(0x1).ExpectErrors({40, {553, "Only Large page"}, {553, "other text"}}), raised), "");
  EXPECT_EQ(UnexpectedErrors(Row(0x1).ExpectErrors({553}), raised), "error 40 \"\" (..\\S:12)\n");
  EXPECT_EQ(UnexpectedErrors(Row(0x1).ExpectErrors({40, {553, "Only Large page"}}), raised),
            "error 553 \"other text\" (..\\S:9) x2\n");
}

// Laid bytes reach their page: in the host's image and, through the scheme's
// placement, on every socket that stayed in the job.
TEST(SchemeFixtureCapabilities, LaidBytesLandOnTheirPage) {
  const std::vector<u8> header = {0x4E, 0x52, 0x00, 0x00, 0x12, 0x34};
  const std::vector<u8> spare = {0xC3, 0x3C};
  WholeJobs(Row(0x1).Lay(2, 63, 0, header).Lay(4, 7, 4096 + 8, spare), [&](const BadSet&, SchemeDriver& drv,
                                                                           KitHost& host) {
    const std::vector<u8> page = drv.ImagePage(2, 63);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), page.begin()));
    u32 phys2[4], phys4[4];
    drv.Translate(2, phys2);
    drv.Translate(4, phys4);
    for (int d = 0; d < 4; ++d) {
      if (!(host.ActiveDutMask() & (1u << d))) continue;
      const std::vector<u8> got2 = drv.Device().Page(d, phys2[d], 63);
      const std::vector<u8> got4 = drv.Device().Page(d, phys4[d], 7);
      EXPECT_TRUE(std::equal(header.begin(), header.end(), got2.begin())) << "DUT" << d;
      EXPECT_TRUE(std::equal(spare.begin(), spare.end(), got4.begin() + 4096 + 8)) << "DUT" << d;
    }
  });
}

// A long image holds only its data blocks; those reach the device near its
// end, and no other block is programmed.
TEST(SchemeFixtureCapabilities, SparseImageCarriesOnlyItsDataBlocks) {
  const SchemeFixture f = Row(0x1).ImageBlocks(2001).DataBlocks({{0, 2}, {1996, 5}});
  const Geometry g = Geometry::MT29C4G48();
  const std::shared_ptr<const simhost::SparseImage> image = RowImage(f, Layout(g), f.id, false);
  u64 held = 0;
  for (const auto& e : image->extents) held += e.second.size();
  EXPECT_EQ(held, 7 * g.BlockBytes());
  WholeJobs(f, [&](const BadSet&, SchemeDriver& drv, KitHost& host) {
    EXPECT_EQ(host.ImageSize(), 2001ull * g.BlockBytes());
    EXPECT_EQ(drv.ImagePage(1000, 0), std::vector<u8>(g.RawPageBytes(), 0xFF));
    const std::vector<u8> late = drv.ImagePage(1998, 10);
    EXPECT_NE(late, std::vector<u8>(g.RawPageBytes(), 0xFF));
    for (int d = 0; d < 4; ++d) {
      if (!(host.ActiveDutMask() & (1u << d))) continue;
      std::set<u32> want;
      for (u32 blk : {0u, 1u, 1996u, 1997u, 1998u, 1999u, 2000u}) {
        u32 phys[4];
        drv.Translate(blk, phys);
        want.insert(phys[d]);
        if (blk == 1998) {
          EXPECT_EQ(drv.Device().Page(d, phys[d], 10), late) << "DUT" << d;
        }
      }
      EXPECT_EQ(drv.Device().ProgrammedBlocks(d), std::vector<u32>(want.begin(), want.end())) << "DUT" << d;
    }
  });
}

// Two image blocks on one physical block are named, in the pages a device
// holds and in the pairs a row's table reader decodes; a block held twice (a
// copy) is no breach. The table case is the pair-placed partition table's:
// table block 70, its records of logical 1838 (page 22 @1236) and 1840 (page
// 24 @1208) both at block 1840.
TEST(SchemeFixtureCapabilities, TwoLogicalBlocksOnOnePhysicalBlockAreNamed) {
  const Geometry g = Geometry::MT29C4G48();
  struct Put {  // pages [first, first + count) of image block `blk` onto block `phys`
    u32 blk, first, count, phys;
  };
  struct Case {
    SchemeFixture row;
    std::vector<Put> puts;
    std::vector<LaidBytes> records;  // bytes over what the device got
    std::string want;
  };
  const SchemeFixture plain = Row(0x1).ImageBlocks(3), table = Row(0xB7).ImageBlocks(72).DataBlocks({{70, 2}});
  const std::vector<Put> table_blocks = {{70, 0, 64, 70}, {71, 0, 64, 71}};
  const Case cases[] = {
      {plain, {{0, 0, 64, 0}, {1, 0, 64, 1}, {2, 0, 64, 2}}, {}, ""},
      {plain, {{0, 0, 64, 0}, {1, 0, 32, 1}, {2, 32, 32, 1}}, {}, "image pages: block 1 holds logical 1 and 2; on block 1: logical 1 at pages 0-31; logical 2 at pages 32-63;"},
      {plain, {{0, 0, 64, 0}, {1, 0, 64, 5}, {1, 0, 64, 6}, {2, 0, 64, 7}}, {}, ""},
      {table, table_blocks, {{70, 22, 1236, {0x30, 0x07, 0, 0}}, {70, 24, 1208, {0x32, 0x07, 0, 0}}}, ""},
      {table, table_blocks, {{70, 22, 1236, {0x30, 0x07, 0, 0}}, {70, 24, 1208, {0x30, 0x07, 0, 0}}},
       "tables: block 1840 holds logical 1838 and 1840; block 1841 holds logical 1839 and 1841;"},
  };
  const u32 raw_bytes = g.RawPageBytes();
  for (const Case& c : cases) {
    const std::shared_ptr<const simhost::SparseImage> image = RowImage(c.row, Layout(g), 7, false);
    std::map<std::pair<u32, u32>, std::vector<u8>> dev;
    for (const Put& put : c.puts) {
      for (u32 p = put.first; p < put.first + put.count; ++p) {
        std::vector<u8> raw(raw_bytes, 0xFF);
        image->Read((u64{put.blk} * g.pages + p) * raw_bytes, raw.data(), raw_bytes);
        for (const LaidBytes& r : c.records)
          if (r.block == put.blk && r.page == p) std::copy(r.bytes.begin(), r.bytes.end(), raw.begin() + r.offset);
        dev[{put.phys, p}] = raw;
      }
    }
    const auto page = [&](u32 b, u32 p) {
      const auto at = dev.find({b, p});
      return at == dev.end() ? std::vector<u8>(raw_bytes, 0xFF) : at->second;
    };
    const DevicePages pages{[&](u32 b, u32 p, u32 off, u8* key) {
                              const std::vector<u8> raw = page(b, p);
                              std::copy(raw.begin() + off, raw.begin() + off + 8, key);
                            },
                            [&](u32 b, u32 p, u8* raw) {
                              const std::vector<u8> got = page(b, p);
                              std::copy(got.begin(), got.end(), raw);
                            },
                            [&] {
                              std::set<u32> held;
                              for (const auto& e : dev) held.insert(e.first.first);
                              return std::vector<u32>(held.begin(), held.end());
                            }};
    EXPECT_EQ(TwoLogicalOnOnePhysical(c.row, *image, Layout(g), g.blocks, pages), c.want);
  }
}

// The row's work space is what the module's host hands out, all of it usable.
TEST(SchemeFixtureCapabilities, WorkSpaceReachesTheScheme) {
  constexpr u32 kBytes = 0x233333;  // 2.2 MiB, above the host's default
  WholeJobs(Row(0x1).WorkSpace(kBytes), [&](const BadSet&, SchemeDriver&, KitHost&) {
    void* p = nullptr;
    EXPECT_EQ(LM_Phapi::Api()->WorkSpaceGet(&p), kBytes);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0, kBytes);
  });
}

// The row's scan setting is what the module's host answers, and the jobs pass
// with the reader's fall-back to the mark scan.
TEST(SchemeFixtureCapabilities, DetectionSettingReachesTheScan) {
  WholeJobs(Row(0x1).Detection(2), [&](const BadSet&, SchemeDriver&, KitHost&) {
    u32 v = 0;
    EXPECT_TRUE(LM_Phapi::Api()->SFValueGet("bad block detection", &v));
    EXPECT_EQ(v, 2u);
  });
}

}  // namespace
}  // namespace conformance
