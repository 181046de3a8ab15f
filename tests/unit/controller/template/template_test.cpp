// The controller-layout partition template through its members: partition
// configurations, mark tables, the table area's placement, the writer's pages
// and the two Hamming packings.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Rig.h"
#include "TemplateSettings.h"
#include "bbm/Hamming.h"
#include "bbm/controller/PartitionTemplate.h"

using schemerig::Rig;

namespace {

using template_settings::Part;
using template_settings::Parts;

PartitionTemplate* Up(Rig& r, u32 id, const std::vector<Part>& parts, const schemerig::Bad& bad, u32 bbt = 0,
                      const std::vector<std::string>& more = {}) {
  r.Settings(Parts(parts, bbt));
  r.Settings(more);
  return static_cast<PartitionTemplate*>(r.Up(id, bad));
}

std::vector<u32> OnBlocks(const tracehost::TraceHost& h) {
  std::vector<u32> v;
  for (const auto& c : h.trace)
    if (c.sector != tracehost::kUpdate && c.on) v.push_back(c.sector);
  return v;
}

}  // namespace

TEST(Template, PartitionConfigurations) {
  const struct Case {
    const char* name;
    std::vector<Part> parts;
    u32 bbt;
    std::vector<u32> bad0;
    std::vector<std::string> errors;   // texts, in order
    std::vector<u32> on;               // blocks announced on
    std::vector<std::pair<u32, u32>> map0;  // logical -> physical on DUT 0
    std::vector<std::pair<u32, u16>> fails;  // (address, data) on DUT 0
  } cases[] = {
      {"End2047", {{0, 9, 2}, {2040, 2047, 2}}, 0, {}, {}, {0, 1, 2047, 2046}, {{2047, 2047}, {2046, 2046}}, {}},
      // Layouts the checks refuse: every socket fails at the scan with the text.
      {"End2048", {{0, 9, 2}, {2040, 2048, 2}}, 0, {}, {"Partition End Address exceeds device size."},
       {0, 1, 2047}, {}, {{0, 1}}},
      {"UsedAfterUnused", {{0, 9, 2}, {0xFFFFFFFF, 0xFFFFFFFF, 0}, {20, 29, 2}}, 1, {},
       {"Partition overlap."}, {0, 1, 20, 21}, {}, {{0, 1}}},
      {"NoneUsed", {}, 0, {3}, {}, {}, {{3, 3}, {2047, 2047}}, {}},
      {"OneBlockTable", {{0, 9, 2}, {2047, 2047, 1}}, 0, {}, {}, {0, 1, 2047}, {}, {{0, 0x4444}}},
      {"BadCountAboveReserve", {{0, 9, 8}, {2040, 2047, 2}}, 0, {1, 2, 3}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 2047, 2046},
       {{0, 0}, {1, 4}, {6, 9}}, {{0, 1}}},
      {"Bbt1", {{0, 9, 2}, {2040, 2047, 2}}, 1, {2041}, {}, {0, 1, 2040, 2041}, {{2040, 2040}, {2041, 2042}}, {}},
      {"Bbt2", {{0, 9, 2}, {2040, 2047, 2}}, 2, {}, {}, {0, 1, 2040, 2041}, {}, {}},
  };
  for (const auto& c : cases) {
    Rig r;
    schemerig::Bad bad;
    bad[0] = c.bad0;
    ASSERT_TRUE(Up(r, 0x123, c.parts, bad, c.bbt)) << c.name;
    std::vector<std::string> errs;
    for (const auto& e : r.host.Errors()) errs.push_back(e.text);
    EXPECT_EQ(errs, c.errors) << c.name;
    EXPECT_EQ(OnBlocks(r.host), c.on) << c.name;
    for (const auto& m : c.map0) EXPECT_EQ(r.Map(m.first)[0], m.second) << c.name << " " << m.first;
    std::vector<std::pair<u32, u16>> fails;
    for (const auto& f : r.host.SocketFails())
      if (f.dut_mask == 1) fails.push_back({f.address, f.data});
    EXPECT_EQ(fails, c.fails) << c.name;
    if (!c.errors.empty()) {
      EXPECT_EQ(r.Failed(), 0xF) << c.name;
      EXPECT_TRUE(r.host.EventLogContains(c.errors[0])) << c.name;
      r.drv.Program();
      for (int d = 0; d < 4; ++d) EXPECT_TRUE(r.drv.Device().ProgrammedBlocks(d).empty()) << c.name;
    }
  }
}

// A used partition without an End would span everything above its Start: no
// shortage is ever seen while a bad block walks its last image block off the
// device (here 2047 on DUT 0). It is refused as an End past the device, every
// socket failing at the scan, nothing programmed.
TEST(Template, StartWithoutEndIsRefused) {
  Rig r;
  auto img = std::make_shared<simhost::SparseImage>();
  img->size = static_cast<u64>(2048) * r.drv.Geo().BlockBytes();
  img->extents[static_cast<u64>(2047) * r.drv.Geo().BlockBytes()] = std::vector<u8>(64, 0x5A);
  r.host.SetSparseImage(img);
  schemerig::Bad bad;
  bad[0] = {2010};
  ASSERT_TRUE(Up(r, 0x123, {{2000, 0xFFFFFFFF, 48}}, bad, 1));
  EXPECT_TRUE(r.host.ErrorsWith(32).empty());
  std::vector<std::string> errs;
  for (const auto& e : r.host.ErrorsWith(553)) errs.push_back(e.text);
  EXPECT_EQ(errs, std::vector<std::string>{"Partition End Address exceeds device size."});
  EXPECT_EQ(r.Failed(), 0xF);
  r.drv.Program();
  for (int d = 0; d < 4; ++d) EXPECT_TRUE(r.drv.Device().ProgrammedBlocks(d).empty()) << d;
}

TEST(Template, MarkTables) {
  const struct Case {
    const char* name;
    u32 main, bus;
    std::vector<std::string> settings;
    std::vector<std::pair<u32, u16>> codes;  // every nonzero code below 63
    bool refused;
  } cases[] = {
      {"8bit4096", 4096, 8, {}, {{0, 3}}, false},
      {"8bitOffset5", 4096, 8, {"Special BB Mark Valid=1", "Bad Block Marker Offset=5"}, {{0, 3}, {5, 3}}, false},
      {"8bit512", 512, 8, {}, {{5, 3}}, false},
      {"16bitMask1", 4096, 16, {"Special BB Mark Valid=1", "Bad Block Marker Offset=7", "Bad Block Mark Masks=1"},
       {{0, 3}, {7, 3}}, false},
      {"16bitMask2", 512, 16, {"Special BB Mark Valid=1", "Bad Block Marker Offset=7", "Bad Block Mark Masks=2"},
       {{0, 5}, {5, 5}, {7, 5}}, false},
      {"Offset62", 4096, 8, {"Special BB Mark Valid=1", "Bad Block Marker Offset=62"}, {{0, 3}, {62, 3}}, false},
      {"Offset63", 4096, 8, {"Special BB Mark Valid=1", "Bad Block Marker Offset=63"}, {{0, 3}}, true},
      {"Offset64", 4096, 8, {"Special BB Mark Valid=1", "Bad Block Marker Offset=64"}, {{0, 3}}, true},
  };
  for (const auto& c : cases) {
    schemekit::Geometry g = schemekit::Geometry::MT29C4G48();
    g.main_bytes = c.main;
    g.spare_bytes = c.main == 512 ? 16 : 224;
    g.bus_bits = c.bus;
    Rig r(g);
    PartitionTemplate* s = Up(r, 0x121, {{0, 9, 2}}, {}, 1, c.settings);
    ASSERT_TRUE(s) << c.name;
    ASSERT_TRUE(s->HasSpecialBBmark());
    const u16* t = s->GetSpecialBBmark();
    std::vector<std::pair<u32, u16>> got;
    for (u32 k = 0; k < 63; ++k)
      if (t[k]) got.push_back({k, t[k]});
    EXPECT_EQ(got, c.codes) << c.name;
    EXPECT_EQ(t[63], 15) << c.name;
    const auto errs = r.host.ErrorsWith(553);
    EXPECT_EQ(!errs.empty(), c.refused) << c.name;
    if (c.refused) {
      EXPECT_EQ(errs[0].text, "Parameter out of range: Bad Block Marker Offset ");
    }
  }
}

TEST(Template, TableAreaPlacement) {
  const struct Case {
    std::vector<u32> bad;
    u32 main, mirror;
    bool fails;
  } cases[] = {
      {{}, 2047, 2046, false},
      {{2047}, 2046, 2045, false},
      {{2046}, 2047, 2045, false},
      {{2047, 2046}, 2045, 2044, false},
      {{2047, 2045}, 2046, 2044, false},
      {{2044, 2045, 2046}, 2047, 2043, false},
      {{2040, 2041, 2042, 2043, 2044, 2045}, 2047, 2046, true},
  };
  for (const auto& c : cases) {
    Rig r;
    schemerig::Bad bad;
    bad[0] = c.bad;
    // Table partition 2040..2047 with four table-area blocks.
    ASSERT_TRUE(Up(r, 0x121, {{0, 9, 2}, {2040, 2047, 4}}, bad));
    EXPECT_EQ(r.Map(2047)[0], c.main) << c.bad.size();
    EXPECT_EQ(r.Map(2046)[0], c.mirror) << c.bad.size();
    bool failed = false;
    for (const auto& f : r.host.SocketFails()) failed |= f.dut_mask == 1 && f.data == 0x4444;
    EXPECT_EQ(failed, c.fails);
  }
  // A bad block above End does not move the table.
  Rig r;
  schemerig::Bad bad;
  bad[0] = {2047};
  ASSERT_TRUE(Up(r, 0x121, {{0, 9, 2}, {2000, 2046, 2}}, bad));
  EXPECT_EQ(r.Map(2046)[0], 2046u);
  EXPECT_EQ(r.Map(2045)[0], 2045u);
}

TEST(Template, WrongBlockRaisesAndAnswersNone) {
  Rig r;
  PartitionTemplate* s = Up(r, 0x130, {{0, 9, 2}}, {}, 1);
  ASSERT_TRUE(s);
  u32 phys[4] = {0, 0, 0, 0};
  s->BlockNumTranslate(2048, phys);
  EXPECT_EQ(phys[0], 0xFFFFFFFFu);
  ASSERT_EQ(r.host.ErrorsWith(552).size(), 1u);
  EXPECT_EQ(r.host.ErrorsWith(552)[0].text, "Wrong Block # Passed In");
}

namespace {
// The table page as it lands on DUT 0's main and mirror blocks.
std::vector<u8> TablePage(Rig& r, u32 logical) {
  return r.drv.Device().Page(0, r.Map(logical)[0], 0);
}
void ProgramTable(Rig& r, u32 id, const schemerig::Bad& bad, const std::vector<std::string>& more = {}) {
  r.PatternImage(1);
  ASSERT_TRUE(Up(r, id, {{0, 0, 1}, {2040, 2047, 2}}, bad, 0, more));
  r.drv.Program(2046, 2);
}
}  // namespace

TEST(TemplateWriter, GoldensOfEveryMember) {
  const struct Case {
    u32 id;
    u32 sig;
    std::vector<std::pair<u32, u8>> fixed;
  } cases[] = {
      {0x123, 523, {}},
      {0x121, 2056, {{2061, 0xFF}, {2062, 0xFF}}},
      {0x130, 2059, {}},
  };
  for (const auto& c : cases) {
    Rig r;
    schemerig::Bad bad;
    // Block 0 cannot be bad on a programmed socket (the list check fails it);
    // its pair's FC is the format's own case. Blocks 5 and 6 share byte 1.
    bad[0] = {5};
    bad[1] = {5, 6};
    ProgramTable(r, c.id, bad);
    for (u32 logical : {2047u, 2046u}) {
      const auto p = TablePage(r, logical);
      EXPECT_EQ(p[1], 0xF3) << c.id;
      EXPECT_EQ(p[0], 0xFF) << c.id;
      EXPECT_EQ(p[2], 0xFF);
      EXPECT_EQ(r.drv.Device().Page(1, r.Map(logical)[1], 0)[1], 0xC3) << c.id;
      const char* sig = logical == 2047 ? "Bbt0" : "1tbB";
      EXPECT_EQ(std::string(p.begin() + c.sig, p.begin() + c.sig + 4), sig) << c.id;
      EXPECT_EQ(p[c.sig + 4], 1);
      for (const auto& f : c.fixed) EXPECT_EQ(p[f.first], f.second);
      u8 code[3];
      if (c.id == 0x123) {
        std::vector<u8> q = p;
        q[518] = q[519] = q[520] = 0xFF;
        ecc::Compute512_MPC8313(q.data(), code, 0);
        EXPECT_EQ(std::vector<u8>(p.begin() + 518, p.begin() + 521), std::vector<u8>(code, code + 3));
      }
      if (c.id == 0x121) {
        // Each chunk over the page as it stood when its code was computed.
        std::vector<u8> q = p;
        for (u32 j = 0; j < 24; ++j) q[2100 + j] = 0xFF;
        for (u32 j = 0; j < 8; ++j) {
          ecc::Compute512_Xil(q.data(), code, 512 * j);
          for (u32 b = 0; b < 3; ++b) q[2100 + 3 * j + b] = code[b];
          EXPECT_EQ(p[2100 + 3 * j], code[0]) << j;
          EXPECT_EQ(p[2102 + 3 * j], code[2]) << j;
        }
      }
    }
    // The other pages of the table blocks carry the image.
    EXPECT_EQ(r.drv.Device().Page(0, 2047, 1), r.drv.ImagePage(2047, 1)) << c.id;
  }
}

TEST(TemplateWriter, Bch2445SwapsOnA16BitBusUnlessOption8) {
  for (bool option : {true, false}) {
    schemekit::Geometry g = schemekit::Geometry::MT29C4G48();
    g.bus_bits = 16;
    Rig r(g);
    r.host.SetOptionFlag(8, option);
    schemerig::Bad bad;
    bad[0] = {5};
    ProgramTable(r, 0x130, bad);
    const auto p = TablePage(r, 2047);
    if (option) {
      EXPECT_EQ(p[1], 0xF3);
      EXPECT_EQ(std::string(p.begin() + 2059, p.begin() + 2063), "Bbt0");
    } else {
      EXPECT_EQ(p[0], 0xF3);
      EXPECT_EQ(p[1], 0xFF);
      EXPECT_EQ(p[2058], 'B');
      EXPECT_EQ(p[2061], 'b');
    }
  }
}

TEST(Hamming, PackingVectors) {
  const struct Case {
    int at;
    u8 value, fill;
    u8 mpc[3], xil[3];
  } cases[] = {
      {-1, 0, 0xFF, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
      {-1, 0, 0x00, {0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF}},
      {0, 0xFE, 0xFF, {0xAA, 0xAA, 0xAA}, {0xFF, 0x0F, 0x00}},
      {0, 0xFC, 0xFF, {0xFF, 0xFF, 0xF3}, {0xFE, 0xEF, 0xFF}},
      {511, 0x7F, 0xFF, {0x55, 0x55, 0x55}, {0x00, 0xF0, 0xFF}},
  };
  for (const auto& c : cases) {
    std::vector<u8> d(600, c.fill);
    if (c.at >= 0) d[8 + c.at] = c.value;
    u8 m[3], x[3];
    ecc::Compute512_MPC8313(d.data(), m, 8);
    ecc::Compute512_Xil(d.data(), x, 8);
    EXPECT_EQ(std::vector<u8>(m, m + 3), std::vector<u8>(c.mpc, c.mpc + 3)) << c.at;
    EXPECT_EQ(std::vector<u8>(x, x + 3), std::vector<u8>(c.xil, c.xil + 3)) << c.at;
  }
}

TEST(Hamming, AgreesWithParitiesByDefinition) {
  std::mt19937 rng(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<u8> d(512);
    for (auto& b : d) b = static_cast<u8>(rng());
    auto bits = [&](auto sel) {  // parity of the selected (index, bit) pairs
      u32 p = 0;
      for (u32 i = 0; i < 512; ++i)
        for (u32 k = 0; k < 8; ++k)
          if (sel(i, k)) p ^= (d[i] >> k) & 1u;
      return p;
    };
    auto line = [&](u32 k, u32 v) { return bits([&](u32 i, u32) { return ((i >> k) & 1u) == v; }); };
    auto col = [&](u32 mask) { return bits([&](u32, u32 k) { return ((mask >> k) & 1u) != 0; }); };
    auto pack = [](std::initializer_list<u32> b) {
      u32 v = 0;
      for (u32 x : b) v = v << 1 | x;
      return static_cast<u8>(v);
    };
    const u8 mpc[3] = {
        static_cast<u8>(~pack({line(3, 1), line(3, 0), line(2, 1), line(2, 0), line(1, 1), line(1, 0), line(0, 1), line(0, 0)})),
        static_cast<u8>(~pack({line(7, 1), line(7, 0), line(6, 1), line(6, 0), line(5, 1), line(5, 0), line(4, 1), line(4, 0)})),
        static_cast<u8>(~pack({col(0xF0), col(0x0F), col(0xCC), col(0x33), col(0xAA), col(0x55), line(8, 1), line(8, 0)}))};
    const u32 odd = col(0xFF);
    const u8 flip = odd ? 0 : 0xFF;
    const u8 xil[3] = {
        static_cast<u8>(pack({line(4, 0), line(3, 0), line(2, 0), line(1, 0), line(0, 0), col(0x0F), col(0x33), col(0x55)}) ^ flip),
        static_cast<u8>(pack({line(0, 1), col(0xF0), col(0xCC), col(0xAA), line(8, 0), line(7, 0), line(6, 0), line(5, 0)}) ^ flip),
        static_cast<u8>(pack({line(8, 1), line(7, 1), line(6, 1), line(5, 1), line(4, 1), line(3, 1), line(2, 1), line(1, 1)}) ^ flip)};
    u8 m[3], x[3];
    ecc::Compute512_MPC8313(d.data(), m, 0);
    ecc::Compute512_Xil(d.data(), x, 0);
    EXPECT_EQ(std::vector<u8>(m, m + 3), std::vector<u8>(mpc, mpc + 3));
    EXPECT_EQ(std::vector<u8>(x, x + 3), std::vector<u8>(xil, xil + 3));
  }
}
