// The Wrenfold scheme on the kit: the table scan over device pages, chained
// replacements, the information pages as they land in block 0, the allowances.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Rig.h"
#include "bbm/reserved/BBMgr_Wrenfold_RBA.h"
#include "bbm/reserved/GenerateECCandCRC_512.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

constexpr u32 kWren = 0xDE;

schemekit::Geometry Large(u32 img = 8) { return {2048, 64, 2048, 64, 8, img, 40}; }
schemekit::Geometry Small(u32 blocks = 2048, u32 img = 8) { return {blocks, 32, 512, 16, 8, img, 40}; }

const std::vector<std::string> kIds = {"Wren: Manufactory ID=0xEC", "Wren: Device ID=0x75"};

void WrenSettings(Rig& r, u32 reserved, const std::vector<std::string>& more = {}) {
  r.Settings(kIds);
  r.Settings({"Wren: Number of Reserved blocks=" + std::to_string(reserved)});
  r.Settings(more);
}

BBMgrWrenfoldRBA* Wren(Rig& r) { return static_cast<BBMgrWrenfoldRBA*>(r.drv.Scheme()); }

Bytes At(const u8* p, size_t at, size_t n) { return Bytes(p + at, p + at + n); }
Bytes At(const Bytes& b, size_t at, size_t n) { return At(b.data(), at, n); }

bool Logged(const Rig& r, const std::string& text) {
  for (const auto& l : r.host.EventLog())
    if (l == text) return true;
  return false;
}

// A table page of the large geometry: entries from byte 1024.
Bytes TablePage(const std::vector<Bytes>& entries) {
  Bytes p(2048 + 64, 0xFF);
  for (size_t k = 0; k < entries.size(); ++k)
    for (size_t m = 0; m < 4; ++m) p[1024 + 4 * k + m] = entries[k][m];
  return p;
}

TEST(WrenfoldScan, TableEntriesMarkTheirSocket) {
  Rig r(Large());
  WrenSettings(r, 40, {"bad block detection=1"});
  r.host.SetSocketActive(1, false);  // DUT 3
  r.PatternImage(2);
  const Bytes t0 = TablePage({{0xFF, 0x07, 0x10, 0x00}, {0x12, 0x34, 0xFF, 0xFF}, {0xFE, 0x07, 0x23, 0x01}});
  const Bytes t1 = TablePage({{0x00, 0x00, 0x07, 0x00}});
  const Bytes t2 = TablePage({});
  r.drv.Device().Program(0, 0, 63, t0.data(), static_cast<u32>(t0.size()));
  r.drv.Device().Program(1, 0, 63, t1.data(), static_cast<u32>(t1.size()));
  r.drv.Device().Program(2, 0, 63, t2.data(), static_cast<u32>(t2.size()));
  // The factory marks are not what the table says: the table wins.
  r.drv.Device().SetBad(0, 9);
  ASSERT_NE(r.Up(kWren, Bad{}), nullptr);
  EXPECT_EQ(r.Failed() & 0x7, 0);
  EXPECT_EQ(r.Listed(0), (std::vector<u32>{0x10, 0x123}));
  EXPECT_EQ(r.Listed(1), (std::vector<u32>{7}));
  EXPECT_TRUE(r.Listed(2).empty());

  // The copy of the entries, straight after the scan.
  BBMgrWrenfoldRBA* w = Wren(r);
  w->BB_InitialHandleBBMark();
  std::vector<u16> words(t0.begin(), t0.end());
  u16* pages[4] = {words.data(), words.data(), words.data(), words.data()};
  EXPECT_EQ(w->BB_TableAnalyzeResult(0, pages), 1);
  EXPECT_EQ(At(w->m_InfoPage[0], 176, 12), (Bytes{0xFF, 0x07, 0x10, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x07, 0x23, 0x01}));
  EXPECT_EQ(w->m_BadBlockInfo_p[0x10], 0x7);  // DUT 3 is not active
  EXPECT_EQ(w->m_BadBlockInfo_p[0x123], 0x7);
  EXPECT_EQ(w->m_BadBlockInfo_p[0x12], 0);
  EXPECT_EQ(w->m_TableValid[3], -1);
  EXPECT_EQ(w->BB_TableAnalyzeResult(1, pages), 0);
}

TEST(WrenfoldScan, EntryOffTheDeviceInvalidatesTheSocketsTable) {
  BBMgrWrenfoldRBA* w = nullptr;
  Rig r(Large());
  WrenSettings(r, 40);
  ASSERT_NE(r.drv.Construct(kWren), nullptr);
  r.drv.Initialize();
  w = Wren(r);
  // Block 5000 = 0x1388.
  const Bytes good = TablePage({{0xFF, 0x07, 0x10, 0x00}});
  const Bytes off = TablePage({{0xFF, 0x07, 0x11, 0x00}, {0xFF, 0x07, 0x88, 0x13}});
  std::vector<u16> g(good.begin(), good.end()), o(off.begin(), off.end());
  u16* pages[4] = {g.data(), o.data(), g.data(), g.data()};
  unsigned char map[2048];
  w->BB_InitialHandleBBMark();
  EXPECT_FALSE(w->BB_GetBadBlockInfo(map));  // nothing analysed yet
  w->BB_TableAnalyzeResult(0, pages);
  EXPECT_EQ(w->m_TableValid[1], 0);
  EXPECT_EQ(w->m_BadBlockInfo_p[0x11], 0);
  EXPECT_FALSE(w->BB_GetBadBlockInfo(map));
  EXPECT_FALSE(w->BB_GetBadBlockInfo(nullptr));
  pages[1] = g.data();
  w->BB_TableAnalyzeResult(0, pages);
  EXPECT_TRUE(w->BB_GetBadBlockInfo(map));
  EXPECT_EQ(map[0x10], 0xF);
}

TEST(WrenfoldScan, OtherMainAreasHaveNoTablePage) {
  Rig r(schemekit::Geometry::MT29C4G48());
  WrenSettings(r, 40, {"bad block detection=1"});
  r.PatternImage(2);
  ASSERT_NE(r.Up(kWren, Bad{}), nullptr);
  int blk = 7, page = 7;
  EXPECT_EQ(r.drv.Scheme()->BB_TableGetNumPages(), 0);
  EXPECT_EQ(r.drv.Scheme()->BB_TableQueryPage(0, blk, page), 0);
  // No table read: the sockets' bad-block evaluation fails.
  EXPECT_EQ(r.Failed(), 0xF);
}

struct ModeCase {
  u32 mode;
  Bytes entries;
};

TEST(WrenfoldReplacement, EntriesInEachByteOrder) {
  const ModeCase cases[] = {
      {2, {0xFF, 0x07, 0x10, 0x00, 0xFE, 0x07, 0x23, 0x01}},
      {3, {0x00, 0x10, 0x07, 0xFF, 0x01, 0x23, 0x07, 0xFE}},
      {1, {0x10, 0x00, 0xFF, 0x07, 0x23, 0x01, 0xFE, 0x07}},
  };
  for (const ModeCase& c : cases) {
    Rig r(Large(300));
    WrenSettings(r, 40, {"Wren: Next Block of Reserved Area=2048", "Wren: Data Swap Mode=" + std::to_string(c.mode)});
    r.PatternImage(1);
    ASSERT_NE(r.Up(kWren, Bad{{0x10, 0x123}, {}, {}, {}}), nullptr);
    EXPECT_EQ(r.Map(0x10)[0], 2047u);
    EXPECT_EQ(r.Map(0x123)[0], 2046u);
    EXPECT_EQ(r.Map(0x10)[1], 0x10u);
    EXPECT_EQ(At(Wren(r)->m_InfoPage[0], 176, 8), c.entries) << c.mode;
    EXPECT_EQ(Wren(r)->m_InfoPage[0][184], 0xFF);
  }
}

TEST(WrenfoldReplacement, TablePageLandsWithItsCodeGroup) {
  Rig r(Large(300));
  WrenSettings(r, 40);
  r.PatternImage(1);
  r.Up(kWren, Bad{{0x10, 0x123}, {}, {}, {}});
  r.drv.Program(0, 1);
  const Bytes img = r.drv.ImagePage(0, 63);
  const Bytes dev = r.drv.Device().Page(0, 0, 63);
  EXPECT_EQ(At(dev, 1024, 8), (Bytes{0xFF, 0x07, 0x10, 0x00, 0xFE, 0x07, 0x23, 0x01}));
  EXPECT_EQ(At(dev, 1032, 100), At(img, 1032, 100));
  u8 code[16];
  wrenfold::CodeGroup512(dev.data() + 1024, code);
  EXPECT_EQ(At(dev, 2048 + 32, 16), Bytes(code, code + 16));
  EXPECT_EQ(At(dev, 2048, 32), At(img, 2048, 32));
  // A socket without bad blocks keeps the image's table area, coded.
  const Bytes dev1 = r.drv.Device().Page(1, 0, 63);
  EXPECT_EQ(At(dev1, 1024, 8), At(img, 1024, 8));
  EXPECT_EQ(r.drv.Device().Page(0, 0, 62), r.drv.ImagePage(0, 62));
  EXPECT_EQ(r.drv.Verify(0, 1), 0u);
}

TEST(WrenfoldReplacement, ChainPassesAListedReplacement) {
  Rig r(Large());
  WrenSettings(r, 40);
  r.PatternImage(8);
  r.Up(kWren, Bad{{5, 2047}, {}, {}, {}});
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.Map(5)[0], 2046u);
  r.drv.Program();
  EXPECT_EQ(r.drv.Device().Page(0, 2046, 3), r.drv.ImagePage(5, 3));
  EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 2047, 0));
}

// Chains of reserved blocks are never followed: those blocks are not
// programmed, so a bad one whose chain loops or ends on itself fails nothing.
TEST(WrenfoldReplacement, ChainsOfReservedBlocksFailNoSocket) {
  struct Case {
    std::vector<u32> bad;
    std::vector<std::string> settings;
    u32 data_block;  // a bad image block and its final block
    u32 lands_on;
  };
  const Case cases[] = {
      {{2047}, {}, 6, 6},
      {{5, 2046}, {}, 5, 2047},
      {{2046, 2047}, {}, 6, 6},
      {{5, 2046, 2047}, {}, 5, 2045},
      // Area 60-99: 98 -> 99 -> 98 ...
      {{98, 99}, {"Wren: Next Block of Reserved Area=100"}, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bad));
    Rig r(Large());
    WrenSettings(r, 40, c.settings);
    r.PatternImage(8);
    r.Up(kWren, Bad{c.bad, {}, {}, {}});
    EXPECT_EQ(r.Failed(), 0);
    EXPECT_EQ(r.Map(c.data_block)[0], c.lands_on);
    r.drv.Program();
    EXPECT_EQ(r.drv.Device().Page(0, c.lands_on, 3), r.drv.ImagePage(c.data_block, 3));
    EXPECT_TRUE(r.drv.Device().Violations().empty());
    EXPECT_EQ(r.drv.Verify(), 0u);
  }
}

TEST(WrenfoldReplacement, TooManyForTheArea) {
  Rig r(Large());
  WrenSettings(r, 2);
  r.PatternImage(8);
  r.Up(kWren, Bad{{}, {4, 5, 6}, {}, {}});
  EXPECT_EQ(r.Failed(), 0x2);
  EXPECT_TRUE(Logged(r, "Found too many bad blocks: 3, on DUT3, max allowed is 2 \n"));
}

struct RefusalCase {
  std::vector<std::string> settings;
  u32 reserved;
  std::string text;
};

TEST(WrenfoldReplacement, AreaOffTheDeviceOrOverTheImageIsRefused) {
  const std::string next = "Parameter out of range: Wren: Next Block of Reserved Area ";
  const RefusalCase cases[] = {
      {{"Wren: Next Block of Reserved Area=2049"}, 40, next},
      {{"Wren: Next Block of Reserved Area=30"}, 40, next},
      {{"Wren: Next Block of Reserved Area=45"}, 40, next},  // area 5-44 over image blocks 0-7
      {{}, 3000, "the value of 'Wren: Number of Reserved blocks' is over range!"},
  };
  for (const RefusalCase& c : cases) {
    Rig r(Large());
    WrenSettings(r, c.reserved, c.settings);
    r.PatternImage(8);
    r.Up(kWren, Bad{{5}, {}, {}, {}});
    EXPECT_EQ(r.Failed(), 0xF) << c.text;
    const auto texts = r.host.ErrorTexts(553);
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end()) << c.text;
  }
}

TEST(WrenfoldReplacement, MissingSettingsAndAllocationFailure) {
  {
    Rig r(Large());
    r.PatternImage(8);
    r.Up(kWren, Bad{});
    const auto texts = r.host.ErrorTexts(553);
    for (const char* name : {"Wren: Manufactory ID", "Wren: Device ID", "Wren: Number of Reserved blocks"})
      EXPECT_NE(std::find(texts.begin(), texts.end(), std::string("Missed Special Feature '") + name + "'"),
                texts.end());
    EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 8u);
  }
  Rig r(Large());
  WrenSettings(r, 40);
  r.PatternImage(8);
  r.host.FailAllocationAfter(0);
  r.Up(kWren, Bad{});
  EXPECT_EQ(r.Failed(), 0xF);
  const auto texts = r.host.ErrorTexts(553);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "No Enough memory allocated\n"), texts.end());
}

TEST(WrenfoldPages, SmallPageFieldsAndSelection) {
  Rig r(Small(4096, 5000));
  WrenSettings(r, 20);
  r.PatternImage(1);
  r.Up(kWren, Bad{});
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 4076u);
  EXPECT_EQ(r.host.OffCalls(), schemerig::Blocks(4076, 20));
  const u8* info = Wren(r)->m_InfoPage[0];
  EXPECT_EQ(At(info, 68, 12), (Bytes{0xEC, 0x75, 0, 0, 0x00, 0x40, 0, 0, 0, 0, 0, 0x04}));
  EXPECT_EQ(At(info, 104, 8), (Bytes{40, 0, 0, 0, 0x00, 0x3C, 0x00, 0x00}));
  EXPECT_EQ(At(info, 132, 4), (Bytes{0x00, 0x02, 0, 0}));
  r.drv.Program(0, 1);
  const Bytes img = r.drv.ImagePage(0, 0);
  const Bytes dev = r.drv.Device().Page(2, 0, 0);
  EXPECT_EQ(At(dev, 68, 12), At(info, 68, 12));
  EXPECT_EQ(At(dev, 80, 24), At(img, 80, 24));
  EXPECT_EQ(At(dev, 108, 4), (Bytes{0x00, 0x3C, 0x00, 0x00}));
  u8 code[16];
  wrenfold::CodeGroup512(dev.data(), code);
  EXPECT_EQ(At(dev, 512, 16), Bytes(code, code + 16));
}

TEST(WrenfoldPages, ErrorBitAllowances) {
  Rig r(Large());
  WrenSettings(r, 40, {"Max Error Bits Per Block=5", "No Error Bits Area: Start Block=10", "No Error Bits Area: Num Blocks=3"});
  r.PatternImage(8);
  BadBlockMgr* s = r.Up(kWren, Bad{});
  EXPECT_EQ(s->TotallyErrorBitsAllowedInBlock(0), 5);
  const int expect[] = {-1, 0, 0, 0, -1};
  for (int b = 9; b <= 13; ++b) {
    EXPECT_EQ(s->ErrorBitsAllowedPerPage(b), expect[b - 9]) << b;
    EXPECT_EQ(s->ErrorBitsAllowedPerSector(b), expect[b - 9]) << b;
  }
  EXPECT_TRUE(Logged(r, "Only #5 error-bits allowed at maximum per block\n"));
  EXPECT_TRUE(Logged(r, "#3 Block(s) from #10 DO NOT allow error-bits\n"));
}

}  // namespace
