// The file-system style scheme on the kit: reserved area, replacements and the
// map merged into block 0 page 0 as they land on the device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Rig.h"

using schemerig::Bad;
using schemerig::Rig;
using Bytes = std::vector<u8>;

namespace {

constexpr u32 kFS = 0xB;

schemekit::Geometry Geo(u32 blocks = 2048, u32 img = 8, u32 max_bad = 40, u32 bus = 8) {
  return {blocks, 64, 4096, 224, bus, img, max_bad};
}

bool Logged(const Rig& r, const std::string& text) {
  for (const auto& l : r.host.EventLog())
    if (l == text) return true;
  return false;
}

Bytes At(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

bool AllFF(const Bytes& b, size_t from) {
  for (size_t i = from; i < b.size(); ++i)
    if (b[i] != 0xFF) return false;
  return true;
}

TEST(FileSystemStyle, ReservedAreaAndMaximumData) {
  Rig r(Geo(2048, 3000));
  r.PatternImage(8);
  BadBlockMgr* s = r.Up(kFS, Bad{});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->NumBlocksProgGet(), 2008u);
  EXPECT_EQ(s->NumBlocksReadGet(), 2008u);
  EXPECT_TRUE(Logged(r, "m_usRBAStartNo=2008, m_usRBABlkAmount=40"));
  EXPECT_TRUE(Logged(r, "m_usUBAStartNo=0"));
  EXPECT_TRUE(Logged(r, "Max user data size = " + std::to_string(4320u * 2008u * 64u) + " bytes"));
  EXPECT_EQ(r.Map(2007), (std::vector<u32>{2007, 2007, 2007, 2007}));
}

TEST(FileSystemStyle, NoBadBlocksLeaveImageBytesThenErased) {
  Rig r(Geo());
  r.PatternImage(8);
  r.Up(kFS, Bad{});
  r.drv.Program();
  const Bytes img = r.drv.ImagePage(0, 0);
  for (int d = 0; d < 4; ++d) {
    const Bytes page = r.drv.Device().Page(d, 0, 0);
    EXPECT_EQ(At(page, 0, 8), At(img, 0, 8));
    EXPECT_TRUE(AllFF(page, 8)) << d;
  }
  EXPECT_EQ(r.drv.Device().Page(0, 0, 1), r.drv.ImagePage(0, 1));
}

TEST(FileSystemStyle, ReplacementsPassOverBadReservedBlocks) {
  Rig r(Geo());
  r.PatternImage(8);
  r.Up(kFS, Bad{{5, 2008, 2009}, {3}, {}, {}});
  EXPECT_EQ(r.Failed(), 0);
  // Bad on DUT 0 only: the others keep block 5.
  EXPECT_EQ(r.Map(5), (std::vector<u32>{2010, 5, 5, 5}));
  EXPECT_EQ(r.Map(3), (std::vector<u32>{3, 2008, 3, 3}));
  r.drv.Program();
  EXPECT_EQ(r.drv.Device().Page(0, 2010, 7), r.drv.ImagePage(5, 7));
  const Bytes page = r.drv.Device().Page(0, 0, 0);
  EXPECT_EQ(At(page, 8, 12), (Bytes{0x05, 0x00, 0xDA, 0x07, 0xD8, 0x07, 0xDB, 0x07, 0xD9, 0x07, 0xDC, 0x07}));
  EXPECT_TRUE(AllFF(page, 20));
  EXPECT_EQ(At(r.drv.Device().Page(1, 0, 0), 8, 5), (Bytes{0x03, 0x00, 0xD8, 0x07, 0xFF}));
  EXPECT_EQ(r.drv.Verify(), 0u);
}

TEST(FileSystemStyle, VerifyComparesMapPageAndReadStoresIt) {
  Rig r(Geo());
  r.PatternImage(8);
  r.Up(kFS, Bad{{5}, {}, {}, {}});
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  // A device page 0 that holds the image page instead of the map fails verify.
  const Bytes img = r.drv.ImagePage(0, 0);
  r.drv.Device().Erase(0, 0);
  r.drv.Device().Program(0, 0, 0, img.data(), static_cast<u32>(img.size()));
  EXPECT_GT(r.drv.Verify(0, 1), 0u);
  // Read stores what block 0 page 0 holds at its image position.
  const Bytes read = r.drv.Read(0, 1, 1);
  EXPECT_EQ(At(read, 0, 8), At(img, 0, 8));
  EXPECT_TRUE(AllFF(At(read, 0, img.size()), 8));
}

TEST(FileSystemStyle, Block0BadIsReportedTwice) {
  Rig r(Geo());
  r.PatternImage(8);
  r.Up(kFS, Bad{{}, {0, 4}, {}, {}});
  EXPECT_EQ(r.Failed(), 0x2);
  int reports = 0;
  bool with_zero = false;
  for (const auto& f : r.host.SocketFails()) {
    if (f.dut_mask != 0x2) continue;
    ++reports;
    with_zero |= f.data == 0 && f.text == "Block 0 for map table is bad on DUT2.";
  }
  EXPECT_EQ(reports, 2);
  EXPECT_TRUE(with_zero);
}

TEST(FileSystemStyle, ReplacementPastDeviceEndFailsSocket) {
  // Reserved 60-63; with 60, 61 and 62 bad only 63 is left for four entries.
  Rig r(Geo(64, 8, 4));
  r.PatternImage(8);
  r.Up(kFS, Bad{{5, 60, 61, 62}, {5}, {}, {}});
  EXPECT_EQ(r.Failed(), 0x1);
  bool reported = false;
  for (const auto& f : r.host.SocketFails())
    reported |= f.dut_mask == 0x1 && f.data == 1 &&
                f.text == "Reserved block array too small, too many bad blocks, need:4 blocks on DUT1 \n";
  EXPECT_TRUE(reported);
  for (u32 b = 0; b < 8; ++b) EXPECT_LT(r.Map(b)[1], 64u);
  EXPECT_EQ(r.Map(5)[1], 60u);
}

struct WordCase {
  bool option8;
  Bytes pair;
};

TEST(FileSystemStyle, SixteenBitBusByteOrder) {
  const WordCase cases[] = {{false, {0x00, 0x05, 0x07, 0xD8}}, {true, {0x05, 0x00, 0xD8, 0x07}}};
  for (const WordCase& c : cases) {
    Rig r(Geo(2048, 8, 40, 16));
    r.host.SetOptionFlag(8, c.option8);
    r.PatternImage(8);
    r.Up(kFS, Bad{{5}, {}, {}, {}});
    r.drv.Program();
    EXPECT_EQ(At(r.drv.Device().Page(0, 0, 0), 8, 4), c.pair) << c.option8;
  }
}

TEST(FileSystemStyle, AllocationFailureRefusesEverySocket) {
  Rig r(Geo());
  r.PatternImage(8);
  r.host.FailAllocationAfter(0);
  r.Up(kFS, Bad{});
  EXPECT_EQ(r.Failed(), 0xF);
  bool raised = false;
  for (const auto& e : r.host.Errors()) raised |= e.code == 553 && e.text == "Allocation of FS map Failed.";
  EXPECT_TRUE(raised);
}

}  // namespace
