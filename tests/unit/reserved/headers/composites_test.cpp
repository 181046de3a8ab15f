// The two composites: sub-schemes through the registry, block numbers between
// the numberings, selection, refusals and the aligned area.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rig.h"
#include "bbm/reserved/BBMgr_Monahans_FX41_MIX.h"
#include "bbm/reserved/BBMgr_QualcommMPF_21_FlashFX_Pro_4.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

constexpr u32 kD = 2048;

schemekit::Geometry Geo(u32 img) { return {kD, 2, 2048, 64, 8, img, 40}; }

bool Logged(const Rig& r, const std::string& text) {
  for (const auto& l : r.host.EventLog())
    if (l == text) return true;
  return false;
}

std::vector<std::string> V21(u32 f, u32 g = 0) {
  return {"QMP Max Partitions=2",          "QMP Data Offset=" + std::to_string(g),
          "QMP Partition 0 Start=0",       "QMP Partition 0 End=" + std::to_string(f - 1),
          "QMP Partition 0 Length=6",      "QMP Partition 1 Start=" + std::to_string(f),
          "QMP Partition 1 End=2047",      "QMP Partition 1 Length=1002"};
}

TEST(QualcommFX4, RegionNumbering) {
  Rig r(Geo(kD));
  r.Settings(V21(1024));
  r.PatternImage(8);
  Bad bad;
  bad[1] = {1500};
  auto* s = static_cast<BBMgr_QualcommMPF_21_FX4*>(r.Up(0x117, bad));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->m_pFX41BBM, nullptr);
  EXPECT_EQ(s->m_pFX41BBM->m_dev_blocks, 1024u);
  EXPECT_EQ(s->m_pFX41BBM->m_blk_bad_max, 24u);
  EXPECT_EQ(s->m_pFX41BBM->NumBlocksProgGet(), 1002u);
  EXPECT_EQ(s->NumBlocksProgGet(), 2026u);
  EXPECT_EQ(r.Map(2024), std::vector<u32>(4, 2046));
  EXPECT_EQ(r.Map(2025), std::vector<u32>(4, 2047));
  EXPECT_EQ(s->m_pFX41BBM->m_bad_blk_table[1][0].bad_blk, 476u);
  u32 fx[4];
  s->m_pFX41BBM->BlockNumTranslate(476, fx);
  EXPECT_EQ(r.Map(1500)[1], fx[1] + 1024);
  EXPECT_GE(r.Map(1500)[1], 1024u + 1000u);
  EXPECT_EQ(r.Map(1500)[0], 1500u);
  EXPECT_EQ(s->m_pQMP21BBM->m_bad_blk_cnt[1], 0u);
  EXPECT_TRUE(Logged(r, "m_FXstartBlock= #1024 \n"));
  EXPECT_TRUE(Logged(r, "Bad blocking scheme = Datalight FlashFX Pro 4.1"));
  // The region's own numbers of its map blocks (1000, 1001) stay withheld
  // as the partition scheme left them; the real ones are selected.
  EXPECT_FALSE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, 1000));
  EXPECT_FALSE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, 1001));
  EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, 2024));
  EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, 2025));
  EXPECT_EQ(s->QueryExpOnChipECCState(5), 0);
}

TEST(QualcommFX4, MapPageMarkerAndFrontBlocks) {
  Rig r(Geo(kD));
  r.Settings(V21(1024));
  r.PatternImage(8);
  auto* s = static_cast<BBMgr_QualcommMPF_21_FX4*>(r.Up(0x117, Bad{{3}, {}, {}, {}}));
  ASSERT_NE(s, nullptr);
  u32 q[4];
  s->m_pQMP21BBM->BlockNumTranslate(3, q);
  EXPECT_EQ(r.Map(3)[0], q[0]);
  EXPECT_EQ(r.Map(3)[0], 4u);
  r.drv.Program(2024, 2);
  for (int d = 0; d < 4; ++d)
    for (u32 b : {2046u, 2047u}) {
      const Bytes p = r.drv.Device().Page(d, b, 0);
      EXPECT_EQ(Bytes(p.begin() + 2048, p.begin() + 2056), Bytes({0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB}));
      EXPECT_NE(Bytes(p.begin() + 2056, p.begin() + 2063), Bytes(7, 0xFF));  // the FlashFX codes stay
    }
}

TEST(QualcommFX4, StartAtOrPastTheDeviceIsRefused) {
  for (u32 f : {2048u, 3000u}) {
    Rig r(Geo(kD));
    r.Settings(V21(f));
    r.PatternImage(8);
    auto* s = static_cast<BBMgr_QualcommMPF_21_FX4*>(r.Up(0x117, Bad{}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_pFX41BBM, nullptr);
    EXPECT_EQ(r.Failed(), 0xF);
    const auto t = r.host.ErrorTexts(553);
    EXPECT_NE(std::find(t.begin(), t.end(), "Parameter out of range: QMP Partition 1 Start "), t.end());
  }
}

TEST(MonahansFX41, DefaultsAndNumbering) {
  Rig r(Geo(100));
  r.PatternImage(8);
  Bad bad;
  bad[0] = {10};
  auto* s = static_cast<BBMgr_Monahans_FX41_MIX*>(r.Up(0xEC, bad));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_MonahansBlkCnt, 6u);
  EXPECT_EQ(s->m_ReservedBlkCnt, 5u);
  EXPECT_TRUE(Logged(r, "Monahans Managed Area takes #6 blocks(in the front of the chip) and reserved #5 blocks for "
                        "BB(at the end of the chip)\n"));
  const auto t = r.host.ErrorTexts(553);
  EXPECT_NE(std::find(t.begin(), t.end(), "Missed Special Feature 'MON: Number of Reserved blocks'"), t.end());
  ASSERT_NE(s->m_pFX41BBM, nullptr);
  EXPECT_EQ(s->m_pFX41BBM->m_dev_blocks, kD - 11);
  EXPECT_EQ(s->m_bad_blk_table[0][0].bad_blk, 10u);
  EXPECT_EQ(s->m_pMonahansBBM->m_bad_blk_table[0][0].bad_blk, 10u);
  EXPECT_EQ(s->m_pFX41BBM->m_bad_blk_table[0][0].bad_blk, 4u);
  EXPECT_EQ(s->QueryExpOnChipECCState(5), 0);
  EXPECT_EQ(s->QueryExpOnChipECCState(6), 0xF);
  u32 phys[4];
  s->BlockNumTranslate(kD - 5, phys);
  EXPECT_NE(std::find(r.host.ErrorTexts(553).begin(), r.host.ErrorTexts(553).end(), "BlockNumTranslate() blk over range!"),
            r.host.ErrorTexts(553).end());
  EXPECT_EQ(r.Failed(), 0);
}

TEST(MonahansFX41, FrontReplacementInTheRegionFailsTheSocket) {
  // Without settings 0x6C reserves its own 16 top blocks while the FlashFX
  // region ends 5 below the device end: with the top 5 bad, block 2's
  // replacement would land in the region.
  Rig r(Geo(100));
  r.PatternImage(8);
  Bad bad;
  bad[3] = {2, kD - 5, kD - 4, kD - 3, kD - 2, kD - 1};
  bad[1] = {2};
  ASSERT_NE(r.Up(0xEC, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0x8);
}

TEST(MonahansFX41, RefusedSizesAndRequiredArea) {
  {
    Rig r(Geo(100));
    r.Settings({"MONFX41_MIX: Monahans blocks=60", "MON: Number of Reserved blocks=40"});
    r.PatternImage(8);
    auto* s = static_cast<BBMgr_Monahans_FX41_MIX*>(r.Up(0xEC, Bad{}));
    EXPECT_EQ(s->m_pFX41BBM, nullptr);
    EXPECT_EQ(r.Failed(), 0xF);
  }
  {
    // The area 20 .. 29 in device numbering: 14 .. 23 for the region.
    Rig r(Geo(100));
    r.Settings({"Required good block area: Start block=20", "Required good block area: Number of blocks=10"});
    r.PatternImage(8);
    Bad bad;
    bad[2] = {25};
    bad[1] = {12};  // region block 6: outside the moved area
    auto* s = static_cast<BBMgr_Monahans_FX41_MIX*>(r.Up(0xEC, bad));
    EXPECT_EQ(s->m_pFX41BBM->m_needed_good_blk_start, 14u);
    EXPECT_EQ(s->m_pFX41BBM->m_needed_good_blk_size, 10u);
    EXPECT_EQ(r.Failed(), 0x4);
  }
}

// The region's first block is not the device's block 0: bad, it is replaced
// from the region's reserved area like any other region block.
TEST(Composites, BadFirstRegionBlockIsReplaced) {
  struct Case {
    u32 id;
    u32 region_from;
    std::vector<std::string> settings;
  };
  for (const Case& c : {Case{0xEC, 6, {}}, Case{0x117, 1024, V21(1024)}}) {
    SCOPED_TRACE(c.id);
    Rig r(Geo(kD));
    r.Settings(c.settings);
    r.PatternImage(kD);
    Bad bad;
    bad[1] = {c.region_from};
    ASSERT_NE(r.Up(c.id, bad), nullptr);
    EXPECT_EQ(r.Failed(), 0);
    const u32 lands = r.Map(c.region_from)[1];
    EXPECT_NE(lands, c.region_from);
    EXPECT_LT(lands, kD);
    EXPECT_EQ(r.Map(c.region_from)[0], c.region_from);
    r.drv.Program(c.region_from, 1);
    EXPECT_EQ(r.drv.Device().Page(1, lands, 1), r.drv.ImagePage(c.region_from, 1));
    EXPECT_TRUE(r.drv.Device().Violations().empty());
  }
}

TEST(Composites, UnregisteredIdentifier) {
  Rig r(Geo(100));
  r.PatternImage(8);
  BadBlockMgr::BB_SCHEME_PARAMS p = r.drv.Geo().Params(&r.host);
  EXPECT_EQ(BBMgr_Monahans_FX41_MIX::Construct(&p, 0x3FF), nullptr);
  EXPECT_EQ(BBMgr_QualcommMPF_21_FX4::Construct(&p, 0x5), nullptr);
  const auto t = r.host.ErrorTexts(553);
  EXPECT_NE(std::find(t.begin(), t.end(), "Unsupported  ID=0x3FF"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "Unsupported  ID=0x 5"), t.end());
}

TEST(Composites, AllObjectsInTheAlignedAreaAndReleased) {
  for (u32 id : {0xECu, 0x117u}) {
    Rig r(Geo(kD));
    r.Settings(V21(1024));
    r.PatternImage(8);
    r.drv.ReserveArea(2048 + 256);
    const u32 before = LM_Phapi::AlignedLiveBlocks();
    ASSERT_NE(r.Up(id, Bad{}), nullptr) << id;
    EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), before + 4) << id;  // the engine's share and three objects
    r.drv.Destroy();
    EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), before) << id;
    EXPECT_TRUE(r.host.ErrorsWith(31).empty()) << id;
  }
}

}  // namespace
