// DBBT header and list pages in both forms, the pages field, the code's
// parity on every built page, and the FCB check byte against the layout's
// equations written out in the test support.
#include <gtest/gtest.h>

#include <vector>

#include "ImxBootImage.h"
#include "Rig.h"
#include "bbm/imx/BCH_8bits_m13.h"
#include "bbm/imx/BootStructures.h"

using schemerig::Rig;

namespace {

constexpr u32 kPage = 4320;
constexpr u32 kMain = 4096;

u32 Le32(const std::vector<u8>& p, u32 at) {
  return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | static_cast<u32>(p[at + 3]) << 24;
}

// Parity of every chunk as the code gives it for the page's own bytes.
void ExpectParity(const std::vector<u8>& p) {
  for (u32 j = 0; j < 8; ++j) {
    const u8* chunk = p.data() + 10 + 525 * j;
    u8 par[13];
    BCH_8bits_m13(chunk, par, 512 * j);
    EXPECT_TRUE(std::equal(par, par + 13, chunk + 512)) << "chunk " << j;
  }
}

// An image header page: random-looking bytes with "DBBT" at 14..17.
std::vector<u8> ImageHeader() {
  std::vector<u8> h(kPage);
  for (u32 i = 0; i < kPage; ++i) h[i] = static_cast<u8>(i * 29 + 3);
  h[14] = 'D';
  h[15] = 'B';
  h[16] = 'B';
  h[17] = 'T';
  return h;
}

}  // namespace

TEST(ImxBoot, FcbCheckByteFollowsTheEquations) {
  for (u32 c = 0; c < 256; ++c) EXPECT_EQ(imx_boot::FcbCheckByte(static_cast<u8>(c)), imximage::CheckByte(static_cast<u8>(c))) << c;
}

TEST(ImxBoot, PagesField) {
  const struct {
    u32 n, imx28, imx6;
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {41, 1, 1}, {511, 1, 1}, {512, 2, 1}, {1024, 3, 1}, {1025, 3, 2}};
  for (const auto& c : cases) {
    EXPECT_EQ(imx_boot::PagesField(imx_boot::kImx28Form, c.n, kMain), c.imx28) << c.n;
    EXPECT_EQ(imx_boot::PagesField(imx_boot::kImx6Form, c.n, kMain), c.imx6) << c.n;
  }
}

TEST(ImxBoot, EncoderKnownAnswer) { EXPECT_TRUE(imx_boot::EncoderKnownAnswer()); }

TEST(ImxBoot, DbbtPagesInBothForms) {
  // The lists of a scheme object, filled as the engine reports bad blocks.
  Rig r;
  r.Settings(imximage::Partitions(imximage::BootArea()));
  BadBlockMgr* s = r.Up(0x119, {});
  ASSERT_TRUE(s);
  s->NewDevicesNotify();
  for (u32 k = 0; k < 41; ++k) s->ReportBadBlock(1, 100 + 3 * k);
  const std::vector<u8> image = ImageHeader();
  for (u32 n : {0u, 5u, 41u})
    for (auto form : {imx_boot::kImx28Form, imx_boot::kImx6Form}) {
      SCOPED_TRACE(testing::Message() << "n " << n << " form " << int(form));
      std::vector<u8> h(kPage), l(kPage);
      ASSERT_TRUE(imx_boot::BuildHeaderPage(h.data(), image.data(), kPage, kMain, form, n, 8));
      imx_boot::BuildListPage(l.data(), kPage, kMain, form, *s, 0, n, 8);
      EXPECT_TRUE(std::equal(h.begin(), h.begin() + 10, image.begin()));
      EXPECT_TRUE(std::equal(h.begin() + 14, h.begin() + 18, image.begin() + 14));
      if (form == imx_boot::kImx28Form) {
        EXPECT_EQ(Le32(h, 22), n);
        EXPECT_EQ(Le32(h, 26), 1u);
        u32 sum = 0;
        for (u32 i = 14; i < 522; ++i) sum += h[i];
        EXPECT_EQ(Le32(h, 10), ~sum);
        EXPECT_TRUE(std::equal(h.begin() + 18, h.begin() + 22, image.begin() + 18));
      } else {
        EXPECT_EQ(Le32(h, 10), 0u);
        EXPECT_EQ(std::vector<u8>(h.begin() + 18, h.begin() + 22), (std::vector<u8>{0, 0, 0, 1}));
        EXPECT_TRUE(std::equal(h.begin() + 22, h.begin() + 26, image.begin() + 22));
        EXPECT_EQ(Le32(h, 26), n == 0 ? 0u : 1u);
      }
      ExpectParity(h);
      if (form == imx_boot::kImx6Form && n == 0) {
        EXPECT_EQ(l, std::vector<u8>(kPage, 0xFF));
        continue;
      }
      EXPECT_EQ(l[0], 0x00);
      EXPECT_EQ(std::vector<u8>(l.begin() + 1, l.begin() + 10), std::vector<u8>(9, 0xFF));
      EXPECT_EQ(Le32(l, 10), 0u);
      EXPECT_EQ(Le32(l, 14), n);
      for (u32 i = 0; i < n; ++i) EXPECT_EQ(Le32(l, 18 + 4 * i), 100 + 3 * i) << i;
      EXPECT_EQ(l[4096], 0xFF);
      const u8 fill = form == imx_boot::kImx28Form ? 0x00 : 0xFF;
      EXPECT_EQ(l[18 + 4 * n], fill);
      EXPECT_EQ(l[521], fill);
      EXPECT_EQ(l[4219], fill);  // past the last parity
      ExpectParity(l);
    }
}
