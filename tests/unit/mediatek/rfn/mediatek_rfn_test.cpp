// RFN layouts: code area, FMD4 regions and pattern pages, FMD5 remap tables
// and mapping-table pages, the generated pages, damaged images, and V306.
#include <gtest/gtest.h>

#include <algorithm>

#include "ByteOrder.h"
#include "MtkRfnImage.h"
#include "Rig.h"
#include "bbm/mediatek/MTKRfnModel.h"

using namespace schemekit;
using namespace schemerig;
using namespace AlgorithmTypes;

namespace {

Geometry Sized(u32 blocks) {
  Geometry g = Geometry::MT29C4G48();
  g.img_blocks = blocks;
  return g;
}

struct RfnRig : Rig {
  mtkrfn::Layout l;
  explicit RfnRig(mtkrfn::Layout layout, const std::vector<std::string>& more = {})
      : Rig(Sized(layout.blocks)), l(std::move(layout)) {
    std::vector<u8> img(static_cast<size_t>(l.blocks) * mtkrfn::kBlockBytes);
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>(i * 7 + i / 4320);
    l.image.Apply(img);
    host.SetImage(img);
    Settings(l.settings);
    Settings(more);
  }
  MTKRfnModel* S() { return static_cast<MTKRfnModel*>(drv.Scheme()); }
  bool programmed = false;
  // What landed on DUT dut for image block blk (the job programmed once).
  std::vector<u8> Page(u32 blk, u32 page, int dut) {
    if (!programmed) drv.Program();
    programmed = true;
    return drv.Device().Page(dut, Map(blk)[dut], page);
  }
  std::vector<u8> ImagePage(u32 blk, u32 page) { return drv.ImagePage(blk, page); }
};

u32 Le32(const std::vector<u8>& p, u32 at) { return bo::GetLE32(p.data() + at); }
u16 Le16(const std::vector<u8>& p, u32 at) { return bo::GetLE16(p.data() + at); }

// ---- FMD4, style 3 ---------------------------------------------------------------

TEST(RfnFmd4, CodeAreaSkipsAndFileSystemInItsRegion) {
  RfnRig r(mtkrfn::Style3Fmd4());
  Bad bad;
  bad[1] = {1, 100};  // code on 0 and 2, pattern block 101, data 102
  bad[2] = {101};
  r.Up(0xB2, bad);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.Map(1), (std::vector<u32>{0, 0, 0, 0}));
  EXPECT_EQ(r.Map(2), (std::vector<u32>{1, 2, 1, 1}));
  EXPECT_EQ(r.Map(4), (std::vector<u32>{100, 101, 100, 100}));  // pattern block
  EXPECT_EQ(r.Map(3), (std::vector<u32>{101, 102, 102, 101}));
  EXPECT_EQ(r.Map(5)[0], BadBlockMgr::kNoBlock);
  for (u32 b = 0; b < 6; ++b) EXPECT_EQ(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, b), b >= 1 && b <= 4) << b;
  // Pattern page: the raw page before the map table, 12 + bad blocks at 64 and 320.
  const std::vector<u8> p = r.Page(4, 0, 1);
  const std::vector<u8> tmpl = r.ImagePage(5, 0);
  EXPECT_EQ(Le32(p, 64), 13u);
  EXPECT_EQ(Le32(p, 320), 13u);
  EXPECT_TRUE(std::equal(p.begin(), p.begin() + 64, tmpl.begin()));
  EXPECT_EQ(Le32(p, 4096 + 12), 13u);  // tag 1 value on a 4096-byte page
  EXPECT_EQ(Le32(r.Page(4, 0, 0), 64), 12u);
}

TEST(RfnFmd4, FileSystemLimitAndStart) {
  struct Case {
    u32 bad_in_fs;
    bool fails;
  };
  for (const Case c : {Case{243, false}, Case{244, true}}) {
    RfnRig r(mtkrfn::Style3Fmd4(), {"FielSystem Start Physical Block=1000"});
    r.drv.Construct(0xB2);
    r.S()->m_blk_bad_max = 300;
    Bad bad;
    bad[0] = Blocks(1000, c.bad_in_fs);
    for (u32 b : bad[0]) r.drv.Device().SetBad(0, b);
    r.drv.Initialize();
    r.S()->m_blk_bad_max = 300;
    r.drv.PowerUp();
    EXPECT_EQ(r.Failed() == 0x1, c.fails) << c.bad_in_fs;
    if (c.fails) {
      EXPECT_TRUE(r.host.EventLogContains("Found too many bad blocks in FS area: 244, on DUT4, max allowed is 243 \n"));
    }
  }
  RfnRig r(mtkrfn::Style3Fmd4(), {"FielSystem Start Physical Block=1"});
  Bad bad;
  bad[3] = {1};  // partition 1 on physical 2, above the file system's start
  r.Up(0xB2, bad);
  // The others keep partition 2 on physical 1, where the pattern block goes too.
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.host.EventLogContains("FS Image start after 1, on DUT1, currently 2 \n"));
  EXPECT_TRUE(r.host.EventLogContains("Block 4 shares physical block 1 with block 2, on DUT4 \n"));
}

TEST(RfnFmd4, Style1FailsEverySocket) {
  RfnRig r(mtkrfn::Style3Fmd4(), {"Feature set=1", "MTK Partition 1 Attribute=4"});
  Bad bad;
  r.Up(0xB2, bad);
  EXPECT_EQ(r.Failed(), 0xF);
  EXPECT_TRUE(r.host.EventLogContains("Format 3 does not use FMD4x \n"));
}

// ---- FMD5, style 1 ----------------------------------------------------------------

TEST(RfnFmd5, BadDataBlockTakesTheNextReservedEntry) {
  RfnRig r(mtkrfn::Style1Fmd5());
  Bad bad;
  bad[0] = {200, 202, 327};
  r.Up(0xB2, bad);
  EXPECT_EQ(r.Failed(), 0);
  EXPECT_EQ(r.Map(7), (std::vector<u32>{203, 200, 200, 200}));
  EXPECT_EQ(r.Map(8), (std::vector<u32>{201, 201, 201, 201}));
  EXPECT_EQ(r.Map(6), (std::vector<u32>{326, 327, 327, 327}));  // highest good group-0 entry
  EXPECT_EQ(r.Map(1)[0], 0u);
  EXPECT_EQ(r.Map(2)[0], 1u);
  EXPECT_EQ(r.Map(4)[0], 3u);
  const u8* rec = r.S()->m_remap_record[0];
  EXPECT_EQ(rec[0], 0);
  EXPECT_EQ(bo::GetLE16(rec + 2), 0);
  EXPECT_EQ(rec[4], 0);
  // Entry 2 (the first reserve) is bad too: a record for it, then entry 3.
  EXPECT_EQ(bo::GetLE16(rec + 6), 3);
  EXPECT_EQ(bo::GetLE16(rec + 8), 2);
  EXPECT_EQ(bo::GetLE16(rec + 10 + 2), 0);
  EXPECT_EQ(bo::GetLE16(rec + 10 + 6), 4);
  EXPECT_EQ(bo::GetLE16(rec + 10 + 8), 3);
  EXPECT_EQ(r.S()->m_remap_record[0][20], 0xFF);
  // Mapping-table page: the reserve index at 2j, the next one at T - 16 + 2g.
  const std::vector<u8> t = r.Page(6, 0, 0);
  EXPECT_EQ(Le16(t, 0), 3);
  EXPECT_EQ(Le16(t, 64 - 16), 4);
  const std::vector<u8> img = r.ImagePage(6, 0);
  EXPECT_TRUE(std::equal(t.begin() + 2, t.begin() + 48, img.begin() + 2));
  // No bad blocks: the page keeps the image's table.
  const std::vector<u8> t1 = r.Page(6, 0, 1);
  EXPECT_TRUE(std::equal(t1.begin(), t1.begin() + 4096, img.begin()));
  EXPECT_EQ(r.Page(6, 1, 0), r.ImagePage(6, 1));
}

TEST(RfnFmd5, NoBlockLeftForTheMappingTable) {
  mtkrfn::Layout l = mtkrfn::Style1Fmd5();
  mtkrfn::Region g;
  g.entries = mtkrfn::Entries(200, 5);
  l.image.Disk(5, {g});
  RfnRig r(std::move(l));
  Bad bad;
  bad[2] = {204, 203};
  r.Up(0xB2, bad);
  EXPECT_EQ(r.Failed(), 0x4);
  EXPECT_TRUE(r.host.EventLogContains("Found too many bad blocks on DUT2, Can not allocate FS remap block \n"));
}

TEST(RfnFmd5, ExHeaderSplitOverTwoPagesOfBothBlocks) {
  RfnRig r(mtkrfn::Style1Fmd5());
  Bad bad;
  bad[0] = {2};
  r.Up(0xB2, bad);
  ASSERT_EQ(r.Failed(), 0);
  // Record from block 2 (seed 0x10): slots 32 + 8k hold partition 1's blocks
  // as map-table indices, 108 the last one.
  for (u32 blk : {2u, 3u}) {
    const std::vector<u8> p0 = r.Page(blk, 0, 0), p1 = r.Page(blk, 1, 0);
    EXPECT_EQ(p0[4032], 0x10) << blk;
    EXPECT_EQ(Le32(p0, 4032 + 32), 1u) << blk;  // block 2 -> entry 1
    EXPECT_EQ(Le32(p0, 4032 + 40), 3u) << blk;  // block 3 -> entry 3 (physical 2 is bad)
    EXPECT_EQ(p0[4032 + 36], 0x10 + 36);
    EXPECT_EQ(Le32(p1, 108 - 64), 3u) << blk;
    EXPECT_EQ(p1[127 - 64], static_cast<u8>(0x10 + 127));
  }
  // The boot page: word 24 of each record XOR-ed with the record's words.
  const std::vector<u8> boot = r.Page(1, 0, 0), img = r.ImagePage(1, 0);
  EXPECT_NE(Le32(boot, 24), Le32(img, 24));
  EXPECT_EQ(Le16(boot, 50), 0);  // blocks from partition 1 on: 0
}

TEST(RfnFmd5, ListAndSpacePages) {
  RfnRig r(mtkrfn::Style1Fmd5(), {"MTK Partition 2 Attribute=9"});
  Bad bad;
  r.Up(0xB2, bad);
  const std::vector<u8> h = r.Page(4, 0, 0);
  EXPECT_EQ(std::string(h.begin(), h.begin() + 31), "MTK_FOTA_SUPER_BLOCK_HEADER_V01");
  const std::vector<u8> list = r.Page(4, 2, 0);
  EXPECT_EQ(Le32(list, 8), 3u);  // record 0 takes partition 2's entry (bit 3)
  EXPECT_EQ(std::string(list.begin() + 12, list.begin() + 16), "ENFB");
  EXPECT_EQ(Le32(list, 160), 1u);  // 4 partitions... 3 code partitions - 2
  const std::vector<u8> space = r.Page(4, 1, 0);
  EXPECT_EQ(Le32(space, 4), 0u);
  for (u32 k = 128; k < 144; ++k) EXPECT_EQ(space[k], 0xFF);
  for (u32 k = 192; k < 268; ++k) EXPECT_EQ(space[k], 0);
  u32 sum = 0;
  for (u32 w = 0; w < 268; w += 4) sum += Le32(space, w);
  EXPECT_EQ(Le32(space, 268), sum);
}

// ---- refusals and damaged images -----------------------------------------------------

TEST(RfnRefusals, SettingsAndDamagedImages) {
  struct Case {
    const char* name;
    std::vector<std::string> more;
    int region_fault;  // 0 none, else a damaged region
    const char* text;
  };
  const Case cases[] = {
      {"no partitions", {"Max Partitions=0"}, 0, "Image Error: Number of Partitions set to 0."},
      {"17 partitions", {"Max Partitions=17"}, 0, "Parameter out of range: Max Partitions "},
      {"start past device", {"MTK Partition 2 Start=2049"}, 0, "Partition Address exceeds device size."},
      {"end past device", {"MTK Partition 3 Start=2046"}, 0, "Parameter out of range: MTK Partition 3 Size "},
      {"style 0", {"Feature set=4"}, 0, "Parameter out of range: Feature set "},
      {"wrapping region", {}, 1, "Parameter out of range: FielSystem Start Block "},
      {"no groups", {}, 2, "Parameter out of range: FielSystem Start Block "},
      {"group too high", {}, 3, "Parameter out of range: FielSystem Start Block "},
      {"region past its disk", {}, 4, "Parameter out of range: FielSystem Start Block "},
      {"entry past device", {}, 5, "Parameter out of range: FielSystem Start Block "},
      {"map table past device", {"Map Table Offset=4294967290"}, 0, "Parameter out of range: Map Table Offset "},
  };
  for (const Case& c : cases) {
    mtkrfn::Layout l = mtkrfn::Style1Fmd5();
    mtkrfn::Region g;
    g.entries = mtkrfn::Entries(200, 128);
    if (c.region_fault == 1) g.w0 = 0xFFFFFFFFu - 2;
    if (c.region_fault == 2) g.groups = 0;
    if (c.region_fault == 3) g.entries[7] |= 1;
    if (c.region_fault == 4) g.w3_override = 10;
    if (c.region_fault == 5) g.entries[9] = 5000u << 8;
    if (c.region_fault) l.image.Disk(5, {g});
    RfnRig r(std::move(l), c.more);
    Bad bad;
    int notify = 0;
    r.Up(0xB2, bad, &notify);
    EXPECT_EQ(r.Failed(), 0xF) << c.name;
    EXPECT_EQ(notify, 1) << c.name;
    bool found = false;
    for (const auto& e : r.host.ErrorsWith(553)) found = found || e.text == c.text;
    EXPECT_TRUE(found) << c.name;
  }
}

TEST(RfnRefusals, ShortImageReads) {
  // Reads of two bytes are completed; reads that deliver nothing refuse.
  for (const long limit : {2L, 0L}) {
    RfnRig r(mtkrfn::Style1Fmd5());
    r.host.LimitImageReads(limit);
    Bad bad;
    r.Up(0xB2, bad);
    EXPECT_EQ(r.Failed(), limit ? 0 : 0xF) << limit;
    if (limit) {
      EXPECT_EQ(r.Map(8)[0], 201u);
    }
  }
}

TEST(RfnRefusals, AllocationFailureRefuses) {
  RfnRig r(mtkrfn::Style1Fmd5());
  r.host.FailAllocationAfter(2);
  Bad bad;
  r.Up(0xB2, bad);
  EXPECT_EQ(r.Failed(), 0xF);
  bool found = false;
  for (const auto& e : r.host.ErrorsWith(553)) found = found || e.text == "Not Enough Available Memory.";
  EXPECT_TRUE(found);
}

// ---- V306 ---------------------------------------------------------------------------

// A U-Image without a B-Image last, or a B-Image before the last code
// partition: the list and space pages cannot describe them, so every socket
// fails at power-up with the text.
TEST(RfnV306, ImageChecksAndUImageRecords) {
  for (const auto& c : {std::pair<const char*, const char*>{"MTK Partition 1 Attribute=16",
                                                            "U-Image is not the last code image"},
                        std::pair<const char*, const char*>{"MTK Partition 1 Attribute=128",
                                                            "B-Image is not the last code image"}}) {
    SCOPED_TRACE(c.second);
    RfnRig r(mtkrfn::Style1Fmd5(), {c.first});
    Bad bad;
    r.Up(0xB9, bad);
    bool found = false;
    for (const auto& e : r.host.ErrorsWith(553)) found = found || e.text == c.second;
    EXPECT_TRUE(found);
    EXPECT_EQ(r.Failed(), 0xF);
    EXPECT_TRUE(r.host.EventLogContains(c.second));
  }
  // Partitions 0..6 code, U-Image at 5, B-Image last (6); file system 7.
  mtkrfn::Layout l;
  l.settings = mtkrfn::PartSettings({{1, 1}, {2, 2}, {4, 1}, {5, 1}, {6, 1}, {7, 1, 0x10}, {8, 1, 0x80}, {9, 4, 4}});
  for (const char* s : {"Feature set=1", "FMD Version=0x500", "Map Table Offset=16", "Ex-Header Block=196610",
                        "Ex-Header Addr=4032"})
    l.settings.push_back(s);
  std::vector<u32> map;
  for (u32 b = 0; b < 100; ++b) map.push_back(b);
  l.image.Fmd5Table(16, map);
  mtkrfn::Region g;
  g.entries = mtkrfn::Entries(200, 128);
  l.image.Disk(9, {g});
  l.blocks = 13;
  RfnRig r(std::move(l));
  Bad bad;
  r.Up(0xB9, bad);
  ASSERT_EQ(r.Failed(), 0);
  const std::vector<u8> list = r.Page(4, 2, 0), img = r.ImagePage(4, 2);
  // Record of partition 5 (the U-Image, at 16 * 3) kept as in the image.
  EXPECT_TRUE(std::equal(list.begin() + 48, list.begin() + 64, img.begin() + 48));
  EXPECT_EQ(Le32(list, 160), 3u);  // n' = 6: 6 - 2 - 1
  const std::vector<u8> space = r.Page(4, 1, 0);
  EXPECT_EQ(Le32(space, 4), 2u);
  for (u32 k = 8 + 24; k < 8 + 36; ++k) EXPECT_EQ(space[k], 0) << k;  // partition 5's entry
  // Map-table entries: five left before partition 3, which follows partition 2.
  EXPECT_EQ(Le32(space, 128), 11u);
  EXPECT_EQ(Le32(space, 132), 11u);
  EXPECT_EQ(Le32(space, 136), 12u);
  EXPECT_EQ(Le32(space, 140), 12u);
}

TEST(RfnV306, SplitExHeaderFromEachBlockAndRemapReset) {
  RfnRig r(mtkrfn::Style1Fmd5());
  Bad bad;
  bad[0] = {200};
  r.Up(0xB9, bad);
  ASSERT_EQ(r.Failed(), 0);
  const std::vector<u8> before = r.ImagePage(3, 0);
  const std::vector<u8> p0 = r.Page(3, 0, 0), p1 = r.Page(3, 1, 0);
  EXPECT_EQ(p0[4032], 0x90);  // block 3's own record
  EXPECT_EQ(Le32(p0, 4032 + 32), 1u);
  EXPECT_EQ(Le32(p1, 108 - 64), 2u);
  EXPECT_EQ(r.ImagePage(3, 0), before);  // the host's image untouched
  EXPECT_EQ(r.S()->m_remap_record[0][0], 0);
  r.S()->NewDevicesNotify();
  EXPECT_EQ(r.S()->m_remap_record[0][0], 0xFF);
}

// An image reaching past the file system: those blocks have no block on any
// socket and stay out of the program, so a socket with bad blocks passes and
// nothing lands outside the layout's blocks.
TEST(RfnV306, BlocksPastTheFileSystemStayOutOfTheProgram) {
  mtkrfn::Layout l = mtkrfn::Style1Fmd5();
  l.blocks = 12;
  RfnRig r(std::move(l));
  Bad bad;
  bad[1] = {201, 3};
  r.Up(0xB9, bad);
  ASSERT_EQ(r.Failed(), 0);
  std::vector<u32> past;
  for (u32 b = 9; b < 2048; ++b)
    if (r.host.SectorSelectGet(PROGRAM_SECTOR_OP, b)) past.push_back(b);
  EXPECT_EQ(past, std::vector<u32>{});
  EXPECT_TRUE(r.host.SectorSelectGet(PROGRAM_SECTOR_OP, 8));
  r.Page(8, 5, 1);  // programs
  EXPECT_TRUE(r.host.ErrorsWith(40).empty());
  EXPECT_EQ(r.Failed(), 0);
  std::vector<u32> mapped;
  for (u32 b = 1; b < 9; ++b)
    if (r.host.SectorSelectGet(PROGRAM_SECTOR_OP, b)) mapped.push_back(r.Map(b)[1]);
  std::sort(mapped.begin(), mapped.end());
  EXPECT_EQ(r.drv.Device().ProgrammedBlocks(1), mapped);
  EXPECT_EQ(r.Page(8, 5, 1), r.ImagePage(8, 5));
  EXPECT_TRUE(r.drv.Device().Violations().empty());
}

TEST(RfnV306, WholeJobLeavesTheImageAlone) {
  RfnRig r(mtkrfn::Style1Fmd5());
  std::vector<u8> img(static_cast<size_t>(r.l.blocks) * mtkrfn::kBlockBytes);
  for (u32 b = 0; b < r.l.blocks; ++b)
    for (u32 p = 0; p < 64; ++p) {
      const std::vector<u8> pg = r.ImagePage(b, p);
      std::copy(pg.begin(), pg.end(), img.begin() + static_cast<long>((b * 64 + p) * 4320));
    }
  Bad bad;
  bad[1] = {201, 3};
  r.Up(0xB9, bad);
  r.drv.Program();
  EXPECT_EQ(r.drv.Verify(), 0u);
  for (u32 b = 0; b < r.l.blocks; ++b)
    for (u32 p = 0; p < 64; ++p) {
      const std::vector<u8> pg = r.ImagePage(b, p);
      ASSERT_TRUE(std::equal(pg.begin(), pg.end(), img.begin() + static_cast<long>((b * 64 + p) * 4320))) << b;
    }
}

}  // namespace
