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
      EXPECT_FALSE(set.bad[d].empty()) << "a socket without bad blocks failed";
      EXPECT_TRUE(failed_at_powerup & (1u << d)) << "failed only while programming";
      continue;
    }
    const schemekit::MemDevice& dev = drv.Device();
    const DevicePages pages{[&](u32 b, u32 p, u32 off, u8* key) {
                              const u8* raw = dev.PageBytes(d, b, p);
                              for (u32 i = 0; i < 8; ++i) key[i] = raw ? raw[off + i] : 0xFF;
                            },
                            [&](u32 b, u32 p, u8* raw) {
                              const std::vector<u8> page = dev.Page(d, b, p);
                              std::copy(page.begin(), page.end(), raw);
                            }};
    EXPECT_EQ(MissingPages(full, *image, Layout(g), g.blocks, pages), "");
  }
  drv.PowerDown();
  drv.Destroy();
  EXPECT_EQ(UnexpectedErrors(full, host.Errors()), "") << "errors the row does not expect";
}

TEST_P(SchemeConformance, FullDeviceJob) {
  if (DataLostUntilMended(GetParam().id)) GTEST_SKIP() << "data lost until mended";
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
