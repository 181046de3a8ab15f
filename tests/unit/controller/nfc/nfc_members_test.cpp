// Table members whose pages are 528-byte sectors with nine Reed-Solomon parity
// bytes: what lands on the device, checked against an independent decoder of
// the sector code, and what a programmed device reads back as.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Rig.h"
#include "TemplateSettings.h"
#include "bbm/controller/BBMgr_MPF_MECC.h"
#include "bbm/controller/BBMgr_NFC_GMPF_LinBBT.h"
#include "bbm/controller/ComputeNFC_ECC.h"
#include "bbm/controller/PartitionTemplate.h"

using schemerig::Rig;

namespace {

// ---- GF(2^9), x^9 + x^4 + 1, written here from the field's definition --------
u32 Mul(u32 a, u32 b) {
  // Shift-and-add multiplication: a is doubled for every bit of b and added, by exclusive or,
  // where that bit is set. Both operands must be below 512.
  u32 r = 0;
  for (; b; b >>= 1) {
    if (b & 1) r ^= a;
    a <<= 1;
    // Bit 9 is replaced by x^4 + 1, which keeps a within nine bits. For example 0x100 times 2
    // shifts to 0x200 and reduces to 0x011.
    if (a & 0x200) a ^= 0x211;
  }
  return r;
}

// Syndromes at alpha^1..alpha^8 of the sector at page + at: 462 symbols of the
// complemented bytes 0..518 (LSB-first bit stream, the last symbol's top six
// bits zero), then the eight parity symbols unpacked from bytes 519..527.
std::vector<u32> Syndromes(const std::vector<u8>& page, u32 at) {
  // Holds the received word, 462 data symbols followed by 8 parity symbols, the coefficient of the
  // highest power first.
  std::vector<u32> sym;
  u32 acc = 0, have = 0, i = 0;
  for (u32 k = 0; k < 462; ++k) {
    while (have < 9) {
      // Complementing turns erased bytes into zeros, so a fully erased sector is the all-zero
      // codeword and passes the check. Tests that need proof of coding therefore look at the
      // parity bytes as well.
      acc |= static_cast<u32>(static_cast<u8>(~page[at + i++])) << have;
      have += 8;
    }
    sym.push_back(acc & 0x1FF);
    acc >>= 9;
    have -= 9;
  }
  // 462 symbols take 4158 bits but the 519 bytes hold 4152, so the last symbol has drawn six bits
  // from byte 519, the first parity byte. The mask keeps the three real data bits, 4149 to 4151,
  // and clears the borrowed ones.
  sym.back() &= 0x7;
  // Eight symbols of nine bits are 72 bits, eight more than a u64 holds, so the ninth byte is kept
  // apart. The last symbol spans bits 63 to 71 and is put together from both variables.
  u64 bits = 0;
  u32 hi = 0;  // bits 64..71
  for (u32 j = 0; j < 9; ++j) {
    const u8 v = static_cast<u8>(~page[at + 519 + j]);
    if (j < 8) bits |= static_cast<u64>(v) << (8 * j);
    else hi = v;
  }
  for (u32 p = 0; p < 8; ++p) {  // b7 first
    u32 s = 0;
    for (u32 b = 0; b < 9; ++b) {
      const u32 pos = 9 * p + b;
      const u32 bit = pos < 64 ? static_cast<u32>((bits >> pos) & 1) : (hi >> (pos - 64)) & 1;
      s |= bit << b;
    }
    sym.push_back(s);
  }
  std::vector<u32> out;
  // Multiplying before use makes the first evaluation point alpha^1. Each point is evaluated by
  // Horner's rule, which is why the order of the symbols matters.
  u32 alpha = 1;
  for (u32 i2 = 1; i2 <= 8; ++i2) {
    alpha = Mul(alpha, 2);
    u32 v = 0;
    for (u32 c : sym) v = Mul(v, alpha) ^ c;
    out.push_back(v);
  }
  return out;
}
// A sector is a codeword when all eight syndromes vanish; a single nonzero one is enough to reject
// it.
bool IsCodeword(const std::vector<u8>& page, u32 at) {
  for (u32 s : Syndromes(page, at))
    if (s) return false;
  return true;
}

using template_settings::Part;
using template_settings::Parts;

// The image is given as many blocks as the device, so table blocks at the top of a larger device
// still lie within the image geometry.
schemekit::Geometry Geo(u32 blocks = 2048, u32 bus = 8) {
  schemekit::Geometry g = schemekit::Geometry::MT29C4G48();
  g.blocks = blocks;
  g.img_blocks = blocks;
  g.bus_bits = bus;
  return g;
}

// Up with a table partition at the top and its two table blocks programmed.
void ProgramTables(Rig& r, u32 id, const schemerig::Bad& bad, const std::vector<std::string>& more = {}) {
  // The table partition is the top eight blocks: 2040 to 2047 on a device of 2048, of which 2046
  // and 2047 are programmed. The one-block image reaches only the first partition. The ASSERT_TRUE
  // below needs a function returning void and leaves this function alone, so the calling test goes
  // on after a failure.
  const u32 top = r.drv.Geo().blocks - 1;
  r.PatternImage(1);
  r.Settings(Parts({{0, 0, 1}, {top - 7, top, 2}}));
  r.Settings(more);
  ASSERT_TRUE(r.Up(id, bad));
  r.drv.Program(top - 1, 2);
}
// Goes through the map, because bad blocks near the top can move a table copy to another device
// block on one socket and not on the others.
std::vector<u8> TablePage(Rig& r, u32 logical, int dut = 0) { return r.drv.Device().Page(dut, r.Map(logical)[dut], 0); }
std::vector<u8> Bytes(const std::vector<u8>& p, u32 from, u32 n) { return {p.begin() + from, p.begin() + from + n}; }
// Encodes the sector at offset anew from its data. The nine parity bytes are first set to 0xFF in
// a copy, so the result cannot depend on the parity already in the page. This uses the encoder
// under test itself; the independent proof is IsCodeword.
std::vector<u8> Code(const std::vector<u8>& p, u32 offset) {
  std::vector<u8> q = p;
  std::fill(q.begin() + offset + 519, q.begin() + offset + 528, 0xFF);
  u8 c[9];
  ComputeNFC_ECC_IMX35(q.data(), c, static_cast<int>(offset));
  return {c, c + 9};
}
// True when some event-log line begins with the prefix; rfind with position 0 looks at the start
// of the line and nowhere else.
bool Logged(const Rig& r, const std::string& prefix) {
  for (const auto& l : r.host.EventLog())
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

// Bytes 512 to 527 of sector 0 when all 512 table bytes are 0xFF: seven spare bytes, then the nine
// parity bytes from index 7 on. The mirror differs in its signature and hence in its parity.
const std::vector<u8> kMainHeader = {'B', 'b', 't', '0', 1, 0xFF, 0xFF, 0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB};
const std::vector<u8> kMirrorHeader = {'1', 't', 'b', 'B', 1, 0xFF, 0xFF, 0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35};

// Has the encoder's signature but flips one bit in parity bytes 2 and 7, so a comparison with the
// known answer finds exactly two wrong bytes.
int WrongEncoder(const unsigned char* page, unsigned char* ecc, int offset) {
  ComputeNFC_ECC_IMX35(page, ecc, offset);
  ecc[2] ^= 1;
  ecc[7] ^= 0x80;
  return 0;
}

}  // namespace

TEST(SectorCode, KnownAnswersAreCodewordsByTheIndependentCheck) {
  for (const auto* h : {&kMainHeader, &kMirrorHeader}) {
    std::vector<u8> s(528, 0xFF);
    std::copy(h->begin(), h->end(), s.begin() + 512);
    EXPECT_TRUE(IsCodeword(s, 0));
    // Changing one data byte and leaving the parity alone shows that the check can fail, so the
    // passes above mean something.
    s[3] = 0x12;
    EXPECT_FALSE(IsCodeword(s, 0));
  }
}

TEST(Mecc, TablePagesCarryTheSectorCodeOfSectorsZeroAndOne) {
  Rig r;
  schemerig::Bad bad;
  bad[0] = {5};
  ProgramTables(r, 0xEA, bad);
  EXPECT_TRUE(r.host.ErrorsWith(552).empty());
  for (u32 logical : {2047u, 2046u}) {
    const auto p = TablePage(r, logical);
    // Two bits stand for each block, so bad block 5 clears pair 1 of byte 1 and leaves 0xF3.
    EXPECT_EQ(p[1], 0xF3);
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_EQ(Bytes(p, 512, 7), Bytes(logical == 2047 ? kMainHeader : kMirrorHeader, 0, 7));
    EXPECT_EQ(Bytes(p, 519, 9), Code(p, 0));
    // Sector 1 starts at 528, which puts its parity at 528 + 519 = 1047.
    EXPECT_EQ(Bytes(p, 1047, 9), Code(p, 528));
    EXPECT_TRUE(IsCodeword(p, 0));
    EXPECT_TRUE(IsCodeword(p, 528));
    // Bad block 5 moved the sector-0 parity off the known answer.
    EXPECT_NE(Bytes(p, 519, 9), Bytes(kMainHeader, 7, 9));
  }
  // Golden sector-0 parity of the main copy with block 5 bad.
  const auto p = TablePage(r, 2047);
  EXPECT_EQ(Bytes(p, 519, 9), Code(p, 0));
  // A socket without bad blocks keeps the known answer.
  EXPECT_EQ(Bytes(TablePage(r, 2047, 1), 512, 16), kMainHeader);
}

TEST(Mecc, AWrongEncoderRaisesOncePerByteAndSocketAndThePageIsBuilt) {
  Rig r;
  r.PatternImage(1);
  r.Settings(Parts({{0, 0, 1}, {2040, 2047, 2}}));
  // Leaves socket indices 0 and 3 active, which the error count below depends on.
  r.host.SetSocketActive(1, false);
  r.host.SetSocketActive(2, false);
  auto* s = static_cast<BBMgr_MPF_MECC*>(r.Up(0xEA, {}));
  ASSERT_TRUE(s);
  // The encoder is exchanged after power-up and before Program, which builds the table pages with
  // it.
  s->m_sectorCode = &WrongEncoder;
  r.drv.Program(2047, 1);
  const auto errs = r.host.ErrorsWith(552);
  // Two bytes, two active sockets, each page built twice (the pre-programmed
  // block and its place in the job).
  ASSERT_EQ(errs.size(), 8u);
  EXPECT_EQ(errs[0].text, "Bbt0 Signature has wrong ECC value.");
  // The line gives the byte's index in the parity, the known value and the computed one: byte 2 is
  // A1 in the main header, and the flipped bit makes it A0.
  EXPECT_TRUE(Logged(r, "BB-TABLE ECC Calculation Error! 2 A1 A0 "));
  const auto p = TablePage(r, 2047);
  EXPECT_EQ(Bytes(p, 512, 4), Bytes(kMainHeader, 0, 4));
}

TEST(Mecc, BlockPastTheFirstSectorLandsAfterItsSpareSlice) {
  Rig r(Geo(4096));
  schemerig::Bad bad;
  bad[0] = {2049};
  ProgramTables(r, 0xEA, bad);
  const auto p = TablePage(r, 4095);
  // Block 2049 belongs to table byte 2049 / 4 = 512, the first one past sector 0. The 16 spare and
  // parity bytes of that sector come in between, so it is found at 528, and the signature at 512
  // stays intact.
  EXPECT_EQ(p[528], 0xF3);
  EXPECT_EQ(p[512], 'B');
  EXPECT_TRUE(IsCodeword(p, 528));
}

TEST(Mecc, MainBlockIsPreProgrammedOnceAndReadBack) {
  schemekit::Geometry g = Geo();
  g.pages = 4;
  Rig r(g);
  schemerig::Bad bad;
  bad[0] = {5};
  bad[1] = {9};
  // The image covers the main block: the engine takes it out of the job's selection.
  r.PatternImage(2048);
  r.Settings(Parts({{0, 0, 1}, {2040, 2047, 2}}));
  r.Settings({"bad block detection=2"});
  ASSERT_TRUE(r.Up(0xEA, bad));
  EXPECT_EQ(r.drv.Scheme()->GetNumBlocksPreProg(), 1u);
  r.drv.Program(2040, 8);
  // Program(2040, 8) includes block 2047, yet its page 0 may be written just once; a count of 2
  // would mean that the job repeated the pre-programmed block.
  EXPECT_EQ(r.drv.Device().ProgramCount(0, 2047, 0), 1u);
  EXPECT_EQ(r.drv.Device().ProgramCount(0, 2046, 0), 1u);
  EXPECT_TRUE(Logged(r, "PreProgram (BB-table) Block # 2047 "));
  // Next power-up: the lists come from the tables.
  r.drv.Device().SetBad(0, 5, false);
  r.host.ClearRecords();
  r.drv.PowerUp();
  EXPECT_EQ(r.Listed(0), (std::vector<u32>{5}));
  EXPECT_EQ(r.Listed(1), (std::vector<u32>{9}));
  EXPECT_TRUE(r.host.SocketFails().empty());
  // A fresh device beside the programmed ones fails with 0x4242.
  r.drv.Device().Erase(2, 2047);
  r.drv.Device().Erase(2, 2046);
  r.host.ClearRecords();
  r.drv.PowerUp();
  ASSERT_EQ(r.host.SocketFails().size(), 1u);
  EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 4);
  EXPECT_EQ(r.host.SocketFails()[0].address, 0x4242u);
}

TEST(Mecc, NoTablePageLineWhenTheImageBringsTheTable) {
  Rig r;
  r.PatternImage(1);
  // The last argument tells the scheme that the image brings the table, so the scheme has no table
  // page of its own to build or log.
  r.Settings(Parts({{0, 0, 1}, {2040, 2047, 2}}, 1));
  ASSERT_TRUE(r.Up(0xEA, {}));
  r.drv.Program(2040, 2);
  EXPECT_FALSE(Logged(r, "PageDataGet Blk:"));
}

TEST(Imx35, FreshDeviceGetsTheConstantHeaderAndErasedParityBehind) {
  Rig r;
  ProgramTables(r, 0xDC, {});
  for (u32 logical : {2047u, 2046u}) {
    const auto p = TablePage(r, logical);
    EXPECT_EQ(std::count(p.begin(), p.begin() + 512, 0xFF), 512);
    EXPECT_EQ(Bytes(p, 512, 16), logical == 2047 ? kMainHeader : kMirrorHeader);
    // Sectors 1 to 3 hold nothing but 0xFF, and the parity of such a sector is again 0xFF in all
    // nine bytes.
    for (u32 s = 1; s < 4; ++s) EXPECT_EQ(Bytes(p, 528 * s + 519, 9), std::vector<u8>(9, 0xFF)) << s;
  }
  EXPECT_TRUE(r.host.ErrorsWith(552).empty());
}

TEST(Imx35, BadBlockChangesSectorZeroParityAndEverySectorIsACodeword) {
  Rig r;
  schemerig::Bad bad;
  bad[0] = {5};
  ProgramTables(r, 0xDC, bad, {"Debug Messages in Eventlog=0"});
  const auto p = TablePage(r, 2047);
  EXPECT_EQ(p[1], 0xF3);
  EXPECT_NE(Bytes(p, 519, 9), Bytes(kMainHeader, 7, 9));
  // Sectors 1 to 3 pass as erased sectors. Sector 0 is the one that proves the coding, as its
  // table holds the cleared pair of block 5.
  for (u32 s = 0; s < 4; ++s) EXPECT_TRUE(IsCodeword(p, 528 * s)) << s;
  // The level 0 of the setting is raised to 1.
  EXPECT_TRUE(Logged(r, "ecc-SanityChk blk:2047  C8 7C A1"));
  EXPECT_TRUE(Logged(r, "ecc-tbl0Check blk:2047"));
  EXPECT_TRUE(Logged(r, "BBMgr_GMPF_NFC_BBT_ECC was built on"));
  EXPECT_FALSE(Logged(r, "PageDataGet Blk:"));
}

// The main copy takes the highest good block and the mirror the next good one below it. With E - 2
// and E bad, for instance, the main copy goes to E - 1 and the mirror skips to E - 3.
TEST(Imx35, TableCopiesPlacement) {
  const u32 E = 2047;
  const struct Case {
    std::vector<u32> bad;
    u32 main, mirror;
  } cases[] = {
      {{E}, E - 1, E - 2},          {{E - 1}, E, E - 2},         {{E - 1, E}, E - 2, E - 3},
      {{E - 2, E}, E - 1, E - 3},   {{E - 3, E}, E - 1, E - 2},  {{E - 2, E - 1}, E, E - 3},
      {{E - 3, E - 1}, E, E - 2},   {{E - 2, E - 1, E}, E - 3, E - 4},
  };
  for (const auto& c : cases) {
    Rig r;
    schemerig::Bad bad;
    bad[0] = c.bad;
    r.Settings(Parts({{0, 9, 2}, {2040, E, 2}}));
    ASSERT_TRUE(r.Up(0xDC, bad));
    EXPECT_EQ(r.Map(E)[0], c.main) << c.bad.size() << " " << c.bad[0];
    EXPECT_EQ(r.Map(E - 1)[0], c.mirror) << c.bad.size() << " " << c.bad[0];
    EXPECT_TRUE(r.host.SocketFails().empty());
  }
  // A bad block above the table partition's End moves nothing.
  Rig r;
  // The partition ends at 2046, so both copies are counted down from there and bad block 2047 is
  // outside their range.
  schemerig::Bad bad;
  bad[0] = {2047};
  r.Settings(Parts({{0, 9, 2}, {2000, 2046, 2}}));
  ASSERT_TRUE(r.Up(0xDC, bad));
  EXPECT_EQ(r.Map(2046)[0], 2046u);
  EXPECT_EQ(r.Map(2045)[0], 2045u);
}

TEST(Imx35, SixteenBitBusSwapsAfterTheParityUnlessOption8) {
  for (bool option : {true, false}) {
    Rig r(Geo(2048, 16));
    r.host.SetOptionFlag(8, option);
    schemerig::Bad bad;
    bad[0] = {5};
    ProgramTables(r, 0xDC, bad);
    auto p = TablePage(r, 2047);
    // With the option off, the device holds the bytes of each pair exchanged. Undoing this before
    // the checks shows that the parity was computed on the unswapped page.
    if (!option)
      for (size_t k = 0; k + 1 < p.size(); k += 2) std::swap(p[k], p[k + 1]);
    EXPECT_EQ(p[1], 0xF3) << option;
    EXPECT_EQ(Bytes(p, 512, 4), Bytes(kMainHeader, 0, 4)) << option;
    EXPECT_TRUE(IsCodeword(p, 0)) << option;
  }
}

TEST(Imx35, ReadBackTakesTableBytesAfterEachSpareSlice) {
  Rig r(Geo(4096));
  schemerig::Bad bad;
  bad[0] = {7, 2049, 4000};
  r.PatternImage(1);
  r.Settings(Parts({{0, 0, 1}, {4088, 4095, 2}}));
  r.Settings({"bad block detection=2"});
  ASSERT_TRUE(r.Up(0xDC, bad));
  r.drv.Program();
  const auto p = TablePage(r, 4095);
  EXPECT_EQ(p[528], 0xF3);
  // Block 4000 is pair 0 of table byte 1000. That byte lies in the second sector, so one spare
  // slice of 16 bytes moves it to 1016.
  EXPECT_EQ(p[1000 + 16], 0xFC);
  for (u32 b : bad[0]) r.drv.Device().SetBad(0, b, false);
  r.host.ClearRecords();
  r.drv.PowerUp();
  EXPECT_EQ(r.Listed(0), (std::vector<u32>{7, 2049, 4000}));
}

// ---- the multi-partition scheme with its table in the last partition ---------

namespace {
// The cast holds because scheme 0xA0 is this class; a null result of Up stays null through it, so
// callers can still assert on the pointer.
BBMgr_NFC_GMPF_LinBBT* UpLin(Rig& r, const std::vector<Part>& parts, const schemerig::Bad& bad = {}) {
  r.Settings(Parts(parts));
  return static_cast<BBMgr_NFC_GMPF_LinBBT*>(r.Up(0xA0, bad));
}
// Copies the table page that the scheme has built in memory for one socket, which lets a test look
// at it without programming a device.
std::vector<u8> LinPage(BBMgr_NFC_GMPF_LinBBT* s, int dut) {
  return {s->m_pBBTPageBuf[dut].get(), s->m_pBBTPageBuf[dut].get() + s->m_page_sz_bytes};
}
}  // namespace

TEST(LinBbt, TablePageGoldensOnBothBuses) {
  const struct Case {
    u32 bus;
    std::vector<u8> head, parity;
  } cases[] = {
      {8, {0x42, 0x62, 0x74, 0x30, 0x01, 0xFF, 0xFF}, {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB}},
      {16, {0x62, 0x42, 0x30, 0x74, 0xFF, 0x01, 0xFF}, {0xA2, 0xAC, 0xE0, 0x7F, 0xCC, 0xCA, 0x6A, 0xEB, 0x4F}},
  };
  for (const auto& c : cases) {
    Rig r(Geo(2048, c.bus));
    auto* s = UpLin(r, {{0, 99, 6}, {100, 199, 4}});
    ASSERT_TRUE(s);
    const auto p = LinPage(s, 0);
    EXPECT_EQ(std::count(p.begin(), p.begin() + 512, 0xFF), 512);
    EXPECT_EQ(Bytes(p, 512, 7), c.head) << c.bus;
    EXPECT_EQ(Bytes(p, 519, 9), c.parity) << c.bus;
    EXPECT_TRUE(IsCodeword(p, 0));
    // The fixed mark table of the bus width.
    const u16* m = s->GetSpecialBBmark();
    std::vector<std::pair<u32, u16>> got;
    for (u32 k = 0; k < 64; ++k)
      if (m[k]) got.push_back({k, m[k]});
    const std::vector<std::pair<u32, u16>> want8 = {{0, 3}, {53, 3}, {54, 15}}, want16 = {{0, 1}, {5, 1}, {6, 15}};
    EXPECT_EQ(got, c.bus == 8 ? want8 : want16);
  }
}

TEST(LinBbt, BadBlocksClearTheirPairs) {
  Rig r;
  schemerig::Bad bad;
  bad[1] = {0, 5, 6, 7};  // block 0 fails that socket's list check; its page is built all the same
  auto* s = UpLin(r, {{0, 99, 6}, {100, 199, 4}}, bad);
  ASSERT_TRUE(s);
  const auto p = LinPage(s, 1);
  EXPECT_EQ(p[0], 0xFC);
  // Blocks 5, 6 and 7 are pairs 1 to 3 of byte 1, so bits 2 to 7 are cleared and 0x03 is left.
  // Block 0 clears the lowest pair of byte 0.
  EXPECT_EQ(p[1], 0x03);
  EXPECT_TRUE(IsCodeword(p, 0));
  schemerig::Bad one;
  for (u32 b : {5u, 6u, 7u}) {
    Rig q;
    one[0] = {b};
    auto* t = UpLin(q, {{0, 99, 6}, {100, 199, 4}}, one);
    const u8 want[] = {0xF3, 0xCF, 0x3F};
    EXPECT_EQ(LinPage(t, 0)[1], want[b - 5]);
  }
}

TEST(LinBbt, TablePageFromTheLastPartitionsStartAndReadBackFromTheImage) {
  {
    // With a single partition there is no table partition behind it, and page 0 of block 0 must be
    // the image's.
    Rig r;
    r.PatternImage(200);
    ASSERT_TRUE(UpLin(r, {{0, 99, 6}}));
    r.drv.Program();
    EXPECT_EQ(r.drv.Device().Page(0, 0, 0), r.drv.ImagePage(0, 0));
  }
  Rig r;
  r.PatternImage(200);
  schemerig::Bad bad;
  bad[0] = {101};
  auto* s = UpLin(r, {{0, 99, 6}, {100, 199, 4}}, bad);
  ASSERT_TRUE(s);
  r.drv.Program();
  // All four data blocks of the last partition get the table in page 0 and keep the image's data
  // in page 1. The map is needed because bad block 101 moves the later ones up on socket index 0.
  for (u32 l = 100; l < 104; ++l) {
    EXPECT_EQ(r.drv.Device().Page(0, r.Map(l)[0], 0), LinPage(s, 0)) << l;
    EXPECT_EQ(r.drv.Device().Page(0, r.Map(l)[0], 1), r.drv.ImagePage(l, 1)) << l;
  }
  EXPECT_EQ(r.Map(101)[0], 102u);
  EXPECT_EQ(r.drv.Device().Page(0, 5, 0), r.drv.ImagePage(5, 0));
  // A read-back of a table page is compared with the image.
  unsigned char* out = nullptr;
  ImagePageInfo info{};
  std::vector<u8> img = r.host.Image();
  info.beg_data_p = img.data();
  // end_data_p points at the last byte of the image, not one past it.
  info.end_data_p = img.data() + img.size() - 1;
  info.num_sectors = 200;
  s->PageDataGetRead(100, 0, out, info);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::vector<u8>(out, out + s->m_page_sz_bytes), r.drv.ImagePage(100, 0));
}

TEST(LinBbt, AnnouncementsEndWithAnUpdateAndStayOnTheDevice) {
  Rig r;
  // The second partition starts at 2048, just past the last block of the device, so any
  // announcement made for it would show up as a sector that is too high.
  ASSERT_TRUE(UpLin(r, {{0, 99, 6}, {2048, 2052, 5}}));
  ASSERT_FALSE(r.host.trace.empty());
  EXPECT_EQ(r.host.trace.back().sector, tracehost::kUpdate);
  for (const auto& c : r.host.trace)
    if (c.sector != tracehost::kUpdate) {
      EXPECT_LT(c.sector, 2048u);
    }
}

TEST(LinBbt, UntranslatableBlockRaises40) {
  Rig r;
  auto* s = UpLin(r, {{0, 99, 6}});
  u32 phys[4];
  // Block 500 is in no partition. The translation has to answer 0xFFFFFFFF and raise error 40 once
  // for each of the four sockets.
  s->BlockNumTranslate(500, phys);
  EXPECT_EQ(phys[0], 0xFFFFFFFFu);
  EXPECT_EQ(r.host.ErrorsWith(40).size(), 4u);
}

TEST(LinBbt, FailedAllocationFailsTheSocketAndNothingReadsThroughNull) {
  // Moves the failing allocation to different points of the power-up. The scheme must still come
  // up, and Program is run on purpose so that a buffer that was not allocated would be touched if
  // nothing guarded it.
  for (long after : {0L, 1L, 2L, 4L, 5L, 6L, 7L}) {
    Rig r;
    r.PatternImage(200);
    r.host.FailAllocationAfter(after);
    auto* s = UpLin(r, {{0, 99, 6}, {100, 199, 4}});
    ASSERT_TRUE(s) << after;
    r.drv.Program();
    EXPECT_FALSE(r.host.ErrorsWith(553).empty()) << after;
    EXPECT_FALSE(r.host.SocketFails().empty()) << after;
  }
}

// ---- the i.MX25 member: four fixed table blocks, traces on the console -------

namespace {
// Searches the whole console text, so tests clear it before the step whose output they look for;
// otherwise text from an earlier step could satisfy the check.
bool Console(const std::string& text) { return schemekit::ConsoleText().find(text) != std::string::npos; }
}  // namespace

TEST(Imx25, TopBadBlocksMoveTheFourTableBlocksDown) {
  Rig r;
  schemerig::Bad bad;
  bad[0] = {2046, 2047};
  r.Settings(Parts({{0, 9, 2}, {1948, 2047, 2}}));
  schemekit::ConsoleClear();
  ASSERT_TRUE(r.Up(0xFC, bad));
  // Four table blocks are announced whatever the partition's Length.
  std::vector<u32> on;
  for (const auto& c : r.host.trace)
    if (c.sector != tracehost::kUpdate && c.on) on.push_back(c.sector);
  // Blocks 0 and 1 come from the first partition. The four table blocks follow from the top down,
  // although the Length of their partition is 2.
  EXPECT_EQ(on, (std::vector<u32>{0, 1, 2047, 2046, 2045, 2044}));
  EXPECT_EQ(r.host.trace.back().sector, tracehost::kUpdate);
  // Two bad blocks at the top shift all four by two, so logical 2047 lands on 2045 and 2044 on
  // 2042. The shift is per socket; index 1 has no bad blocks and keeps 2047.
  for (u32 l = 2044; l < 2048; ++l) EXPECT_EQ(r.Map(l)[0], l - 2) << l;
  EXPECT_EQ(r.Map(2047)[1], 2047u);
  EXPECT_TRUE(r.host.SocketFails().empty());
  EXPECT_TRUE(Console("Mapped socket: 4  BB/PP-table 2047 blocks to: 2045  "));
  // No banner, no partition table in the event log.
  EXPECT_FALSE(Logged(r, "BBMgr_GMPF"));
  EXPECT_FALSE(Logged(r, "Skt P StartB"));
}

TEST(Imx25, TableAreaWithoutRoomFailsTheSocket) {
  const struct Case {
    std::vector<Part> parts;
    std::vector<u32> bad;
    u32 start;  // the table partition's Start: no table block below it
  } cases[] = {
      // Six bad blocks at the top put the table blocks more than four below their place.
      {{{0, 9, 2}, {1948, 2047, 4}}, {2042, 2043, 2044, 2045, 2046, 2047}, 1948},
      // One bad block in a four-block table partition leaves a copy without a block.
      {{{0, 9, 2}, {1900, 2043, 2}, {2044, 2047, 4}}, {2046}, 2044},
  };
  for (const auto& c : cases) {
    Rig r;
    schemerig::Bad bad;
    bad[0] = c.bad;
    r.Settings(Parts(c.parts));
    r.Up(0xFC, bad);
    bool table_fail = false;
    // A socket can collect more than one failure here, so the loop picks out those with the
    // table-area code and checks that their address is the number of bad blocks.
    for (const auto& f : r.host.SocketFails())
      if (f.data == PartitionTemplate::kTableAreaFail) {
        table_fail = true;
        EXPECT_EQ(f.dut_mask, 1);
        EXPECT_EQ(f.address, c.bad.size());
        EXPECT_EQ(f.text.rfind("Too many bad (", 0), 0u) << f.text;
      }
    EXPECT_TRUE(table_fail) << c.start;
    for (u32 l = 2044; l < 2048; ++l) {
      const u32 m = r.Map(l)[0];
      // 0xFFFFFFFF means that the copy has no block. A copy that does have one must stay at or
      // above the table partition's Start, or it would overwrite the partition below.
      if (m != 0xFFFFFFFFu) {
        EXPECT_GE(m, c.start) << l;
      }
    }
  }
}

TEST(Imx25, TablePagesOnlyPageZeroAndParityOfTheCodedSectors) {
  schemekit::Geometry g = Geo();
  g.pages = 4;
  Rig r(g);
  schemerig::Bad bad;
  bad[0] = {5};
  r.PatternImage(2048);
  r.Settings(Parts({{0, 0, 1}, {2040, 2047, 4}}));
  schemekit::ConsoleClear();
  ASSERT_TRUE(r.Up(0xFC, bad));
  // In contrast to the Mecc scheme, no table block is programmed ahead of the job.
  EXPECT_EQ(r.drv.Scheme()->GetNumBlocksPreProg(), 0u);
  r.drv.Program(2044, 4);
  for (u32 logical : {2047u, 2046u}) {
    const auto p = TablePage(r, logical);
    EXPECT_EQ(p[1], 0xF3);
    // 511 of the 512 table bytes stay 0xFF, so byte 1 is the single one changed.
    EXPECT_EQ(std::count(p.begin(), p.begin() + 512, 0xFF), 511);
    EXPECT_EQ(Bytes(p, 512, 7), Bytes(logical == 2047 ? kMainHeader : kMirrorHeader, 0, 7));
    EXPECT_TRUE(IsCodeword(p, 0));
    // Sector 1 is not coded on a device of 2048 blocks.
    EXPECT_EQ(Bytes(p, 1047, 9), std::vector<u8>(9, 0xFF));
    // The image covers these blocks with pattern data, so erased pages here show that it is held
    // back behind the table page.
    for (u32 pg = 1; pg < 4; ++pg) {
      const auto q = r.drv.Device().Page(0, r.Map(logical)[0], pg);
      EXPECT_EQ(std::count(q.begin(), q.end(), 0xFF), static_cast<long>(q.size())) << pg;
    }
  }
  // A socket without bad blocks keeps the known answer.
  EXPECT_EQ(Bytes(TablePage(r, 2047, 1), 512, 16), kMainHeader);
  // The blocks below the two table blocks carry the image.
  EXPECT_EQ(r.drv.Device().Page(0, 2045, 1), r.drv.ImagePage(2045, 1));
  EXPECT_TRUE(r.host.ErrorsWith(552).empty());
  EXPECT_TRUE(Console("PageDataGet Blk:2047 P:0 S:"));
  // The trace names the bad block, its byte in the table and the value after clearing: block 5,
  // byte 1, f3.
  EXPECT_TRUE(Console("skt: 4 Tbl:1: Adding B.Blk#    5 loc:   1 dat:f3  1 "));
  EXPECT_TRUE(Console("ecc-SanityChk blk:2047  C8 7C A1"));
}

TEST(Imx25, LargeDeviceCodesSectorOneAndReadsItsTableBack) {
  Rig r(Geo(4096));
  schemerig::Bad bad;
  bad[0] = {7, 2049, 4000};
  r.PatternImage(1);
  r.Settings(Parts({{0, 0, 1}, {4088, 4095, 4}}));
  r.Settings({"bad block detection=2"});
  ASSERT_TRUE(r.Up(0xFC, bad));
  r.drv.Program(4094, 2);
  const auto p = TablePage(r, 4095);
  EXPECT_EQ(p[528], 0xF3);
  EXPECT_EQ(p[1000 + 16], 0xFC);
  EXPECT_TRUE(IsCodeword(p, 0));
  EXPECT_TRUE(IsCodeword(p, 528));
  // Removes the marks, so the lists checked after the next power-up have to come from the table
  // page.
  for (u32 b : bad[0]) r.drv.Device().SetBad(0, b, false);
  r.host.ClearRecords();
  schemekit::ConsoleClear();
  r.drv.PowerUp();
  EXPECT_EQ(r.Listed(0), (std::vector<u32>{7, 2049, 4000}));
  EXPECT_TRUE(r.host.SocketFails().empty());
  EXPECT_TRUE(Console("BB-Signature found in device: 4  block: 4095  index: 3 "));
  EXPECT_TRUE(Console("GMPF_NFC_BBT_ECC- Hello=>Dut:0 Page:"));
}

TEST(Imx25, SixteenBitBusSwapsBeforeTheParity) {
  for (bool option : {true, false}) {
    Rig r(Geo(2048, 16));
    r.host.SetOptionFlag(8, option);
    schemerig::Bad bad;
    bad[0] = {5};
    r.PatternImage(1);
    r.Settings(Parts({{0, 0, 1}, {2040, 2047, 4}}));
    ASSERT_TRUE(r.Up(0xFC, bad));
    r.drv.Program(2046, 2);
    const auto p = TablePage(r, 2047);
    // The swap moves table byte 1 to byte 0 and happens before the coding, so the page is a
    // codeword exactly as stored. The setting of option 8 makes no difference, unlike in the Imx35
    // scheme.
    EXPECT_EQ(p[0], 0xF3) << option;
    EXPECT_EQ(Bytes(p, 512, 6), (std::vector<u8>{'b', 'B', '0', 't', 0xFF, 0x01})) << option;
    EXPECT_TRUE(IsCodeword(p, 0)) << option;
  }
}

TEST(Imx25, MarkTableAndRefusedMarkerOffsets) {
  const struct Case {
    u32 bus;
    // The offset is given in bytes, while the table counts bus words: on 16 bits, 124 becomes
    // entry 62 and 126 becomes entry 63. Entry 63 is already taken by code 15, so an offset that
    // leads there is refused and the table stays as it is without the setting.
    const char* offset;  // setting, or null
    std::vector<std::pair<u32, u16>> codes;
    bool refused;
  } cases[] = {
      {8, nullptr, {{0, 3}, {63, 15}}, false},
      {8, "62", {{0, 3}, {62, 3}, {63, 15}}, false},
      {8, "63", {{0, 3}, {63, 15}}, true},
      {16, "124", {{0, 1}, {62, 1}, {63, 15}}, false},
      {16, "126", {{0, 1}, {63, 15}}, true},
  };
  for (const auto& c : cases) {
    Rig r(Geo(2048, c.bus));
    r.Settings(Parts({{0, 9, 2}, {2040, 2047, 4}}));
    if (c.offset) r.Settings({std::string("Bad Block Marker Offset=") + c.offset});
    auto* s = r.Up(0xFC, {});
    ASSERT_TRUE(s);
    const u16* m = s->GetSpecialBBmark();
    ASSERT_TRUE(m);
    std::vector<std::pair<u32, u16>> got;
    for (u32 k = 0; k < 64; ++k)
      if (m[k]) got.push_back({k, m[k]});
    const std::string what = std::to_string(c.bus) + "/" + (c.offset ? c.offset : "-");
    EXPECT_EQ(got, c.codes) << what;
    const auto errs = r.host.ErrorsWith(553);
    // Exactly one error is expected for a refused offset and none otherwise; the assertion also
    // guards the access to errs[0].
    ASSERT_EQ(errs.size(), c.refused ? 1u : 0u) << what;
    if (c.refused) {
      EXPECT_EQ(errs[0].text, "Parameter out of range: Bad Block Marker Offset ");
    }
  }
}
