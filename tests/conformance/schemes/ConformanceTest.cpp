// Every registered scheme through a whole job on four sockets with random and
// edge bad-block sets: nothing lands on a bad block, no page is programmed
// twice, every mapped page reads back, a socket that cannot hold the image is
// reported failed, and everything the scheme took is given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "Fixtures.h"
#include "ModHeap.h"
#include "SchemeKit.h"

using schemekit::Geometry;
using schemekit::KitHost;
using schemekit::SchemeDriver;

namespace conformance {
namespace {

// Room the engine object and the sequencer driver take ahead of the scheme.
constexpr u32 kEngineArea = 2048 + 256;

struct BadSet {
  std::string name;
  std::vector<u32> bad[4];  // per DUT
};

std::vector<BadSet> BadSets(const SchemeFixture& f, const Geometry& g) {
  std::vector<BadSet> sets;
  sets.push_back({"none", {}});
  if (f.max_bad == 0) {
    BadSet s{"factory marks ignored", {}};
    s.bad[0] = {2, 3};
    s.bad[2] = {g.blocks - 1};
    sets.push_back(s);
    return sets;
  }
  BadSet edge{"edges", {}};
  edge.bad[0] = {f.protected_blocks, f.protected_blocks + 1};     // first usable blocks
  edge.bad[1] = {g.blocks - 1, g.blocks - 2};                      // device end
  edge.bad[3] = {0};                                               // block 0
  sets.push_back(edge);
  BadSet full{"limit", {}};
  for (u32 i = 0; i < f.max_bad; ++i) full.bad[2].push_back(f.protected_blocks + 2 * i);
  sets.push_back(full);
  BadSet over{"over the limit", {}};
  for (u32 i = 0; i <= f.max_bad; ++i) over.bad[1].push_back(g.blocks - 1 - i);
  sets.push_back(over);
  std::mt19937 rng(0xC0FFEE ^ f.id);
  for (int r = 0; r < 3; ++r) {
    BadSet s{"random " + std::to_string(r), {}};
    for (int d = 0; d < 4; ++d) {
      std::set<u32> blocks;
      const u32 n = rng() % (f.max_bad + 1);
      // Half of the draws among the image's first blocks, where they matter most.
      for (u32 draw = 0; blocks.size() < n; ++draw) {
        const u32 span = (draw % 2) ? g.blocks : f.image_blocks * 3;
        const u32 b = f.protected_blocks + rng() % (span - f.protected_blocks);
        blocks.insert(b);
      }
      s.bad[d].assign(blocks.begin(), blocks.end());
    }
    sets.push_back(s);
  }
  return sets;
}

std::vector<u8> RandomImage(u32 blocks, const Geometry& g, u32 seed) {
  std::vector<u8> img(static_cast<size_t>(blocks) * g.BlockBytes());
  std::mt19937 rng(seed);
  for (size_t i = 0; i < img.size(); i += 4) {
    const u32 v = rng();
    for (size_t k = 0; k < 4 && i + k < img.size(); ++k) img[i + k] = static_cast<u8>(v >> (8 * k));
  }
  // Keep the factory-mark byte of every page clear of bad-block marks.
  for (size_t p = 0; p + g.main_bytes < img.size(); p += g.RawPageBytes()) img[p + g.main_bytes] = 0xFF;
  return img;
}

class SchemeConformance : public ::testing::TestWithParam<SchemeFixture> {};

TEST(SchemeConformanceCoverage, EveryRegisteredSchemeHasAFixture) {
  std::set<u32> have;
  for (const SchemeFixture& f : Fixtures()) have.insert(f.id);
  for (u32 id : schemekit::RegisteredIds())
    EXPECT_TRUE(have.count(id)) << "no conformance fixture for scheme 0x" << std::hex << id;
  for (u32 id : have) EXPECT_FALSE(schemekit::RegisteredName(id).empty()) << "fixture of unregistered 0x" << std::hex << id;
}

TEST_P(SchemeConformance, WholeJobs) {
  const SchemeFixture& f = GetParam();
  const Geometry g = Geometry::MT29C4G48();
  for (const BadSet& set : BadSets(f, g)) {
    SCOPED_TRACE(set.name);
    const modheap::Stats heap_before = modheap::GetStats();
    KitHost host;
    for (const std::string& s : f.settings) ASSERT_TRUE(host.SetSetting(s));
    std::vector<u8> img = RandomImage(f.image_blocks, g, f.id);
    LayBytes(f, img, g.pages, g.RawPageBytes());
    host.SetImage(img);
    {
      SchemeDriver drv(host, g);
      drv.ReserveArea(kEngineArea);
      for (int d = 0; d < 4; ++d)
        for (u32 b : set.bad[d]) drv.Device().SetBad(d, b);
      ASSERT_NE(drv.Construct(f.id), nullptr);
      drv.Initialize();
      drv.PowerUp();
      const u8 failed_at_powerup = static_cast<u8>(~host.ActiveDutMask() & 0xF);
      drv.Program();
      EXPECT_EQ(drv.Verify(), 0u);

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
      drv.PowerDown();
      drv.Destroy();
    }
    EXPECT_EQ(host.LiveAllocations(), 0u) << "host memory not given back";
    EXPECT_EQ(modheap::GetStats().used, heap_before.used) << "module heap not given back";
    EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
  }
}

std::string FixtureName(const ::testing::TestParamInfo<SchemeFixture>& info) {
  std::ostringstream s;
  s << "id_0x" << std::hex << info.param.id;
  return s.str();
}

INSTANTIATE_TEST_SUITE_P(Registered, SchemeConformance, ::testing::ValuesIn(Fixtures()), FixtureName);

}  // namespace
}  // namespace conformance
