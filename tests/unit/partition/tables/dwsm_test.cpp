// The list and status page scheme: the CRC, the pages on the device, their
// BCH codes against an independent division, the small work space and a
// partition 1 that leaves block 0 unmapped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "TableRig.h"
#include "bbm/BchEncoder.h"
#include "bbm/partition/BBMgr_MPF_DWSM.h"

using namespace tablerig;

namespace {

// g(x) of the 8-bit code over GF(2^13) as given: x^104 + the 104 bits below.
const u8 kGenerator[13] = {0x15, 0xF9, 0x14, 0xE0, 0x7B, 0x0C, 0x13, 0x87, 0x41, 0xC5, 0xC4, 0xFB, 0x23};

// Remainder of (data || code) as one polynomial, msb of byte 0 highest, by g(x):
// zero for a codeword. Plain bit-serial long division.
bool DividesByGenerator(const u8* data, u32 len, const u8* code) {
  std::vector<u8> bits;
  for (u32 i = 0; i < len + 13; ++i) {
    const u8 b = i < len ? data[i] : code[i - len];
    for (int k = 7; k >= 0; --k) bits.push_back((b >> k) & 1);
  }
  // The table holds only the 104 lower coefficients, so the leading 1 is added here; without it
  // the division below could not clear the bit it stands on.
  std::vector<u8> g(105);  // g[0] = x^104
  g[0] = 1;
  for (u32 k = 0; k < 104; ++k) g[1 + k] = (kGenerator[k / 8] >> (7 - k % 8)) & 1;
  // Each set bit is cancelled by g[0] and the rest of g is folded into the bits after it. For a
  // 512-byte sector there are 4200 bits, so 4096 positions are reduced and the last 104 are left
  // as the remainder.
  for (size_t i = 0; i + 104 < bits.size(); ++i)
    if (bits[i])
      for (u32 k = 0; k <= 104; ++k) bits[i + k] ^= g[k];
  for (size_t i = bits.size() - 104; i < bits.size(); ++i)
    if (bits[i]) return false;
  return true;
}

TEST(DwsmCodes, CrcAndBchVectors) {
  EXPECT_EQ(DwsmCrc16(reinterpret_cast<const u8*>("123456789"), 9), 0x2771);
  const ecc::BchEncoder* bch = ecc::BchCode(0x201B, 8);
  ASSERT_NE(bch, nullptr);
  ASSERT_EQ(bch->Degree(), 104u);
  // The encoder counts coefficients by power of x while the table starts with x^103, hence 103 -
  // k.
  for (u32 k = 0; k < 104; ++k)
    EXPECT_EQ(bch->GeneratorCoefficient(103 - k), ((kGenerator[k / 8] >> (7 - k % 8)) & 1) != 0) << k;
  std::vector<u8> zero(512, 0);
  u8 code[13];
  ecc::BchRegister reg;
  bch->Feed(reg, zero.data(), zero.size());
  bch->Pack(reg, code, 13, ecc::ParityPacking::kMsbFirst);
  // An all-zero sector must give an all-zero code, which shows that the parity is neither preset
  // nor inverted.
  EXPECT_EQ(std::vector<u8>(code, code + 13), std::vector<u8>(13, 0));
}

TEST(DwsmPages, ListAndStatusPagesPerSocket) {
  Rig r(Geometry::MT29C4G48());
  // 0x123 and 0x456 (291 and 1110) lie outside partition 0 .. 99 and must still be listed: the
  // list covers the device, not just the partition.
  const std::vector<u32> bad[4] = {{}, {0x123, 0x456}, {20, 30, 40}, {}};
  ASSERT_NE(r.Up(0xED, QmpPartition(0, 99, 6, true), bad), nullptr);
  EXPECT_TRUE(r.host.Errors().empty());
  r.drv.Program(0, 6);
  EXPECT_TRUE(r.drv.Device().Violations().empty());
  const u32 main = r.geo.main_bytes;
  const auto list0 = r.Page(0, 0, 0);
  // Four signature bytes, then the number of bad blocks with its high byte first, then the CRC
  // with its low byte first. With no entries the CRC sits directly at byte 6.
  EXPECT_EQ(Bytes(list0, 0, 8), (std::vector<u8>{0xBA, 0xDD, 0xB1, 0x0C, 0x00, 0x00, 0x34, 0xF7}));
  for (u32 k = 8; k < main; ++k) ASSERT_EQ(list0[k], 0xFF) << k;
  EXPECT_EQ(r.Page(0, 0, 1), list0);
  EXPECT_EQ(r.Page(0, 0, 2), list0);
  const auto list1 = r.Page(1, 0, 0);
  EXPECT_EQ(Bytes(list1, 4, 6), (std::vector<u8>{0x00, 0x02, 0x01, 0x23, 0x04, 0x56}));
  // Two entries of two bytes move the CRC to 4 + 2 + 2 * 2 = 10, and it covers everything before
  // it.
  const u16 crc = DwsmCrc16(list1.data(), 10);
  EXPECT_EQ(Bytes(list1, 10, 2), (std::vector<u8>{static_cast<u8>(crc), static_cast<u8>(crc >> 8)}));
  const auto status = r.Page(2, 0, 3);
  EXPECT_EQ(Bytes(status, 0, 16), (std::vector<u8>{'S', 'T', 'A', 'T', 0, 3, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(status, 1266, 4), std::vector<u8>(4, 0));
  const u16 scrc = DwsmCrc16(status.data(), 2020);
  EXPECT_EQ(Bytes(status, 2020, 2), (std::vector<u8>{static_cast<u8>(scrc), static_cast<u8>(scrc >> 8)}));
  for (const auto* page : {&list0, &list1, &status}) {
    const u8* spare = page->data() + main;
    // Codes of 13 bytes start every 14 bytes from spare byte 4, so they fill 4 .. 16, 18 .. 30, 32
    // .. 44 and 46 .. 58; the byte after each one (17, 31, 45, 59) stays erased.
    for (u32 i = 0; i < 4; ++i) {
      EXPECT_TRUE(DividesByGenerator(page->data() + 512 * i, 512, spare + 4 + 14 * i)) << "sector " << i;
      EXPECT_EQ(spare[17 + 14 * i], 0xFF);
    }
    for (u32 k : {0u, 1u, 2u, 3u, 60u, 100u}) EXPECT_EQ(spare[k], 0xFF) << k;
  }
  // Page 4 on comes from the image.
  EXPECT_EQ(r.Page(3, 0, 4), r.drv.ImagePage(0, 4));
}

// Without room for its list and status pages block 0 would be programmed
// without them: every socket fails and nothing is programmed.
TEST(DwsmPages, SmallWorkSpaceFailsEverySocket) {
  Rig r(Geometry::MT29C4G48());
  // One byte short of eight raw pages, the largest size that must still be refused.
  r.host.SetWorkSpaceSize(8 * r.geo.RawPageBytes() - 1);
  ASSERT_NE(r.Up(0xED, QmpPartition(0, 99, 6, true), {}), nullptr);
  const auto errs = r.host.ErrorsWith(545);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_EQ(errs[0].text, "Work Space not large enough, check Database !!!");
  EXPECT_TRUE(r.host.ErrorsWith(553).empty());
  EXPECT_EQ(r.host.ActiveDutMask() & 0xF, 0);
  EXPECT_TRUE(r.host.EventLogContains("Work Space not large enough, check Database !!!"));
  r.drv.Program(0, 6);
  void* ws = nullptr;
  const u32 size = r.host.WorkSpaceGet(&ws);
  const u8* p = static_cast<const u8*>(ws);
  // The work space must be untouched too: a scheme that wrote its pages first and checked the size
  // afterwards would leave bytes here.
  for (u32 k = 0; k < size; ++k) ASSERT_EQ(p[k], 0) << k;
  for (int d = 0; d < 4; ++d) EXPECT_EQ(r.drv.Device().ProgrammedBlocks(d), std::vector<u32>{}) << d;
}

TEST(DwsmPages, PartitionAfterBlock0LeavesBlock0Alone) {
  // Sixteen image blocks, because the partition's six data blocks are logical 10 .. 15; with the
  // default of six the image would end before the partition starts.
  Rig r(Geometry::MT29C4G48(), 16);
  ASSERT_NE(r.Up(0xED, QmpPartition(10, 99, 6, true), {}), nullptr);
  r.drv.Program(0, 16);
  EXPECT_TRUE(r.host.SocketFails().empty());
  for (int d = 0; d < 4; ++d) {
    // Page 0 stands for the list and status pages, page 4 for the first page that would come from
    // the image; neither may appear in an unmapped block.
    EXPECT_FALSE(r.drv.Device().IsProgrammed(d, 0, 0));
    EXPECT_FALSE(r.drv.Device().IsProgrammed(d, 0, 4));
    EXPECT_EQ(r.Page(d, 10, 0), r.drv.ImagePage(10, 0));
  }
}

TEST(DwsmSettings, MissingAttributeIsNamed) {
  Rig r(Geometry::MT29C4G48());
  auto settings = QmpPartition(0, 99, 6, true);
  // The text must match the line QmpPartition builds exactly, or nothing is erased and the
  // expected error does not come.
  settings.erase(std::remove(settings.begin(), settings.end(), "QMP Partition 5 Attribute=0"), settings.end());
  ASSERT_NE(r.Up(0xED, settings, {}), nullptr);
  const auto errs = r.host.ErrorsWith(553);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].text.find("QMP Partition 5 Attribute"), std::string::npos) << errs[0].text;
}

}  // namespace
