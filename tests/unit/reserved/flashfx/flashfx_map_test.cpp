// The FlashFX Pro 3.0 map pages as they land on the device: map pair,
// replacements, header fields, copies, erased pages, the 16-bit exchange, the
// limits and the refusals; and the Marvell walk of 0x8E with its codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "Rig.h"
#include "bbm/reserved/ECC_Monahans_6BYTE.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

constexpr u32 kV3 = 0x4C;
constexpr u32 kMv = 0x8E;
constexpr u32 kD = 2048;
constexpr u32 kImage = 54;  // E = 6: logical 6 and 7 are the map blocks

// 48 blocks of the image are not user blocks: 54 leaves E = 6 and 58 leaves 10. The last 40 is the
// same for all callers.
schemekit::Geometry Geo(u32 bus = 8, u32 img = kImage) {
  return {kD, 64, 4096, 224, bus, img, 40};
}

// The map starts after a 32-byte header and is read little-endian, so this fits pages of the 8-bit
// bus only. A 4096-byte page has room for (4096 - 32) / 4 = 1016 entries.
u32 Entry(const Bytes& page, u32 i) { return bo::GetLE32(page.data() + 32 + 4 * i); }

bool Logged(const Rig& r, const std::string& text) {
  for (const auto& l : r.host.EventLog())
    if (l == text) return true;
  return false;
}

struct MapCase {
  const char* name;
  u32 id;
  std::vector<u32> bad;             // on DUT 1
  u32 lower;                        // map copy 0 on DUT 1
  std::vector<u32> entries;         // entries 0.. of DUT 1's map
  std::vector<std::pair<u32, u32>> moved;  // logical -> physical on DUT 1
};

// Entry i describes block kD - 1 - i. 7FFFFFFF marks a map copy, 7FFFFFFE a passed-over block,
// FFFFFFFF an unused one; others name the user block replaced there. For user 5 and 9, entry 2 is
// 80000005, so block 5 moves to kD - 3.
TEST(FlashFXMap, PagesPerSocket) {
  // Where kV3 sets bit 31, it makes the number of ones odd, as in 80000005. The kMv rows have it
  // set for 7 as well, which already has three ones, so the two ids need separate expected values.
  const MapCase cases[] = {
      {"none", kV3, {}, kD - 2, {0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF}, {}},
      {"top bad", kV3, {kD - 1}, kD - 3, {0x7FFFFFFE, 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF}, {}},
      {"user 5 and 9", kV3, {5, 9}, kD - 2,
       {0x7FFFFFFF, 0x7FFFFFFF, 0x80000005, 0x80000009, 0xFFFFFFFF}, {{5, kD - 3}, {9, kD - 4}, {4, 4}}},
      {"reserved bad passed over", kV3, {3, kD - 3}, kD - 2,
       {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFE, 0x80000003, 0xFFFFFFFF}, {{3, kD - 4}}},
      {"marvell none", kMv, {}, kD - 2, {0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF}, {}},
      {"marvell D-2 bad", kMv, {kD - 2}, kD - 4, {0x7FFFFFFE, 0x7FFFFFFE, 0x7FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF}, {}},
      {"marvell 7 and D-5", kMv, {7, kD - 5}, kD - 2,
       {0x7FFFFFFF, 0x7FFFFFFF, 0x80000007, 0xFFFFFFFF, 0xFFFFFFFF}, {{7, kD - 3}}},
      {"marvell bad candidate", kMv, {2, kD - 3}, kD - 2,
       {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFE, 0x80000002, 0xFFFFFFFF}, {{2, kD - 4}}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(Geo(8, 58));  // E = 10
    r.PatternImage(12);
    Bad bad;
    bad[1] = c.bad;
    ASSERT_NE(r.Up(c.id, bad), nullptr);
    EXPECT_EQ(r.Failed(), 0);
    EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 12u);
    EXPECT_EQ(r.drv.Scheme()->NumBlocksReadGet(), 10u);
    // Logical 10 and 11 are the map copies. They must be adjacent: with kD - 2 bad, the Marvell
    // row gives up the good block kD - 1 as well and uses kD - 4 and kD - 3.
    EXPECT_EQ(r.Map(10), (std::vector<u32>{kD - 2, c.lower, kD - 2, kD - 2}));
    EXPECT_EQ(r.Map(11), (std::vector<u32>{kD - 1, c.lower + 1, kD - 1, kD - 1}));
    for (const auto& m : c.moved) EXPECT_EQ(r.Map(m.first)[1], m.second) << m.first;
    r.drv.Program(0, 12);
    const Bytes p0 = r.drv.Device().Page(1, c.lower, 0);
    const Bytes p1 = r.drv.Device().Page(1, c.lower + 1, 0);
    for (u32 i = 0; i < c.entries.size(); ++i) EXPECT_EQ(Entry(p0, i), c.entries[i]) << "entry " << i;
    // Bad reserved blocks that the search never reached are not listed: in the row with kD - 5
    // bad, entry 4 stays FFFFFFFF.
    for (u32 i = static_cast<u32>(c.entries.size()); i < 1016; ++i) ASSERT_EQ(Entry(p0, i), 0xFFFFFFFFu) << i;
    // The copies differ in their marker only.
    for (size_t b = 0; b < p0.size(); ++b) {
      if (b == 14 || b == 15) continue;
      ASSERT_EQ(p0[b], p1[b]) << b;
    }
    EXPECT_EQ(bo::GetLE16(p0.data() + 14), 0x0000);
    EXPECT_EQ(bo::GetLE16(p1.data() + 14), 0xFFFF);
    // Another socket keeps the plain map; moved blocks carry their image data.
    EXPECT_EQ(Entry(r.drv.Device().Page(0, kD - 2, 0), 2), 0xFFFFFFFFu);
    for (const auto& m : c.moved) EXPECT_EQ(r.drv.Device().Page(1, m.second, 9), r.drv.ImagePage(m.first, 9));
    EXPECT_EQ(r.drv.Verify(0, 12), 0u);
  }
}

TEST(FlashFXMap, HeaderFieldsErasedPagesAndSpare) {
  Rig r(Geo());
  r.PatternImage(8);
  r.Up(kV3, Bad{});
  // Whole pages with their spare bytes, 4096 + 224 = 4320, times six user blocks of 64 pages.
  EXPECT_TRUE(Logged(r, "Max user data size = " + std::to_string(4320u * 6u * 64u) + " bytes"));
  r.drv.Program(0, 8);
  const Bytes p = r.drv.Device().Page(2, kD - 2, 0);
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 8), (Bytes{0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C}));
  // 0x7D0 is 2000, the 2048 blocks less the 48 reserved. Its six ones make the parity bit 31 set;
  // in the same way 18 becomes 8012 and 48 becomes 8030.
  EXPECT_EQ(bo::GetLE32(p.data() + 8), 0x800007D0u);
  EXPECT_EQ(bo::GetLE16(p.data() + 12), 0x8012);
  EXPECT_EQ(bo::GetLE32(p.data() + 16), 0x800007D0u);
  EXPECT_EQ(bo::GetLE16(p.data() + 20), 0x8012);
  EXPECT_EQ(bo::GetLE16(p.data() + 22), 2048);
  EXPECT_EQ(bo::GetLE16(p.data() + 24), 0xFFFF);
  EXPECT_EQ(bo::GetLE16(p.data() + 26), 0x8030);
  EXPECT_EQ(bo::GetLE16(p.data() + 28), 0x8030);
  EXPECT_EQ(bo::GetLE16(p.data() + 30), 0xFFFF);
  EXPECT_EQ(Bytes(p.begin() + 4096, p.end()), Bytes(224, 0xFF));
  for (u32 blk : {kD - 2, kD - 1})
    for (u32 page = 1; page < 64; ++page) {
      // The pages after the map must really be programmed with FF, not merely left erased, so the
      // flag is checked besides the data.
      ASSERT_TRUE(r.drv.Device().IsProgrammed(2, blk, page));
      ASSERT_EQ(r.drv.Device().Page(2, blk, page), Bytes(4320, 0xFF)) << blk << " " << page;
    }
}

TEST(FlashFXMap, MarvellCodesOfEverySectorInBothCopies) {
  Rig r(Geo());
  r.PatternImage(8);
  r.Up(kMv, Bad{});
  r.drv.Program(0, 8);
  for (u32 blk : {kD - 2, kD - 1}) {
    const Bytes p = r.drv.Device().Page(0, blk, 0);
    // Eight sectors of 512 bytes with a six-byte code each: the codes fill spare bytes 40 to 87,
    // and those before and after stay FF.
    for (u32 j = 0; j < 8; ++j) {
      unsigned char code[6];
      ECC_Monahans_6BYTE(p.data() + 512 * j, code, 1);
      EXPECT_EQ(Bytes(p.begin() + 4096 + 40 + 6 * j, p.begin() + 4096 + 46 + 6 * j), Bytes(code, code + 6)) << j;
    }
    EXPECT_EQ(Bytes(p.begin() + 4096, p.begin() + 4096 + 40), Bytes(40, 0xFF));
    EXPECT_EQ(Bytes(p.begin() + 4096 + 88, p.end()), Bytes(224 - 88, 0xFF));
  }
}

TEST(FlashFXMap, SocketLimits) {
  // 46 bad user blocks fill the reserved area with the pair; 47 do not.
  for (u32 id : {kV3, kMv}) {
    Rig r(Geo());
    r.PatternImage(8);
    Bad bad;
    bad[0] = schemerig::Blocks(100, 47);
    bad[1] = schemerig::Blocks(100, 46);
    r.Up(id, bad);
    EXPECT_EQ(r.Failed(), 0x1) << id;
    EXPECT_TRUE(Logged(r, "Reserved block array too small, need:47 blocks on DUT1 \n")) << id;
    // The pair takes the top two blocks and replacements go down from kD - 3. Block 145 is the
    // 46th bad one, so it gets kD - 3 - 45 = kD - 48, the last reserved block.
    EXPECT_EQ(r.Map(145)[1], kD - 48) << id;
  }
  // Reserved blocks bad in turn leave no two adjacent free ones: the socket
  // cannot hold its map pair.
  Rig r(Geo());
  r.PatternImage(8);
  Bad bad;
  // Every second block from kD - 1 down to kD - 47 is bad, which leaves 24 good ones but no
  // neighbours among them.
  for (u32 i = 0; i < 24; ++i) bad[2].push_back(kD - 1 - 2 * i);
  // Puts the list in rising order, like the other bad-block lists.
  std::reverse(bad[2].begin(), bad[2].end());
  r.Up(kV3, bad);
  EXPECT_EQ(r.Failed(), 0x4);
  EXPECT_TRUE(Logged(r, "Reserved block array too small, need:24 blocks on DUT3 \n"));
}

TEST(FlashFXMap, SixteenBitBusExchangesWordsAndListsTheMarks) {
  Rig r(Geo(16));
  r.PatternImage(8);
  BadBlockMgr* s = r.Up(kV3, Bad{});
  ASSERT_TRUE(s->HasSpecialBBmark());
  const u16* marks = s->GetSpecialBBmark();
  ASSERT_NE(marks, nullptr);
  EXPECT_EQ(std::vector<u16>(marks, marks + 7), (std::vector<u16>{3, 0, 3, 0, 0, 0, 15}));
  r.drv.Program(0, 8);
  const Bytes p = r.drv.Device().Page(0, kD - 2, 0);
  EXPECT_EQ(Bytes(p.begin(), p.begin() + 8), (Bytes{0xC0, 0xDB, 0x77, 0x95, 0x5C, 0x7A, 0x2C, 0xF7}));
  // The same fields as on the 8-bit bus with the bytes of each word exchanged: 800007D0 is stored
  // as D0 07 00 80 and so appears as 07 D0 80 00.
  EXPECT_EQ(Bytes(p.begin() + 8, p.begin() + 16), (Bytes{0x07, 0xD0, 0x80, 0x00, 0x80, 0x12, 0x00, 0x00}));
  EXPECT_EQ(Bytes(p.begin() + 32, p.begin() + 40), (Bytes{0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}));
  Rig r8(Geo());
  r8.PatternImage(8);
  EXPECT_FALSE(r8.Up(kV3, Bad{})->HasSpecialBBmark());
}

// An image of 48 blocks is exactly the reserved part and leaves no user block. The refusal fails
// all four DUTs and sets both block counts to zero.
TEST(FlashFXMap, ShortImageIsRefused) {
  for (u32 id : {kV3, kMv, 0xD2u, 0xD4u}) {
    Rig r(Geo(8, 48));
    r.PatternImage(1);
    int notify = 0;
    BadBlockMgr* s = r.Up(id, Bad{}, &notify);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(r.Failed(), 0xF) << id;
    EXPECT_EQ(notify, 1);
    EXPECT_EQ(s->NumBlocksProgGet(), 0u);
    EXPECT_EQ(s->NumBlocksReadGet(), 0u);
    ASSERT_FALSE(r.host.ErrorsWith(553).empty());
    EXPECT_EQ(r.host.ErrorsWith(553)[0].text, "Parameter out of range: image blocks ");
    EXPECT_TRUE(Logged(r, "Parameter out of range: image blocks "));
  }
}

TEST(FlashFXMap, AllocationFailuresRefuseAndGiveMemoryBack) {
  // The page buffers at Initialize (nine), then the map at power-up.
  for (long after : {0L, 4L, 8L, 9L}) {
    Rig r(Geo());
    r.PatternImage(8);
    r.host.FailAllocationAfter(after);
    int notify = 0;
    ASSERT_NE(r.Up(kV3, Bad{}, &notify), nullptr);
    EXPECT_EQ(r.Failed(), 0xF) << after;
    EXPECT_EQ(notify, 1);
    ASSERT_FALSE(r.host.ErrorsWith(553).empty()) << after;
    EXPECT_EQ(r.host.ErrorsWith(553)[0].text, "Malloc is not successful.");
    // Turns the forced failure off again. Program() and Destroy() must then cope with a scheme
    // that was only partly set up, and leave nothing allocated.
    r.host.FailAllocationAfter(-1);
    r.drv.Program(0, 8);
    r.drv.Destroy();
    EXPECT_EQ(r.host.LiveAllocations(), 0u) << after;
  }
  // A repeated Initialize allocates nothing more.
  Rig r(Geo());
  r.PatternImage(8);
  r.Up(kV3, Bad{});
  const size_t live = r.host.LiveAllocations();
  r.drv.Initialize();
  EXPECT_EQ(r.host.LiveAllocations(), live);
  r.drv.Destroy();
  EXPECT_EQ(r.host.LiveAllocations(), 0u);
}

}  // namespace
