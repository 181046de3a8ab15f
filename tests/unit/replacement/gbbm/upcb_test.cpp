// What GBBM2_UPCB adds: the source of the LPCB's first page, UPCB#2's header
// and map copies naming UPCB#1, the read-back of the special blocks and the
// fetch of image pages from outside the window.
#include <gtest/gtest.h>

#include "GbbmRig.h"

using namespace gbbmtest;

namespace {

// 64 x 8 x (2048 + 64) on a 16-bit bus; RBA 48-63, data blocks 0-47, special
// logical blocks 48 (UPCB#1), 49 (UPCB#2), 50 (LPCB).
schemekit::Geometry Large() { return Geo(64, 8, 2048, 64, 16); }
constexpr u32 kRaw = 2112;

Bytes Sector(const Bytes& p, u32 k) { return Slice(p, 512 * k, 512); }

struct UpcbRig : Rig {
  explicit UpcbRig(u32 location, bool option8 = true) : Rig(Large()) {
    Areas({48, 16, 0, 13});
    Set("LPCB location in image file", location);
    host.SetOptionFlag(8, option8);
    PatternImage();
  }
};

TEST(Upcb, LpcbLocationChoosesTheSourceOfItsFirstPage) {
  struct Case {
    u32 location;
    const char* line;
    u32 source_block;  // image block whose page 0 is under the LPCB header
    u32 read_block;    // image block the LPCB's page 0 reads back against
  } cases[] = {
      {0, "m_LPCB_Location=0, Next block after UPCB#2", 50, 50},
      {1, "m_LPCB_Location=1, Last block of device image", 63, 63},
      {2, "m_LPCB_Location=2, Last block of device image (DLL handle)", 63, 50},
      {3, "Error: m_LPCB_Location = 3 is larger than 2", 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    UpcbRig r(c.location);
    ASSERT_NE(r.Up(kUpcb, Bad{}), nullptr);
    EXPECT_TRUE(r.Logged(c.line));
    EXPECT_TRUE(r.host.ErrorsWith(553).empty());
    EXPECT_EQ(r.Upcb().m_LPCB_Location, c.location > 2 ? 0u : c.location);
    r.drv.Program(48, 3);
    const Bytes lpcb0 = r.drv.Device().Page(2, 63, 0);
    const Bytes image = r.drv.ImagePage(c.source_block, 0);
    EXPECT_EQ(Slice(lpcb0, 0, 8), Text("LOCKPCHD"));
    EXPECT_EQ(Sector(lpcb0, 1), Sector(lpcb0, 0));
    EXPECT_EQ(Slice(lpcb0, 1024, 1024), Slice(image, 1024, 1024));
    EXPECT_EQ(Slice(lpcb0, 2048 + 32, 32), Slice(image, 2048 + 32, 32));
    // The read-back of the LPCB (the special blocks are read back too).
    EXPECT_EQ(r.drv.Scheme()->NumBlocksReadGet(), 51u);
    ImagePageInfo w{};
    Bytes win = r.host.Image();
    w.beg_data_p = win.data() + 48 * 8 * kRaw;  // a window of blocks 48-50 only
    w.end_data_p = win.data() + 51 * 8 * kRaw - 1;
    w.beg_offset = 48 * 8 * kRaw;
    unsigned char* data = nullptr;
    r.drv.Scheme()->PageDataGetRead(50, 0, data, w);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + kRaw), r.drv.ImagePage(c.read_block, 0));
  }
}

// UPCB#2 page 0 is UPCB#1's header over its own image page, naming UPCB#1;
// page 1 carries the unlocked map; pages 2 and above are erased.
TEST(Upcb, SecondUpcbCopiesTheUnlockedHeaderAndMap) {
  for (bool option8 : {true, false}) {
    SCOPED_TRACE(option8);
    UpcbRig r(0, option8);
    Bad bad;
    bad[0] = {48, 20};  // UPCB#1 moves to 49, UPCB#2 to 50
    ASSERT_NE(r.Up(kUpcb, bad), nullptr);
    r.drv.Program(48, 3);
    EXPECT_TRUE(r.host.ErrorsWith(552).empty());
    for (int d : {0, 3}) {
      SCOPED_TRACE(d);
      const u32 upcb1 = d == 0 ? 49 : 48, upcb2 = d == 0 ? 50 : 49;
      Bytes p1 = r.drv.Device().Page(d, upcb1, 0);
      Bytes p2 = r.drv.Device().Page(d, upcb2, 0);
      const Bytes image2 = r.drv.ImagePage(49, 0);
      EXPECT_EQ(Slice(p2, 1024, 1024), Slice(image2, 1024, 1024));
      EXPECT_EQ(Slice(p2, 2048 + 32, 32), Slice(image2, 2048 + 32, 32));
      if (!option8) {
        r.drv.Scheme()->BBMgr_SwapEndian(p1.data(), 2048, nullptr, 16);
        r.drv.Scheme()->BBMgr_SwapEndian(p2.data(), 2048, nullptr, 16);
      }
      // UPCB#1's header names UPCB#2 and UPCB#2's names UPCB#1, in both sectors.
      EXPECT_EQ(Slice(p1, 0, 12), Cat(Text("ULOCKPCH"), {0x01, 0x00, static_cast<u8>(upcb2), 0x00}));
      for (u32 at : {0u, 512u}) {
        EXPECT_EQ(Slice(p2, at, 10), Slice(p1, 0, 10));
        EXPECT_EQ(Slice(p2, at + 10, 2), (Bytes{static_cast<u8>(upcb1), 0x00})) << at;
        EXPECT_EQ(Slice(p2, at + 12, 500), Slice(p1, at + 12, 500));
      }
      const Bytes map = r.drv.Device().Page(d, upcb2, 1);
      EXPECT_EQ(map, r.drv.Device().Page(d, upcb1, 1));
      EXPECT_EQ(Slice(map, 0, 4), option8 ? Bytes({0xFE, 0xFC, 0x01, 0x00}) : Bytes({0xFC, 0xFE, 0x00, 0x01}));
      BadBlockMgr::DATA_MODE_E mode;
      EXPECT_EQ(r.Handed(49, 2, d, &mode), Bytes(kRaw, 0xFF));
      EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_COMMON);
    }
  }
}

// On an 8-bit device the block field is never exchanged, option 8 or not.
TEST(Upcb, EightBitFieldsAreNotExchanged) {
  Rig r(Geo(64, 8, 2048, 64, 8));
  r.Areas({48, 16, 0, 13});
  r.host.SetOptionFlag(8, false);
  r.PatternImage();
  ASSERT_NE(r.Up(kUpcb, Bad{}), nullptr);
  r.drv.Program(48, 3);
  const Bytes p2 = r.drv.Device().Page(1, 49, 0);
  EXPECT_EQ(Slice(p2, 0, 12), Cat(Text("ULOCKPCH"), {0x01, 0x00, 48, 0x00}));
  EXPECT_EQ(Slice(p2, 522, 2), (Bytes{48, 0x00}));
}

// The page fetch: inside the window a pointer into it, elsewhere a copy
// however the host splits its reads, and no page after an error.
TEST(Upcb, PageDataGetExtraInsideAfterAndBeforeTheWindow) {
  UpcbRig r(0);
  ASSERT_NE(r.Up(kUpcb, Bad{}), nullptr);
  Bytes img = r.host.Image();
  ImagePageInfo w{};
  w.beg_data_p = img.data() + 10 * 8 * kRaw;  // blocks 10 and 11
  w.end_data_p = img.data() + 12 * 8 * kRaw - 1;
  w.beg_offset = 10 * 8 * kRaw;
  const auto fetch = [&](u32 blk, u32 page) {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_PER_DUT;
    unsigned char stale = 0;
    unsigned char* out[4] = {&stale, &stale, &stale, &stale};
    r.Upcb().PageDataGetExtra(blk, page, mode, out, w);
    EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_COMMON);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(out[i], out[0]);
    return out[0];
  };
  r.host.ClearRecords();
  unsigned char* in = fetch(11, 7);
  EXPECT_EQ(in, w.beg_data_p + (8 + 7) * kRaw);
  for (long limit : {-1L, 1000L, 1L}) {
    SCOPED_TRACE(limit);
    r.host.LimitImageReads(limit);
    for (u32 blk : {12u, 3u}) {  // after and before the window
      unsigned char* p = fetch(blk, 5);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(p < w.beg_data_p || p > w.end_data_p);
      EXPECT_EQ(Bytes(p, p + kRaw), r.drv.ImagePage(blk, 5));
    }
  }
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
  r.host.LimitImageReads(0);
  EXPECT_EQ(fetch(3, 5), nullptr);
  EXPECT_EQ(r.host.ErrorsWith(40).size(), 1u);
  r.host.LimitImageReads(-1);
  EXPECT_EQ(fetch(64, 0), nullptr);  // past the image
  EXPECT_EQ(fetch(3, 9), nullptr);   // past the block
  EXPECT_EQ(r.host.ErrorsWith(40).size(), 3u);
  EXPECT_EQ(r.host.ErrorsWith(40)[0].file, "..\\BBMgr_GBBM2_UPCB");
}

// 512-word pages: UPCB#2 stays erased and the LPCB location changes nothing.
TEST(Upcb, SmallPagesIgnoreTheLocation) {
  Bytes first;
  for (u32 location : {0u, 1u}) {
    Rig r(Geo(64, 8, 512, 16, 8));
    r.Areas({48, 16, 0, 13});
    r.Set("LPCB location in image file", location);
    r.PatternImage();
    ASSERT_NE(r.Up(kUpcb, Bad{}), nullptr);
    r.drv.Program(48, 3);
    EXPECT_EQ(r.drv.Device().Page(0, 49, 0), Bytes(528, 0xFF));
    const Bytes lpcb = r.drv.Device().Page(0, 63, 0);
    EXPECT_EQ(Slice(lpcb, 0, 8), Text("LOCKPCHD"));
    if (first.empty()) first = lpcb;
    EXPECT_EQ(lpcb, first);
    EXPECT_EQ(r.drv.Device().Page(0, 63, 2), r.drv.ImagePage(50, 2));
  }
}

}  // namespace
