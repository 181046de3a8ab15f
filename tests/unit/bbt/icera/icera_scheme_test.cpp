// The ICERA schemes on the kit: areas and tolerances from the settings, the
// header and bitmap pages as they land per socket, the header limit, and the
// bitmap read-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteOrder.h"
#include "Rig.h"
#include "bbm/bbt/BBMgr_ICERA.h"
#include "bbm/bbt/IceraCodes.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

// Scheme ids handed to the rig's Up. The pages of 0x98 are checked against the 16-bit fragment
// code, those of 0xF0 against the 8-byte BCH parity.
constexpr u32 kIcera = 0x98;
constexpr u32 kIcera4 = 0xF0;
constexpr u32 kMain = 4096;
// 4320 raw bytes hold eight fragments of 528, which end at 4224; the last 96 bytes belong to no
// fragment.
constexpr u32 kRaw = 4096 + 224;
const char kMismatch[] = "BB_TableAnalyzeResult ECC mismatch!\n";

schemekit::Geometry Geo(u32 img) { return {2048, 64, kMain, 224, 8, img, 40}; }

// The cast is unchecked, so it holds only after Up was called with one of the two ICERA ids.
BBMgr_ICERA* Icera(Rig& r) { return static_cast<BBMgr_ICERA*>(r.drv.Scheme()); }

// Counts lines equal to the whole text, so a trailing newline in the log line has to be in the
// text as well.
size_t Logged(const Rig& r, const std::string& text) {
  size_t n = 0;
  for (const auto& l : r.host.EventLog()) n += l == text;
  return n;
}

bool HasError(const Rig& r, u32 code, const std::string& text) {
  for (const auto& e : r.host.Errors())
    if (e.code == code && e.text == text) return true;
  return false;
}

// Bad block 5 moves logical 5 to 6 on DUT 0 alone. Blocks 8..15 are the 8 spare blocks that take
// up this shift: they stay out of the selection, and the shift ends before block 16, where the
// file system partition starts and numbers are unshifted again.
TEST(IceraAreas, DefaultsSelectCopiesAndTheFileSystemPartition) {
  Rig r(Geo(24));
  Bad bad = {{5}, {}, {}, {}};
  ASSERT_NE(r.Up(kIcera, bad), nullptr);
  for (u32 b = 8; b < 16; ++b) EXPECT_FALSE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b)) << b;
  for (u32 b : {0u, 4u, 7u, 16u, 23u}) EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b)) << b;
  EXPECT_EQ(r.Map(3), (std::vector<u32>{3, 3, 3, 3}));
  EXPECT_EQ(r.Map(5), (std::vector<u32>{6, 5, 5, 5}));
  EXPECT_EQ(r.Map(16), (std::vector<u32>{16, 16, 16, 16}));
  EXPECT_EQ(Icera(r)->m_dwFSPartStart[0], 16u);
  EXPECT_EQ(Icera(r)->m_dwFSPartMaxBB[0], 40u);
  EXPECT_EQ(Icera(r)->m_dwBootAreaSpare, 8u);
}

TEST(IceraAreas, TolerancesFromTheNextPartition) {
  struct Case {
    const char* blocks;
    u32 tolerance;
    bool overlap;
  };
  // With the first partition at block 16 and the second at 100, 50 blocks leave 100 - 16 - 50 = 34
  // for bad ones. 90 blocks would reach 106, past the second start, so the tolerance drops to 0
  // and error 553 is raised.
  for (const Case& c : {Case{"50", 34, false}, Case{"90", 0, true}}) {
    Rig r(Geo(300));
    r.Settings({"ICERA: Filesystem 2nd Partition Start Block=100",
                std::string("ICERA: Filesystem 1st Partition Blocks=") + c.blocks});
    ASSERT_NE(r.Up(kIcera, Bad{}), nullptr);
    EXPECT_EQ(Icera(r)->m_dwFSPartMaxBB[0], c.tolerance) << c.blocks;
    EXPECT_EQ(HasError(r, 553, "FS partition settings overlapped!"), c.overlap) << c.blocks;
    EXPECT_EQ(Icera(r)->m_dwFSPartStart[1], 100u);
  }
}

// A setting or buffer the scheme cannot do without fails every socket with its
// text at power-up, before anything is programmed.
TEST(IceraAreas, RefusalsFailEverySocketWithTheirText) {
  struct Case {
    std::vector<std::string> settings;
    bool no_memory;
    const char* reason;
  } cases[] = {
      {{"ICERA: Max BB in Header Area=3"}, false, "Too many BB allowed in header area!"},
      {{"ICERA: Header Copies=30"}, false, "Parameter out of range: ICERA: Header Copies "},
      {{"ICERA: Filesystem Start Block=5"}, false, "Filesystem start block error"},
      {{}, true, "Malloc is not successful."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Rig r(Geo(24));
    r.Settings(c.settings);
    r.PatternImage(24);
    const int notify = r.UpStarved(kIcera, c.no_memory);
    // -1 is ruled out on its own because it would also satisfy the non-zero check that follows.
    ASSERT_NE(notify, -1);
    EXPECT_NE(notify, 0);
    EXPECT_TRUE(HasError(r, 553, c.reason));
    EXPECT_EQ(r.Failed(), 0xF);
    // One line for each of the four sockets. Program is still called afterwards, to show that a
    // refused setup writes nothing.
    EXPECT_EQ(Logged(r, c.reason), 4u);
    r.drv.Program();
    for (int d = 0; d < 4; ++d) EXPECT_TRUE(r.drv.Device().ProgrammedBlocks(d).empty()) << d;
  }
}

TEST(IceraHeader, BadHeaderBlockFailsTheSocketAtTheDefaultLimit) {
  Rig r(Geo(24));
  Bad bad = {{2, 20}, {}, {}, {}};
  ASSERT_NE(r.Up(kIcera, bad), nullptr);
  // Only block 2 lies in the header copy area, so the message counts 1 and leaves block 20 out.
  // The text numbers sockets downwards from 4: index 0, mask 0x1, is DUT4.
  EXPECT_EQ(r.Failed(), 0x1);
  EXPECT_TRUE(r.host.EventLogContains(
      "There are too many bad blocks(1) within header copy area on DUT4, only #0 BB allowed\n"));
}

// DUT 0 with bad 5 and 20 (and header block 2) under a header limit of 1.
// A bad header block keeps an erased bitmap page, which never reads back.
struct Programmed {
  Rig r{Geo(24)};
  Programmed(u32 id, bool header_bad) {
    r.Settings({"ICERA: Max BB in Header Area=1", "bad block detection=2"});
    r.PatternImage(24);
    Bad bad = {{5, 20}, {}, {}, {}};
    // Put in front so that the list stays ascending: 2, 5, 20.
    if (header_bad) bad[0].insert(bad[0].begin(), 2);
    r.Up(id, bad);
    r.drv.Program();
  }
};

TEST(IceraHeader, HeaderAndBitmapPagesPerSocket) {
  Programmed p(kIcera, true);
  Rig& r = p.r;
  ASSERT_EQ(r.Failed(), 0);
  const Bytes img = r.drv.ImagePage(0, 0);
  for (int d : {0, 1}) {
    const Bytes h = r.drv.Device().Page(d, 0, 0);
    EXPECT_EQ(bo::GetLE32(h.data() + 16), 2048u);
    EXPECT_EQ(bo::GetLE32(h.data() + 20), 0u);
    // The four words from byte 24 are the physical places of logical blocks 4..7. On DUT 0 the bad
    // block 5 shifts them to 4, 6, 7, 8; the bad header block 2 shifts nothing.
    const std::vector<u32> copies = d == 0 ? std::vector<u32>{4, 6, 7, 8} : std::vector<u32>{4, 5, 6, 7};
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(bo::GetLE32(h.data() + 24 + 4 * k), copies[k]) << d;
    // The checksum covers bytes 4..59, which include the copy list, so it is right only if taken
    // after the list was filled in for that socket.
    EXPECT_EQ(bo::GetLE32(h.data()), icera::CalculateChecksumI4(h.data() + 4, 56));
    // Apart from the checksum and bytes 16..39, the main area is still the image's.
    EXPECT_EQ(Bytes(h.begin() + 4, h.begin() + 16), Bytes(img.begin() + 4, img.begin() + 16));
    EXPECT_EQ(Bytes(h.begin() + 40, h.begin() + kMain), Bytes(img.begin() + 40, img.begin() + kMain));
    for (u32 j = 0; j < 8; ++j) {
      Bytes f(h.begin() + 528 * j, h.begin() + 528 * j + 528);
      // Only the last fragment holds its own code bytes: they count as 0.
      const u32 at = kMain + 16 * j + 8;
      // True for j = 7 only: its code sits at 4216, inside 3696..4223, which is byte 520 of the
      // fragment. The codes of fragments 0..6, at 4104..4200, fall into the same fragment and
      // count with their stored values, so fragment 7 has to be coded last.
      if (at >= 528 * j && at + 1 < 528 * j + 528) f[at - 528 * j] = f[at + 1 - 528 * j] = 0;
      EXPECT_EQ(bo::GetLE16(h.data() + kMain + 16 * j + 8), icera::mphalnand_ECCCalculate(f.data(), 528)) << j;
    }
  }
  const Bytes bm = r.drv.Device().Page(0, 3, 1);
  // One bit per block, set for bad, at bit n % 8 of byte n / 8: 0x04 | 0x20 here, and block 20 is
  // bit 4 of byte 2.
  EXPECT_EQ(bm[0], 0x24);  // blocks 2 and 5
  EXPECT_EQ(bm[2], 0x10);  // block 20
  EXPECT_EQ(r.drv.Device().Page(1, 3, 1)[0], 0x00);
  EXPECT_EQ(bm[kMain], 0xFF);
  // The bad header block keeps no data on its socket; the others get it.
  EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 2, 0));
  EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 2, 5));
  EXPECT_TRUE(r.drv.Device().IsProgrammed(1, 2, 5));
}

TEST(IceraReadBack, BitmapFlagsAndAFlippedBit) {
  Programmed p(kIcera, false);
  Rig& r = p.r;
  // Mark 20 is gone from the device: only the bitmap still tells it.
  r.drv.Device().SetBad(0, 20, false);
  const size_t before = Logged(r, kMismatch);
  r.drv.PowerUp();
  EXPECT_EQ(Logged(r, kMismatch), before);
  ASSERT_EQ(r.drv.BadMap().size(), 2048u);
  // Each entry holds one bit per DUT, bit 0 for DUT 0.
  EXPECT_EQ(r.drv.BadMap()[20], 0x01);
  EXPECT_EQ(r.Listed(0), (std::vector<u32>{5, 20}));

  Bytes page = r.drv.Device().Page(1, 3, 1);
  page[100] ^= 0x08;
  // NAND programming only clears bits, so a changed page needs its block erased first. The stored
  // code is kept as it was, which makes the flipped bit a mismatch.
  r.drv.Device().Erase(1, 3);
  r.drv.Device().Program(1, 3, 1, page.data(), kRaw);
  r.drv.PowerUp();
  EXPECT_EQ(Logged(r, kMismatch), before + 1);
  Bytes info(2048);
  // The damage on DUT 1 voids the answer for the whole batch, although DUT 0's bitmap was left
  // alone.
  EXPECT_FALSE(r.drv.Scheme()->BB_GetBadBlockInfo(info.data()));
}

TEST(Icera4bit, LastCopyBlockAndCodeBytes) {
  Programmed p(kIcera4, true);
  Rig& r = p.r;
  ASSERT_EQ(r.Failed(), 0);
  for (int d : {0, 1}) {
    const Bytes h = r.drv.Device().Page(d, 0, 0);
    // Byte 56 repeats the place of the last copy, logical block 7. It is the last word under the
    // checksum.
    EXPECT_EQ(bo::GetLE32(h.data() + 56), d == 0 ? 8u : 7u);
    EXPECT_EQ(bo::GetLE32(h.data()), icera::CalculateChecksumI4(h.data() + 4, 56));
    for (u32 j = 0; j < 8; ++j) {
      u32 out[2];
      // The last fragment stops at 520 bytes, short of its own 8 parity bytes, where the 16-bit
      // code takes all 528 and counts its own two bytes as 0.
      icera::CalculateParity(h.data() + 528 * j, j == 7 ? 520 : 528, out);
      EXPECT_EQ(bo::GetLE32(h.data() + kMain + 16 * j + 8), out[0]) << j;
      EXPECT_EQ(bo::GetLE32(h.data() + kMain + 16 * j + 12), out[1]) << j;
    }
  }
}

TEST(Icera4bit, FlippedBitStopsTheReadBackSpareBytesOutsideTheCodeDoNot) {
  Programmed p(kIcera4, false);
  Rig& r = p.r;
  // This scheme keeps its bitmap in page 1 of block 1, not of block 3.
  Bytes page = r.drv.Device().Page(0, 1, 1);
  page[kRaw - 1] = 0x12;  // past every fragment and code position
  r.drv.Device().Erase(0, 1);
  r.drv.Device().Program(0, 1, 1, page.data(), kRaw);
  r.drv.Device().SetBad(0, 20, false);
  const size_t before = Logged(r, kMismatch);
  r.drv.PowerUp();
  EXPECT_EQ(Logged(r, kMismatch), before);
  EXPECT_EQ(r.drv.BadMap()[20], 0x01);

  // Byte 7 lies in fragment 0. A single wrong bit is enough to refuse the bitmap; it is not
  // corrected.
  page[7] ^= 0x40;
  r.drv.Device().Erase(0, 1);
  r.drv.Device().Program(0, 1, 1, page.data(), kRaw);
  r.drv.PowerUp();
  EXPECT_EQ(Logged(r, kMismatch), before + 1);
  Bytes info(2048);
  EXPECT_FALSE(r.drv.Scheme()->BB_GetBadBlockInfo(info.data()));
}

}  // namespace
