// The 3.3, 3.3 BCM5892 and Tera header schemes: header bytes, header blocks,
// replacements, selection and the spare-area layouts of their header pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "Rig.h"
#include "bbm/reserved/FlashFXHeaderModel.h"
#include "bbm/reserved/NANDCalcSwEcc.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

constexpr u32 kD = 2048;
constexpr u32 kTag = 0x10000000u;

// Two pages a block keep whole-device images small.
schemekit::Geometry Geo(u32 main = 2048, u32 spare = 64, u32 bus = 8) { return {kD, 2, main, spare, bus, kD, 40}; }

bool Logged(const Rig& r, const std::string& text) {
  for (const auto& l : r.host.EventLog())
    if (l == text) return true;
  return false;
}

u32 Entry(const Bytes& page, u32 i) { return bo::GetLE32(page.data() + 48 + 4 * i); }

struct HeaderCase {
  const char* name;
  std::vector<u32> bad;  // on DUT 0
  u32 header_phys;       // receives the header page
  u32 next;              // field 36
  std::vector<std::pair<u32, u32>> entries;  // (i, value); all others free
  std::pair<u32, u32> mapped;                // logical -> physical on DUT 0
};

TEST(FlashFX33, HeaderBytesBlocksAndReplacements) {
  const HeaderCase cases[] = {
      {"no bad blocks", {}, kD - 2, kD - 1, {{0, kTag | (kD - 1)}, {1, kTag | (kD - 2)}}, {7, 7}},
      {"bad 5", {5}, kD - 2, kD - 1, {{0, kTag | (kD - 1)}, {1, kTag | (kD - 2)}, {2, 5}}, {5, kD - 3}},
      {"bad D - 1", {kD - 1}, kD - 3, kD - 2, {{0, kD - 1}, {1, kTag | (kD - 2)}, {2, kTag | (kD - 3)}}, {9, 9}},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(Geo());
    r.PatternImage(kD);
    Bad bad;
    bad[0] = c.bad;
    BadBlockMgr* s = r.Up(0xCE, bad);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_blk_bad_max, 48u);
    EXPECT_EQ(r.Failed(), 0);
    EXPECT_EQ(r.Map(kD - 2)[0], c.header_phys);
    EXPECT_EQ(r.Map(c.mapped.first)[0], c.mapped.second);
    r.drv.Program();
    const Bytes p = r.drv.Device().Page(0, c.header_phys, 0);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 8), Bytes({0x64, 0x42, 0x42, 0x4D, 0x35, 0x2E, 0x30, 0x30}));
    EXPECT_EQ(bo::GetLE32(p.data() + 8), 0u);
    EXPECT_EQ(bo::GetLE32(p.data() + 12), 12u);
    EXPECT_EQ(bo::GetLE16(p.data() + 16), 2u);
    EXPECT_EQ(p[18], 11u);
    EXPECT_EQ(bo::GetLE16(p.data() + 20), 50u);
    EXPECT_EQ(bo::GetLE32(p.data() + 24), kD - 50);
    EXPECT_EQ(bo::GetLE32(p.data() + 28), 50u);
    EXPECT_EQ(bo::GetLE32(p.data() + 32), 1u);
    EXPECT_EQ(bo::GetLE32(p.data() + 36), c.next);
    for (u32 i = 0; i < 50; ++i) {
      u32 want = ffx_header::kFree;
      for (const auto& e : c.entries)
        if (e.first == i) want = e.second;
      EXPECT_EQ(Entry(p, i), want) << i;
    }
    Bytes h(p.begin(), p.begin() + 248);
    bo::PutLE32(h.data() + 44, 0);
    EXPECT_EQ(bo::GetLE32(p.data() + 44), ffx_header::Crc32(h.data(), 248));
    EXPECT_EQ(Bytes(p.begin() + 248, p.begin() + 2048), Bytes(1800, 0xFF));
  }
}

TEST(FlashFX33, TopBlocksWithheldButTheHeaderBlock) {
  Rig r(Geo());
  r.PatternImage(kD);
  ASSERT_NE(r.Up(0xCE, Bad{}), nullptr);
  std::vector<u32> off;
  for (u32 h = kD - 1; h >= kD - 48; --h)
    if (h != kD - 2) off.push_back(h);
  EXPECT_EQ(r.host.OffCalls(), off);
  EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, kD - 2));
}

TEST(FlashFX33, ReplacementsBelowTheReservedAreaFailTheSocket) {
  for (u32 n : {46u, 47u}) {
    Rig r(Geo());
    r.PatternImage(8);
    Bad bad;
    bad[2] = schemerig::Blocks(10, n);
    ASSERT_NE(r.Up(0xCE, bad), nullptr);
    EXPECT_EQ(r.Failed(), n == 47 ? 0x4 : 0) << n;
    EXPECT_EQ(Logged(r, "Reserved block array too small, need:49 blocks on DUT3 \n"), n == 47);
  }
}

TEST(FlashFX33, SettingsAndSixteenBitExchange) {
  {
    Rig r(Geo());
    r.Settings({"BB: max allowed=20", "Serial Number=0x12345678"});
    r.PatternImage(kD);
    BadBlockMgr* s = r.Up(0xCE, Bad{});
    EXPECT_EQ(s->m_blk_bad_max, 20u);
    EXPECT_EQ(r.host.OffCalls().size(), 19u);
    r.drv.Program(kD - 2, 1);
    const Bytes p = r.drv.Device().Page(0, kD - 2, 0);
    EXPECT_EQ(bo::GetLE32(p.data() + 8), 0x12345678u);
    EXPECT_EQ(bo::GetLE16(p.data() + 20), 22u);
    EXPECT_EQ(Bytes(p.begin() + 136, p.begin() + 140), Bytes(4, 0xFF));
  }
  {
    Rig r(Geo());
    r.Settings({"BB: max allowed=2048"});  // not below D: the default stands
    r.PatternImage(8);
    EXPECT_EQ(r.Up(0xCE, Bad{})->m_blk_bad_max, 48u);
  }
  {
    Rig r(Geo(2048, 64, 16));
    r.PatternImage(kD);
    ASSERT_NE(r.Up(0xCE, Bad{}), nullptr);
    r.drv.Program(kD - 2, 1);
    const Bytes p = r.drv.Device().Page(0, kD - 2, 0);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 8), Bytes({0x42, 0x64, 0x4D, 0x42, 0x2E, 0x35, 0x30, 0x30}));
  }
}

// Spare bytes of a header page as the BCM5892 layout puts them.
Bytes Bcm5892Spare(Bytes page, u32 main, u32 spare, u32 offset, u32 lead) {
  u8* sp = page.data() + main;
  if (main == 512) {
    sp[0] = 0x42, sp[1] = 0x64, sp[2] = 0xD9, sp[3] = 0x12, sp[4] = 0x0F;
  } else if (main == 2048) {
    sp[1] = 0x0F, sp[2] = 0x42, sp[3] = 0x64, sp[4] = 0xD9, sp[5] = 0x12;
  }
  for (u32 k = 0; k < main / 512; ++k) ffx::SwEccBytes(NANDCalcSwEcc(page.data() + 512 * k, 512), sp + offset + 3 * k);
  Bytes buf(528, 0xFF);
  std::copy(sp, sp + lead, buf.begin());
  unsigned char c[3];
  ffx::SwEccBytes(NANDCalcSwEcc(buf.data(), 512), c);
  const u32 at = offset + 3 * (main / 512);
  sp[at] = c[0];
  sp[at + 1] = static_cast<u8>((c[1] >> 4) | ((c[2] & 0x0F) << 4));
  return Bytes(sp, sp + spare);
}

TEST(FlashFX33Bcm5892, MarkersAndCodesPerPageSize) {
  struct Case {
    u32 main, spare, offset, lead;
    bool page_size_error;
  };
  const Case cases[] = {{512, 16, 8, 8, false}, {2048, 64, 32, 32, false}, {4096, 224, 32, 32, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.main);
    Rig r(Geo(c.main, c.spare));
    r.PatternImage(kD);
    ASSERT_NE(r.Up(0xD0, Bad{}), nullptr);
    r.drv.Program(kD - 2, 1);
    for (int d = 0; d < 4; ++d) {
      const Bytes p = r.drv.Device().Page(d, kD - 2, 0);
      EXPECT_EQ(Bytes(p.begin() + c.main, p.end()), Bcm5892Spare(p, c.main, c.spare, c.offset, c.lead)) << d;
    }
    const auto texts = r.host.ErrorTexts(553);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Page size note supported yet!"), c.page_size_error ? 1 : 0);
    EXPECT_TRUE(Logged(r, "ECC result store from #" + std::to_string(c.offset) + " byte of spare area, 0 based.\n"));
  }
}

TEST(FlashFX33Bcm5892, EccStoreFromMustFit) {
  const std::pair<u32, bool> cases[] = {{196, true}, {199, true}, {200, false}};
  for (const auto& c : cases) {
    Rig r(Geo(4096, 224));
    r.Settings({"ECC store from=" + std::to_string(c.first)});
    r.PatternImage(8);
    ASSERT_NE(r.Up(0xD0, Bad{}), nullptr);
    EXPECT_EQ(Logged(r, "WARNNING! The value " + std::to_string(c.first) + " of [ECC store from] is invalid, max #198 allowed\n"),
              c.first > 198)
        << c.first;
    EXPECT_TRUE(Logged(r, "ECC result store from #" + std::to_string(c.first > 198 ? 32 : c.first) +
                              " byte of spare area, 0 based.\n"));
  }
}

TEST(FlashFXTera, HeaderOnTheHighestGoodBlock) {
  Rig r(Geo());
  r.Settings({"ECC store from=8"});
  r.PatternImage(kD);
  BadBlockMgr* s = r.Up(0x107, Bad{});
  EXPECT_EQ(s->m_blk_bad_max, 40u);
  std::vector<u32> off;
  for (u32 h = kD - 2; h >= kD - 40; --h) off.push_back(h);
  EXPECT_EQ(r.host.OffCalls(), off);
  EXPECT_EQ(r.Map(kD - 1), std::vector<u32>(4, kD - 1));
  r.drv.Program(kD - 1, 1);
  const Bytes p = r.drv.Device().Page(0, kD - 1, 0);
  EXPECT_EQ(bo::GetLE32(p.data() + 36), kD - 2);
  EXPECT_EQ(Entry(p, 0), kTag | (kD - 1));
  EXPECT_EQ(Entry(p, 1), kTag | (kD - 2));
  const u8* sp = p.data() + 2048;
  EXPECT_EQ(Bytes(sp, sp + 6), Bytes({0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12}));
  EXPECT_EQ(Bytes(sp + 44, sp + 46), Bytes({0xC2, 0xC2}));
  for (u32 k = 0; k < 4; ++k) {
    unsigned char c[3];
    ffx::SwEccBytes(NANDCalcSwEcc(p.data() + 512 * k, 512), c);
    EXPECT_EQ(Bytes(sp + 8 + 3 * k, sp + 11 + 3 * k), Bytes(c, c + 3)) << k;
  }
  EXPECT_TRUE(r.host.ErrorsWith(545).empty());
}

// Without its header buffers no socket could get its header: every socket
// fails before anything is programmed.
TEST(FlashFXTera, WithoutHeaderBuffersEverySocketFails) {
  Rig r(Geo());
  r.Settings({"ECC store from=8"});
  r.PatternImage(kD);
  const int notify = r.UpStarved(0x107);
  ASSERT_NE(notify, -1);
  EXPECT_NE(notify, 0);
  r.drv.Program();
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(Logged(r, "NO enough memory gotten"));
  for (int d = 0; d < 4; ++d) EXPECT_EQ(r.drv.Device().ProgrammedBlocks(d), std::vector<u32>{}) << d;
}

TEST(FlashFXTera, EccStoreFromOnThisDevice) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;
    std::string init_error;  // 545 text at Initialize ("" none)
    bool codes;
  };
  const Case cases[] = {
      {"at 32", {"ECC store from=32"}, "", true},
      {"missing", {}, "<<ECC store from>> missed, check Database !!!", false},
      {"too large", {"ECC store from=201"}, "Parameter out of range: ECC store from ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r(Geo(4096, 224));
    r.Settings(c.settings);
    r.PatternImage(kD);
    ASSERT_NE(r.Up(0x107, Bad{}), nullptr);
    r.drv.Program(kD - 1, 1);
    const Bytes p = r.drv.Device().Page(0, kD - 1, 0);
    std::vector<std::string> want;
    if (!c.init_error.empty()) want.push_back(c.init_error);
    want.push_back("");  // the header page: no markers for this page size
    std::vector<std::string> got;
    for (const auto& e : r.host.ErrorsWith(545)) got.push_back(e.text);
    EXPECT_EQ(got, want);
    for (u32 k = 0; k < 8; ++k) {
      unsigned char code[3];
      ffx::SwEccBytes(NANDCalcSwEcc(p.data() + 512 * k, 512), code);
      EXPECT_EQ(Bytes(p.begin() + 4096 + 32 + 3 * k, p.begin() + 4096 + 35 + 3 * k) == Bytes(code, code + 3), c.codes)
          << k;
    }
  }
}

}  // namespace
