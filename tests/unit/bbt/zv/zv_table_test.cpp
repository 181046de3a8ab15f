// The ZV table schemes on the kit: the 16-bit Hamming code against a bit-wise
// reference, the table pages and their blocks as they land on the device, the
// work-space check, and the partitioned members' selections and maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Rig.h"
#include "bbm/bbt/ZVTable.h"

using schemerig::Rig;

namespace {

using namespace AlgorithmTypes;

// Scheme ids handed to Rig::Up, which picks the scheme under test by them.
constexpr u32 kZV = 0xE3, kZVMPF = 0xF4, kV2 = 0x110, kBch4 = 0x135, kBch8 = 0x13A;
// One raw page: 4096 main bytes, then 224 spare bytes. Offsets from 4096 on, used below for the
// stored codes, therefore lie in the spare area.
constexpr u32 kRaw = 4096 + 224;

// The code bit by bit from its rules: bit i of the chunk is d_i, i = 8 byte + bit.
u16 ReferenceCode(const std::vector<u8>& c) {
  // A set bit at index i flips code bit k for each bit k set in i, so bits 0 to 10 are the XOR of
  // the indices of all set bits. Bits 12 and 13 count the set bits whose index has bit 0 or bit 1
  // clear. Bits 11 and 14 stay 0.
  u32 code = 0;
  for (u32 i = 0; i < 2048; ++i) {
    if (!((c[i / 8] >> (i % 8)) & 1u)) continue;
    for (u32 k = 0; k <= 10; ++k)
      if ((i >> k) & 1u) code ^= 1u << k;
    if (!(i & 1u)) code ^= 1u << 12;
    if (!(i & 2u)) code ^= 1u << 13;
  }
  // Bit 15 is the parity of code bits 1 to 10 and 13. With just bit 0 of the chunk set, bits 12
  // and 13 are 1 and the index bits are 0, so p is 1 and the code is 0xB000.
  u32 p = (code >> 13) & 1u;
  for (u32 k = 1; k <= 10; ++k) p ^= (code >> k) & 1u;
  return static_cast<u16>(code | p << 15);
}

u16 Code(const std::vector<u8>& c) {
  u16 v = 0;
  zv::NAND_m_Ecc1Calculate(c.data(), &v, 256);
  return v;
}

// Builds the settings text for sixteen partitions from {start, end, length} triples. Entries past
// the end of parts get start and end 4294967295 and length 0, so a test lists just the partitions
// it uses. Each triple must have three values, since they are read without a check.
std::vector<std::string> Partitions(const std::vector<std::vector<u32>>& parts, bool hw_ecc = true) {
  std::vector<std::string> s;
  for (u32 n = 1; n <= 16; ++n) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    const bool used = n <= parts.size();
    s.push_back(p + "Start=" + std::to_string(used ? parts[n - 1][0] : 0xFFFFFFFFu));
    s.push_back(p + "End=" + std::to_string(used ? parts[n - 1][1] : 0xFFFFFFFFu));
    s.push_back(p + "Length=" + std::to_string(used ? parts[n - 1][2] : 0));
    s.push_back(p + "Attribute=0xFFFFFFFF");
  }
  if (hw_ecc) s.push_back("Hardware ECC=0");
  return s;
}

// Collects the blocks selected for programming in ascending order, so an expected list must be
// ascending too.
std::vector<u32> Selected(Rig& r) {
  std::vector<u32> v;
  for (u32 b = 0; b < 2048; ++b)
    if (r.host.SectorSelectGet(PROGRAM_SECTOR_OP, b)) v.push_back(b);
  return v;
}

}  // namespace

TEST(ZvHamming, KnownChunksAndTheBitwiseRules) {
  // The expected codes follow from the bit rules. In a chunk of all ones each parity covers an
  // even number of bits and cancels to 0. Byte 255 = 0x80 sets bit 2047, whose index has all
  // eleven bits set: the low bits give 0x7FF, bits 12 and 13 stay 0, and the ten ones under bit 15
  // cancel.
  const struct {
    u32 byte;
    u8 value;
    u8 fill;
    u16 code;
  } cases[] = {{0, 0xFF, 0xFF, 0x0000}, {0, 0x00, 0x00, 0x0000}, {0, 0x01, 0x00, 0xB000}, {255, 0x80, 0x00, 0x07FF}};
  for (const auto& c : cases) {
    std::vector<u8> chunk(256, c.fill);
    chunk[c.byte] = c.value;
    EXPECT_EQ(Code(chunk), c.code) << c.byte;
  }
  // The fixed seed makes a failing chunk number n reproducible.
  std::mt19937 rng(24);
  for (int n = 0; n < 200; ++n) {
    std::vector<u8> chunk(256);
    for (auto& b : chunk) b = static_cast<u8>(rng());
    ASSERT_EQ(Code(chunk), ReferenceCode(chunk)) << n;
  }
  // Each single-bit error changes the code in its own way.
  std::vector<u8> base(256);
  for (auto& b : base) b = static_cast<u8>(rng());
  const u16 good = Code(base);
  std::set<u16> seen;
  for (u32 i = 0; i < 2048; ++i) {
    std::vector<u8> bad = base;
    bad[i / 8] ^= static_cast<u8>(1u << (i % 8));
    // Flipping bit i changes the low eleven code bits by exactly i, so the 2048 differences must
    // all be distinct. Two equal ones would mean two single-bit errors that cannot be told apart.
    seen.insert(static_cast<u16>(Code(bad) ^ good));
  }
  EXPECT_EQ(seen.size(), 2048u);
}

TEST(ZvBbt, TablesLandOnTheTwoHighestGoodBlocks) {
  // In the map page a block takes two bits, four blocks to a byte, lowest block in the lowest
  // bits, and a bad block reads 00. Block 2047 is the top pair of byte 511, giving 0x3F. Blocks 5
  // and 6 are the middle pairs of byte 1, giving 0xC3.
  const struct Case {
    std::vector<u32> bad;
    u32 copy0, copy1;
    std::vector<std::pair<u32, u8>> map;  // map byte -> value
    u32 logical, physical;
  } cases[] = {
      {{}, 2047, 2046, {{0, 0xFF}, {1, 0xFF}, {511, 0xFF}}, 5, 5},
      {{2047}, 2046, 2045, {{511, 0x3F}, {1, 0xFF}}, 5, 5},
      {{5, 6}, 2047, 2046, {{1, 0xC3}, {0, 0xFF}}, 5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bad.size());
    Rig r;
    r.Settings({"Hardware ECC=0"});
    r.PatternImage(8);
    const schemerig::Bad bad = {c.bad, {}, {}, {}};
    ASSERT_NE(r.Up(kZV, bad), nullptr);
    // The message is raised for this device's page size, yet setup goes on and the tables are
    // still built, as the rest of the loop checks.
    EXPECT_EQ(r.host.ErrorTexts(553), std::vector<std::string>{"Not supported NAND GEOMETRY "});
    r.drv.Program(0, 8);
    // The table copies are reached through logical blocks 2046 and 2047, so these must be
    // programmed after the image blocks before the device can be read back.
    r.drv.Program(2046, 2);
    // Logical 2047 leads to copy 0 and logical 2046 to copy 1, whatever blocks are bad. Ordinary
    // blocks skip bad ones upwards: with 5 and 6 bad, logical 5 lands on 7.
    EXPECT_EQ(r.Map(2047)[0], c.copy0);
    EXPECT_EQ(r.Map(2046)[0], c.copy1);
    EXPECT_EQ(r.Map(c.logical)[0], c.physical);
    for (u32 copy = 0; copy < 2; ++copy) {
      const u32 blk = copy == 0 ? c.copy0 : c.copy1;
      const std::vector<u8> head = r.drv.Device().Page(0, blk, 0);
      const std::vector<u8> map = r.drv.Device().Page(0, blk, 1);
      // Byte 8 holds the copy number, the one field in which the two header pages differ. Byte 16
      // holds the socket's count of bad blocks, here 0, 1 or 2.
      const std::vector<u8> want = {'B', 'B', 'T', 0, 0, 0, 0, 0, static_cast<u8>(copy), 0, 0, 0, 0x00, 0x02, 0, 0,
                                    static_cast<u8>(c.bad.size()), 0, 0, 0};
      EXPECT_EQ(std::vector<u8>(head.begin(), head.begin() + 20), want);
      for (u32 k = 20; k < 31; ++k) EXPECT_EQ(head[k], 0) << k;
      EXPECT_EQ(head[31], 0xFF);
      for (const auto& m : c.map) EXPECT_EQ(map[m.first], m.second) << m.first;
      // One code per 256-byte chunk at main offset 512 l, low byte first.
      for (const auto* p : {&head, &map})
        for (u32 l = 0; l < 8; ++l) {
          const std::vector<u8> chunk(p->begin() + 512 * l, p->begin() + 512 * l + 256);
          const u16 code = Code(chunk);
          EXPECT_EQ((*p)[4096 + 2 * l], code & 0xFF) << l;
          EXPECT_EQ((*p)[4096 + 2 * l + 1], code >> 8) << l;
        }
    }
    // Pages 2 and up of a table block hold the image's last blocks.
    EXPECT_EQ(r.drv.Device().Page(0, c.copy0, 2), r.drv.ImagePage(2047, 2));
    EXPECT_TRUE(r.host.SocketFails().empty());
  }
}

// The next test shows 2007 as the last image block selected below the tables. Shifted by 39 bad
// blocks it reaches 2046, the lower table copy, and by 40 it reaches 2047. With 38 it would still
// end on 2045.
TEST(ZvBbt, ImageReachingATableBlockFailsTheSocket) {
  for (u32 n : {39u, 40u}) {
    SCOPED_TRACE(n);
    Rig r;
    r.Settings({"Hardware ECC=0"});
    const schemerig::Bad bad = {schemerig::Blocks(10, n), {}, {}, {}};
    r.Up(kZV, bad);
    ASSERT_EQ(r.host.SocketFails().size(), 1u);
    EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 1);
    // The failure record carries n as its address, so both runs are told apart by it.
    EXPECT_EQ(r.host.SocketFails()[0].address, n);
    EXPECT_EQ(r.host.SocketFails()[0].data, 0x4444);
  }
}

TEST(ZvBbt, SelectionPagesAndSpareArea) {
  Rig r;
  r.Settings({"Hardware ECC=1"});
  r.PatternImage(8);
  r.Up(kZV, {});
  // The 38 blocks between the image and the table copies stay unselected. They are the room into
  // which bad blocks may push the image.
  for (u32 b = 2008; b < 2046; ++b) ASSERT_FALSE(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, b)) << b;
  EXPECT_TRUE(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, 2046));
  EXPECT_TRUE(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, 2047));
  EXPECT_TRUE(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, 2007));
  r.drv.Program(2046, 2);
  // "Hardware ECC" 1: the table pages keep an erased spare area.
  for (u32 page : {0u, 1u}) {
    const std::vector<u8> p = r.drv.Device().Page(1, 2047, page);
    EXPECT_EQ(std::vector<u8>(p.begin() + 4096, p.end()), std::vector<u8>(224, 0xFF)) << page;
  }
  ImagePageInfo info{};
  std::vector<u8> window(kRaw * 64);
  info.beg_data_p = window.data();
  // end_data_p points at the last byte of the window, not one past it.
  info.end_data_p = window.data() + window.size() - 1;
  BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_PER_DUT;
  unsigned char* data[4] = {};
  // The table contents depend on each socket's bad blocks, so a table page must come back with a
  // separate buffer per socket.
  r.drv.Scheme()->PageDataGet(2047, 1, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_PER_DUT);
  EXPECT_NE(data[0], data[1]);
}

// A work space too small for the sixteen table pages leaves every socket
// without its table: every socket fails and nothing is programmed.
TEST(ZvBbt, WorkSpaceHoldsSixteenRawPages) {
  // Sixteen pages are four sockets times two copies times a header and a map page. At 4320 bytes
  // each that is 69120 bytes, and one byte less must be refused.
  for (u32 id : {kZV, kZVMPF}) {
    for (u32 bytes : {16 * kRaw - 1, 16 * kRaw}) {
      SCOPED_TRACE(testing::Message() << id << " " << bytes);
      Rig r;
      if (id == kZV)
        r.Settings({"Hardware ECC=0"});
      else
        r.Settings(Partitions({{0, 99, 6}}));
      r.host.SetWorkSpaceSize(bytes);
      void* ws = nullptr;
      r.host.WorkSpaceGet(&ws);
      // The fill pattern shows whether the scheme wrote anything: after a refusal all bytes must
      // still be 0xA5, while a work space that fits starts with the B of the first header.
      std::memset(ws, 0xA5, bytes);
      r.Up(id, {});
      const bool fits = bytes == 16 * kRaw;
      EXPECT_EQ(r.host.ErrorTexts(545).size(), fits ? 0u : 1u);
      if (!fits) {
        EXPECT_EQ(r.host.ErrorTexts(545)[0], "ECC config for BBT 0 \nWork Space not large enough, check Database !!!");
      }
      EXPECT_EQ(r.Failed(), fits ? 0 : 0xF);
      EXPECT_EQ(r.host.EventLogContains("Work Space not large enough, check Database !!!"), !fits);
      const u8* p = static_cast<const u8*>(ws);
      EXPECT_EQ(p[0], fits ? 'B' : 0xA5);
      EXPECT_EQ(std::count(p, p + bytes, 0xA5) == static_cast<long>(bytes), !fits);
      // Six blocks match the length of the partition set up for the partitioned scheme.
      r.drv.Program(0, 6);
      r.drv.Program(2046, 2);
      EXPECT_EQ(r.drv.Device().IsProgrammed(0, 2047, 0), fits);
      for (int d = 0; d < 4; ++d) EXPECT_EQ(r.drv.Device().ProgrammedBlocks(d).empty(), !fits);
    }
  }
}

TEST(ZvMpf, SelectionsAndTableBlocks) {
  {
    Rig r;
    r.Settings(Partitions({{0, 99, 90}}));
    r.Up(kZVMPF, {});
    // The partition spans 100 blocks but has length 90, so blocks 0 to 89 are selected and 90 to
    // 99 are left as spares for bad blocks. The two table blocks follow.
    std::vector<u32> want = schemerig::Blocks(0, 90);
    want.push_back(2046);
    want.push_back(2047);
    EXPECT_EQ(Selected(r), want);
  }
  {
    Rig r;
    r.Settings(Partitions({{0, 99, 6}, {2048, 2052, 5}}));
    r.Up(kZVMPF, {});
    // Partition 2 lies wholly past the last block, 2047, and must not cause a select call there.
    // Trace entries with the kUpdate sector are left out of the comparison.
    for (const auto& c : r.host.trace) EXPECT_FALSE(c.on && c.sector != tracehost::kUpdate && c.sector >= 2048);
  }
  {
    // Partition 2's skip map reaches the second-highest good block.
    Rig r;
    // The 46 blocks from 2000 end on 2045 without a bad block, just below the tables. On socket 1
    // the bad block 2010 shifts the last one to 2046, so that socket alone fails and the mask is
    // 2.
    r.Settings(Partitions({{0, 99, 6}, {2000, 2047, 46}}));
    const schemerig::Bad bad = {{}, {2010}, {}, {}};
    r.Up(kZVMPF, bad);
    ASSERT_EQ(r.host.SocketFails().size(), 1u);
    EXPECT_EQ(r.host.SocketFails()[0].dut_mask, 2);
    EXPECT_EQ(r.host.SocketFails()[0].data, 0x4444);
    EXPECT_EQ(r.Map(2047)[1], 2047u);
    EXPECT_EQ(r.Map(2046)[0], 2046u);
  }
}

// Each fault of a partition is reported once, whichever check finds it first.
TEST(ZvMpf, LayoutErrorsAreReportedOnce) {
  const char* kEnd = "Partition End Address exceeds device size.";
  const char* kLength = "Partition Length is invalid value.";
  const char* kGeometry = "Not supported NAND GEOMETRY ";  // this device's pages, reported first
  // 2040..2050 holds 11 blocks and runs past 2047, so a length of 20 draws both messages.
  // 2040..2045 and 100..109 lie on the device and draw just the length message. 2048..2052 does
  // hold 5 blocks, but none of them is on the device, and both messages appear.
  const struct {
    std::vector<u32> part;
    std::vector<std::string> errors;
  } cases[] = {
      {{2040, 2050, 20}, {kGeometry, kEnd, kLength}},
      {{2040, 2045, 20}, {kGeometry, kLength}},
      {{2048, 2052, 5}, {kGeometry, kEnd, kLength}},
      {{100, 109, 12}, {kGeometry, kLength}},
  };
  for (const auto& c : cases) {
    Rig r;
    r.Settings(Partitions({{0, 99, 6}, c.part}));
    r.Up(kZVMPF, {});
    EXPECT_EQ(r.host.ErrorTexts(553), c.errors) << c.part[0] << ".." << c.part[1] << " length " << c.part[2];
  }
}

TEST(ZvBch4, ServesImageDataOnlyAndScansMarks) {
  Rig r;
  r.Settings(Partitions({{0, 99, 6}, {2040, 2047, 8}}, false));
  r.PatternImage(8);
  const schemerig::Bad bad = {{2047}, {}, {}, {}};
  r.Up(kBch4, bad);
  EXPECT_EQ(r.drv.Scheme()->BB_QueryStyle(), 0);
  // Block 2047 is bad on socket 0, so the highest logical block falls back to 2046.
  EXPECT_EQ(r.Map(2047)[0], 2046u);
  ImagePageInfo info{};
  std::vector<u8> window(kRaw * 64 * 2, 0x5A);
  info.beg_data_p = window.data();
  info.end_data_p = window.data() + window.size() - 1;
  info.first_sector = 2046;
  info.num_sectors = 2;
  // The window starts at block 2046, so its offset is 2046 * 64 * 4320 = 565678080 bytes, which
  // still fits in 32 bits.
  info.beg_offset = 2046u * 64u * kRaw;
  for (u32 blk : {2046u, 2047u})
    for (u32 page = 0; page < 4; ++page) {
      // Starting from per-socket mode proves that the call itself switches to common data. A table
      // page served here would differ between sockets and could not be common.
      BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_PER_DUT;
      unsigned char* data[4] = {};
      r.drv.Scheme()->PageDataGet(blk, page, mode, data, info);
      EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_COMMON) << blk << " " << page;
    }
}

TEST(ZvBch8, MapsAsTheModelAndKeepsTheMarkOffset) {
  const schemerig::Bad bad = {{3, 50}, {2047}, {}, {2046, 2045}};
  // Partition 2 spans 1948 blocks for a length of 1900, which leaves 48 spares, more than the bad
  // blocks any socket has there.
  const std::vector<std::vector<u32>> parts = {{0, 99, 20}, {100, 2047, 1900}};
  Rig zv, model;
  zv.Settings(Partitions(parts, false));
  model.Settings(Partitions(parts, false));
  zv.Up(kBch8, bad);
  // Both rigs get the same settings and bad blocks, so any difference in maps or off calls comes
  // from the scheme alone.
  model.Up(0x1A, bad);
  EXPECT_EQ(zv.drv.MarkOffset(), model.drv.MarkOffset());
  EXPECT_TRUE(zv.host.ErrorTexts(553).empty());
  for (u32 b = 0; b < 2048; ++b) ASSERT_EQ(zv.Map(b), model.Map(b)) << b;
  EXPECT_EQ(zv.host.OffCalls(), model.host.OffCalls());
  // On the small-page device the geometry message must not appear.
  Rig small(schemekit::Geometry::SmallPage());
  small.Settings({"Hardware ECC=0"});
  small.Up(kZV, {});
  EXPECT_EQ(small.drv.MarkOffset(), 48u);
  EXPECT_TRUE(small.host.ErrorTexts(553).empty());
}
