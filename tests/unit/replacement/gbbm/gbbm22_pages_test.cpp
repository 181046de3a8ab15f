// The special pages of the GBBM v2.2 members as handed out, by main-area size
// and bus width, and OBRI's rebuild at the image's first page.
#include <gtest/gtest.h>

#include "GbbmRig.h"
#include "bbm/EccGen3.h"
#include "bbm/replacement/BBMgr_GBBM22_OBRI.h"
#include "bbm/replacement/BBMgr_GBBM22_TLRImageFormat.h"
#include "bbm/replacement/BBMgr_GBBM2_ZEB_RFS121.h"
#include "bbm/replacement/GbbmHammingCode4.h"

using namespace gbbmtest;

namespace {

constexpr u32 kTlr = 0x5F;
constexpr u32 kObri = 0x70;
constexpr u32 kZeb = 0x4D;
// Equals rba_start minus uba_start of the areas set in PageRig, 192 - 8 = 184, so it must move
// along with them. A row with d = 2 asks for logical block 186.
constexpr u32 kFirst = 184;  // the first special logical block with these areas

// Sets up one configuration that every scheme in these tests can start from. The constructor only
// fills in settings and the image. The test then calls Up with a scheme id, and only after that do
// Kind and Handed have buffers to read.
struct PageRig : Rig {
  explicit PageRig(const schemekit::Geometry& g) : Rig(g) {
    Areas({192, 64, 8, 100});
    host.SetOptionFlag(8, true);
    Set("NumOfPartEntry", 1);
    Set("EZEBID", 1);
    Set("EZEBSize", 2);
    host.SetString("EZEBInf1", "info");
    Set("Partition Table Format start size", 0);
    // Partition n gets the value n in all four fields. The literals start with a space because
    // they complete names such as "Partition 7 Start".
    for (u32 n = 1; n <= 31; ++n)
      for (const char* f : {" ID", " Attribute", " Start", " Length"}) Set("Partition " + std::to_string(n) + f, n);
    PatternImage();
  }
  // Kind k's buffer of DUT 0 for the scheme `id`.
  Bytes Kind(u32 id, int k) {
    const u32 raw = drv.Geo().RawPageBytes();
    const unsigned char* p = nullptr;
    // The ZEB scheme is cast to its own class, while the other ids, kObri included, are read
    // through the TLR class. Both lists use the same order for k = 0 to 4, so one table of kinds
    // serves both. Kinds 5 and 6 exist only in the TLR list, so k must stay below 5 with kZeb.
    if (id == kZeb) {
      auto& z = *static_cast<BBMgr_GBBM2_ZEB_RFS121*>(drv.Scheme());
      const unsigned char* b[5] = {z.m_ULockPCBBuf[0], z.m_PartInfoBuf[0], z.m_LockPCBBuf[0], z.m_UnlockedMapBuf[0],
                                   z.m_LockedMapBuf[0]};
      p = b[k];
    } else {
      auto& t = *static_cast<BBMgr_GBBM22_TLRImageFormat*>(drv.Scheme());
      const unsigned char* b[7] = {t.m_ULockPCBBuf[0],    t.m_PartInfoBuf[0], t.m_LockPCBBuf[0], t.m_UnlockedMapBuf[0],
                                   t.m_LockedMapBuf[0], t.m_ULockPCB2Buf[0], t.m_EZEBInfoBuf[0]};
      p = b[k];
    }
    // Main and spare bytes together, 528 for 512 + 16, copied out so that a later rebuild of the
    // buffer does not change what a test has kept.
    return Bytes(p, p + raw);
  }
};

const Bytes kErased;  // marks a whole erased page in the tables

// (d, page) -> expected page for DUT 0, from the kinds.
struct Want {
  // Offset from kFirst, 0 to 5 for the six special blocks.
  u32 d;
  u32 page;
  int kind;  // -1: erased page
  // The mode is checked apart from the bytes, since an erased page is expected as common in some
  // rows and as per DUT in others.
  BadBlockMgr::DATA_MODE_E mode;
};

TEST(Gbbm22Pages, SmallPagesByBusWidth) {
  using M = BadBlockMgr::DATA_MODE_E;
  const M per = BadBlockMgr::DATA_MODE_PER_DUT, common = BadBlockMgr::DATA_MODE_COMMON;
  // Kind 0 is expected on pages 0 and 1 of d = 2, and d = 0 and 1 are erased and common. Page 4
  // lies past the four pages of this geometry. It is expected to differ from page 0, so the page
  // number must reach the scheme unreduced.
  const std::vector<Want> eight = {{0, 0, -1, common}, {1, 3, -1, common}, {2, 0, 0, per}, {2, 1, 0, per},
                                   {2, 3, -1, per},    {2, 4, 3, per},     {3, 0, -1, per}, {4, 1, 2, per},
                                   {4, 3, 1, per},     {4, 4, 4, per},     {5, 2, -1, per}};
  for (u32 id : {kTlr, kZeb}) {
    SCOPED_TRACE(id);
    PageRig r(Geo(256, 4, 512, 16, 8));
    ASSERT_NE(r.Up(id, Bad{}), nullptr);
    EXPECT_FALSE(r.host.HasError(552));
    for (const Want& w : eight) {
      SCOPED_TRACE(testing::Message() << "d " << w.d << " page " << w.page);
      M mode;
      const Bytes got = r.Handed(kFirst + w.d, w.page, 0, &mode);
      EXPECT_EQ(got, w.kind < 0 ? Bytes(528, 0xFF) : r.Kind(id, w.kind));
      EXPECT_EQ(mode, w.mode);
    }
  }
  // 16-bit bus: the first 512 bytes twice, the buffer's 32 spare bytes.
  const std::vector<Want> sixteen = {{2, 0, 0, per}, {2, 1, -1, per}, {2, 2, 3, per},   {2, 4, -1, common},
                                     {4, 0, 2, per}, {4, 1, 1, per},  {4, 3, 4, per},   {3, 0, -1, per}};
  for (u32 id : {kTlr, kZeb}) {
    SCOPED_TRACE(id);
    PageRig r(Geo(256, 4, 1024, 32, 16));
    ASSERT_NE(r.Up(id, Bad{}), nullptr);
    EXPECT_FALSE(r.host.HasError(552));
    for (const Want& w : sixteen) {
      SCOPED_TRACE(testing::Message() << "d " << w.d << " page " << w.page);
      M mode;
      const Bytes got = r.Handed(kFirst + w.d, w.page, 0, &mode);
      // 1056 is 1024 main plus 32 spare bytes, the raw page of this geometry.
      Bytes want(1056, 0xFF);
      if (w.kind >= 0) {
        want = r.Kind(id, w.kind);
        // Copying in place works because the target starts exactly where the source ends. The
        // spare bytes from 1024 on stay as the buffer has them.
        std::copy(want.begin(), want.begin() + 512, want.begin() + 512);
      }
      EXPECT_EQ(got, want);
      EXPECT_EQ(mode, w.mode);
    }
    // The v2.2 spare form: FE at bytes 5 and 21.
    Bytes spare(32, 0xFF);
    spare[5] = spare[21] = 0xFE;
    // The spare starts behind the 1024 main bytes. Byte 21 is 16 + 5, so each 16-byte half carries
    // its mark at the same place.
    EXPECT_EQ(Slice(r.Kind(id, 0), 1024, 32), spare);
  }
}

// Sectors 2p, 2p+1 from `src` and pieces from `buf`'s spare with the inverted code.
Bytes Pair(const Bytes& src, const Bytes& buf) {
  Bytes piece = Slice(buf, 2048, 16);
  // The result lands in the global ecc_gen, so it has to be copied out before another call
  // overwrites it. It goes to bytes 8 to 10 of the 16-byte piece.
  EccGen3(src.data(), true);
  std::copy(ecc_gen, ecc_gen + 3, piece.begin() + 8);
  return Cat(piece, piece);
}

TEST(Gbbm22Pages, LargePagesOfTheTlrFormat) {
  for (u32 main : {2048u}) {
    for (u32 bits : {8u, 16u}) {
      SCOPED_TRACE(bits);
      PageRig r(Geo(256, 4, main, 64, bits));
      ASSERT_NE(r.Up(kTlr, Bad{}), nullptr);
      EXPECT_FALSE(r.host.HasError(552));
      // 2048 main bytes are 2048 words on the 8-bit bus but 1024 words on the 16-bit bus. The
      // expected layout follows the word count, not the byte count.
      const bool words2048 = bits == 8;
      const auto page = [&](u32 d, u32 p) { return r.Handed(kFirst + d, p, 0); };
      const auto s0 = [&](int k) { return Slice(r.Kind(kTlr, k), 0, 512); };
      const auto s1 = [&](int k) { return Slice(r.Kind(kTlr, k), 512, 512); };
      // d = 4 page 0: LOCKPCHD twice, XSRPARTI twice, coded pieces.
      Bytes p = page(4, 0);
      // The main area is four 512-byte sectors, filled as two doubled sources. The spare follows
      // the same split: 2048 to 2079 belongs to the first source, 2080 to 2111 to the second.
      EXPECT_EQ(Slice(p, 0, 1024), Cat(s0(2), s0(2)));
      EXPECT_EQ(Slice(p, 1024, 1024), Cat(s0(1), s0(1)));
      EXPECT_EQ(Slice(p, 2048, 32), Pair(s0(2), r.Kind(kTlr, 2)));
      EXPECT_EQ(Slice(p, 2080, 32), Pair(s0(1), r.Kind(kTlr, 1)));
      // Guards the comparisons above, which would also hold if EccGen3 left FF on both sides.
      EXPECT_EQ(Slice(p, 2048 + 8, 3) != Bytes(3, 0xFF), true);
      // d = 4 page 1: the locked map's first two sectors.
      p = page(4, 1);
      EXPECT_EQ(Slice(p, 1024, 1024), Cat(s1(4), s1(4)));
      EXPECT_EQ(Slice(p, 2080, 32), Pair(s1(4), r.Kind(kTlr, 4)));
      // d = 2 page 0: the EZEB page only with 2048 words; d = 3 page 0 the second header.
      p = page(2, 0);
      EXPECT_EQ(Slice(p, 1024, 1024), words2048 ? Cat(s0(6), s0(6)) : Bytes(1024, 0xFF));
      EXPECT_EQ(Slice(p, 2080, 32), words2048 ? Pair(s0(6), r.Kind(kTlr, 6)) : Bytes(32, 0xFF));
      p = page(3, 0);
      EXPECT_EQ(p, words2048 ? Cat(Cat(Cat(s0(5), s0(5)), Cat(s0(6), s0(6))),
                               Cat(Pair(s0(5), r.Kind(kTlr, 5)), Pair(s0(6), r.Kind(kTlr, 6))))
                             : Bytes(2112, 0xFF));
      // The second header's block repeats the map page of the first one, so either copy can be
      // used alone. With 1024 words there is no second copy and the page is erased.
      EXPECT_EQ(page(3, 1), words2048 ? page(2, 1) : Bytes(2112, 0xFF));
      EXPECT_EQ(page(2, 2), Bytes(2112, 0xFF));
      EXPECT_EQ(page(5, 0), Bytes(2112, 0xFF));
      // The headers name the other copy.
      EXPECT_EQ(Slice(s0(0), 10, 2), (Bytes{195, 0}));
      // Bytes 10 and 11 hold a block number, low byte first. The block at d = 2 is 194 and its
      // header names 195, while the one at d = 3 is 195 and names 194.
      EXPECT_EQ(Slice(s0(5), 10, 2), (Bytes{194, 0}));
      // Locked side: d = 4 is block 255, and its header names 254, the block at d = 5.
      EXPECT_EQ(Slice(s0(2), 10, 2), (Bytes{254, 0}));
    }
  }
}

TEST(Gbbm22Pages, LargePagesOfTheZebFile) {
  PageRig r(Geo(256, 4, 2048, 64, 8));
  ASSERT_NE(r.Up(kZeb, Bad{}), nullptr);
  EXPECT_FALSE(r.host.HasError(552));
  const Bytes k0 = r.Kind(kZeb, 0), k1 = r.Kind(kZeb, 1), k2 = r.Kind(kZeb, 2), k4 = r.Kind(kZeb, 4);
  // The spare form with the four-byte code.
  u8 code[4];
  gbbm::HammingCode4(k0.data(), code);
  // One 16-byte spare piece: FE at byte 5, the code over the first 512 main bytes at 8 to 11, and
  // FF in the last four.
  EXPECT_EQ(Slice(k0, 2048, 16), Cat(Cat(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF}, Bytes(code, code + 4)),
                                     Bytes(4, 0xFF)));
  EXPECT_EQ(Slice(k2, 10, 2), (Bytes{255, 0}));  // LOCKPCHD names the first LPCB
  const Bytes p = r.Handed(kFirst + 4, 0, 0);
  EXPECT_EQ(Slice(p, 0, 1024), Cat(Slice(k2, 0, 512), Slice(k2, 0, 512)));
  EXPECT_EQ(Slice(p, 1024, 1024), Cat(Slice(k1, 0, 512), Slice(k1, 0, 512)));
  EXPECT_EQ(Slice(p, 2048, 64), Cat(Cat(Slice(k2, 2048, 16), Slice(k2, 2048, 16)),
                                    Cat(Slice(k1, 2048, 16), Slice(k1, 2048, 16))));
  const Bytes m = r.Handed(kFirst + 4, 1, 0);
  Bytes tagged(512, 0xFF);
  std::copy(k4.begin(), k4.begin() + 4, tagged.begin());
  // Only the first half holds the map sector twice. The second half holds two sectors that are
  // erased except for the map's first four bytes.
  EXPECT_EQ(Slice(m, 0, 2048), Cat(Cat(Slice(k4, 0, 512), Slice(k4, 0, 512)), Cat(tagged, tagged)));
  // All four pieces are the map buffer's own first piece, so the code beside the tagged sectors is
  // that of the full map sector.
  EXPECT_EQ(Slice(m, 2048, 64), Cat(Cat(Slice(k4, 2048, 16), Slice(k4, 2048, 16)),
                                    Cat(Slice(k4, 2048, 16), Slice(k4, 2048, 16))));
  const Bytes u = r.Handed(kFirst + 2, 0, 0);
  EXPECT_EQ(Slice(u, 1024, 1024), Bytes(1024, 0xFF));
  // Unlike the TLR format on this bus, there is neither an EZEB page at d = 2 nor a second header
  // at d = 3.
  EXPECT_EQ(r.Handed(kFirst + 3, 0, 0), Bytes(2112, 0xFF));
}

TEST(Gbbm22Pages, ObriRebuildsAtTheImagesFirstPage) {
  for (u32 id : {kTlr, kObri}) {
    SCOPED_TRACE(id);
    PageRig r(Geo(256, 4, 512, 16, 8));
    ASSERT_NE(r.Up(id, Bad{}), nullptr);
    auto& s = *static_cast<BBMgr_GBBM22_TLRImageFormat*>(r.drv.Scheme());  // same layout
    const Bytes before = r.Kind(id, 4);
    const Bytes image0 = r.Handed(0, 0, 0);
    EXPECT_EQ(r.Kind(id, 4), before);  // unchanged lists: the same pages
    s.NewDevicesNotify();
    // The first argument is a socket mask, so 0x1 is DUT 0, the one whose buffers Kind reads.
    s.ReportBadBlock(0x1, 20);
    r.Handed(0, 1, 0);
    r.Handed(1, 0, 0);
    // Block 0 page 1 and block 1 page 0 must not start a rebuild. Only block 0 page 0 does, and
    // the order of these requests is what shows it.
    EXPECT_EQ(r.Kind(id, 4), before);
    EXPECT_EQ(r.Handed(0, 0, 0), image0);
    const Bytes entry = Slice(r.Kind(id, 4), 4, 4);
    // Block 20 is replaced by 253, the first block below the two at 255 and 254, and is stored as
    // an offset from the area start: 253 - 192 = 61. The TLR format keeps the map it built at Up,
    // so its entry stays erased.
    EXPECT_EQ(entry, id == kObri ? (Bytes{20, 0, 61, 0}) : Bytes(4, 0xFF));
    if (id != kObri) continue;
    // Over the limit at the rerun: reported then, the image page still handed out.
    s.NewDevicesNotify();
    // The area has 64 blocks, and six are special, which leaves 58 for replacement. The 59
    // reported here are one too many.
    for (u32 b = 1; b <= 59; ++b) s.ReportBadBlock(0x4, b);
    // Clears the earlier records so that the line checked below can only come from the rerun.
    r.host.ClearRecords();
    EXPECT_EQ(r.Handed(0, 0, 0), image0);
    EXPECT_TRUE(r.Logged("Reserved block array too small, need:59 blocks on DUT3 \n"));
    // Mask 0x4 is the third socket, which the log counts from one as DUT3.
    EXPECT_EQ(r.Failed() & 0x4, 0x4);
  }
}

}  // namespace
