// The header's CRC-32 and the BCM5892 software code against bit-by-bit models.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bbm/reserved/FlashFXHeaderModel.h"
#include "bbm/reserved/NANDCalcSwEcc.h"

namespace {

u32 BitwiseCrc(const std::vector<u8>& d) {
  u32 c = 0xFFFFFFFFu;
  for (u8 b : d) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (c & 1u ? 0xEDB88320u : 0u);
  }
  return ~c;
}

// The code as its rules read, byte by byte.
u32 ModelSwEcc(const std::vector<u8>& d) {
  u32 e = 0;
  for (u32 i = 0; i < d.size(); ++i) {
    const u32 a = d[i];
    auto bit = [&](int n) { return (a >> n) & 1u; };
    const u32 p = bit(0) ^ bit(1) ^ bit(2) ^ bit(3) ^ bit(4) ^ bit(5) ^ bit(6) ^ bit(7);
    e ^= (bit(1) ^ bit(3) ^ bit(5) ^ bit(7)) << 0;
    e ^= (bit(2) ^ bit(3) ^ bit(6) ^ bit(7)) << 1;
    e ^= (bit(4) ^ bit(5) ^ bit(6) ^ bit(7)) << 2;
    e ^= (bit(0) ^ bit(2) ^ bit(4) ^ bit(6)) << 12;
    e ^= (bit(0) ^ bit(1) ^ bit(4) ^ bit(5)) << 13;
    e ^= (bit(0) ^ bit(1) ^ bit(2) ^ bit(3)) << 14;
    for (u32 k = 0; k < 9; ++k) e ^= p << ((i >> k) & 1u ? 3 + k : 15 + k);
  }
  return e;
}

TEST(FlashFXHeaderCrc, CheckValueAndBitwiseModel) {
  const std::vector<u8> check = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(ffx_header::Crc32(check.data(), 9), 0xCBF43926u);
  std::mt19937 rng(7);
  for (int t = 0; t < 20; ++t) {
    std::vector<u8> d(ffx_header::Size(2 + rng() % 60));
    for (u8& b : d) b = static_cast<u8>(rng());
    EXPECT_EQ(ffx_header::Crc32(d.data(), static_cast<u32>(d.size())), BitwiseCrc(d));
  }
}

TEST(NANDCalcSwEcc, ChosenSectorsAndModel) {
  struct Case {
    const char* name;
    std::vector<u8> data;
    u32 code;
    std::vector<u8> stored;
  };
  std::vector<u8> one(512, 0);
  one[0] = 0x01;
  const Case cases[] = {
      {"zeros", std::vector<u8>(512, 0x00), 0, {0xFF, 0xFF, 0xFF}},
      {"erased", std::vector<u8>(512, 0xFF), 0, {0xFF, 0xFF, 0xFF}},
      {"0x01 then zeros", one, 0xFFF000u, {0xFF, 0x0F, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const u32 e = NANDCalcSwEcc(c.data.data(), 512);
    EXPECT_EQ(e, c.code);
    unsigned char b[3];
    ffx::SwEccBytes(e, b);
    EXPECT_EQ(std::vector<u8>(b, b + 3), c.stored);
  }
  std::mt19937 rng(11);
  for (int t = 0; t < 30; ++t) {
    std::vector<u8> d(512);
    for (u8& b : d) b = static_cast<u8>(rng());
    if (t % 3 == 0) d.assign(512, 0), d[rng() % 512] = static_cast<u8>(1u << (rng() % 8));
    EXPECT_EQ(NANDCalcSwEcc(d.data(), 512), ModelSwEcc(d)) << t;
  }
}

}  // namespace
