// The parity bit of the map page's header fields and the 512-byte code of the
// FlashFX drivers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "SchemeKit.h"
#include "bbm/reserved/DclEccGenerate.h"
#include "bbm/reserved/FlashFXParity.h"

namespace {

// bits is 16 or 32 and picks the overload under test; kind 1 asks for odd parity, kind 0 for even.
// The ones are counted without the bit at position, which is then set or cleared.
struct ParityCase {
  u32 value;
  int bits;
  int kind;
  int position;
  u32 want;
};

TEST(FlashFXParity, InsertsOddOrEvenParityAtItsPosition) {
  const ParityCase cases[] = {
      {0x7D0, 32, 1, 31, 0x800007D0},  // six ones: the bit is set
      {0x7D1, 32, 1, 31, 0x000007D1},  // seven ones: left clear
      {0x8007D1, 32, 1, 23, 0x000007D1},  // the old bit is not counted
      {18, 32, 1, 15, 0x8012},
      {0x30, 16, 1, 15, 0x8030},
      {0x2C, 16, 1, 15, 0x002C},
      {0x0000, 16, 1, 0, 0x0001},
      {0x0001, 16, 0, 3, 0x0009},     // even parity
      {0xFFFF, 16, 0, 15, 0xFFFF},
      {0xFFFFFFFF, 32, 1, 0, 0xFFFFFFFE},
  };
  for (const ParityCase& c : cases) {
    if (c.bits == 16) {
      // The call changes its argument in place, so each width needs a variable of its own type.
      u16 v = static_cast<u16>(c.value);
      ffx::InsertParityBit(v, c.kind, c.position, "..\\T");
      EXPECT_EQ(v, c.want) << std::hex << c.value;
    } else {
      u32 v = c.value;
      ffx::InsertParityBit(v, c.kind, c.position, "..\\T");
      EXPECT_EQ(v, c.want) << std::hex << c.value;
    }
  }
}

TEST(FlashFXParity, PositionOutsideTheFieldIsRefused) {
  schemekit::KitHost host;
  // Position 16 is just past a 16-bit field, though a 32-bit one would accept it. Three refusals
  // here and two below make the five errors counted at the end.
  for (int pos : {-1, 16, 40}) {
    u16 v16 = 0x1234;
    ffx::InsertParityBit(v16, 1, pos, "..\\T");
    EXPECT_EQ(v16, 0x1234);
  }
  for (int pos : {-1, 32}) {
    u32 v32 = 0x1234;
    ffx::InsertParityBit(v32, 1, pos, "..\\T");
    EXPECT_EQ(v32, 0x1234u);
  }
  ASSERT_EQ(host.ErrorsWith(553).size(), 5u);
  for (const auto& e : host.ErrorsWith(553)) EXPECT_EQ(e.text, "parity bit location invalid");
}

// The code as the driver's table builds it, bit by bit.
u32 BitModel(const std::vector<u8>& d) {
  const auto par = [](u32 v, std::initializer_list<int> bits) {
    u32 p = 0;
    for (int b : bits) p ^= (v >> b) & 1u;
    return p;
  };
  // Starting from all ones gives an all-zero sector the code FFFFFFFF.
  u32 col = 0xFF, odd = 0xFFFFFFFF, even = 0xFFFFFFFF;
  for (u32 i = 0; i < d.size(); ++i) {
    const u32 v = d[i];
    // Bits 0 to 5 are the column parities of the byte, bit 6 is the parity of the whole byte.
    const u32 t = par(v, {0, 2, 4, 6}) | par(v, {1, 3, 5, 7}) << 1 | par(v, {0, 1, 4, 5}) << 2 |
                  par(v, {2, 3, 6, 7}) << 3 | par(v, {0, 1, 2, 3}) << 4 | par(v, {4, 5, 6, 7}) << 5 |
                  par(v, {0, 1, 2, 3, 4, 5, 6, 7}) << 6;
    col ^= t;
    // Only bytes with an odd number of ones add their index to the line parities; in the others
    // the ones cancel out.
    if (t & 0x40) {
      odd ^= i;
      even ^= ~i;
    }
  }
  u32 l = 0;
  // Interleaves the two halves, even at bit 2k and odd at 2k + 1. The shift by 6 in the return
  // then drops the top six bits.
  for (int k = 0; k < 16; ++k) l |= ((even >> k) & 1u) << (2 * k) | ((odd >> k) & 1u) << (2 * k + 1);
  return (l << 6) | (col & 0x3F);
}

TEST(DclEccGenerate, KnownSectorsAndTheBitModel) {
  std::vector<u8> s(512, 0x00);
  EXPECT_EQ(DclEccGenerate(s.data(), 512), 0xFFFFFFFFu);
  s.assign(512, 0xFF);
  EXPECT_EQ(DclEccGenerate(s.data(), 512), 0xFFFFFFFFu);
  s.assign(512, 0x00);
  s[0] = 0x01;
  // Byte 0x01 has t = 0x55, so the columns become 0x2A. Index 0 leaves odd at all ones and clears
  // even, so l is AAAAAAAA, and the two parts join to the same pattern.
  EXPECT_EQ(DclEccGenerate(s.data(), 512), 0xAAAAAAAAu);
  std::mt19937 rng(35);
  for (int r = 0; r < 50; ++r) {
    for (u8& b : s) b = static_cast<u8>(rng());
    // Every fifth round swaps the random sector for one with a single bit set, where the code
    // shows the position directly.
    if (r % 5 == 0) s.assign(512, 0), s[rng() % 512] = static_cast<u8>(1u << (rng() % 8));
    EXPECT_EQ(DclEccGenerate(s.data(), 512), BitModel(s)) << r;
  }
  unsigned char b[3];
  ffx::DclEccBytes(0xFFFFFFFF, b);
  EXPECT_EQ(std::vector<u8>(b, b + 3), (std::vector<u8>{0xFF, 0xFF, 0xFF}));
  // Here 0x12345A >> 14 is 0x48, the next eight bits are 0xD1, and the columns 0x1A give 0x1A << 2
  // | 3 = 0x6B.
  ffx::DclEccBytes(0x0012345A, b);  // bits 14-21, 6-13, columns << 2 | 3
  EXPECT_EQ(std::vector<u8>(b, b + 3), (std::vector<u8>{0x48, 0xD1, 0x6B}));
}

}  // namespace
