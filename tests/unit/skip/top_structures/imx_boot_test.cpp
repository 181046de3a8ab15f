// i.MX31 and i.MX51 skip schemes: placement, host selection, the patched boot
// structure per socket with its codes, and the i.MX51 bad-block table page.
#include <gtest/gtest.h>

#include <cstring>

#include "Bench.h"
#include "bbm/controller/make_ecc_512byte.h"
#include "bbm/skip/BBMgr_Skip_MX51.h"
#include "bbm/skip/SkipBchCodes.h"

using namespace schemekit;
using namespace top_structures;

namespace {

constexpr u32 kNo = BadBlockMgr::kNoBlock;
constexpr u32 kTop = 2044;

// This device's page size with eight pages per block keeps the whole-device image small.
Geometry Eight() { return Geometry{2048, 8, 4096, 224, 8, 2048, 40}; }

// Entry j's tag and block words (entries from 9 on `shift` bytes further).
u32 TagAt(u32 j, u32 shift) { return 100 + 48 * j + (j >= 9 ? shift : 0); }
u32 BlkAt(u32 j, u32 shift) { return TagAt(j, shift) + 4; }

// An image whose boot structure (block 2044) has the signature and the given entries.
void BootImage(Bench& b, u32 shift, const std::vector<std::pair<u32, u32>>& entries) {
  b.PatternImage(2048);
  const u8 sig[4] = {0xB1, 0xB1, 0x0D, 0x40};
  std::memcpy(b.At(kTop, 0), sig, 4);
  for (u32 j = 0; j < 16; ++j) {
    const auto e = j < entries.size() ? entries[j] : std::make_pair(255u, 0u);
    bo::PutLE32(b.At(kTop, 0, TagAt(j, shift)), e.first);
    bo::PutLE32(b.At(kTop, 0, BlkAt(j, shift)), e.second);
  }
}

// ---- i.MX31 ----

TEST(Mx31, PlacementSelectionAndBlockField) {
  Bench b(Eight());
  BootImage(b, 16, {{1, 100}, {255, 7}, {2, 2047}});
  ASSERT_NE(b.Up(0x86, {}), nullptr);
  EXPECT_TRUE(b.host.Errors().empty());
  EXPECT_EQ(b.Map(0), (std::vector<u32>{0, 0, 0, 0}));
  EXPECT_EQ(b.Map(2007), (std::vector<u32>{2007, 2007, 2007, 2007}));
  EXPECT_EQ(b.Map(2008), (std::vector<u32>{kNo, kNo, kNo, kNo}));
  EXPECT_EQ(b.Map(2043), (std::vector<u32>{kNo, kNo, kNo, kNo}));
  EXPECT_EQ(b.Map(2044), (std::vector<u32>{2044, 2044, 2044, 2044}));
  EXPECT_EQ(b.Map(2047), (std::vector<u32>{2047, 2047, 2047, 2047}));
  for (u32 i : {0u, 2003u, 2044u, 2047u}) EXPECT_TRUE(b.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, i)) << i;
  for (u32 i : {2004u, 2007u, 2043u}) EXPECT_FALSE(b.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, i)) << i;
  b.drv.Program(kTop, 4);
  for (int d = 0; d < 4; ++d) {
    const std::vector<u8> p0 = b.DevicePage(d, 2044, 0);
    EXPECT_EQ(bo::GetLE32(&p0[52]), 2004u);
    EXPECT_EQ(bo::GetLE32(&p0[68]), 0u);
    EXPECT_EQ(bo::GetLE32(&p0[BlkAt(0, 16)]), 100u);
    EXPECT_EQ(bo::GetLE32(&p0[BlkAt(1, 16)]), 7u);  // tag 255: untouched
  }
}

TEST(Mx31, TopDownPastBadBlocksAndPerSocketFields) {
  Bench b(Eight());
  BootImage(b, 16, {{1, 3}, {9, 2047}, {4, 5000}});
  ASSERT_NE(b.Up(0x86, {{}, {2046}, {2, 1000}, {}}), nullptr);
  EXPECT_EQ(b.Map(2047)[1], 2047u);
  EXPECT_EQ(b.Map(2046)[1], 2045u);
  EXPECT_EQ(b.Map(2045)[1], 2044u);
  EXPECT_EQ(b.Map(2044)[1], 2043u);
  // A used entry beyond the device: left as it is, error 40 once.
  EXPECT_EQ(b.Errors(40), 1u);
  b.drv.Program(kTop, 4);
  const std::vector<u8> s2 = b.DevicePage(2, 2044, 0);
  EXPECT_EQ(bo::GetLE32(&s2[52]), 2006u);  // logical 2004 past bad blocks 2 and 1000
  EXPECT_EQ(bo::GetLE32(&s2[68]), 2u);
  EXPECT_EQ(bo::GetLE32(&s2[BlkAt(0, 16)]), 4u);
  EXPECT_EQ(bo::GetLE32(&s2[BlkAt(1, 16)]), 2047u);
  EXPECT_EQ(bo::GetLE32(&s2[BlkAt(2, 16)]), 5000u);
  const std::vector<u8> s1 = b.DevicePage(1, 2043, 0);
  EXPECT_EQ(bo::GetLE32(&s1[BlkAt(1, 16)]), 2047u);
  EXPECT_EQ(bo::GetLE32(&s1[68]), 1u);
}

TEST(Mx31, UnitCodesAndEightPagesFromEachSocketsArea) {
  Bench b(Eight());
  BootImage(b, 16, {{1, 3}});
  ASSERT_NE(b.Up(0x86, {{2}, {}, {}, {}}), nullptr);
  b.drv.Program(kTop, 4);
  EXPECT_EQ(b.drv.Verify(kTop, 4), 0u);
  const u32 unit = 4320 / 4;
  for (int d : {0, 3}) {
    SCOPED_TRACE(d);
    for (u32 blk = kTop; blk < 2048; ++blk) {
      // Every top block receives the same eight pages.
      std::vector<u8> area;
      for (u32 p = 0; p < 8; ++p) {
        const std::vector<u8> pg = b.DevicePage(d, blk, p);
        area.insert(area.end(), pg.begin(), pg.end());
      }
      for (u32 u = 0; u < 12; ++u) {
        const u8* q = &area[u * unit];
        const u32 c = static_cast<u32>(make_ecc_512byte(q)), c3 = static_cast<u32>(make_ecc_3byte(q + 512));
        EXPECT_EQ(q[518] | q[519] << 8 | q[520] << 16, c) << "unit " << u;
        EXPECT_EQ(static_cast<u32>(q[521] | q[522] << 8), c3) << "unit " << u;
      }
      EXPECT_EQ(bo::GetLE32(&area[BlkAt(0, 16)]), d == 0 ? 4u : 3u);
      // Pages 3 to 7 hold the image's bytes.
      for (u32 p = 3; p < 8; ++p) EXPECT_EQ(b.DevicePage(d, blk, p), b.ImagePage(kTop, p)) << p;
    }
  }
}

TEST(Mx31, SignatureErrorsPerByte) {
  Bench b(Eight());
  BootImage(b, 16, {});
  b.At(kTop, 0)[0] = 0x00;
  b.At(kTop, 0)[3] = 0x41;
  ASSERT_NE(b.Up(0x86, {}), nullptr);
  EXPECT_EQ(b.Errors(40), 2u);
}

TEST(Mx31, WorkSpaceAndImageShortfallsRefuse) {
  {
    Bench b(Eight());
    BootImage(b, 16, {});
    b.host.SetWorkSpaceSize(5 * 8 * 4320 - 1);
    int notify = 0;
    ASSERT_NE(b.Up(0x86, {}, &notify), nullptr);
    EXPECT_EQ(b.host.ErrorTexts(545), std::vector<std::string>{"Work Space not large enough, check Database !!!"});
    EXPECT_EQ(b.Failed(), 0xF);
    EXPECT_EQ(notify, 1);
  }
  {
    Bench b(Eight());
    b.PatternImage(2045);
    b.image.resize(static_cast<size_t>(kTop) * b.drv.Geo().BlockBytes() + 3 * 4320);
    ASSERT_NE(b.Up(0x86, {}), nullptr);
    EXPECT_EQ(b.host.ErrorTexts(552), std::vector<std::string>{"ImageBufGet Failed"});
    EXPECT_EQ(b.Failed(), 0xF);
  }
}

TEST(Mx31, MarkerOffsetSetting) {
  Bench b(Eight());
  BootImage(b, 16, {});
  b.Settings({"Bad Block Marker Offset=1"});
  ASSERT_NE(b.Up(0x86, {}), nullptr);
  EXPECT_EQ(b.host.ErrorTexts(553), std::vector<std::string>{"Invalid setting for \"BB Marker Offset\""});
  EXPECT_EQ(b.drv.MarkOffset(), 0u);
}

// ---- i.MX51 ----

TEST(Mx51, TableBlockAndBootFields) {
  Bench b(Eight());
  BootImage(b, 26, {{1, 5}, {2, 9}, {3, 0}, {4, 0}});
  auto* s = static_cast<BBMgr_Skip_MX51*>(b.Up(0xB1, {{7, 300}, {}, {}, {}}));
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(s->HasTableBlock());
  EXPECT_EQ(s->TableBlock(), 9u);
  b.drv.Program(kTop, 4);
  for (int d : {0, 1}) {
    const std::vector<u8> p0 = b.DevicePage(d, b.Map(kTop)[d], 0);
    EXPECT_EQ(std::vector<u8>(&p0[40], &p0[44]), (std::vector<u8>{0x02, 0x00, 0x00, 0xCB}));
    EXPECT_EQ(bo::GetLE32(&p0[52]), d == 0 ? 2006u : 2004u);
    EXPECT_EQ(bo::GetLE32(&p0[56]), 1u);
    EXPECT_EQ(bo::GetLE32(&p0[60]), 1u);
    EXPECT_EQ(bo::GetLE32(&p0[68]), d == 0 ? 2u : 0u);
    EXPECT_EQ(bo::GetLE32(&p0[BlkAt(0, 26)]), 5u);
    EXPECT_EQ(bo::GetLE32(&p0[BlkAt(1, 26)]), d == 0 ? 10u : 9u);
    for (u32 u = 0; u < 2; ++u) {
      u8 code[14];
      ECC_Skip_MX51_14BYTE(&p0[538 * u], code);
      EXPECT_EQ(std::vector<u8>(&p0[538 * u + 524], &p0[538 * u + 538]), std::vector<u8>(code, code + 14)) << u;
    }
    EXPECT_EQ(b.DevicePage(d, b.Map(kTop)[d], 4), b.ImagePage(kTop, 4));
  }
}

TEST(Mx51, TablePagePerSocket) {
  Bench b(Eight());
  BootImage(b, 26, {{1, 5}, {2, 9}, {3, 0}});
  std::memcpy(b.At(9, 0), "BBDT", 4);
  ASSERT_NE(b.Up(0xB1, {{7, 300}, {}, {}, {}}), nullptr);
  b.drv.Program(0, 12);
  EXPECT_EQ(b.drv.Verify(0, 12), 0u);
  const std::vector<u8> img = b.ImagePage(9, 0);
  const std::vector<u8> t0 = b.DevicePage(0, b.Map(9)[0], 0);
  EXPECT_EQ(std::vector<u8>(t0.begin(), t0.begin() + 20),
            (std::vector<u8>{'B', 'B', 'D', 'T', 2, 0, 0, 0, 7, 0, 0, 0, 0x2C, 1, 0, 0, img[16], img[17], img[18], img[19]}));
  EXPECT_TRUE(std::equal(t0.begin() + 20, t0.begin() + 524, img.begin() + 20));
  u8 code[14];
  ECC_Skip_MX51_14BYTE(t0.data(), code);
  EXPECT_EQ(std::vector<u8>(&t0[524], &t0[538]), std::vector<u8>(code, code + 14));
  EXPECT_TRUE(std::equal(t0.begin() + 538, t0.end(), img.begin() + 538));
  // A socket without bad blocks gets the image page.
  EXPECT_EQ(b.DevicePage(1, 9, 0), img);
}

TEST(Mx51, TableSignatureFailsTheSocket) {
  Bench b(Eight());
  BootImage(b, 26, {{1, 5}, {2, 9}, {3, 0}});
  std::memcpy(b.At(9, 0), "BBDX", 4);
  ASSERT_NE(b.Up(0xB1, {{}, {}, {7}, {}}), nullptr);
  b.drv.Program(0, 12);
  EXPECT_TRUE(b.host.EventLogContains("BBT Signature is not correct in SKT2"));
  EXPECT_EQ(b.Failed(), 0x4);
}

TEST(Mx51, NoTableBlockWithoutTheEntryPattern) {
  Bench b(Eight());
  std::vector<std::pair<u32, u32>> entries;
  for (u32 j = 0; j < 16; ++j) entries.push_back({1, 5 + j});
  BootImage(b, 26, entries);
  auto* s = static_cast<BBMgr_Skip_MX51*>(b.Up(0xB1, {{7}, {}, {}, {}}));
  ASSERT_NE(s, nullptr);
  // Every entry block nonzero: no pattern, no table page.
  EXPECT_FALSE(s->HasTableBlock());
  b.drv.Program(0, 30);
  for (u32 blk = 0; blk < 30; ++blk) EXPECT_EQ(b.DevicePage(1, blk, 0), b.ImagePage(blk, 0)) << blk;
}

TEST(Mx51, SelectionKeepsTheReserveAndTopApart) {
  Bench b(Eight());
  BootImage(b, 26, {});
  b.host.SelectAll(AlgorithmTypes::PROGRAM_SECTOR_OP, false);
  b.host.SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, 5, true);
  ASSERT_NE(b.Up(0xB1, {Blocks(100, 40), {}, {}, {}}), nullptr);
  const auto sel = [&](u32 i) { return b.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, i); };
  EXPECT_TRUE(sel(5));
  EXPECT_FALSE(sel(6));       // the user's selection stands below the reserve
  EXPECT_FALSE(sel(2004));    // and for the reserve's first block
  EXPECT_FALSE(sel(2043));
  EXPECT_FALSE(sel(kTop));    // the user's choice
  EXPECT_TRUE(sel(kTop + 1));
  EXPECT_TRUE(sel(2047));
  // With exactly 40 bad blocks, logical 2003 and 2044 do not share a block.
  EXPECT_EQ(b.Map(2003)[0], 2043u);
  EXPECT_EQ(b.Map(2044)[0], 2044u);
}

// Logical 2004 keeps the user's selection. Only on a socket with 40 bad blocks
// below it would it land on the boot structure's lowest block: there it gets
// no block, its blank pages need none and its data fails that socket alone.
TEST(Mx51, ReserveFirstBlockGivesWayToTheBootStructure) {
  for (bool data : {true, false}) {
    SCOPED_TRACE(data ? "data" : "blank");
    Bench b(Eight());
    BootImage(b, 26, {});
    if (!data) std::memset(b.At(2004, 0), 0xFF, Eight().BlockBytes());
    ASSERT_NE(b.Up(0xB1, {Blocks(100, 40), {3}, {}, {}}), nullptr);
    const auto sel = [&](u32 i) { return b.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, i); };
    EXPECT_TRUE(sel(2004));
    EXPECT_FALSE(sel(2005));
    EXPECT_EQ(b.Map(2004), (std::vector<u32>{kNo, 2005, 2004, 2004}));
    EXPECT_EQ(b.Map(kTop)[0], kTop);
    b.drv.Program(2000, 48);
    EXPECT_TRUE(b.drv.Device().Violations().empty()) << b.drv.Device().Violations()[0];
    EXPECT_TRUE(b.host.ErrorsWith(40).empty());
    EXPECT_EQ(b.DevicePage(1, 2005, 3), b.ImagePage(2004, 3));
    EXPECT_EQ(b.DevicePage(2, 2004, 3), b.ImagePage(2004, 3));
    if (data) {
      EXPECT_EQ(b.Failed(), 0x1);
      EXPECT_TRUE(b.host.EventLogContains("Block 2004 of socket 4 has no block below the boot structure"));
      EXPECT_FALSE(b.drv.Device().IsProgrammed(0, kTop, 3));
      continue;
    }
    EXPECT_EQ(b.Failed(), 0);
    // The boot structure's lowest block holds the structure alone.
    EXPECT_EQ(b.DevicePage(0, kTop, 4), b.ImagePage(kTop, 4));
    for (u32 p = 0; p < 8; ++p) EXPECT_EQ(b.drv.Device().ProgramCount(0, kTop, p), 1u) << p;
  }
}

TEST(Mx51, GeometryAndMarkSettings) {
  {
    Bench b(Geometry::SmallPage());
    int notify = 0;
    ASSERT_NE(b.Up(0xB1, {}, &notify), nullptr);
    EXPECT_EQ(b.Errors(40), 1u);
    EXPECT_EQ(b.Failed(), 0xF);
  }
  {
    Bench b(Eight());
    BootImage(b, 26, {});
    b.Settings({"Bad Block Marker Offset=2", "Special BB Mark Valid=1"});
    BadBlockMgr* s = b.Up(0xB1, {});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(b.drv.MarkOffset(), 96u);
    ASSERT_TRUE(s->HasSpecialBBmark());
    const u16* list = s->GetSpecialBBmark();
    for (u32 k = 0; k < BBMgr_Skip_MX51::kMarkEntries; ++k) {
      const u16 want = (k == 0 || k == 2) ? SPECIAL_BBMARK_LOW_GOOD : k == 199 ? SPECIAL_BBMARK_END : SPECIAL_BBMARK_SKIP;
      EXPECT_EQ(list[k], want) << k;
    }
  }
  {
    Bench b(Eight());
    BootImage(b, 26, {});
    b.Settings({"Bad Block Marker Offset=3"});
    ASSERT_NE(b.Up(0xB1, {}), nullptr);
    EXPECT_EQ(b.drv.MarkOffset(), 183u);
  }
}

// Logical 2004 is blank: with 40 bad blocks the device has no room for it.
TEST(Mx51, ExactlyTheLimitProgramsNoPageTwice) {
  Bench b(Eight());
  BootImage(b, 26, {});
  std::memset(b.At(2004, 0), 0xFF, Eight().BlockBytes());
  ASSERT_NE(b.Up(0xB1, {Blocks(10, 40), {}, {}, Blocks(2008, 40)}), nullptr);
  b.drv.Program(1990, 58);
  EXPECT_TRUE(b.drv.Device().Violations().empty()) << b.drv.Device().Violations()[0];
  EXPECT_EQ(b.Failed(), 0);
}

}  // namespace
