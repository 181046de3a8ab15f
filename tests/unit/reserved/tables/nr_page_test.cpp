// The NR table page on the device: header, entries and the 0xFFFF rule, the
// image bytes behind the table, the socket limit, the 16-bit byte order and
// the spare code of every reserved-area scheme.
#include <gtest/gtest.h>

#include "Kit.h"
#include "bbm/reserved/ECC_Monahans_2_3BByte.h"
#include "bbm/reserved/ECC_Monahans_6BYTE.h"
#include "bbm/reserved/Monahans_BCH.h"

using namespace reserved;

namespace {

// Reserves blocks 2032 to 2047 of the 2048 and fixes the table length at 4 x 16 + 4 = 68 bytes,
// however many blocks are bad.
const std::string kN16 = "MON: Number of Reserved blocks=16";

struct TableCase {
  const char* name;
  std::vector<u32> bad;  // on DUT 0
  const char* bytes;     // page bytes from 2 on (count and entries)
};

class NrTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(NrTable, BytesOnTheDevice) {
  const TableCase& c = GetParam();
  Rig r(Large());
  Bad bad;
  bad[0] = c.bad;
  ASSERT_NE(Job(r, 0x6C, {kN16}, bad), nullptr);
  EXPECT_EQ(r.Failed(), 0);
  const Bytes want = Hex(c.bytes);
  const Bytes page = TablePage(r, 0);
  EXPECT_EQ(Slice(page, 0, 2), Hex("4E 52"));
  EXPECT_EQ(Slice(page, 2, want.size()), want);
  // 0xFF up to 4N + 4, then the image's own bytes, spare area included.
  const Bytes image = r.drv.ImagePage(0, 63);
  // With two bad blocks the count and entries fill bytes 2 to 11, so 12 to 67 must be 0xFF.
  for (size_t i = 2 + want.size(); i < 68; ++i) ASSERT_EQ(page[i], 0xFF) << i;
  // Reaches to the end of the spare area, because without "Spare area=1" no code replaces the
  // image's spare bytes.
  EXPECT_EQ(Slice(page, 68, page.size() - 68), Slice(image, 68, image.size() - 68));
  // Sockets without bad blocks have an empty table.
  EXPECT_EQ(Slice(TablePage(r, 1), 0, 4), Hex("4E 52 00 00"));
  // Every other page of block 0 is the image.
  EXPECT_EQ(r.drv.Device().Page(0, 0, 62), r.drv.ImagePage(0, 62));
  EXPECT_TRUE(r.host.ErrorsWith(553).empty());
}

// Numbers are stored low byte first, so FF 07 is 2047. When 2047 is bad itself, the replacements
// begin one lower: 5 goes to 2046 (FE 07) and 9 to 2045 (FD 07).
INSTANTIATE_TEST_SUITE_P(
    Cases, NrTable,
    ::testing::Values(TableCase{"NoBadBlocks", {}, "00 00"},
                      TableCase{"Bad5And9", {5, 9}, "02 00 05 00 FF 07 09 00 FE 07"},
                      // A bad block of the reserved area is listed without replacement.
                      TableCase{"ReservedBlockBadToo", {5, 9, 2047}, "03 00 05 00 FE 07 09 00 FD 07 FF 07 FF FF"}),
    [](const ::testing::TestParamInfo<TableCase>& i) { return std::string(i.param.name); });

TEST(NrTable, ReplacementsCarryTheBadBlocksData) {
  Rig r(Large());
  Bad bad;
  bad[2] = {1};
  ASSERT_NE(Job(r, 0x6C, {kN16}, bad), nullptr);
  // The map gives one physical block per DUT, and the bad block of DUT 2 must not move the others.
  EXPECT_EQ(r.Map(1), (std::vector<u32>{1, 1, 2047, 1}));
  EXPECT_EQ(r.drv.Device().Page(2, 2047, 5), r.drv.ImagePage(1, 5));
  // The bad block itself must stay unwritten.
  EXPECT_FALSE(r.drv.Device().IsProgrammed(2, 1, 5));
}

TEST(NrTable, SocketLimitIsTheReservedCount) {
  for (u32 n : {16u, 17u}) {
    SCOPED_TRACE(n);
    Rig r(Large());
    Bad bad;
    // Sixteen bad blocks use up the area exactly and pass; the seventeenth fails DUT 0 alone,
    // which the log calls DUT4.
    bad[0] = schemerig::Blocks(100, n);
    ASSERT_NE(Job(r, 0x6C, {kN16}, bad, false), nullptr);
    const bool fails = n > 16;
    EXPECT_EQ(r.Failed(), fails ? 0x1 : 0x0);
    EXPECT_EQ(r.host.EventLogContains("Found too many bad blocks: 17, on DUT4, max allowed is 16 \n"), fails);
  }
}

// A missing count raises a 553 as a notice and the job goes on with 16 blocks: 2048 - 16 = 2032
// are left to program.
TEST(NrTable, MissingCountIsSixteen) {
  Rig r(Large(8, 2048, 2048));
  ASSERT_NE(Job(r, 0x6C, {}, {}, false), nullptr);
  EXPECT_TRUE(HasError(r, 553, "Missed Special Feature 'MON: Number of Reserved blocks'"));
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 2032u);
  EXPECT_EQ(r.host.OffCalls(), schemerig::Blocks(2032, 16));
  EXPECT_EQ(r.Failed(), 0);
}

TEST(NrTable, SixteenBitBusExchangesEveryWord) {
  Rig r(Large(16));
  Bad bad;
  bad[0] = {5, 9};
  ASSERT_NE(Job(r, 0x6C, {kN16, "Spare area=1"}, bad), nullptr);
  const Bytes page = TablePage(r, 0);
  // The header 4E 52 becomes 52 4E, and block 5 with its replacement 2047, 05 00 FF 07, becomes 00
  // 05 07 FF.
  EXPECT_EQ(Slice(page, 0, 12), Hex("52 4E 00 02 00 05 07 FF 00 09 07 FE"));
  for (u32 k = 0; k < 4; ++k) {
    unsigned char c[6];
    // The code is taken over the page as it stands on the device, with its words already
    // exchanged, and its own bytes are exchanged as well. The four codes fill spare bytes 40 to
    // 63.
    ECC_Monahans_6BYTE(page.data() + 512 * k, c, 2);
    EXPECT_EQ(Slice(page, 2048 + 40 + 6 * k, 6), (Bytes{c[1], c[0], c[3], c[2], c[5], c[4]})) << k;
  }
}

// ---- the spare code of each scheme ------------------------------------------------

enum class Code { kImage, kSix, kAtmel, kOnChip, kBootRom };

struct CodeCase {
  const char* name;
  u32 id;
  u32 bus_bits;
  std::vector<std::string> settings;
  Code code;
  bool swap_words;   // 16-bit code bytes pair-exchanged (6-byte codes) / code over swapped page (BCH)
  int onchip[3];     // QueryExpOnChipECCState of blocks 0, 1, 2
};

// Builds the expected spare area from the image's spare bytes and lays the code of the scheme over
// them. Bytes no code claims must therefore come through unchanged. Index 0 is page byte 2048.
Bytes SpareWant(const Bytes& page, const Bytes& image, const CodeCase& c) {
  Bytes want(image.begin() + 2048, image.end());
  auto put = [&](u32 at, const unsigned char* code, u32 n) {
    for (u32 i = 0; i < n; ++i) want[at + i] = code[i];
  };
  for (u32 k = 0; k < 4; ++k) {
    unsigned char v[8];
    const unsigned char* sector = page.data() + 512 * k;
    if (c.code == Code::kSix || c.code == Code::kAtmel) {
      unsigned char raw[6];
      if (c.code == Code::kSix)
        ECC_Monahans_6BYTE(sector, raw, static_cast<unsigned char>(c.bus_bits / 8));
      else
        ECC_Monahans_2_3BByte(sector, raw);
      // b ^ 1 exchanges neighbours: 0 with 1, 2 with 3, 4 with 5.
      for (int b = 0; b < 6; ++b) v[b] = raw[c.swap_words ? b ^ 1 : b];
      put(40 + 6 * k, v, 6);
    } else if (c.code == Code::kOnChip) {
      // With on-chip ECC the code bytes, 8 to 15 of each 16-byte spare part, are expected erased.
      for (auto& b : v) b = 0xFF;
      put(8 + 16 * k, v, 8);
    }
  }
  if (c.code == Code::kBootRom) {
    // The code covers the 2048 main bytes and the first 32 spare bytes. They are copied because
    // the word exchange must not change the page under test.
    Bytes data(page.begin(), page.begin() + 2080);
    if (c.swap_words)
      for (size_t i = 0; i < data.size(); i += 2) std::swap(data[i], data[i + 1]);
    unsigned char ecc[30];
    CalBootRomEcc(data.data(), ecc);
    // The 30 code bytes are stored last byte first: spare byte 32 holds ecc[29]. A 16-bit bus also
    // exchanges the pairs, so byte 32 holds ecc[28] and byte 33 ecc[29]. This depends on the bus
    // and not on swap_words, which concerns the coded data here.
    for (u32 i = 0; i < 30; ++i) want[32 + i] = ecc[29 - (c.bus_bits == 16 ? i ^ 1 : i)];
  }
  return want;
}

class SpareCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(SpareCode, OnTheTablePageOnly) {
  const CodeCase& c = GetParam();
  Rig r(Large(c.bus_bits));
  Bad bad;
  bad[0] = {5, 9};
  std::vector<std::string> s = c.settings;
  // The boot-ROM id reads its block count from a setting of its own; the others share the MON one.
  s.push_back(c.id == 0xE1 ? "RBA area: Number of blocks=16" : kN16);
  ASSERT_NE(Job(r, c.id, s, bad), nullptr);
  const Bytes page = TablePage(r, 0);
  const Bytes image = r.drv.ImagePage(0, 63);
  EXPECT_EQ(Slice(page, 2048, 64), SpareWant(page, image, c));
  EXPECT_EQ(r.drv.Device().Page(0, 0, 62), r.drv.ImagePage(0, 62));  // no code elsewhere
  for (int b = 0; b < 3; ++b) EXPECT_EQ(r.drv.Scheme()->QueryExpOnChipECCState(b), c.onchip[b]) << b;
  EXPECT_TRUE(r.host.ErrorsWith(553).empty());
  EXPECT_EQ(r.drv.Verify(), 0u);
}

const std::string kSpare = "Spare area=1";

// For 0xE9 the "OMAP ECC Block Cnt" setting splits the device: blocks below the count get the
// six-byte code and report 0, the rest use on-chip ECC and report 0xF. The default acts like 1,
// and with 0 even the table page in block 0 is left to the on-chip ECC.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpareCode,
    ::testing::Values(
        CodeCase{"Monahans8", 0x6C, 8, {kSpare}, Code::kSix, false, {0, 0, 0}},
        CodeCase{"Monahans16", 0x6C, 16, {kSpare}, Code::kSix, true, {0, 0, 0}},
        CodeCase{"MonahansNoSpareArea", 0x6C, 8, {}, Code::kImage, false, {0, 0, 0}},
        CodeCase{"ReserveBbt8", 0x11E, 8, {kSpare}, Code::kSix, false, {0, 0, 0}},
        CodeCase{"Atmel8", 0xC9, 8, {kSpare}, Code::kAtmel, false, {0, 0, 0}},
        CodeCase{"Atmel16", 0xC9, 16, {kSpare}, Code::kAtmel, true, {0, 0, 0}},
        CodeCase{"Atmel16ByteSwap", 0xC9, 16, {kSpare, "ECC Byte Swap Enable=1"}, Code::kAtmel, false, {0, 0, 0}},
        CodeCase{"AtmelNoSpareArea", 0xC9, 16, {}, Code::kImage, false, {0, 0, 0}},
        CodeCase{"InternalEcc8", 0xE6, 8, {kSpare}, Code::kOnChip, false, {0xF, 0xF, 0xF}},
        CodeCase{"InternalEcc16", 0xE6, 16, {kSpare}, Code::kOnChip, false, {0xF, 0xF, 0xF}},
        CodeCase{"InternalEccV2Default", 0xE9, 8, {kSpare}, Code::kSix, false, {0, 0xF, 0xF}},
        CodeCase{"InternalEccV2Two16", 0xE9, 16, {kSpare, "OMAP ECC Block Cnt=2"}, Code::kSix, true, {0, 0, 0xF}},
        CodeCase{"InternalEccV2Zero", 0xE9, 8, {kSpare, "OMAP ECC Block Cnt=0"}, Code::kOnChip, false, {0xF, 0xF, 0xF}},
        CodeCase{"Bch8", 0xF8, 8, {kSpare}, Code::kBootRom, false, {0, 0, 0}},
        // All 2080 coded bytes are exchanged on a 16-bit bus.
        CodeCase{"Bch16", 0xF8, 16, {kSpare}, Code::kBootRom, true, {0, 0, 0}},
        CodeCase{"BchNoSpareArea", 0xF8, 8, {}, Code::kImage, false, {0, 0, 0}},
        // The boot-ROM scheme codes always, over the page as it stands.
        CodeCase{"BootRom8", 0xE1, 8, {}, Code::kBootRom, false, {0, 0, 0}},
        CodeCase{"BootRom16", 0xE1, 16, {}, Code::kBootRom, false, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<CodeCase>& i) { return std::string(i.param.name); });

}  // namespace
