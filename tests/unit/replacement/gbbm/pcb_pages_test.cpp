// The control pages of the GBBM2 schemes byte by byte: headers, replacement
// maps and their spare bytes as they land on the device, the 16-bit exchange,
// the large-page sector layout and the main areas the schemes do not build.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "GbbmRig.h"
#include "bbm/EccGen3.h"

using namespace gbbmtest;

namespace {

Bytes Ecc(const Bytes& page) {
  EccGen3(page.data(), false);
  return {ecc_gen[0], ecc_gen[1], ecc_gen[2]};
}

Bytes Header(const char* sig, u32 block) {
  Bytes h = Text(sig);
  h.insert(h.end(), {0x01, 0x00, static_cast<u8>(block), static_cast<u8>(block >> 8), 0, 0, 0, 0, 0, 0, 0, 0});
  return h;
}

Bytes Padded(Bytes b, size_t n) {
  b.resize(n, 0xFF);
  return b;
}

// 2048 x 64 x (512 + 16) on an 8-bit bus with the RBA at 1984: the image is
// erased but for the LPCB's logical block.
struct SmallPageRig : Rig {
  SmallPageRig() : Rig(Geo(2048, 64, 512, 16, 8)) {
    Areas({1984, 64, 0, 13});
    auto img = std::make_shared<simhost::SparseImage>();
    const auto& g = drv.Geo();
    img->size = u64{2048} * g.BlockBytes();
    Bytes lpcb(g.BlockBytes());
    for (size_t i = 0; i < lpcb.size(); ++i) lpcb[i] = static_cast<u8>(i * 5 + 3);
    img->extents[u64{1986} * g.BlockBytes()] = lpcb;
    host.SetSparseImage(img);
  }
};

TEST(PcbPages, SmallPagesOnAnEightBitBus) {
  for (u32 id : {kGbbm2, kUpcb}) {
    SmallPageRig r;
    Bad bad;
    bad[0] = {5, 20, 2000};
    ASSERT_NE(r.Up(id, bad), nullptr);
    ASSERT_EQ(r.Failed(), 0);
    r.drv.Program(1984, 3);
    EXPECT_TRUE(r.host.ErrorsWith(552).empty());
    EXPECT_TRUE(r.drv.Device().Violations().empty());
    const auto page = [&](int d, u32 b, u32 p) { return r.drv.Device().Page(d, b, p); };
    for (int d : {0, 1}) {
      SCOPED_TRACE(d);
      // UPCB#1 (1984): the ULOCKPCH header naming UPCB#2 in pages 0 and 1.
      const Bytes ulock = page(d, 1984, 0);
      EXPECT_EQ(Slice(ulock, 0, 512), Padded(Header("ULOCKPCH", 1985), 512));
      EXPECT_EQ(Slice(ulock, 512, 16),
                Cat(Cat(Bytes{0x00, 0xF0, 0x01, 0xFE, 0xFF, 0xFF}, Ecc(ulock)), {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
      EXPECT_EQ(page(d, 1984, 1), ulock);
      EXPECT_EQ(page(d, 1984, 2), Bytes(528, 0xFF));
      // The unlocked map from page 4 on: block 20 replaced by RBA block 2 (1986).
      const Bytes umap = page(d, 1984, 4);
      const Bytes entries = d == 0 ? Bytes{0x14, 0x00, 0x02, 0x00} : Bytes{};
      EXPECT_EQ(Slice(umap, 0, 512), Padded(Cat({0xFE, 0xFC, 0x01, 0x00}, entries), 512));
      EXPECT_EQ(Slice(umap, 512, 16),
                Cat(Cat(Bytes{0x02, 0xF0, 0x01, 0xFE, 0xFF, 0xFF}, Ecc(umap)), {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
      EXPECT_EQ(page(d, 1984, 63), umap);
      // UPCB#2 stays erased.
      for (u32 p : {0u, 1u, 4u}) EXPECT_EQ(page(d, 1985, p), Bytes(528, 0xFF));
      // LPCB (2047): LOCKPCHD naming itself, the image in pages 2 and 3, the locked map.
      const Bytes lock = page(d, 2047, 0);
      EXPECT_EQ(Slice(lock, 0, 512), Padded(Header("LOCKPCHD", 2047), 512));
      EXPECT_EQ(Slice(lock, 512, 6), (Bytes{0xC0, 0xFF, 0x01, 0xFE, 0xFF, 0xFF}));
      EXPECT_EQ(page(d, 2047, 2), r.drv.ImagePage(1986, 2));
      EXPECT_EQ(page(d, 2047, 3), r.drv.ImagePage(1986, 3));
      const Bytes lmap = page(d, 2047, 4);
      const Bytes lentries = d == 0 ? Bytes{0x05, 0x00, 0x3E, 0x00} : Bytes{};
      EXPECT_EQ(Slice(lmap, 0, 512), Padded(Cat({0xFE, 0xFC, 0x01, 0x00}, lentries), 512));
      // Without the address: FE FF FF first, bytes 13-15 erased.
      EXPECT_EQ(Slice(lmap, 512, 16),
                Cat(Cat(Bytes{0xFE, 0xFF, 0xFF}, Ecc(lmap)), {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    }
    // The RBA's own bad block is counted but in no map; block 5 went to 2046.
    EXPECT_EQ(r.Map(5)[0], 2046u);
    EXPECT_EQ(r.Map(20)[0], 1986u);
  }
}

// One map sector: 127 entries fit, 128 listed blocks fail the socket.
TEST(PcbPages, MapSectorHolds127Entries) {
  Rig r(Geo(512, 4, 512, 16, 8));
  r.Areas({352, 160, 0, 300});
  r.PatternImage();
  Bad bad;
  for (u32 b = 1; b <= 128; ++b) {
    if (b <= 127) bad[0].push_back(b);
    bad[1].push_back(b);
  }
  bad[2] = {300};
  ASSERT_NE(r.Up(kGbbm2, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0x2);
  EXPECT_TRUE(r.Logged("Map table is too small for 128 blocks on DUT2 \n"));
  BBMgr_GBBM2& s = r.G2();
  const Bytes locked0(s.m_LockedMapBuf[0].get(), s.m_LockedMapBuf[0].get() + 512);
  EXPECT_EQ(Slice(locked0, 0, 4), (Bytes{0xFE, 0xFC, 0x01, 0x00}));
  for (u32 k : {0u, 1u, 126u}) {
    // Block k + 1 replaced from the top: 510 - k, stored as offset 158 - k.
    EXPECT_EQ(Slice(locked0, 4 + 4 * k, 4), (Bytes{static_cast<u8>(k + 1), 0, static_cast<u8>(158 - k), 0})) << k;
  }
  const Bytes unlocked2(s.m_UnlockedMapBuf[2].get(), s.m_UnlockedMapBuf[2].get() + 512);
  EXPECT_EQ(unlocked2, Padded({0xFE, 0xFC, 0x01, 0x00, 0x2C, 0x01, 0x02, 0x00}, 512));
  // The failed socket's maps stay erased, its headers as they were (erased).
  EXPECT_EQ(Bytes(s.m_LockedMapBuf[1].get(), s.m_LockedMapBuf[1].get() + 528), Bytes(528, 0xFF));
  EXPECT_EQ(Bytes(s.m_ULockPCBBuf[1].get(), s.m_ULockPCBBuf[1].get() + 528), Bytes(528, 0xFF));
}

// 512-word pages on a 16-bit bus: GBBM2 keeps the spare erased, GBBM2_UPCB
// writes the 8-bit values; with option 8 false the buffers are in the image's
// (exchanged) byte order, with option 8 true as built.
TEST(PcbPages, SixteenBitBusAndTheExchange) {
  for (u32 id : {kGbbm2, kUpcb}) {
    for (bool option8 : {false, true}) {
      SCOPED_TRACE(option8);
      Rig r(Geo(64, 8, 1024, 32, 16));
      r.Areas({48, 16, 0, 13});
      r.host.SetOptionFlag(8, option8);
      r.PatternImage();
      ASSERT_NE(r.Up(id, Bad{}), nullptr);
      r.drv.Program(48, 3);
      Bytes page = r.drv.Device().Page(3, 48, 0);
      ASSERT_EQ(page.size(), 1056u);
      if (!option8) r.drv.Scheme()->BBMgr_SwapEndian(page.data(), 1056, nullptr, 16);
      EXPECT_EQ(Slice(page, 0, 1024), Padded(Header("ULOCKPCH", 49), 1024));
      if (id == kGbbm2) {
        EXPECT_EQ(Slice(page, 1024, 32), Bytes(32, 0xFF));
      } else {
        EXPECT_EQ(Slice(page, 1024, 6), (Bytes{0x80, 0x01, 0x00, 0xFE, 0xFF, 0xFF}));  // 48 x 8 pages
        EXPECT_EQ(Slice(page, 1030, 3), Ecc(page));
        EXPECT_EQ(Slice(page, 1033, 23), Cat({0, 0}, Bytes(21, 0xFF)));
      }
      const Bytes raw = r.drv.Device().Page(3, 48, 0);
      EXPECT_EQ(Slice(raw, 0, 2), option8 ? Text("UL") : Text("LU"));
    }
  }
  // On an 8-bit bus option 8 changes nothing.
  Rig r(Geo(64, 8, 512, 16, 8));
  r.Areas({48, 16, 0, 13});
  r.PatternImage();
  ASSERT_NE(r.Up(kGbbm2, Bad{}), nullptr);
  r.drv.Program(48, 1);
  EXPECT_EQ(Slice(r.drv.Device().Page(0, 48, 0), 0, 8), Text("ULOCKPCH"));
}

// 1024-word pages on a 16-bit bus, sector by sector (GBBM2).
TEST(PcbPages, LargePagesSectorBySector) {
  Rig r(Geo(64, 8, 2048, 64, 16));
  r.Areas({48, 16, 0, 13});
  r.host.SetOptionFlag(8, true);
  r.PatternImage();
  Bad bad;
  bad[1] = {3, 20};
  ASSERT_NE(r.Up(kGbbm2, bad), nullptr);
  r.drv.Program(48, 3);
  EXPECT_TRUE(r.host.ErrorsWith(552).empty());
  const Bytes large_spare = Padded({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}, 16);
  const Bytes erased(512, 0xFF);
  const auto sector = [](const Bytes& p, u32 k) { return Slice(p, 512 * k, 512); };
  const auto piece = [](const Bytes& p, u32 k) { return Slice(p, 2048 + 16 * k, 16); };
  const int d = 1;
  // UPCB#1 page 0: header, header, erased, erased.
  const Bytes u0 = r.drv.Device().Page(d, 48, 0);
  const Bytes header = Padded(Header("ULOCKPCH", 49), 512);
  EXPECT_EQ(sector(u0, 0), header);
  EXPECT_EQ(sector(u0, 1), header);
  EXPECT_EQ(sector(u0, 2), erased);
  EXPECT_EQ(sector(u0, 3), erased);
  EXPECT_EQ(piece(u0, 0), large_spare);
  EXPECT_EQ(piece(u0, 1), large_spare);
  EXPECT_EQ(piece(u0, 2), Bytes(16, 0xFF));
  // UPCB#1 page 1: the map twice, then erased sectors carrying its tag.
  const Bytes u1 = r.drv.Device().Page(d, 48, 1);
  const Bytes umap = Padded({0xFE, 0xFC, 0x01, 0x00, 20, 0, 2, 0}, 512);
  const Bytes tagged = Padded({0xFE, 0xFC, 0x01, 0x00}, 512);
  EXPECT_EQ(sector(u1, 0), umap);
  EXPECT_EQ(sector(u1, 1), umap);
  EXPECT_EQ(sector(u1, 2), tagged);
  EXPECT_EQ(sector(u1, 3), tagged);
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(piece(u1, k), large_spare) << k;
  // LPCB page 0: header sectors over the image page of its logical block.
  const Bytes image = r.drv.ImagePage(50, 0);
  const Bytes l0 = r.drv.Device().Page(d, 63, 0);
  EXPECT_EQ(sector(l0, 0), Padded(Header("LOCKPCHD", 63), 512));
  EXPECT_EQ(sector(l0, 1), sector(l0, 0));
  EXPECT_EQ(sector(l0, 2), sector(image, 2));
  EXPECT_EQ(sector(l0, 3), sector(image, 3));
  EXPECT_EQ(piece(l0, 1), large_spare);
  EXPECT_EQ(piece(l0, 2), piece(image, 2));
  EXPECT_EQ(piece(l0, 3), piece(image, 3));
  // LPCB page 1: block 3 replaced by 62.
  const Bytes l1 = r.drv.Device().Page(d, 63, 1);
  EXPECT_EQ(sector(l1, 0), Padded({0xFE, 0xFC, 0x01, 0x00, 3, 0, 14, 0}, 512));
  EXPECT_EQ(sector(l1, 3), tagged);
  // Pages 2 and above, and all of UPCB#2, are erased for every socket.
  BadBlockMgr::DATA_MODE_E mode;
  EXPECT_EQ(r.Handed(50, 2, d, &mode), Bytes(2112, 0xFF));
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_DUT);
  EXPECT_EQ(r.Handed(49, 0, d, &mode), Bytes(2112, 0xFF));
  // Each socket gets its own header page.
  EXPECT_NE(r.drv.Device().Page(0, 63, 1), l1);
}

// Main areas a member does not build its special pages for: it cannot keep its
// replacement record on any socket, so it raises its page text once at
// Initialize, places no data block, fails every socket at power-up and hands
// out no special page.
TEST(PcbPages, UnsupportedMainAreasAreRefused) {
  const u32 kGbbm22[] = {0x5F, 0x70, 0x4D, 0xAC};
  struct Case {
    std::vector<u32> ids;
    schemekit::Geometry g;
    const char* text;
  } cases[] = {
      // This device: 4096 bytes on an 8-bit bus.
      {{kGbbm2, kUpcb, 0x106, 0x5F, 0x70, 0x4D, 0xAC}, schemekit::Geometry::MT29C4G48(), "Not defined spare area."},
      // 1024 words need four sectors (a 16-bit bus).
      {{kGbbm2, kUpcb, 0x106, 0x5F, 0x70, 0x4D, 0xAC}, Geo(64, 4, 1024, 32, 8), "Not defined spare area."},
      // 2048 words of 16 bits: four sectors hold half of them.
      {{kGbbm2, 0x106}, Geo(64, 4, 4096, 128, 16), "Under development."},
      {{0x5F, 0x70, 0x4D, 0xAC}, Geo(64, 4, 4096, 128, 16), "Not defined spare area."},
      {{kGbbm2, kUpcb, 0x106, 0x5F, 0x70, 0x4D, 0xAC}, Geo(64, 4, 256, 8, 8), "Under development."},
  };
  for (const Case& c : cases) {
    for (u32 id : c.ids) {
      SCOPED_TRACE(testing::Message() << "scheme 0x" << std::hex << id << " main bytes " << std::dec
                                      << c.g.main_bytes << " bus " << c.g.bus_bits);
      const bool v22 = std::find(std::begin(kGbbm22), std::end(kGbbm22), id) != std::end(kGbbm22);
      const u32 rba = c.g.blocks - 16;
      Rig r(c.g);
      r.Areas({rba, 16, 0, 13});
      r.Set("NumOfPartEntry", 1);
      r.Set("BootCode SizeBlock", 4);
      r.Set("EZEBID", 1);
      r.Set("EZEBSize", 2);
      r.Set("Partition Table Format start size", 0);
      for (u32 n = 1; n <= 31; ++n)
        for (const char* f : {" ID", " Attribute", " Start", " Length"}) r.Set("Partition " + std::to_string(n) + f, 0);
      r.Set("Partition 1 Start", 8);
      r.Set("Partition 1 Length", 4);
      Bad bad;
      bad[0] = {9};
      schemekit::ConsoleClear();
      ASSERT_NE(r.Up(id, bad), nullptr);
      EXPECT_EQ(r.host.ErrorsWith(552).size(), 1u);
      EXPECT_TRUE(r.Raised(552, c.text));
      EXPECT_EQ(r.host.ErrorsWith(553).size(), 0u);
      EXPECT_EQ(r.Failed(), 0xF);
      EXPECT_TRUE(r.Logged(c.text));
      if (std::string(c.text) == "Not defined spare area.") {
        const std::string line = "m_page_size = " + std::to_string(c.g.main_bytes * 8 / c.g.bus_bits) + "\n";
        EXPECT_NE(schemekit::ConsoleText().find(line), std::string::npos);
      }
      BadBlockMgr& s = *r.drv.Scheme();
      const u32 specials = v22 ? 6 : 3;
      EXPECT_EQ(s.NumBlocksProgGet(), specials) << "no data block is placed";
      r.host.ClearRecords();
      for (u32 blk = 0; blk < specials; ++blk) {
        ImagePageInfo w{};
        BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_PER_DUT;
        unsigned char stale = 0;
        unsigned char* out[4] = {&stale, &stale, &stale, &stale};
        s.PageDataGet(blk, 0, mode, out, w);
        EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_COMMON);
        for (unsigned char* p : out) EXPECT_EQ(p, nullptr);
      }
      EXPECT_FALSE(r.host.HasError(552));
    }
  }
}

TEST(PcbPages, LargeSpareValuesCheckTheKind) {
  Rig r(Geo(64, 4, 2048, 64, 16));
  r.Areas({48, 16, 0, 13});
  r.PatternImage();
  ASSERT_NE(r.Up(kGbbm2, Bad{}), nullptr);
  r.host.ClearRecords();
  schemekit::ConsoleClear();
  Bytes page(2112, 0xFF);
  r.G2().SetSpareAreaValuesLargeDW(page.data(), page.data() + 2048, 4);
  EXPECT_TRUE(r.host.ErrorsWith(552).empty());
  r.G2().SetSpareAreaValuesLargeDW(page.data(), page.data() + 2048, 5);
  EXPECT_TRUE(r.Raised(552, "Not a special block."));
  EXPECT_NE(schemekit::ConsoleText().find("special_block = 5\n"), std::string::npos);
  EXPECT_EQ(Slice(page, 2048, 64), Padded({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}, 64));
  EXPECT_EQ(r.host.ErrorsWith(552)[0].file, "..\\BBMgr_GBBM2");
}

}  // namespace
