// The fixed-position table schemes through the scheme kit: what lands on the
// device (table pages, maps, codes), their socket failures and read-backs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Rig.h"
#include "bbm/bbt/BCH12.h"
#include "bbm/bbt/Bch7ByteEcc.h"
#include "bbm/bbt/CalcBCH8m3ECC.h"

using schemerig::Bad;
using schemerig::Rig;

namespace {

constexpr u32 kRaw = 4320;
// 64 pages of 4320 raw bytes make 276480 bytes a block; spare bytes are counted in, so image
// offsets are raw offsets.
constexpr u32 kBlockBytes = 64 * kRaw;

std::vector<u8> Bytes(const std::vector<u8>& page, u32 at, u32 n) {
  return std::vector<u8>(page.begin() + at, page.begin() + at + n);
}

// An image whose bytes tell their position (never FF FF in a row).
std::vector<u8> Pattern(u32 blocks) {
  std::vector<u8> img(static_cast<size_t>(blocks) * kBlockBytes);
  // The mask keeps each byte below 0x80, so marks such as BB or C9 cannot occur by chance. The i /
  // kRaw term shifts the run from page to page: page 0 starts with 0x01, page 1 with 0x62. Moving
  // by one whole block changes a byte by 64 modulo 128, so data that lands one block off is
  // noticed.
  for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i * 13 + i / kRaw + 1) & 0x7F;
  return img;
}

// Overwrites bytes in place without growing the image, so the target block must already be inside
// it. `at` counts raw bytes from the start of the page.
void Put(std::vector<u8>& img, u32 blk, u32 page, u32 at, std::vector<u8> bytes) {
  std::copy(bytes.begin(), bytes.end(), img.begin() + static_cast<size_t>(blk) * kBlockBytes + page * kRaw + at);
}

u32 FailsOf(const Rig& r, u8 mask) {
  u32 n = 0;
  // The mask is compared for equality, so a fail reported for several sockets at once does not
  // count for one of them. The comparison yields 0 or 1, which is added to n.
  for (const auto& f : r.host.SocketFails()) n += f.dut_mask == mask && f.op == 6 && f.address == 0 && f.data == 1;
  return n;
}

bool Logged(const Rig& r, const std::string& text) {
  const auto& log = r.host.EventLog();
  // The whole line must match, so the texts passed in keep their trailing blank and newline.
  return std::find(log.begin(), log.end(), text) != log.end();
}

// ---- M7000 -------------------------------------------------------------------

std::vector<std::string> Smp(u32 start, u32 end, u32 length) {
  // Only partition 1 gets real limits. The other fifteen get 0xFFFFFFFF as Start and End and a
  // Length of 0, so that each setting is present.
  std::vector<std::string> s;
  for (int n = 1; n <= 16; ++n) {
    const std::string p = "SMP Partition " + std::to_string(n) + " ";
    s.push_back(p + "Start=" + (n == 1 ? std::to_string(start) : "0xFFFFFFFF"));
    s.push_back(p + "End=" + (n == 1 ? std::to_string(end) : "0xFFFFFFFF"));
    s.push_back(p + "Length=" + (n == 1 ? std::to_string(length) : "0"));
  }
  return s;
}

// A 2048-block image with data in its last block only.
void TopBlockImage(Rig& r) {
  auto img = std::make_shared<simhost::SparseImage>();
  // The size spans the whole device while only the last block's bytes are held; the extent's key
  // is its byte offset in the image.
  img->size = u64{2048} * kBlockBytes;
  std::vector<u8> last = Pattern(1);
  img->extents[u64{2047} * kBlockBytes] = last;
  r.host.SetSparseImage(img);
}

// The table page of DUT 0 after programming logical block 2047.
std::vector<u8> M7000TablePage(const std::vector<u32>& bad0) {
  Rig r;
  r.Settings(Smp(0, 99, 6));
  TopBlockImage(r);
  Bad bad;
  bad[0] = bad0;
  r.Up(0x75, bad);
  r.drv.Program(2047, 1);
  // The table block moves down when the top blocks are bad, so its physical number is taken from
  // the map and not written as 2047.
  return r.drv.Device().Page(0, r.Map(2047)[0], 1);
}

}  // namespace

TEST(M7000, SignaturePageEmptyTableAndImagePages) {
  Rig r;
  r.Settings(Smp(0, 99, 6));
  TopBlockImage(r);
  Bad bad;
  ASSERT_TRUE(r.Up(0x75, bad));
  EXPECT_EQ(r.Map(2047)[0], 2047u);
  r.drv.Program(2047, 1);
  const std::vector<u8> sig = r.drv.Device().Page(0, 2047, 0);
  EXPECT_EQ(sig[3], 0x00);
  EXPECT_EQ(Bytes(sig, 28, 4), (std::vector<u8>{0xBB, 0xBB, 0xAC, 0xAC}));
  EXPECT_EQ(Bytes(sig, 512, 7), (std::vector<u8>{0x9E, 0x4B, 0x78, 0x80, 0x5E, 0x19, 0xA0}));
  // A page holds four units of 512 data bytes, each followed by its 7 code bytes, so codes sit at
  // 512 + 519 * u. These three units are all FF and carry the known code of 512 x FF.
  for (u32 at : {1031u, 1550u, 2069u})
    EXPECT_EQ(Bytes(sig, at, 7), (std::vector<u8>{0xD7, 0xEC, 0x33, 0xC6, 0x69, 0x53, 0x80})) << at;
  // The four units end at 4 * 519 = 2076. The spare bytes from there have a code of their own at
  // 2105, and nothing is written from 2112 on.
  EXPECT_EQ(Bytes(sig, 2105, 7), (std::vector<u8>{0x13, 0x42, 0xA4, 0x88, 0xA1, 0x01, 0xD0}));
  EXPECT_EQ(std::count(sig.begin() + 2112, sig.end(), 0xFF), static_cast<long>(kRaw - 2112));
  const std::vector<u8> table = r.drv.Device().Page(2, 2047, 1);
  EXPECT_EQ(Bytes(table, 2084, 4), (std::vector<u8>{0xBB, 0xBB, 0xAC, 0xAC}));
  EXPECT_EQ(Bytes(table, 2105, 7), (std::vector<u8>{0x80, 0x1E, 0x86, 0xEC, 0x1F, 0x84, 0x90}));
  EXPECT_EQ(r.drv.Device().Page(0, 2047, 2), r.drv.ImagePage(2047, 2));
}

TEST(M7000, TableEntriesForBlocksBelow1024Only) {
  // The page of a socket without bad blocks is the baseline; each case may differ from it in one
  // data byte at most.
  const std::vector<u8> empty = M7000TablePage({});
  const struct {
    u32 bad;
    int byte;  // -1: nothing written
  } cases[] = {{5, 11}, {300, 608}, {256, 520}, {1500, -1}};
  // Block b is marked at linear byte 2b + 1, and each 512 data bytes before it add 7 code bytes.
  // Block 5 gives 11; block 300 gives 601 + 7 = 608; block 256 gives 513 + 7 = 520. Block 1500
  // would need linear byte 3001, beyond the 2048 data bytes.
  for (const auto& c : cases) {
    const std::vector<u8> page = M7000TablePage({c.bad});
    std::vector<u8> data = page, want = empty;
    // Compare the data bytes; the codes follow them.
    for (u32 u = 0; u < 4; ++u)
      for (u32 k = 0; k < 7; ++k) data[519 * u + 512 + k] = want[519 * u + 512 + k] = 0;
    // The spare code is blanked in both pages as well, leaving only data bytes to compare.
    for (u32 k = 0; k < 7; ++k) data[2105 + k] = want[2105 + k] = 0;
    if (c.byte >= 0) want[static_cast<size_t>(c.byte)] = 0x3F;
    EXPECT_EQ(data, want) << c.bad;
    std::vector<u8> coded = page;
    // Coding the units again over a copy of the page must change nothing, which shows that the
    // codes were computed after the table entry was set.
    for (u32 u = 0; u < 4; ++u) ecc_caculator(coded.data() + 519 * u, 512, coded.data() + 519 * u + 512);
    EXPECT_EQ(coded, page) << c.bad;
  }
}

TEST(M7000, TableBlockAndStraightRuns) {
  // The table goes to the highest good block. Four bad blocks in a row cost the socket one fail,
  // and a gap as in 100..102, 104 breaks the run. With 2044..2047 bad both conditions hold, hence
  // two fails and both messages.
  const struct {
    const char* name;
    std::vector<u32> bad0;
    u32 table;
    u32 fails;
    bool straight, none;
  } cases[] = {
      {"top two bad", {2046, 2047}, 2045, 0, false, false},
      {"100..103", {100, 101, 102, 103}, 2047, 1, true, false},
      {"100..102, 104", {100, 101, 102, 104}, 2047, 0, false, false},
      {"2044..2047", {2044, 2045, 2046, 2047}, 2043, 2, true, true},
  };
  for (const auto& c : cases) {
    Rig r;
    r.Settings(Smp(0, 99, 6));
    Bad bad;
    bad[0] = c.bad0;
    bad[1] = {7};  // keeps a socket in the job
    ASSERT_TRUE(r.Up(0x75, bad)) << c.name;
    EXPECT_EQ(FailsOf(r, 0x1), c.fails) << c.name;
    // Messages number the sockets from the other end: DUT 0 is SKT 4.
    EXPECT_EQ(Logged(r, "There are 4 bad blocks straight on SKT 4 \n"), c.straight) << c.name;
    EXPECT_EQ(Logged(r, "There is no block for the bad block table on SKT 4. \n"), c.none) << c.name;
    EXPECT_EQ(r.Map(2047)[0], c.table) << c.name;
    // Each socket has its own map: the bad block 7 of DUT 1 leaves its table at 2047, wherever the
    // table of DUT 0 went.
    EXPECT_EQ(r.Map(2047)[1], 2047u) << c.name;
  }
}

TEST(M7000, PartitionReachingTheTableBlockFailsItsSocket) {
  Rig r;
  // 2047 blocks from 0 on just fit below the table block 2047. Bad block 10 makes DUT 0 need one
  // more, which would be the table block itself; the other sockets have no bad block and pass.
  r.Settings(Smp(0, 2047, 2047));
  Bad bad;
  bad[0] = {10};
  ASSERT_TRUE(r.Up(0x75, bad));
  EXPECT_EQ(r.Failed(), 0x1);
  EXPECT_EQ(FailsOf(r, 0x1), 1u);
  EXPECT_EQ(r.Map(2046)[1], 2046u);
}

// ---- block-0 map ---------------------------------------------------------------

TEST(SkipBbt, MapEntriesOfEveryLogicalBlock) {
  Rig r;
  r.host.SetImage(Pattern(1));
  Bad bad;
  bad[1] = {3, 10};
  ASSERT_TRUE(r.Up(0xF7, bad));
  // Only block 0 is programmed, yet the map written there must cover all 2008 logical blocks.
  r.drv.Program(0, 1);
  const std::vector<u8> p0 = r.drv.Device().Page(0, 0, 0), p1 = r.drv.Device().Page(1, 0, 0);
  for (u32 i = 0; i < 2008; ++i) {
    // An entry is the physical block in two bytes, high byte first, so 2008 entries end at byte
    // 4016.
    EXPECT_EQ(p0[2 * i], i >> 8) << i;
    EXPECT_EQ(p0[2 * i + 1], i & 0xFF) << i;
  }
  EXPECT_EQ(std::count(p0.begin() + 4016, p0.end(), 0xFF), static_cast<long>(kRaw - 4016));
  const struct {
    u32 entry, block;
  } entries[] = {{3, 4}, {9, 11}, {10, 12}, {2006, 2008}, {2007, 2009}};
  // DUT 1 skips blocks 3 and 10: entries 3 to 8 are one block higher, entries from 9 on two
  // higher, so 9 gives 11 and 2007 gives 2009.
  for (const auto& e : entries) EXPECT_EQ(Bytes(p1, 2 * e.entry, 2), (std::vector<u8>{u8(e.block >> 8), u8(e.block)}));
  // The image has data in all 64 pages of block 0, so erased pages here mean that only the map
  // page was written.
  for (u32 page = 1; page < 64; ++page) {
    const std::vector<u8> p = r.drv.Device().Page(1, 0, page);
    EXPECT_EQ(std::count(p.begin(), p.end(), 0xFF), static_cast<long>(kRaw)) << page;
  }
}

TEST(SkipBbt, SpecialPartitionEndBlock) {
  Rig r;
  r.Settings({"Special partition end block=1000"});
  Bad bad;
  ASSERT_TRUE(r.Up(0xF7, bad));
  // The end block is exclusive: with 1000, block 999 is still selected and block 1000 is not.
  EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, 0));
  EXPECT_TRUE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, 999));
  for (u32 b : {1000u, 1500u, 2047u}) EXPECT_FALSE(r.host.SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, b)) << b;
}

// ---- block-0 byte table ----------------------------------------------------------

TEST(Block0Bbt, FreeBlocksAndMapping) {
  // Blocks 1 to 4 are kept free of data, and one good block among them is enough; a socket with
  // all four bad fails. Logical block 1 therefore starts at physical 5 and skips bad blocks from
  // there: with 5 and 7 bad, logical 1, 2, 3 go to 6, 8, 9.
  const struct {
    const char* name;
    std::vector<u32> bad0;
    bool fails;
    std::vector<u32> phys;  // logical 1, 2, 3
  } cases[] = {
      {"1..4", {1, 2, 3, 4}, true, {}},
      {"1..3", {1, 2, 3}, false, {5, 6, 7}},
      {"5 and 7", {5, 7}, false, {6, 8, 9}},
  };
  for (const auto& c : cases) {
    Rig r;
    Bad bad;
    bad[0] = c.bad0;
    bad[1] = {9};
    ASSERT_TRUE(r.Up(0x133, bad)) << c.name;
    EXPECT_EQ(r.Failed() == 0x1, c.fails) << c.name;
    for (size_t i = 0; i < c.phys.size(); ++i) EXPECT_EQ(r.Map(static_cast<u32>(i + 1))[0], c.phys[i]) << c.name;
    EXPECT_EQ(r.Map(0)[0], 0u) << c.name;
  }
}

TEST(Block0Bbt, TablePageBytesAndCodes) {
  Rig r;
  r.host.SetImage(Pattern(1));
  Bad bad;
  bad[0] = {9, 300};
  ASSERT_TRUE(r.Up(0x133, bad));
  r.drv.Program(0, 1);
  const std::vector<u8> page = r.drv.Device().Page(0, 0, 0), image = r.drv.ImagePage(0, 0);
  // Linear byte n of unit 0 is page byte 12 + n.
  EXPECT_EQ(Bytes(page, 0, 12), Bytes(image, 0, 12));
  // The number of bad blocks, low byte first, at linear byte 24 (12 + 24 = 36).
  EXPECT_EQ(Bytes(page, 36, 4), (std::vector<u8>{2, 0, 0, 0}));
  // One byte stands for each block from linear byte 28 on: block 9 is at 37 and block 300 at 328.
  // A5 marks a bad block, while FF at 38 shows that block 10 is good.
  EXPECT_EQ(page[12 + 37], 0xA5);
  EXPECT_EQ(page[12 + 328], 0xA5);
  EXPECT_EQ(page[12 + 38], 0xFF);
  std::vector<u8> code(13);
  // The first code covers the 12 leading bytes too, 524 in all. Later units have 512 data bytes
  // and 13 code bytes, a step of 525.
  CalcBCH8m3ECC(8, 8 * 524, 0, page.data(), code.data());
  EXPECT_EQ(Bytes(page, 524, 13), code);
  CalcBCH8m3ECC(8, 8 * 512, 0, page.data() + 12 + 525 * 3, code.data());
  EXPECT_EQ(Bytes(page, 524 + 525 * 3, 13), code);
  // 12 + 8 * 525 = 4212 is where the units end; the rest of the page stays as in the image.
  EXPECT_EQ(Bytes(page, 4212, kRaw - 4212), Bytes(image, 4212, kRaw - 4212));
  EXPECT_EQ(r.drv.Device().Page(0, 0, 1), r.drv.ImagePage(0, 1));
}

TEST(Block0Bbt, ImageRunningPastTheDeviceFailsBeforeProgramming) {
  // Blocks 5 to 2047 are 2043 blocks. With 36 bad, 2007 remain, just enough for logical 1 to 2007;
  // with 37 one is missing, and the socket must fail at power-up.
  for (u32 n : {36u, 37u}) {
    Rig r;
    Bad bad;
    bad[0] = schemerig::Blocks(100, n);
    ASSERT_TRUE(r.Up(0x133, bad)) << n;
    EXPECT_EQ(r.Failed(), n == 36 ? 0x0 : 0x1) << n;
    EXPECT_TRUE(r.host.ErrorsWith(40).empty()) << n;
  }
}

// ---- replacement table with BCH-12 -----------------------------------------------

namespace {

struct P {
  u32 start, end, length;
};

std::vector<std::string> MpBbt(u32 total, P p3, P p4) {
  std::vector<std::string> s = {"MP BBT Totoal Partition:=" + std::to_string(total)};
  const P parts[] = {{0, 3, 3}, p3, p4};
  // Partitions 2 to total - 1 are written, but none above 4, which keeps the index inside `parts`
  // and the list short when a test passes a huge total.
  for (u32 n = 2; n < total && n <= 4; ++n) {
    const std::string p = "MP BBT Partition " + std::to_string(n) + " ";
    s.push_back(p + "Attribute=0");
    s.push_back(p + "Start=" + std::to_string(parts[n - 2].start));
    s.push_back(p + "End=" + std::to_string(parts[n - 2].end));
    s.push_back(p + "Length=" + std::to_string(parts[n - 2].length));
  }
  return s;
}

// End is exclusive. kSkip wants 90 of 100 blocks and so has ten to spare for skipping. kReplaced
// uses all 1846 blocks from 100 to 1945, so its bad blocks must be replaced from the reserve, 1946
// to 2047.
const P kSkip = {0, 100, 90}, kReplaced = {100, 1946, 1846};

// Record r of the table page (linear byte 8r: unit 8r / 512 at 538 bytes each).
std::vector<u8> Record(const std::vector<u8>& page, u32 r) { return Bytes(page, 538 * (8 * r / 512) + 8 * r % 512, 8); }

}  // namespace

TEST(MpBbt12, RecordsFromTheReserveOnly) {
  // Bytes 2 and 3 of a record name the bad block and bytes 6 and 7 its replacement, low byte
  // first: DC 05 is 1500, FF 07 is 2047. Replacements are taken from the top down, skipping bad
  // ones: after 2047 and 2046, the bad 2045 is passed over and the first unused record (EE EE FE
  // FF) names 2044. There is one record for each good reserve block, 102 less the bad ones.
  const struct {
    const char* name;
    std::vector<u32> bad0;
    std::vector<std::vector<u8>> records;  // from record 0
    u32 first_ff;                           // first record left 0xFF
  } cases[] = {
      {"1500, 1700, 2045",
       {1500, 1700, 2045},
       {{0, 0, 0xDC, 0x05, 0, 0, 0xFF, 0x07}, {0, 0, 0xA4, 0x06, 0, 0, 0xFE, 0x07}, {0xEE, 0xEE, 0xFE, 0xFF, 0, 0, 0xFC, 0x07}},
       101},
      {"2000 in the reserve", {1500, 2000}, {{0, 0, 0xDC, 0x05, 0, 0, 0xFF, 0x07}}, 101},
      {"none", {}, {{0xEE, 0xEE, 0xFE, 0xFF, 0, 0, 0xFF, 0x07}}, 102},
  };
  for (const auto& c : cases) {
    Rig r;
    r.Settings(MpBbt(5, kSkip, kReplaced));
    r.host.SetImage(Pattern(3));
    Bad bad;
    bad[0] = c.bad0;
    ASSERT_TRUE(r.Up(0x12E, bad)) << c.name;
    EXPECT_EQ(r.Failed(), 0) << c.name;
    r.drv.Program(0, 3);
    const std::vector<u8> page = r.drv.Device().Page(0, 1, 0);
    // Blocks 1 and 2 carry identical copies of the table, and page 1 of block 1 stays erased
    // although the image has data for it.
    EXPECT_EQ(r.drv.Device().Page(0, 2, 0), page) << c.name;
    EXPECT_FALSE(r.drv.Device().IsProgrammed(0, 1, 1)) << c.name;
    for (size_t k = 0; k < c.records.size(); ++k) EXPECT_EQ(Record(page, static_cast<u32>(k)), c.records[k]) << c.name;
    // The last record in use names the lowest good reserve block.
    EXPECT_EQ(Record(page, c.first_ff - 1)[6] | Record(page, c.first_ff - 1)[7] << 8, 1946)
        << c.name;
    if (c.first_ff < 102) {
      EXPECT_EQ(Record(page, c.first_ff), std::vector<u8>(8, 0xFF)) << c.name;
    }
    EXPECT_EQ(Bytes(page, 512, 6), (std::vector<u8>{0xBB, 0xBB, 0xFF, 0xFF, 0xFF, 0xFF})) << c.name;
    std::vector<u8> code(20);
    // A unit is 512 table bytes, 6 spare bytes and 20 code bytes, 538 in all; the code covers the
    // first 518.
    for (u32 u = 0; u < 8; ++u) {
      BCH12::Encode(page.data() + 538 * u, 518, code.data());
      EXPECT_EQ(Bytes(page, 538 * u + 518, 20), code) << c.name << u;
    }
    // A replaced block maps onto its replacement.
    for (u32 b : c.bad0) {
      // Bad blocks inside the reserve have no replacement of their own, so they are left out of
      // this check.
      if (b < 1946) {
        EXPECT_GE(r.Map(b)[0], 1946u) << c.name;
      }
    }
  }
}

TEST(MpBbt12, PairsKeepTwoAdjacentGoodBlocks) {
  const struct {
    u32 bad;
    std::vector<std::pair<u32, u32>> map;
  } cases[] = {{9, {{8, 8}, {9, 10}, {10, 11}}}, {8, {{6, 6}, {7, 9}, {8, 10}, {9, 11}}}};
  // Logical blocks 7 and 8, then 9 and 10, must land on adjacent physical blocks. With 9 bad, the
  // pair 7, 8 stays put and 9, 10 move to 10, 11. With 8 bad, the good block 7 is given up as
  // well, and 7, 8 move to 9, 10.
  for (const auto& c : cases) {
    Rig r;
    r.Settings(MpBbt(5, kSkip, kReplaced));
    Bad bad;
    bad[0] = {c.bad};
    ASSERT_TRUE(r.Up(0x12E, bad));
    for (const auto& m : c.map) EXPECT_EQ(r.Map(m.first)[0], m.second) << c.bad << " logical " << m.first;
  }
}

TEST(MpBbt12, MarkerScanAndZeroFilledBadBlocks) {
  Rig r;
  r.Settings(MpBbt(5, kSkip, kReplaced));
  r.Settings({"bad block detection=2"});
  r.host.SetImage(Pattern(3));
  Bad bad;
  bad[0] = {5, 40};
  bad[3] = {60};
  BadBlockMgr* s = r.Up(0x12E, bad);
  ASSERT_TRUE(s);
  // Fresh devices: no marker in block 1, the engine's mark scan lists the blocks.
  EXPECT_EQ(r.Listed(0), (std::vector<u32>{5, 40}));
  r.drv.Program(0, 3);
  // Programming also fills the bad blocks, so that byte 512 reads 00 in their first two pages.
  for (u32 p : {0u, 1u}) EXPECT_EQ(r.drv.Device().Page(0, 40, p)[512], 0x00) << p;
  // The next power-up finds the marker and takes the zero-filled blocks.
  r.drv.PowerDown();
  r.drv.PowerUp();
  EXPECT_EQ(r.Listed(0), (std::vector<u32>{5, 40}));
  EXPECT_EQ(r.Listed(3), (std::vector<u32>{60}));
  EXPECT_EQ(r.Failed(), 0);
  // The page check itself: marker missing, marker present, byte 512 = 00.
  std::vector<u16> expect(kRaw), mask(kRaw), result(kRaw, 0);
  int page = -1;
  s->BB_InitialHandleBBMark();
  s->BB_MarkQueryPage(0, 1, page, expect.data(), mask.data());
  EXPECT_EQ(page, 0);
  EXPECT_EQ(expect[512], 0x00BB);
  // Set mask bits are left out of the comparison: at byte 512 only the low eight bits count, at
  // byte 0 none do.
  EXPECT_EQ(mask[512], 0xFF00);
  EXPECT_EQ(mask[0], 0xFFFF);
  s->BB_MarkAnalyzePageResult(0, 1, result.data());  // marker on every socket
  // Each result word has one bit per DUT, set where the byte differs. 0xE is DUTs 1 to 3, so only
  // DUT 0 reads 00, and block 7 gets 0x1 in the map.
  result[512] = 0xE;                                   // byte 512 differs from 00 except on DUT 0
  s->BB_MarkAnalyzePageResult(0, 7, result.data());
  std::vector<u8> map(2048, 0);
  ASSERT_TRUE(s->BB_GetBadBlockInfo(map.data()));
  EXPECT_EQ(map[7], 0x1);
  EXPECT_EQ(map[8], 0x0);
  result[513] = 0x4;  // marker missing on DUT 2
  s->BB_MarkAnalyzePageResult(0, 2, result.data());
  EXPECT_FALSE(s->BB_GetBadBlockInfo(map.data()));
}

TEST(MpBbt12, RefusalsAndProtectedBlocks) {
  // Too few partitions, and more than the device has blocks (which would
  // size the table and the walk of its settings).
  for (u32 total : {4u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(total);
    Rig r;
    r.Settings(MpBbt(total, kSkip, kReplaced));
    Bad bad;
    int notify = 0;
    ASSERT_TRUE(r.Up(0x12E, bad, &notify));
    ASSERT_EQ(r.host.ErrorsWith(553).size(), 2u);  // the geometry, then T
    EXPECT_EQ(r.host.ErrorsWith(553)[1].text, "Parameter out of range: MP BBT Totoal Partition: ");
    // The partition count applies to the whole job, so all four sockets fail, unlike the bad-block
    // cases below, which fail one.
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_EQ(notify, 1);
  }
  {
    Rig r;
    r.Settings(MpBbt(5, kSkip, kReplaced));
    Bad bad;
    // Block 1 holds a table copy at a fixed place and cannot be skipped, so DUT 2 alone fails.
    bad[2] = {1};
    ASSERT_TRUE(r.Up(0x12E, bad));
    EXPECT_EQ(r.Failed(), 0x4);
    EXPECT_EQ(FailsOf(r, 0x4), 1u);
  }
  {
    // Partition 3's walk past its End onto partition 4's first block.
    Rig r;
    // 97 of 100 blocks leaves three to spare. Four bad blocks leave 96 good ones, one too few
    // before block 100.
    r.Settings(MpBbt(5, {0, 100, 97}, kReplaced));
    Bad bad;
    bad[0] = {20, 21, 22, 23};
    ASSERT_TRUE(r.Up(0x12E, bad));
    EXPECT_EQ(r.Failed(), 0x1);
  }
}

// ---- boot and table pages with the 7-byte code ----------------------------------

namespace {

// Boot copies (C9 at byte 512 of page 0 unless `boot_mark` is false) and
// table copies (BB FF at 512) in an image of 4 blocks.
std::vector<u8> BootImage(bool boot_mark = true) {
  // Pattern bytes stay below 0x80, so C9 and BB appear at byte 512 only where they are put;
  // without boot_mark, no boot page has its mark.
  std::vector<u8> img = Pattern(4);
  for (u32 b = 0; b < 2; ++b)
    if (boot_mark) Put(img, b, 0, 512, {0xC9});
  for (u32 b = 2; b < 4; ++b) Put(img, b, 0, 512, {0xBB, 0xFF});
  return img;
}

}  // namespace

TEST(Skip7Byte, TablePageEntriesEndEntryAndCode) {
  Rig r;
  r.host.SetImage(BootImage());
  Bad bad;
  bad[0] = {5, 300};
  ASSERT_TRUE(r.Up(0x131, bad));
  r.drv.Program(0, 4);
  const std::vector<u8> t = r.drv.Device().Page(0, 2, 0), image = r.drv.ImagePage(2, 0);
  // Entries are block numbers, low byte first: 300 is 0x012C, stored as 2C 01. FF FF ends the
  // list, and the image bytes after it are kept.
  EXPECT_EQ(Bytes(t, 0, 6), (std::vector<u8>{0x05, 0x00, 0x2C, 0x01, 0xFF, 0xFF}));
  EXPECT_EQ(Bytes(t, 6, 506), Bytes(image, 6, 506));
  // Each table copy names the block of the other: 2 points to 3, and 3 points back to 2.
  EXPECT_EQ(Bytes(t, 514, 2), (std::vector<u8>{3, 0}));
  std::vector<u8> code(7);
  // The code covers 520 bytes, the mark and the link at 512 to 515 included, so it must be
  // computed after they are set.
  ecc_caculator(t.data(), 520, code.data());
  EXPECT_EQ(Bytes(t, 520, 7), code);
  EXPECT_EQ(Bytes(t, 528, kRaw - 528), Bytes(image, 528, kRaw - 528));
  EXPECT_EQ(Bytes(r.drv.Device().Page(0, 3, 0), 514, 2), (std::vector<u8>{2, 0}));
  EXPECT_EQ(r.drv.Device().Page(0, 2, 1), r.drv.ImagePage(2, 1));
}

TEST(Skip7Byte, BootPagesNameTheCopies) {
  Rig r;
  r.host.SetImage(BootImage());
  Bad bad;
  // With block 2 bad, the table copies of DUT 1 move to 3 and 4, and its boot pages must name
  // those, while the pages of DUT 0 name 2 and 3.
  bad[1] = {2};
  ASSERT_TRUE(r.Up(0x131, bad));
  r.drv.Program(0, 4);
  const std::vector<u8> b0 = r.drv.Device().Page(1, 0, 0), b10 = r.drv.Device().Page(1, 1, 10);
  EXPECT_EQ(Bytes(b0, 514, 5), (std::vector<u8>{64, 0, 0, 3, 4}));
  // Page 10 has no C9 mark. It keeps the image bytes at 514 to 516 and gets only the two copy
  // numbers.
  EXPECT_EQ(Bytes(b10, 514, 3), Bytes(r.drv.ImagePage(1, 10), 514, 3));
  EXPECT_EQ(Bytes(b10, 517, 2), (std::vector<u8>{3, 4}));
  std::vector<u8> code(7);
  ecc_caculator(b10.data(), 520, code.data());
  EXPECT_EQ(Bytes(b10, 520, 7), code);
  EXPECT_EQ(Bytes(r.drv.Device().Page(0, 0, 0), 517, 2), (std::vector<u8>{2, 3}));
}

TEST(Skip7Byte, ReadBack) {
  const struct {
    const char* name;
    bool boot_mark;
    u8 programmed;  // DUTs programmed before the second power-up
    bool found;     // the tables give the scan result
    bool mixed;     // programmed and new devices together
    u32 table_block1;  // read-back block of DUT 1 (its block 2 is bad)
  } cases[] = {
      {"all", true, 0xF, true, false, 3},
      {"without C9", false, 0xF, false, true, 2},
      {"none", true, 0x0, false, false, 2},
      {"some", true, 0x3, false, true, 3},
  };
  for (const auto& c : cases) {
    Rig r;
    r.Settings({"bad block detection=2"});
    r.host.SetImage(BootImage(c.boot_mark));
    Bad bad;
    bad[0] = {5, 300};
    bad[1] = {2};
    BadBlockMgr* s = r.Up(0x131, bad);
    ASSERT_TRUE(s) << c.name;
    // Sockets outside `programmed` are erased again to look new. Blocks 0 to 4 cover both boot
    // copies and both table copies, even on DUT 1, whose second table copy is in block 4.
    if (c.programmed) {
      r.drv.Program(0, 4);
      for (int d = 0; d < 4; ++d)
        if (!(c.programmed & (1u << d)))
          for (u32 b = 0; b < 5; ++b) r.drv.Device().Erase(d, b);
    }
    // With the marks gone only the tables can list the blocks.
    if (c.found)
      for (int d = 0; d < 4; ++d)
        for (u32 b : bad[d]) r.drv.Device().SetBad(d, b, false);
    r.drv.PowerDown();
    r.drv.PowerUp();
    int blk = -1, page = -1;
    s->BB_TableQueryPage(2, blk, page);
    EXPECT_EQ(static_cast<u32>(blk), c.table_block1) << c.name;
    // The lists must be the same in every row, whichever source gave them. Where `found` is false
    // the marks are still set, so the scan can list the blocks.
    EXPECT_EQ(r.Listed(0), (std::vector<u32>{5, 300})) << c.name;
    EXPECT_EQ(r.Listed(1), (std::vector<u32>{2})) << c.name;
    EXPECT_TRUE(r.Listed(2).empty()) << c.name;
    const auto errors = r.host.ErrorsWith(553);
    // One 553 message is expected in every row; mixing programmed and new devices adds a second.
    ASSERT_EQ(errors.size(), 1u + (c.mixed ? 1u : 0u)) << c.name;
    if (c.mixed) {
      EXPECT_EQ(errors.back().text, "Can not put new device and programmed device together!") << c.name;
    }
  }
}

TEST(Skip7Byte, EndEntryKeepsPhantomsOutOfTheReadBack) {
  Rig r;
  r.Settings({"bad block detection=2"});
  std::vector<u8> img = BootImage();
  // DUT 0 has one entry at byte 0, so the end entry falls on bytes 2 and 3, and this value at byte
  // 4 survives from the image.
  Put(img, 2, 0, 4, {0x07, 0x00});  // would read as bad block 7 after the real ones
  r.host.SetImage(img);
  Bad bad;
  bad[0] = {5};
  ASSERT_TRUE(r.Up(0x131, bad));
  r.drv.Program(0, 4);
  EXPECT_EQ(Bytes(r.drv.Device().Page(0, 2, 0), 0, 6), (std::vector<u8>{0x05, 0x00, 0xFF, 0xFF, 0x07, 0x00}));
  EXPECT_EQ(Bytes(r.drv.Device().Page(1, 2, 0), 0, 2), (std::vector<u8>{0xFF, 0xFF}));
  // With the mark gone, block 5 can only come from the table.
  r.drv.Device().SetBad(0, 5, false);
  r.drv.PowerDown();
  r.drv.PowerUp();
  EXPECT_EQ(r.Listed(0), (std::vector<u32>{5}));
  EXPECT_TRUE(r.Listed(1).empty());
}

// A full-device image: every block goes to a socket without bad blocks, up to
// the device's last; a socket whose bad block pushes image data past the
// device end fails there.
TEST(Skip7Byte, FullImageReachesTheDeviceTop) {
  Rig r;
  auto img = std::make_shared<simhost::SparseImage>();
  img->size = u64{2048} * kBlockBytes;
  img->extents[0] = BootImage();
  img->extents[u64{2000} * kBlockBytes] = Pattern(48);
  r.host.SetSparseImage(img);
  r.host.SelectAll(AlgorithmTypes::PROGRAM_SECTOR_OP, false);
  // After block 3 the loop jumps to 2000, so just the blocks that have image data are selected.
  for (u32 b = 0; b < 2048; b = b == 3 ? 2000 : b + 1) r.host.SectorSelectSet(AlgorithmTypes::PROGRAM_SECTOR_OP, b, true);
  Bad bad;
  bad[1] = {5};
  ASSERT_TRUE(r.Up(0x131, bad));
  EXPECT_EQ(r.Failed(), 0);
  // The count follows the image size, not the extents: the gap from block 4 to 1999 is counted.
  EXPECT_EQ(r.drv.Scheme()->NumBlocksProgGet(), 2048u);
  r.drv.Program();
  for (int d : {0, 1, 2})
    for (u32 b : {2007u, 2008u, 2046u, 2047u})
      for (u32 p : {0u, 63u}) {
        // Bad block 5 moves the data of DUT 1 up by one, so logical 2047 would need physical block
        // 2048, which does not exist.
        if (d == 1 && b == 2047) continue;
        EXPECT_EQ(r.drv.Device().Page(d, d == 1 ? b + 1 : b, p), r.drv.ImagePage(b, p)) << d << " " << b << " " << p;
      }
  // The fail appears only while programming; the same check right after power-up still gave 0.
  EXPECT_EQ(r.Failed(), 0x2);
  ASSERT_FALSE(r.host.ErrorsWith(40).empty());
  EXPECT_EQ(r.host.ErrorsWith(40).back().text, "Block 2047 of socket 3 has no physical block on the device");
  // Comparing with an empty list, not just testing for emptiness, prints the violations when there
  // are some.
  EXPECT_EQ(r.drv.Device().Violations(), std::vector<std::string>{});
}
