#include "Fixtures.h"

#include <algorithm>
#include <random>

#include "../../support/ImxBootImage.h"
#include "../../support/Kq2012Settings.h"
#include "../../support/MtkImImage.h"
#include "../../support/MtkRfnImage.h"

namespace conformance {

namespace {

// The partition settings under `prefix` ("QMP", "MMP"), `count` partitions:
// partition 1 holds the image (Start 0, End 99, Length image blocks), the
// others are unused.
std::vector<std::string> OnePartition(const std::string& prefix, u32 length, int count = 16) {
  std::vector<std::string> s;
  for (int n = 1; n <= count; ++n) {
    const std::string p = prefix + " Partition " + std::to_string(n) + " ";
    s.push_back(p + "Start=" + (n == 1 ? "0" : "0xFFFFFFFF"));
    s.push_back(p + "End=" + (n == 1 ? "99" : "0xFFFFFFFF"));
    s.push_back(p + "Length=" + (n == 1 ? std::to_string(length) : "0"));
  }
  return s;
}

// The mixed-style partitions: (0, 99, 6, style 1), (100, 149, 4, style 0) and
// (150, 199, 4, Attribute 0x02: style 2), the others unused.
std::vector<std::string> MixedPartitions() {
  std::vector<std::string> s = OnePartition("QMP", 6);
  const auto set = [&s](const std::string& name, const std::string& value) {
    for (std::string& e : s)
      if (e.rfind(name + "=", 0) == 0) e = name + "=" + value;
  };
  set("QMP Partition 2 Start", "100");
  set("QMP Partition 2 End", "149");
  set("QMP Partition 2 Length", "4");
  set("QMP Partition 3 Start", "150");
  set("QMP Partition 3 End", "199");
  set("QMP Partition 3 Length", "4");
  s.push_back("QMP Partition 1 Style=1");
  s.push_back("QMP Partition 2 Style=0");
  s.push_back("QMP Partition 3 Attribute=0xFFFF0002");
  return s;
}

// The controller-layout template's partitions: 0..99 (6 blocks of data),
// 100..199 (4) and the table partition 1948..2047 (its top 4 blocks announced).
std::vector<std::string> TemplatePartitions() {
  std::vector<std::string> s = {"BBT Enabled=0"};
  const u32 parts[3][3] = {{0, 99, 6}, {100, 199, 4}, {1948, 2047, 4}};
  for (int n = 1; n <= 16; ++n) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    const bool used = n <= 3;
    s.push_back(p + "Start=" + (used ? std::to_string(parts[n - 1][0]) : "0xFFFFFFFF"));
    s.push_back(p + "End=" + (used ? std::to_string(parts[n - 1][1]) : "0xFFFFFFFF"));
    s.push_back(p + "Length=" + (used ? std::to_string(parts[n - 1][2]) : "0"));
  }
  return s;
}
std::vector<BlockRange> TemplateData() { return {{0, 6}, {100, 4}, {2044, 4}}; }

// The template's settings with other partitions (start, end, length).
std::vector<std::string> TemplateParts(const std::vector<std::vector<u32>>& parts) {
  std::vector<std::string> s = {"BBT Enabled=0"};
  for (u32 n = 1; n <= 16; ++n) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    const bool used = n <= parts.size();
    s.push_back(p + "Start=" + (used ? std::to_string(parts[n - 1][0]) : "0xFFFFFFFF"));
    s.push_back(p + "End=" + (used ? std::to_string(parts[n - 1][1]) : "0xFFFFFFFF"));
    s.push_back(p + "Length=" + (used ? std::to_string(parts[n - 1][2]) : "0"));
  }
  return s;
}

// Two partitions, 0..99 (6 blocks of data) and 100..199 (4).
std::vector<std::string> TwoPartitions() {
  std::vector<std::string> s = OnePartition("QMP", 6);
  s[3] = "QMP Partition 2 Start=100";
  s[4] = "QMP Partition 2 End=199";
  s[5] = "QMP Partition 2 Length=4";
  return s;
}

// OnePartition("QMP", 6) with every partition's Attribute setting.
std::vector<std::string> DwsmPartitions() {
  std::vector<std::string> s = OnePartition("QMP", 6);
  for (int n = 1; n <= 16; ++n) s.push_back("QMP Partition " + std::to_string(n) + " Attribute=0");
  return s;
}

// Eight update areas: the first covers pages 2 and 3 of block 0, the rest unused.
std::vector<std::string> VrlAreas() {
  std::vector<std::string> s;
  for (int n = 1; n <= 8; ++n) {
    const std::string p = "VRL Partition " + std::to_string(n) + " ";
    s.push_back(p + "Start=" + (n == 1 ? "8192" : "0xFFFFFFFF"));
    s.push_back(p + "Size=" + (n == 1 ? "4096" : "0"));
  }
  return s;
}

// "SMP Partition ..." settings: one (start, end, length) triple per partition,
// in the settings' own unit.
std::vector<std::string> SmpPartitions(const std::vector<std::vector<u32>>& parts) {
  std::vector<std::string> s{"SMP Partition Number=" + std::to_string(parts.size())};
  for (size_t n = 0; n < parts.size(); ++n) {
    const std::string p = "SMP Partition " + std::to_string(n + 1) + " ";
    s.push_back(p + "Start=" + std::to_string(parts[n][0]));
    s.push_back(p + "End=" + std::to_string(parts[n][1]));
    s.push_back(p + "Length=" + std::to_string(parts[n][2]));
  }
  return s;
}

// Mixed KQ2012 partitions: boot loaders in blocks 1-3, RAW at 4-6, one RSC
// partition of one block in the window 7-31 with its companion record.
std::vector<std::string> Kq2012Partitions() {
  return kq2012::Settings({{0x20000000, 1, 0, 40960},
                           {0x21000000, 2, 0, 40960},
                           {0x22000000, 3, 0, 40960},
                           {0x30000000, 4, 0, 0},
                           {0x40000001, 7, 0, 4096 * 64},
                           {0x70000000, 7, 0, 4096}},
                          1);
}

// The platform's boot loader, the same in each of the three boot-loader blocks
// (the boot ROM starts from whichever is good): random pages, the factory-mark
// byte erased, laid alike over blocks 1-3.
Row Kq2012BootLoader(Row r) {
  std::mt19937 rng(0x11F);
  for (u32 p = 0; p < 64; ++p) {
    std::vector<u8> page(4096 + 224);
    for (u8& b : page) b = static_cast<u8>(rng());
    page[4096] = 0xFF;
    for (u32 b = 1; b <= 3; ++b) r.Lay(b, p, 0, page);
  }
  return r;
}

// Replacement-model areas: RBA 1984-2047, UBA 0, unlocked area from 13.
std::vector<std::string> GbbmAreas() {
  return {"RBA area: Start block=1984", "RBA area: Number of blocks=64", "UBA area: Start block=0",
          "Unlocked area: Start block=13", "OS: Start block=0", "OS: Number of blocks=13"};
}

// The partition entries of the GBBM v2.2 members: three used (blocks), and for
// the ZEB file scheme all 31 with the unit setting.
std::vector<std::string> Gbbm22Partitions(u32 count) {
  std::vector<std::string> s;
  const u32 starts[3] = {0, 40, 300};
  for (u32 n = 1; n <= count; ++n) {
    const std::string p = "Partition " + std::to_string(n) + " ";
    s.push_back(p + "ID=" + std::to_string(n));
    s.push_back(p + "Attribute=" + std::to_string(n == 1 ? 0x1001 : 0x1000));
    s.push_back(p + "Start=" + std::to_string(n <= 3 ? starts[n - 1] : 0));
    s.push_back(p + "Length=" + std::to_string(n <= 3 ? 40 : 0));
  }
  return s;
}

// Version 2.1 partitions, numbered from 0: (start, end, length) each, after a
// header of `offset` bytes.
std::vector<std::string> V21Partitions(const std::vector<std::vector<u32>>& parts, u32 offset = 0) {
  std::vector<std::string> s{"QMP Max Partitions=" + std::to_string(parts.size()),
                             "QMP Data Offset=" + std::to_string(offset)};
  for (size_t n = 0; n < parts.size(); ++n) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    s.push_back(p + "Start=" + std::to_string(parts[n][0]));
    s.push_back(p + "End=" + std::to_string(parts[n][1]));
    s.push_back(p + "Length=" + std::to_string(parts[n][2]));
  }
  return s;
}

// Code partition of image blocks 0-2, file-system region from image block 4
// placed from device block 60 (padding 57).
const std::vector<std::string> kEfsLayout{"EFS: Boot/Code Partition Size=3", "EFS: Image Start block=4",
                                          "EFS: Device Start block=60"};

// "ALG_MBBS: ..." partitions: (start, length, size) each, numbered from 0.
std::vector<std::string> MbbsPartitions(const std::vector<std::vector<u32>>& parts) {
  std::vector<std::string> s;
  for (size_t n = 0; n < parts.size(); ++n) {
    const std::string p = "ALG_MBBS: Partition " + std::to_string(n) + " ";
    s.push_back(p + "Start=" + std::to_string(parts[n][0]));
    s.push_back(p + "Length=" + std::to_string(parts[n][1]));
    s.push_back(p + "Size=" + std::to_string(parts[n][2]));
  }
  return s;
}

// "PYR Partition" settings: {Start, End, Size, ID} per partition from 1, the
// rest unused.
std::vector<std::string> PyrPartitions(const std::vector<std::vector<u32>>& parts) {
  std::vector<std::string> s;
  for (size_t n = 0; n < 16; ++n) {
    const std::string p = "PYR Partition " + std::to_string(n + 1) + " ";
    const bool used = n < parts.size();
    s.push_back(p + "Start=" + (used ? std::to_string(parts[n][0]) : "0xFFFFFFFF"));
    s.push_back(p + "End=" + (used ? std::to_string(parts[n][1]) : "0xFFFFFFFF"));
    s.push_back(p + "Size=" + (used ? std::to_string(parts[n][2]) : "0"));
    s.push_back(p + "ID=" + (used ? std::to_string(parts[n][3]) : "0"));
  }
  return s;
}

// Partition 1 holds the image (0 .. 99), partition 2 the two table blocks at
// the top (2040 .. 2047, all image data); every Attribute forward, version 1.
std::vector<std::string> KlaPartitions() {
  std::vector<std::string> s;
  for (int n = 1; n <= 16; ++n) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    s.push_back(p + "Start=" + (n == 1 ? "0" : n == 2 ? "2040" : "0xFFFFFFFF"));
    s.push_back(p + "End=" + (n == 1 ? "99" : n == 2 ? "2047" : "0xFFFFFFFF"));
    s.push_back(p + "Length=" + (n == 1 ? "6" : n == 2 ? "8" : "0"));
    s.push_back(p + "Attribute=0xFFFFFFFF");
  }
  s.push_back("Version Number=1");
  return s;
}

// One PocketMory bank: system block 0, table of contents 1-2, packed pairs
// 3-6, partition 4 at 7-9, context blocks 10-13, reserved area 14-61, the rest
// partition 7 with two data blocks.
std::vector<std::string> PocketMoryBank() {
  const u32 parts[7][3] = {{0, 0, 1}, {1, 2, 1}, {3, 6, 2}, {7, 9, 3}, {10, 13, 1}, {14, 61, 0}, {62, 2047, 2}};
  std::vector<std::string> v;
  for (int n = 0; n < 7; ++n) {
    const std::string p = "PocketMory " + std::to_string(n + 1) + " ";
    v.push_back(p + "Start=" + std::to_string(parts[n][0]));
    v.push_back(p + "End=" + std::to_string(parts[n][1]));
    v.push_back(p + "Length=" + std::to_string(parts[n][2]));
    v.push_back(p + "Option=0");
  }
  return v;
}

// The ZV partition settings: OnePartition("QMP", 6) with every partition's
// Attribute setting, and "Hardware ECC" where the scheme reads it.
std::vector<std::string> ZvPartitions(bool hardware_ecc) {
  std::vector<std::string> s = OnePartition("QMP", 6);
  for (int n = 1; n <= 16; ++n) s.push_back("QMP Partition " + std::to_string(n) + " Attribute=0xFFFFFFFF");
  if (hardware_ecc) s.push_back("Hardware ECC=0");
  return s;
}

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Partitions from the image's own table (count at byte 4, records from 512,
// UBI flags from 752): a UBI partition on physical blocks 1..8 with image
// blocks 1..3 and a plain one on 20..23 with 4..5; image blocks 6..10 stand for
// the UBI partition's spare blocks. Spare blocks a socket has no room for stay
// unprogrammed there, and the schemes write header pages of their own.
SchemeFixture UbiTable(u32 id) {
  std::vector<u8> recs(240, 0);
  const u32 table[2][4] = {{0, 3, 1, 8}, {3, 2, 20, 4}};
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 4; ++k) recs[16 * p + 4 * k] = static_cast<u8>(table[p][k]);
  std::vector<u8> flags(15, 0);
  flags[0] = 1;
  Row row = Row(id)
                .ImageBlocks(11)
                .SamePagesOnAllSockets(false)
                .ReadsBackImage(false)
                .Lay(0, 0, 4, {2, 0, 0, 0})
                .Lay(0, 0, 512, recs)
                .Lay(0, 0, 752, flags);
  // Erased first pages: a UBI data block and the spare blocks get header pages.
  const std::vector<u8> erased(4096 + 224, 0xFF);
  for (u32 b : {2u, 6u, 7u, 8u, 9u, 10u}) row.Lay(b, 0, 0, erased);
  row.Replaces({0, 1}, "the image header: read by the scheme, deselected")
      .Replaces({6, 5}, {1, 63}, "the spare blocks' stand-ins: only their header page is programmed")
      .LeavesOut({11, 2037}, "past the partitions and the spare blocks' stand-ins: deselected by the scheme");
  // Those built on the J6XX scheme format a data block with a blank first page as erased.
  if (id != 0x11A) row.Replaces({2, 1}, {1, 63}, "a UBI data block with a blank first page: its header page only");
  return row;
}


// Refused by the schemes built for 64-word spare areas, which carry on.
const ExpectedError kLargePageOnly{553, "Only Large page devices supportted by this BBM now"};
// The composites, made for 2048-byte main areas, carry on after it.
const ExpectedError kOnly2048{553, "Only 2048 page devices supportted by this BBM now"};
// The engine's answer to a scheme that fails every socket after the scan.
// The skip walk of a region scheme run past the device end by a bad block in
// its last region (the device's last logical blocks carry no image).
const char kKestrelaxTopWhy[] =
    "the last area's top blocks: a socket's bad blocks there push them onto the device's last block";
const char kKestrelaxMgmtWhy[] = "page 0 is the socket's management page";
const char kKestrelaxTablesWhy[] = "a language region's address tables and their codes, relocated per socket";
const ExpectedError kRefusedAfterScan{553, "unexpected number or position of bad blocks see eventlog"};

// The ZV schemes' geometry error: built for main areas of 2048 words.
const ExpectedError kZvGeometry{553, "Not supported NAND GEOMETRY "};

// The version-2 ZV schemes: their tables in the top good blocks, read back.
Row ZvReadBack(u32 id) {
  return Row(id)
      .Settings(ZvPartitions(false))
      .ImageBlocks(2048)
      .DataBlocks({{0, 6}, {2046, 2}})
      .SamePagesOnAllSockets(false)
      .ReadsBackImage(false)
      .Detection(2)
      .ExpectErrors({kZvGeometry});
}

// Scheme 0xE8 takes its layout from the IM file laid into the image.
Row WithImFile(Row r) {
  const mtkim::ImFile f = mtkim::ImFile::Small();
  r.ImageBlocks(mtkim::ImFile::kSmallBlocks);
  for (const mtkim::Laid& l : f.Lays()) r.Lay(l.block, l.page, l.offset, l.bytes);
  return r;
}

// Schemes 0xB2 and 0xB9 take their map tables, regions and ex-header records
// from the image: a layout's bytes laid into the row's image.
Row WithRfnLayout(Row r, const mtkrfn::Layout& l) {
  r.Settings(l.settings).ImageBlocks(l.blocks);
  for (const mtkrfn::Laid& x : l.image.Lays()) r.Lay(x.block, x.page, x.offset, x.bytes);
  return r;
}

// An i.MX boot structure: the signature, entry 0 naming logical block 1 and
// entry 1 block 0 (the table-page pattern), the others unused; entries 9 to
// 15 sit `shift` bytes further on.
std::vector<u8> BootStructure(u32 shift) {
  std::vector<u8> s(1024, 0);
  const u8 sig[4] = {0xB1, 0xB1, 0x0D, 0x40};
  std::copy(sig, sig + 4, s.begin());
  for (u32 j = 0; j < 16; ++j) {
    const u32 tag_at = 100 + 48 * j + (j >= 9 ? shift : 0);
    s[tag_at] = j < 2 ? 1 : 255;
    s[tag_at + 4] = j == 0 ? 1 : 0;
  }
  return s;
}

// i.MX boot: FCB blocks 0..3, DBBT blocks 4..7 (each socket's header and list
// pages at pages 0 and 4), firmware from block 8; a valid FCB in page 0 of
// each FCB block and the DBBT header the image brings in block 4 page 0. The DBBT reader runs
// on the fresh devices and finds nothing; a boot-area bad block withholds its
// pages on that socket, which then fails at power-up unless another copy of
// that structure holds the same bytes (the random copies here differ).
Row ImxBoot(u32 id, bool attributes) {
  std::vector<std::string> s = {"iMX DBBT Create?=1"};
  for (const auto& p : imximage::Partitions(imximage::BootArea(), attributes)) s.push_back(p);
  Row r = Row(id).Settings(s).ImageBlocks(12).Detection(2).SamePagesOnAllSockets(false).ReadsBackImage(false);
  for (u32 b = 0; b < 4; ++b) r.Lay(b, 0, imximage::kFcbAt, imximage::Fcb(static_cast<u8>(b)));
  return r.Lay(4, 0, imximage::kDbbtSigAt, imximage::DbbtSignature())
      .Replaces({4, 4}, {0, 1}, "the DBBT header page of each socket")
      .Replaces({4, 4}, {4, 1}, "the DBBT list page of each socket");
}

// The pages the MediaTek layouts of MtkPartitions rebuild per socket, and the
// blocks they deselect: from the region table block (5) to the device end.
Row MtkRewrites(Row r) {
  return r.Replaces({0, 1}, {0, 1}, "the block-number record page")
      .Replaces({2, 1}, {0, 1}, "partition 2's block-address page")
      .Replaces({2, 1}, {63, 1}, "the partition-table page")
      .Replaces({4, 1}, {0, 1}, "the region's pattern page")
      .Replaces({5, 1}, "the region table: read by the scheme, never programmed")
      .LeavesOut({6, 2042}, "past the region table: deselected by the scheme");
}

// MediaTek layout: code partitions 1 (blocks 0-1) and 2 (block 2, with its
// partition-table page), the file system as partition 3 from block 3 with one
// region and one file-system block; block 4 is the region's pattern block and
// block 5 the region table. `flag` names the per-partition tag setting (the
// file-system blocks too when `extra` is empty); `extra` holds them otherwise.
std::vector<std::string> MtkPartitions(const std::string& flag, const std::string& extra) {
  std::vector<std::string> s;
  const u32 start[3] = {0, 2, 3}, size[3] = {2, 1, 256}, code[3] = {1, 1, 0};
  for (u32 n = 1; n <= 16; ++n) {
    const std::string p = "MTK Partition " + std::to_string(n) + " ";
    const bool used = n <= 3;
    s.push_back(p + "Start=" + (used ? std::to_string(start[n - 1]) : "0xFFFFFFFF"));
    s.push_back(p + "Size=" + (used ? std::to_string(size[n - 1]) : "0"));
    s.push_back(p + "CodeFlag=" + (used ? std::to_string(code[n - 1]) : "1"));
    const std::string fs_blocks = n == 3 ? "1" : "0";
    // Partition 2 carries block-address pages.
    s.push_back(p + flag + "=" + (n == 2 || (extra.empty() && n == 3) ? "1" : "0"));
    if (!extra.empty()) s.push_back(p + extra + "=" + fs_blocks);
  }
  return s;
}

constexpr u32 kRawBlockBytes = 64 * 4320;

// Two MTD partitions of two and three blocks, the second 100 blocks up.
std::vector<std::string> MtdPartitions() {
  const u32 block = 4096 * 64;
  return {"Partition 0 Physical Start=0", "Partition 0 Data Size=" + std::to_string(2 * block),
          "Partition 1 Physical Start=" + std::to_string(100 * block),
          "Partition 1 Data Size=" + std::to_string(4 * block)};
}
// What the full-device job leaves out or does not look for, and why.
// The skip count min(image, D - M): the 40 blocks above logical 2007 are the
// reserve that bad blocks are skipped into.
constexpr BlockRange kSkipReserve{2008, 40};
const char kReserveWhy[] = "past the program count: the reserve for the 40 bad blocks allowed";
const char kEfsGapWhy[] = "between the code partition and the file-system region: deselected";
const char kEfsReserveWhy[] = "past the program count: the region's shift and the 40-bad-block reserve";
const char kFlashFxReserveWhy[] = "the top 48 blocks but the header block are the reserved area: deselected";
const char kFlashFxHeaderWhy[] = "page 0 of the header block (logical 2046) is each socket's header page";
const char kPartitionsWhy[] = "image blocks outside the partitions' data: no partition holds them";
const char kFlashFxWhy[] = "the FlashFX reserved area, 48 blocks above the E image blocks";
const char kRbaWhy[] = "the RBA area: replacement blocks, no image";
const char kNrPageWhy[] = "the last page of logical block 0 is the socket's NR table page";
const char kTwoBitTableWhy[] = "page 0 of the two table blocks is the socket's two-bit table";
const char kZvTableWhy[] = "the first pages of the two highest good blocks are the socket's ZV table";
const char kBlockZeroPagesWhy[] = "fixed pages of logical block 0 are left unprogrammed by design";
const char kBootAreaWhy[] = "past the boot area's 256 blocks less 16 reserve: announced as carrying no image";

// A boot-ROM NR-table row (comment at the rows).
Row NrTableRow(u32 id) {
  return Row(id)
      .LeavesOut(kSkipReserve, kReserveWhy)
      .Replaces({0, 1}, {63, 1}, kNrPageWhy)
      .Settings({"MON: Number of Reserved blocks=40", "Spare area=1"})
      .ReadsBackImage(false)
      .ExpectErrors({kLargePageOnly});
}

// An ICERA row (comment at the rows).
Row IceraRow(u32 id) {
  return Row(id)
      .LeavesOut(kSkipReserve, kReserveWhy)
      .Replaces({0, 4}, {0, 2}, "pages 0 and 1 of the header blocks are the socket's header and bitmap pages")
      .LeavesOut({8, 8}, "the boot copies leave blocks 8 to 15 out")
      .ImageBlocks(24)
      .DataBlocks({{0, 8}, {16, 8}})  // 8 .. 15: the boot area's spare blocks, never programmed
      .ProtectedBlocks(4)
      .ReadsBackImage(false)
      .Detection(2);
}

// A FlashFX block-map row (comment at the rows).
Row FlashFxMapRow(u32 id) {
  return Row(id).LeavesOut({2000, 48}, kFlashFxWhy).ImageBlocks(54).DataBlocks({{0, 8}}).MaxBad(46).ReadBackBlocks(6);
}
}  // namespace

// Order does not matter; one row per registered identifier.
const std::vector<SchemeFixture>& Fixtures() {
  static const std::vector<SchemeFixture> rows = {
      // None: bad blocks are programmed like any other.
      Row(0x0).MaxBad(0).ProtectedBlocks(0).KeepsOffBadBlocks(false).FailsUnfitSockets(false),
      Row(0x1).LeavesOut(kSkipReserve, kReserveWhy),  // skip
      Row(0x6).LeavesOut(kSkipReserve, kReserveWhy),  // Qualcomm base: skip
      // Identity, bad blocks but 0 left out per socket: one with image data fails that socket at power-up.
      // Its per-socket pages leave the streaming path's pseudo window unwritten.
      Row(0x111)
          .SamePagesOnAllSockets(false)
          .ProtectedBlocks(0)
          .KeepsOffFrom(1)
          .FailsUnfitSockets(false)
          .ExpectErrors({{552, "QV not compatible with this BBM "}}),
      Row(0xB5).LeavesOut(kSkipReserve, kReserveWhy),
      Row(0x116).LeavesOut(kSkipReserve, kReserveWhy),
      Row(0x12B).LeavesOut(kSkipReserve, kReserveWhy),
      Row(0x13B).LeavesOut(kSkipReserve, kReserveWhy),
      Row(0x142).LeavesOut(kSkipReserve, kReserveWhy),
      ImxBoot(0x145, true),
      ImxBoot(0x146, false),
      Row(0x149).LeavesOut(kSkipReserve, kReserveWhy),
      // Partition model: the image in partition 1 (0 .. 99), 94 reserve blocks.
      Row(0x1A).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0x74).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0x69).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      // MediaTek layouts: pages rewritten per socket; the region table (block 5)
      // names region 0 for the one file-system block.
      MtkRewrites(Row(0x63).Settings(MtkPartitions("MFlag", "")).Lay(5, 0, 0, {0, 0, 0, 0}).ReadsBackImage(false)),
      MtkRewrites(Row(0x9D)
                      .Settings(With(MtkPartitions("MRFlag", "Max blocks"), {"Version=1", "Feature set=1"}))
                      .Lay(5, 0, 0, {0, 0, 0, 0})
                      .ReadsBackImage(false)),
      Row(0xD5).LeavesOutAllButItsData(kPartitionsWhy).Settings(MtdPartitions()),
      // Boot code in blocks 0 .. 5, HiFFS map copies at image blocks 2006, 2007
      // (their pages are all built).
      Row(0xA3)
          .LeavesOut(kSkipReserve, "the HiFFS reserved area above the map blocks")
          .Replaces({2006, 2}, "the HiFFS map copies: every page built by the scheme")
          .Settings({"HiFFS Version=0", "BootCode SizeBlock=6"})
          .ImageBlocks(2048)
          .DataBlocks({{0, 4}, {2006, 2}})
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // HiFFS reserved area 2006 .. 2047: page 0 of the map blocks (image blocks
      // 2006, 2007) is each socket's map sector, not the image's page.
      Row(0xD6)
          .LeavesOut(kSkipReserve, "the HiFFS reserved area above the map blocks")
          .Replaces({2006, 2}, {0, 1}, "page 0 of the map blocks is the socket's map sector")
          .ImageBlocks(2048)
          .DataBlocks({{0, 4}, {2006, 2}})
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // QLM training: the tables are written into the image's last two blocks
      // per socket, so those pages do not read back as laid; more than ten user
      // bad blocks overflow the table and fail the socket.
      Row(0x94)
          .Replaces({2046, 2}, {0, 5}, "the first pages of the last two blocks are the socket's training tables")
          .Settings({"Bad Block Table Size=20", "Bit Mask Table Size=256"})
          .ImageBlocks(2048)
          .DataBlocks({{0, 4}, {2046, 2}})
          .MaxBad(20)
          .ReadsBackImage(false),
      // RFN layouts: boot, list, space, ex-header, pattern and mapping-table
      // pages are rebuilt per socket, so the image does not read back as laid.
      WithRfnLayout(Row(0xB2), mtkrfn::Style3Fmd4())
          .Replaces({0, 1}, "the header block: read by the scheme, deselected")
          .Replaces({1, 1}, {0, 1}, "the boot page")
          .Replaces({2, 1}, {63, 1}, "the style 3 list page")
          .Replaces({4, 1}, {0, 1}, "the region's pattern page")
          .Replaces({5, 1}, "the region table: read by the scheme, deselected")
          .LeavesOut({6, 2042}, "past the pattern blocks: deselected by the scheme")
          .ReadsBackImage(false),
      WithRfnLayout(Row(0xB9), mtkrfn::Style1Fmd5())
          .Replaces({0, 1}, "the header block: read by the scheme, deselected")
          .Replaces({1, 1}, {0, 1}, "the boot page")
          .Replaces({2, 2}, {0, 2}, "the ex-header copies: each socket's record at the ex-header address")
          .Replaces({4, 1}, {0, 3}, "the list header, space and list pages")
          .Replaces({5, 1}, "the region header: read by the scheme, deselected")
          .Replaces({6, 1}, {0, 1}, "the region's mapping-table page: each socket's reserve indices")
          .LeavesOut({9, 2039}, "past the file system's region: deselected by the scheme")
          .ReadsBackImage(false),
      // The mark block after the image goes to the last block. Its zero mark at
      // the platform's position (spare byte 48), clear of the factory-mark byte
      // the power-down rescan reads.
      Row(0xEE)
          .LeavesOut(kSkipReserve, "logical 2008 is the mark block, above it the reserve")
          .Settings({"BB: mark position=0x0FFFFFFF"}),
      // Built for 2048 + 64-byte pages: it says so at every Initialize and carries on.
      // Pages in 528-byte sectors with a code per sector: the image does not
      // read back as laid. Common pages come from the scheme's own buffer.
      // Block 0 may be bad: boot image 0 takes the next good block.
      // Only the IM file's images are selected; every page is written as 528-byte
      // sectors, so only its first 512 main bytes stay in place.
      WithImFile(Row(0xE8).LeavesOutAllButItsData("blocks outside the IM file's images: deselected by the scheme"))
          .Replaces({0, 1}, "the dummy block: the re-mark page takes its place")
          .Replaces({1, 1}, {1, 1}, "boot image 0's BRLYT page")
          .Replaces({3, 1}, {0, 1}, "the control-block image's CBR page")
          .Replaces({3, 1}, {2, 2}, "the control-block image's list and space pages")
          .Replaces({7, 1}, {0, 1}, "code image 1's block-address page")
          .Replaces({9, 1}, {0, 1}, "code image 2's block-address page")
          .Replaces({11, 1}, "the region header block: read by the scheme, never selected")
          .KeptBytes(0, 512)
          .ProtectedBlocks(0)
          .ReadsBackImage(false),
      Row(0x122).LeavesOut(kSkipReserve, kReserveWhy).ExpectErrors({{553, "Current only support 2048+64 8bit."}}),
      Row(0x11B).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("MMP", 6)),
      // Plain skip variants.
      Row(0xFB).LeavesOut(kSkipReserve, kReserveWhy),
      Row(0x17).LeavesOut(kSkipReserve, kReserveWhy),
      Row(0xF2).LeavesOut({2009, 39}, "past the program count, one block more than the plain skip's"),
      // On-chip error correction on every logical block but 0: the device fills those spare areas.
      Row(0x13D).LeavesOut(kSkipReserve, kReserveWhy).OnchipEccFrom(1),
      Row(0xD1)
          .LeavesOut({1, 2047}, "only logical block 0 is programmed")
          .ReadBackBlocks(1),  // block 0 only is programmed
      Row(0x6B)
          .LeavesOut({33, 2015}, "past the private area's 33 blocks")
          .Settings({"Blocks of Private Area=33"})
          .ExpectErrors({kLargePageOnly}),
      Row(0x3C).LeavesOut(kSkipReserve, kReserveWhy).Settings({"Bad Block Marker Offset=5"}),
      // Marks taken at spare byte 5, not at this device's byte 0.
      Row(0x96).LeavesOut(kSkipReserve, kReserveWhy).OwnMarkBytes(),
      // Table image blocks 2003 .. 2007 carry each socket's tables, not the image.
      Row(0xAE)
          .LeavesOut(kSkipReserve, kReserveWhy)
          .Replaces({2003, 5}, "image blocks 2003 .. 2007 carry each socket's tables")
          .ImageBlocks(2048)
          .DataBlocks({{0, 4}, {2003, 5}})
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // Blocks 0 (MBBS) and 1 (IFBS) must be good.
      Row(0x92).LeavesOut(kSkipReserve, kReserveWhy).ProtectedBlocks(2),
      // Boot area of 256 blocks with 16 reserve blocks on this device.
      Row(0x7F).LeavesOut({240, 1808}, kBootAreaWhy).MaxBad(16),
      // Counts only the bad blocks inside the boot area, so the over-the-limit
      // set (at the device end) is rightly accepted: no unfit-socket check.
      Row(0xA9)
          .LeavesOut({240, 1808}, kBootAreaWhy)
          .Settings({"# of Allowable Bad Blocks in Boot Area=16"})
          .MaxBad(16)
          .FailsUnfitSockets(false),
      // Zones of 1024 blocks: at most 22 (version 1) or 24 (version 2) bad blocks each.
      Row(0x15).LeavesOut({2001, 47}, "past the two zones' 2001 logical blocks").MaxBad(22),
      Row(0x36).LeavesOut({2000, 48}, "past the two zones' 2000 logical blocks").MaxBad(24),
      Row(0xA7).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0x100).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0x124).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0x126).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0x128).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      // Blocks 0 to 9 must be good; marks taken at spare bytes 5, 21, 37, 53.
      Row(0x58)
          .LeavesOut(kSkipReserve, kReserveWhy)
          .ProtectedBlocks(10)
          .OwnMarkBytes()
          .ExpectErrors({kLargePageOnly, {552, "MarkBadBlock() can only run with large page device!"}}),
      Row(0x5E)
          .LeavesOut(kSkipReserve, kReserveWhy)
          .Settings({"Required good block area: Start block=0", "Required good block area: Number of blocks=4"})
          .ProtectedBlocks(4)
          .OwnMarkBytes()  // marks at spare bytes 5, 21, 37, 53
          .ExpectErrors({kLargePageOnly}),
      // Boot code [0, 10) with 2 reserve blocks, tokens [10, 50) with 3, OS image
      // from 50. The reserve blocks are deselected and never programmed: the
      // image holds nothing there.
      Row(0x5D)
          .LeavesOut({2013, 35}, "past the OS image partition's program count")
          .LeavesOut({8, 2}, "the boot-code partition's two reserve blocks")
          .LeavesOut({47, 3}, "the token partition's three reserve blocks")
          .Settings({"ZMP: BootCode Parition MaxBB=2", "ZMP: Tokens Parition MaxBB=3",
                     "ZMP: Tokens Parition Physical Block starts=10",
                     "ZMP: OS Image Parition Physical Block starts=50"})
          .ImageBlocks(54)
          .DataBlocks({{0, 8}, {10, 37}, {50, 4}})
          .ReadsBackImage(false),  // partitions keep reserve blocks
      // Fixed pages of logical block 0 are left unprogrammed by design.
      Row(0x62).LeavesOut(kSkipReserve, kReserveWhy).Replaces({0, 1}, {2, 4}, kBlockZeroPagesWhy).ReadsBackImage(false),
      Row(0x8A).LeavesOut(kSkipReserve, kReserveWhy).Replaces({0, 1}, {4, 6}, kBlockZeroPagesWhy).ReadsBackImage(false),
      Row(0xB0).LeavesOut(kSkipReserve, kReserveWhy).Replaces({0, 1}, {4, 6}, kBlockZeroPagesWhy).ReadsBackImage(false),
      Row(0xBA).LeavesOut(kSkipReserve, kReserveWhy).Replaces({0, 1}, {4, 6}, kBlockZeroPagesWhy).ReadsBackImage(false),
      // Blank pages of the image are left erased while programming.
      Row(0x8B)
          .LeavesOut(kSkipReserve, kReserveWhy)
          .Lay(1, 7, 0, std::vector<u8>(4096 + 224, 0xFF))
          .Lay(4, 63, 0, std::vector<u8>(4096 + 224, 0xFF)),
      // Identity placement; a block bad on any socket is left out everywhere: with
      // image data there every socket fails at power-up, as each would lack it,
      // and the engine finds no socket left after the scan.
      // (A larger image: with random sets on four sockets a short one can be bad throughout.)
      // It reads back only its configured ranges.
      Row(0x8C).ImageBlocks(40).ProtectedBlocks(0).FailsUnfitSockets(false).ReadsBackImage(false)
          .BadBlocksLeftOutEverywhere()
          .ExpectErrors({kRefusedAfterScan}),
      // Logical block 0 always lands on physical block 0, which may be bad.
      Row(0xFE).LeavesOut(kSkipReserve, kReserveWhy).ProtectedBlocks(0).KeepsOffFrom(1),
      Row(0xE4).LeavesOut(kSkipReserve, kReserveWhy),
      // A table page per socket in the first good block (Mode5: the image's last block).
      // Image block L lands on good block L + offset + 1, so the program count keeps the
      // offset, the table block and the 40 allowed bad blocks below the device top.
      Row(0x35).Settings({"device blocks offset=3"})
          .LeavesOut({2004, 44}, "past the program count: offset 3, the table block and the 40-bad-block reserve"),
      Row(0x48).Replaces({2007, 1}, "logical 2007, the last the scheme programs, is the table block")
          .LeavesOut({2008, 40}, kReserveWhy).SamePagesOnAllSockets(false),
      // Replacement pairs merged into block 0 page 0 (which must be good) per socket.
      Row(0xB)
          .LeavesOut(kSkipReserve, "the reserved area: replacement blocks, the image covers the blocks below it")
          .Replaces({0, 1}, {0, 1}, "page 0 of block 0 carries the socket's replacement map after its first 8 bytes")
          .ProtectedBlocks(1)
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // Chained replacements from the top 40 blocks. This device's 4096-byte main
      // area has no table page or information pages: the scheme's table scan
      // names no page and the mark scan (detection 2) lists the bad blocks.
      Row(0xDE)
          .LeavesOut(kSkipReserve, kReserveWhy)
          .Settings({"Wren: Manufactory ID=0x2C", "Wren: Device ID=0xDC", "Wren: Number of Reserved blocks=40"})
          .Detection(2),
      // ICERA: header and bitmap pages per socket in pages 0 and 1 of header
      // blocks 0 .. 3, which must be good at the default header limit 0; boot
      // copies from block 4 with blocks 8 .. 15 left out; a file-system
      // partition from block 16. The bitmap pages are read back at power-up.
      IceraRow(0x98),
      IceraRow(0xF0),
      // Mixed styles: 0 .. 99 skips upward (6 blocks), 100 .. 149 leaves bad
      // blocks unprogrammed (4), 150 .. 199 keeps a map and skips downward (its
      // last 4 blocks); map pages replace page 0 there, and block 199 trades
      // places with block 0 while programming (served from the scheme's own
      // page): block 0's data are written in block 199's turn, alone, hence its
      // own data range. Bad blocks of the style-0 partition leave their pages
      // out per socket.
      Row(0x9C)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({196, 4}, {0, 1}, "the map pages replace page 0 of the style-2 partition's blocks")
          .Settings(MixedPartitions())
          .ImageBlocks(200)
          .DataBlocks({{0, 1}, {1, 5}, {100, 4}, {196, 4}})
          .SamePagesOnAllSockets(false)
          .KeepsPageNumbers(false)
          .ReadsBackImage(false)
          .Detection(2),
      // Descriptor, boot and RAW pages per socket (block 0's last page, page 0 of
      // blocks 1-4, block 1-3 images one page down). This device's 224-byte
      // spare area draws the scheme's large-page message at Initialize (it
      // carries on); RAW and RSC partitions near bad blocks are reported. The
      // image holds one boot loader in all three boot blocks: a socket with a
      // bad boot block keeps it in the others.
      Kq2012BootLoader(Row(0x11F))
          .Settings(Kq2012Partitions())
          .ImageBlocks(32)
          .Replaces({0, 1}, "block 0: its last page is the socket's descriptor page, the others are not programmed")
          .Replaces({1, 3}, {63, 1}, "the boot blocks' image moves one page down behind the boot header: no room for page 63")
          .Replaces({4, 1}, "the RAW partition's first block: page 0 is the descriptor page, the others are not programmed")
          .LeavesOut({2032, 16}, "the 16 reserved blocks at the device end: kept free")
          .ProtectedBlocks(1)
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false)
          .ExpectErrors({{553, "Only Large page devices supportted by this BBM now"},
                         {553, "Too many bad blocks in RAW Persitence Partition\n"},
                         {553, "Too many bad blocks in RSC Partition\n"}}),
      // BBFI table in each socket's highest good block as image block 2007, every
      // other image page one page lower: the image reaches the table block, data
      // only around its ends. Marks are read at spare byte 2.
      Row(0x10)
          .LeavesOut(kSkipReserve, kReserveWhy)
          .Replaces({2007, 1}, "image block 2007 is the socket's BBFI table block")
          .ImageBlocks(2008)
          .DataBlocks({{0, 2}, {2006, 2}})
          .MarkBytes({2})
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false)
          .KeepsPageNumbers(false)
          .MovesPagesAcrossBlocks("every image page after the first moves one page towards the device start, "
                                  "so page 0 of each image block ends the block below"),
      // Context page per socket in block 10; packed and replaced partitions and
      // blank pages left out do not read back as the image gives them.
      Row(0x6F)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .LeavesOut({2, 1}, "the pad block below partition 3: deselected by the scheme")
          .LeavesOut({5, 2}, "the pad blocks below partition 4: deselected by the scheme")
          .Replaces({10, 1}, {0, 1}, "the socket's context page")
          .Settings(PocketMoryBank())
          .ImageBlocks(64)
          .DataBlocks({{0, 2}, {3, 2}, {7, 4}, {62, 2}})  // none in the pad blocks
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // List page per socket; three bad blocks among blocks 0-3 fail a socket.
      Row(0x27)
          .LeavesOut(kSkipReserve, kReserveWhy)
          .Replaces({0, 1}, {15, 1}, "page 15 of logical block 0 is the socket's list page")
          .SamePagesOnAllSockets(false)
          .ProtectedBlocks(4),
      Row(0xA6)
          .LeavesOut(kSkipReserve, kReserveWhy)
          .Replaces({0, 1}, {63, 1}, "the last page of logical block 0 is the socket's list page")
          .SamePagesOnAllSockets(false),
      Row(0x76).LeavesOut(kSkipReserve, kReserveWhy)
          .Replaces({0, 1}, {0, 8}, "pages 0-7 of logical block 0 are each socket's coded system block")
          .LeavesOut({1124, 884}, "the padding behind data 2's 100 blocks: deselected")
          .Settings({"Quindel_Skip: Boot and DMSS Size (in blocks)=6", "Quindel_Skip: Data 1 Size (in blocks)=100",
                     "Quindel_Skip: Data 2 Size (in blocks)=100"})
          .SamePagesOnAllSockets(false),
      // Refused on this device's 4096-byte main area: every socket fails at
      // power-up, and program and verify fail with no socket left.
      Row(0x136).LeavesOut(kSkipReserve, kReserveWhy).RefusedOnDevice()
          .OnchipEccFrom(1)
          .ExpectErrors({{553, "Current only support 2048 bytes devices."}, kRefusedAfterScan}),
      // Its update area's pages read back with their code in the spare area.
      Row(0x10D)
          .LeavesOut(kSkipReserve, kReserveWhy)
          // The update area (pages 2, 3 of block 0) is written as 1024-byte
          // chunks each followed by its code: its main areas are not the image's.
          .Replaces({0, 1}, {2, 2}, "the update area, interleaved with its code")
          .Settings(VrlAreas())
          .ReadsBackImage(false),
      // Skip-partition family, page addresses (64 pages per block).
      Row(0x42).LeavesOutAllButItsData(kPartitionsWhy).Settings(SmpPartitions({{0, 2048 * 64 - 1, 6 * 64}})),
      Row(0xD7).LeavesOutAllButItsData(kPartitionsWhy).Settings(With(SmpPartitions({{0, 2048 * 64 - 1, 6 * 64}}),
                              {"SWP: Special Range Start Block=2", "SWP: Special Range End Block=5"})),
      // Boot partition 0..3: logical 0..2 all carry copies of image block 0.
      Row(0x78)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({1, 3}, "logical blocks 1 .. 3 carry copies of image block 0")
          .Settings(SmpPartitions({{0, 4 * 64 - 1, 4 * 64}, {4 * 64, 2048 * 64 - 1, 2 * 64}}))
          .ReadsBackImage(false),
      // Partition 1 (0..3) keeps its gap block 3 selected; pushed past block 3 it gets
      // no data, and with image data there the socket fails at power-up.
      Row(0x95)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Settings(SmpPartitions({{0, 4 * 64 - 1, 3 * 64}, {4 * 64, 2048 * 64 - 1, 2 * 64}}))
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // Boot image 0..3, two file-system blocks.
      Row(0xCB).LeavesOutAllButItsData(kPartitionsWhy).Settings({"Pyrelle FileSystem Partition Length=2"}),
      // Table blocks 64..71 patched per socket; data up to logical 1839.
      Row(0xB7).LeavesOut({1840, 208}, "the data partition ends at logical 1839")
          .LeavesOut({0, 64}, "partition 0, below the table partition: deselected by the scheme")
          .Replaces({64, 8}, "the table blocks: every page carries the socket's block map")
          .Settings({"SPWT:Table Partition Start Block=64", "SPWT:Table Partition Block Number=1776",
                     "SPWT:Data Partition Start Block=112", "SPWT:Free Block Numer=208"})
          .ImageBlocks(72)
          .DataBlocks({{64, 8}})  // partition 0 has no image blocks
          .ReadsBackImage(false),
      // Page 0 of block 0 is the per-socket partition header.
      Row(0x10B)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({0, 1}, {0, 1}, "page 0 of logical block 0 is the socket's partition header")
          .Settings(OnePartition("QMP", 6))
          .ReadsBackImage(false),
      // 2048-byte pages only: refused on this device (error 40), every socket failed.
      Row(0xC5)
          .Settings(SmpPartitions({{0, 2048 * 4096 - 1, 6 * 4096 * 64}}))
          .ReadsBackImage(false)
          .RefusedOnDevice()
          .ExpectErrors({{40, ""}, kRefusedAfterScan}),
      // Carriers of the partition model: the image in partition 1 (0 .. 99).
      Row(0x9A).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0x109).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6, 256)),
      Row(0x127).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0x137).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      // No "MTD1 Start block": the MTD area is the whole device.
      Row(0x114).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6, 256)),
      // Controller-layout template: two partitions and a table partition whose
      // top four blocks hold image data and, in page 0 of 2046 and 2047, each
      // socket's two-bit table.
      Row(0x121)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({2046, 2}, {0, 1}, kTwoBitTableWhy)
          .Settings(TemplatePartitions())
          .ImageBlocks(2048)
          .DataBlocks(TemplateData())
          .SamePagesOnAllSockets(false).ReadsBackImage(false),
      Row(0x123)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({2046, 2}, {0, 1}, kTwoBitTableWhy)
          .Settings(TemplatePartitions())
          .ImageBlocks(2048)
          .DataBlocks(TemplateData())
          .SamePagesOnAllSockets(false).ReadsBackImage(false),
      // The template without a table, the internal ECC from block 3 on.
      Row(0x101)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Settings(With(TemplateParts({{0, 99, 6}}), {"Internal ECC Starting Block #=3"}))
          .OnchipEccFrom(3),
      // Boot areas 0..9 and 10..19 keep bad blocks in place (their pages withheld
      // on that socket, which fails at power-up when they hold image data); block 1
      // carries the boot descriptor's signature. Each partition's blocks past its
      // Length are deselected: the image holds nothing there.
      Row(0x11C)
          .LeavesOut({2, 8}, kPartitionsWhy)
          .LeavesOut({12, 8}, kPartitionsWhy)
          .LeavesOut({22, 2026}, kPartitionsWhy)
          .Settings(TemplateParts({{0, 9, 2}, {10, 19, 2}, {20, 99, 2}}))
          .ImageBlocks(22)
          .DataBlocks({{0, 2}, {10, 2}, {20, 2}})
          .Lay(1, 0, 0, {0x00, 0xED, 0xAC, 0xA1}).SamePagesOnAllSockets(false).ReadsBackImage(false),
      // The table page comes from the image's last block; the table copy sits
      // on the highest free good block of the last partition.
      Row(0xAD).LeavesOutAllButItsData(kPartitionsWhy).Settings(TemplatePartitions()).ImageBlocks(2048)
          .DataBlocks({{0, 6}, {100, 4}, {1948, 4}, {2047, 1}}).Lay(2047, 0, 0, {'B', 'b', 't', '0', 1, 0xFF})
          .Replaces({2047, 1}, {0, 1}, "page 0 of the last block is each socket's table page")
          .SamePagesOnAllSockets(false).ReadsBackImage(false),
      // The table copies in the top four blocks, outside every partition.
      Row(0x10E)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .LeavesOut({2046, 2}, "outside every partition: the table copies go to the top four blocks")
              .Settings(TemplateParts({{0, 99, 6}, {100, 199, 4}, {1900, 2043, 4}}))
              .ImageBlocks(2048)
          .DataBlocks({{0, 6}, {100, 4}, {1900, 4}, {2046, 2}}).SamePagesOnAllSockets(false).ReadsBackImage(false),
      // Table pages from the image, each row's Reed-Solomon parity stored.
      Row(0x13E)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({2046, 2}, {0, 1}, kTwoBitTableWhy)
          .Settings(TemplatePartitions())
          .ImageBlocks(2048)
          .DataBlocks(TemplateData())
          .SamePagesOnAllSockets(false).ReadsBackImage(false),
      // Marks at spare byte 0 or 53: the board's factory marks at byte 0 only
      // read good while byte 53 stays erased.
      Row(0x81).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)).OwnMarkBytes(),
      // Members with a table reader: "bad block detection" 2, so a fresh device
      // falls back to the mark scan.
      Row(0xDC)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({2046, 2}, {0, 1}, kTwoBitTableWhy)
          .Settings(TemplatePartitions())
          .ImageBlocks(2048)
          .DataBlocks(TemplateData())
          .SamePagesOnAllSockets(false).ReadsBackImage(false).Detection(2),
      Row(0xEA)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({2046, 2}, {0, 1}, kTwoBitTableWhy)
          .Settings(TemplatePartitions())
          .ImageBlocks(2048)
          .DataBlocks(TemplateData())
          .SamePagesOnAllSockets(false).ReadsBackImage(false).Detection(2),
      // Pages 1 and up of the two table blocks are 0xFF from the scheme's own
      // buffers.
      Row(0xFC).LeavesOutAllButItsData(kPartitionsWhy).Settings(TemplatePartitions()).ImageBlocks(2048)
          .DataBlocks(TemplateData())
          .Replaces({2046, 2}, "the last two blocks are the table copies: page 0 each socket's table, the other "
                               "pages programmed erased")
          .SamePagesOnAllSockets(false).ReadsBackImage(false).Detection(2),
      // Page 0 of every block of the last partition is each socket's table page.
      Row(0xA0)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({100, 4}, {0, 1}, "page 0 of every block of the last partition is the socket's table page")
          .Settings(TwoPartitions())
          .ImageBlocks(200)
          .DataBlocks({{0, 6}, {100, 4}})
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      Row(0xBE).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0xD9).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      // Marks also taken at spare bytes 52 and 53, not only at this device's byte 0.
      Row(0x88).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("IMP", 6)).OwnMarkBytes(),
      Row(0x99).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0x72).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      // Remapped numbering: image block b goes to device block b XOR 2032 (skipping).
      Row(0x56).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0xDD).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0x103).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      // Page 0 of each of the last two blocks holds the socket's two-bit table
      // (pages 1 and up 0xFF, served from one common buffer).
      Row(0xB8)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Settings(OnePartition("QMP", 6))
          .SamePagesOnAllSockets(false),
      // Pages 0 to 3 of logical block 0 are the socket's list and status pages.
      Row(0xED)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({0, 1}, {0, 4}, "pages 0 to 3 of logical block 0 are the socket's list and status pages")
          .Settings(DwsmPartitions())
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // Page 0 of logical block 0 carries the socket's boot map and codes; its
      // first code byte lands on spare byte 0, so the image's mark check is off.
      Row(0x105)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({0, 1}, {0, 1}, "page 0 of logical block 0 is the socket's boot map and codes")
          .Settings(With(OnePartition("QMP", 6), {"Check BB Marker In DataFile=0"}))
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // Its page check reads main-area byte 0 of pages 0 and 1, where no factory
      // marks are: "bad block detection" stays off and the default scan lists them.
      Row(0xDB).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      Row(0xE7).LeavesOutAllButItsData(kPartitionsWhy).Settings(OnePartition("QMP", 6)),
      UbiTable(0xFA),
      UbiTable(0x11A),
      UbiTable(0x104),
      UbiTable(0xFD),
      // The image's last four blocks on the highest good blocks, page 0 patched per
      // socket; it reads back the blocks below them. Marks at spare bytes 0 and 53.
      Row(0x54)
          .LeavesOut(kSkipReserve, kReserveWhy)
          .Replaces({2004, 4}, {0, 1}, "page 0 of the image's last four blocks is patched per socket")
          .ReadBackBlocks(2)
          .OwnMarkBytes(),
      // Whole device in regions; the image's region tables and runs are copied into the
      // work space (100 raw blocks), page 0 of logical 0 and 65 is the management page,
      // and the table blocks are rewritten per socket: nothing reads back as the image.
      Row(0x33)
          .ImageBlocks(2048)
          .DataBlocks({{0, 2}, {65, 1}, {79, 2}, {524, 4}, {592, 2}, {922, 4}, {990, 2}, {1320, 4}, {1388, 2}})
          .Replaces({0, 1}, {0, 1}, kKestrelaxMgmtWhy)
          .Replaces({65, 1}, {0, 1}, kKestrelaxMgmtWhy)
          .Replaces({79, 2}, "the single-target table and its codes, moved per socket")
          .Replaces({524, 4}, kKestrelaxTablesWhy)
          .Replaces({592, 2}, kKestrelaxTablesWhy)
          .Replaces({922, 4}, kKestrelaxTablesWhy)
          .Replaces({990, 2}, kKestrelaxTablesWhy)
          .Replaces({1320, 4}, kKestrelaxTablesWhy)
          .Replaces({1388, 2}, kKestrelaxTablesWhy)
          .LeavesOut(kSkipReserve, kKestrelaxTopWhy)
          .WorkSpace(100 * kRawBlockBytes)
          .ReadsBackImage(false),
      // Four regions from block 456 (140 raw blocks of work space).
      Row(0x41)
          .Settings({"Kestrelax2 - language cnt=4"})
          .ImageBlocks(2048)
          .DataBlocks({{0, 2}, {65, 1}, {80, 2}, {84, 2}, {456, 4}, {524, 2}, {854, 4}, {922, 2}, {1252, 4},
                       {1320, 2}, {1650, 4}, {1718, 2}})
          .Replaces({0, 1}, {0, 1}, kKestrelaxMgmtWhy)
          .Replaces({65, 1}, {0, 1}, kKestrelaxMgmtWhy)
          .Replaces({80, 2}, "the first single-target table and its codes, moved per socket")
          .Replaces({84, 2}, "the second single-target table and its codes, moved per socket")
          .Replaces({456, 4}, kKestrelaxTablesWhy)
          .Replaces({524, 2}, kKestrelaxTablesWhy)
          .Replaces({854, 4}, kKestrelaxTablesWhy)
          .Replaces({922, 2}, kKestrelaxTablesWhy)
          .Replaces({1252, 4}, kKestrelaxTablesWhy)
          .Replaces({1320, 2}, kKestrelaxTablesWhy)
          .Replaces({1650, 4}, kKestrelaxTablesWhy)
          .Replaces({1718, 2}, kKestrelaxTablesWhy)
          .LeavesOut(kSkipReserve, kKestrelaxTopWhy)
          .WorkSpace(140 * kRawBlockBytes)
          .ReadsBackImage(false),
      // The boot structure in the image's last four blocks goes to the four highest
      // good blocks with its first pages patched per socket.
      Row(0x86)
          .ImageBlocks(2048)
          .DataBlocks({{0, 2}, {2044, 4}})
          .Lay(2044, 0, 0, BootStructure(16))
          .LeavesOut({2004, 40}, "logical 2004-2043 are deselected: between the skip-mapped and the top four")
          .Replaces({2044, 1}, {0, 3}, "the boot structure's first three pages, patched per socket")
          .Replaces({2045, 3}, {0, 8}, "each top block receives block 2044's eight boot pages")
          .ReadBackBlocks(2),
      // The same, with the bad-block table page in logical block 1 that the structure names.
      Row(0xB1)
          .ImageBlocks(2048)
          .DataBlocks({{0, 2}, {2044, 4}})
          .Lay(2044, 0, 0, BootStructure(26))
          .Lay(1, 0, 0, {'B', 'B', 'D', 'T'})
          .LeavesOut({2005, 39}, "logical 2005-2043 are deselected: between the skip-mapped and the top four")
          .Replaces({1, 1}, {0, 1}, "the bad-block table page the structure names, per socket")
          .Replaces({2044, 1}, {0, 1}, "the boot structure's first page, patched per socket")
          .Replaces({2045, 3}, {0, 4}, "each top block receives block 2044's first four pages")
          .ReadBackBlocks(1),
      // Replacement model: the RBA is the last 64 blocks, so the image covers
      // the device and data sits at its start and just below the RBA. No member
      // builds its special pages on this 4096-byte main area on an 8-bit bus, so
      // none can keep its replacement record: each raises its page text once
      // and fails every socket at power-up (the unit tests build the pages on
      // other geometries).
      Row(0x21)
          .LeavesOut({1984, 64}, kRbaWhy)
          .Settings(GbbmAreas())
          .ImageBlocks(2048)
          .DataBlocks({{0, 4}, {1979, 5}})
          .MaxBad(61)
          .RefusedOnDevice()
          .ExpectErrors({{552, "Not defined spare area."}, kRefusedAfterScan}),
      Row(0x1C)
          .LeavesOut({1984, 64}, kRbaWhy)
          .Settings(With(GbbmAreas(), {"LPCB location in image file=0"}))
          .ImageBlocks(2048)
          .DataBlocks({{0, 4}, {1979, 5}})
          .MaxBad(61)
          .RefusedOnDevice()
          .ExpectErrors({{552, "Not defined spare area."}, kRefusedAfterScan}),
      // The v2.2 members: six special blocks, RBA 1984 + 64.
      Row(0x5F)
          .LeavesOut({1984, 64}, kRbaWhy)
          .Settings(With(With(GbbmAreas(), Gbbm22Partitions(3)),
                         {"NumOfPartEntry=3", "EZEBID=7", "EZEBSize=4096", "EZEBInf1=TLR image"}))
          .ImageBlocks(2048)
          .DataBlocks({{0, 4}, {1979, 5}})
          .MaxBad(58)
          .RefusedOnDevice()
          .ExpectErrors({{552, "Not defined spare area."}, kRefusedAfterScan}),
      Row(0x70)
          .LeavesOut({1984, 64}, kRbaWhy)
          .Settings(With(With(GbbmAreas(), Gbbm22Partitions(3)),
                         {"NumOfPartEntry=3", "EZEBID=7", "EZEBSize=4096", "EZEBInf1=OBRI image"}))
          .ImageBlocks(2048)
          .DataBlocks({{0, 4}, {1979, 5}})
          .MaxBad(58)
          .RefusedOnDevice()
          .ExpectErrors({{552, "Not defined spare area."}, kRefusedAfterScan}),
      Row(0x4D)
          .LeavesOut({1984, 64}, kRbaWhy)
          .Settings(With(With(GbbmAreas(), Gbbm22Partitions(31)), {"Partition Table Format start size=0"}))
          .ImageBlocks(2048)
          .DataBlocks({{0, 4}, {1979, 5}})
          .MaxBad(58)
          .RefusedOnDevice()
          .ExpectErrors({{552, "Not defined spare area."}, kRefusedAfterScan}),
      // XSR with the ADI boot loader: four boot blocks in the first eight, the
      // RBA at the device end; refused here as above.
      Row(0xAC)
          .LeavesOut({1984, 64}, kRbaWhy)
          .Settings(With(With(GbbmAreas(), Gbbm22Partitions(31)),
                         {"Partition Table Format start size=0", "BootCode SizeBlock=4"}))
          .ImageBlocks(2048)
          .DataBlocks({{0, 4}, {1979, 5}})
          .MaxBad(58)
          .RefusedOnDevice()
          .ExpectErrors({{552, "Not defined spare area."}, kRefusedAfterScan}),
      Row(0x106)
          .LeavesOut({1984, 64}, kRbaWhy)
          .Settings(With(With(GbbmAreas(), Gbbm22Partitions(31)), {"Partition Table Format start size=0"}))
          .ImageBlocks(2048)
          .DataBlocks({{0, 4}, {1979, 5}})
          .MaxBad(61)
          .RefusedOnDevice()
          .ExpectErrors({{552, "Not defined spare area."}, kRefusedAfterScan}),
      // Version 2.1 partitions: the image in partition 0 (0 .. 99).
      Row(0x73).LeavesOutAllButItsData(kPartitionsWhy).Settings(V21Partitions({{0, 99, 6}})),
      Row(0x10A).LeavesOutAllButItsData(kPartitionsWhy).Settings(V21Partitions({{0, 99, 6}})),
      Row(0x125).LeavesOutAllButItsData(kPartitionsWhy).Settings(V21Partitions({{0, 99, 6}})),
      // One raw block of offset counts as none.
      Row(0x132).LeavesOutAllButItsData(kPartitionsWhy).Settings(V21Partitions({{0, 99, 6}}, 64 * 4320)),
      Row(0x130)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({2046, 2}, {0, 1}, kTwoBitTableWhy)
          .Settings(TemplatePartitions())
          .ImageBlocks(2048)
          .DataBlocks(TemplateData())
          .SamePagesOnAllSockets(false).ReadsBackImage(false),
      Row(0x13C)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Settings(With(V21Partitions({{0, 99, 6}}), {"QMP Partition 0 Attribute=40"})),
      Row(0x12A)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Settings(With(V21Partitions({{0, 99, 6}}), {"BBL Partition 1 Start=0", "BBL Partition 1 End=99",
                                                             "BBL Partition 1 Maximum Num of BB Allowed=40"})),
      // Partition 0 (blocks 0, 1) in place: a bad block 1 gets no data on its
      // socket, which fails at power-up when it holds image data; a listed block 7 fails the socket.
      Row(0xB6)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Settings(V21Partitions({{0, 1, 2}, {2, 99, 4}}))
          .SamePagesOnAllSockets(false),
      // Image block 3 lies between code and file-system region and is never programmed.
      // The region lands 56 blocks higher than the image holds it: the program
      // count keeps its last block and the 40 allowed bad blocks on the device.
      Row(0x9).Settings(kEfsLayout).DataBlocks({{0, 3}, {4, 2}}).LeavesOut({3, 1}, kEfsGapWhy)
          .LeavesOut({1952, 96}, kEfsReserveWhy),
      Row(0x38).Settings(kEfsLayout).DataBlocks({{0, 3}, {4, 2}}).LeavesOut({3, 1}, kEfsGapWhy)
          .LeavesOut({1952, 96}, kEfsReserveWhy),
      Row(0x2B).Settings(kEfsLayout).DataBlocks({{0, 3}, {4, 2}}).LeavesOut({3, 1}, kEfsGapWhy)
          .LeavesOut({1952, 96}, kEfsReserveWhy),
      // Group 1 blocks 0, 1 in place, group 2 pairs (2, 3) and (4, 5), group 3
      // skipping from block 6: bad blocks of groups 1 and 2 get no data on their socket,
      // which fails at power-up when they hold image data.
      Row(0xF3)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Settings(MbbsPartitions({{0, 2, 2}, {2, 4, 4}, {6, 2, 94}}))
          .ImageBlocks(8)
          .SamePagesOnAllSockets(false),
      // U-Boot partition 0 in one group of blocks 0 .. 2, partition 1 skipping
      // from block 3. Its table pages are made for 2048-byte main areas: on
      // this device it raises the large-page error and fails every socket; the
      // table scan finds nothing and the mark scan lists the bad blocks.
      Row(0xF9)
          .Settings(MbbsPartitions({{0, 3, 3}, {3, 3, 97}}))
          .ImageBlocks(6)
          .Detection(2)
          .SamePagesOnAllSockets(false)
          .RefusedOnDevice()
          .ExpectErrors({{553, "This BBM only support large page device."}, kRefusedAfterScan}),
      // Table partition 0 .. 1 (page 0 of its image block is the socket's table
      // page), the two boot blocks 2 and 3, the range 4 .. 29 replaced from 40 .. 99.
      Row(0x12C)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({0, 1}, "the table partition: page 0 is the socket's table page, its other pages get no data")
          .LeavesOut({1, 1}, "the table partition's second block, past its one image block")
          .Settings(PyrPartitions({{0, 1, 1, 0x4D42}, {2, 3, 2, 1}, {4, 29, 4, 0x534F}, {30, 39, 0, 0x524F},
                                   {40, 99, 0, 2}}))
          .ImageBlocks(8)
          .DataBlocks({{0, 1}, {2, 6}})  // block 1 is deselected, never programmed
          .SamePagesOnAllSockets(false),
      // Fixed-position tables. 0x75: signature page and the socket's table in
      // pages 0 and 1 of logical block 2047 (the image reaches it).
      Row(0x75)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Replaces({2047, 1}, {0, 2}, "pages 0 and 1 of logical block 2047: the signature page, the socket's table")
          .Settings(OnePartition("SMP", 6))
          .ImageBlocks(2048)
          .DataBlocks({{0, 6}, {2047, 1}})
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // Logical block 0 is each socket's block map.
      Row(0xF7)
          .LeavesOut(kSkipReserve, kReserveWhy)
          .Replaces({0, 1}, "logical block 0 is the socket's block map")
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // Block 0's page 0 carries the socket's byte table; image blocks from block 5.
      Row(0x133)
          .LeavesOut(kSkipReserve, kReserveWhy)
          .Replaces({0, 1}, {0, 1}, "page 0 of logical block 0 is the socket's byte table")
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // Replacement table in page 0 of blocks 1 and 2 (blocks 0 .. 2 must be
      // good), the image in partition 3 (0 .. 99). Made for 2048 + 128-byte
      // pages: this device draws the geometry error, and the scheme goes on.
      // Its re-scan takes bad blocks from byte 512 only (zero-filled at the
      // first program), which the board's refusing bad blocks never take.
      Row(0x12E)
          .Settings({"MP BBT Totoal Partition:=5", "MP BBT Partition 2 Attribute=0", "MP BBT Partition 2 Start=0",
                     "MP BBT Partition 2 End=3", "MP BBT Partition 2 Length=3", "MP BBT Partition 3 Attribute=0",
                     "MP BBT Partition 3 Start=0", "MP BBT Partition 3 End=100", "MP BBT Partition 3 Length=6",
                     "MP BBT Partition 4 Attribute=0", "MP BBT Partition 4 Start=100",
                     "MP BBT Partition 4 End=1946", "MP BBT Partition 4 Length=0"})
          .Replaces({1, 2}, "page 0 of blocks 1 and 2 is the socket's table page, their other pages stay empty")
          .LeavesOut({6, 1940}, "the reserve of partitions 3 and 4 (data lengths 6 and 0): deselected")
          .LeavesOut({1946, 102}, "past the program count: the top 5 % are replacement blocks")
          .ProtectedBlocks(3)
          .Detection(2)
          .OwnMarkBytes()
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false)
          .ExpectErrors({{553, "Current only support 2048+128 8bit."}}),
      // Boot pages in logical blocks 0 and 1, table pages in 2 and 3, read back
      // at power-up; made for 2048 + 64-byte pages (geometry error, goes on).
      // Its program count is the whole device: image data in the top blocks
      // would fail a socket whose bad blocks push them past the device end.
      Row(0x131).LeavesOut(kSkipReserve, "the top 40 blocks: past the device end on a socket with bad blocks")
          .Replaces({0, 2}, "the boot copies: every page carries the copies' locations and its code")
          .Replaces({2, 2}, {0, 1}, "page 0 of the table copies is the socket's table page")
          .Detection(2)
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false)
          .ExpectErrors({{553, "Current only support 2048+64 8bit."}}),
      // Two-bit tables on each socket's top blocks (pre-programmed), read back
      // from the top blocks at power-up; fresh devices fall back to the marks.
      Row(0x4B)
          .LeavesOut({6, 2040}, kPartitionsWhy)
          .Replaces({2046, 2}, {0, 1}, kTwoBitTableWhy)
          .Settings(OnePartition("QMP", 6))
          .SamePagesOnAllSockets(false)
          .Detection(2),
      Row(0x139)
          .LeavesOut({6, 2034}, kPartitionsWhy)
          .Replaces({2046, 2}, "the table blocks: page 0 is the socket's two-bit table, the rest stays empty")
          .Settings(KlaPartitions()).SamePagesOnAllSockets(false).Detection(2),
      // ZV tables: made for 2048-word main areas, they say so at construction and
      // carry on. Pages 0 and 1 (V2: 0 to 3) of the two highest good blocks hold
      // each socket's table; the image's last two blocks fill the rest of them.
      // The Hamming codes start at spare byte 0, this device's mark position.
      // Plain skip keeps the image below block 2008: with more than 38 bad
      // blocks it can reach a table block, and the socket is failed.
      Row(0xE3)
          .LeavesOut({2008, 38}, "past the program count, below the two table blocks")
          .Replaces({2046, 2}, {0, 2}, kZvTableWhy)
          .Settings({"Hardware ECC=0", "Check BB Marker In DataFile=0"})
          .ImageBlocks(2048)
          .DataBlocks({{0, 6}, {2046, 2}})
          .MaxBad(38)
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false)
          .ExpectErrors({kZvGeometry}),
      Row(0xF4)
          .LeavesOut({6, 2040}, kPartitionsWhy)
          .Replaces({2046, 2}, {0, 2}, kZvTableWhy)
          .Settings(With(ZvPartitions(true), {"Check BB Marker In DataFile=0"}))
          .ImageBlocks(2048)
          .DataBlocks({{0, 6}, {2046, 2}})
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false)
          .ExpectErrors({kZvGeometry}),
      ZvReadBack(0x110).LeavesOut({6, 2040}, kPartitionsWhy).Replaces({2046, 2}, {0, 4}, kZvTableWhy),
      ZvReadBack(0x12F).LeavesOut({6, 2040}, kPartitionsWhy).Replaces({2046, 2}, {0, 2}, kZvTableWhy),
      Row(0x135).LeavesOutAllButItsData(kPartitionsWhy).Settings(ZvPartitions(false)).ExpectErrors({kZvGeometry}),
      Row(0x13A).LeavesOutAllButItsData(kPartitionsWhy).Settings(ZvPartitions(false)),
      // Main and mirror tables on each socket's two highest good blocks, read
      // back at power-up (fresh devices fall back to the marks); the image
      // covers the device so that the top blocks are programmed. 0x11D
      // pre-programs its main table; 0x143 puts a JFFS2 clean marker into page
      // 0 of every block, the image's included (a copy served in common mode).
      Row(0x11D).LeavesOut(kSkipReserve, kReserveWhy).SamePagesOnAllSockets(false).Detection(2),
      // Outside the one partition only the table blocks are selected: the
      // image holds data there and in the partition's six blocks only.
      Row(0x13F)
          .LeavesOut({6, 2042}, kPartitionsWhy)
          .Settings(DwsmPartitions())
          .ImageBlocks(2048)
          .DataBlocks({{0, 6}, {2046, 2}})
          .SamePagesOnAllSockets(false)
          .Detection(2),
      Row(0x143)
          .LeavesOut({6, 2042}, kPartitionsWhy)
          .Settings(With(DwsmPartitions(), {"Spare area size in data file=12"}))
          .ImageBlocks(2048)
          .DataBlocks(TemplateData())
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false)
          .Detection(2),
      Row(0x134)
          .LeavesOut({6, 2042}, kPartitionsWhy)
          .Settings(OnePartition("QMP", 6))
          .ImageBlocks(2048)
          .DataBlocks({{0, 6}, {2046, 2}})
          .SamePagesOnAllSockets(false),
      // Reserved-area schemes: the last page of logical block 0 holds each
      // socket's NR table page (the verify compares it), not the image page
      // the read-back gives. Made for 64-byte spare areas: on this device's
      // 224 bytes all but 0xC0 raise the large-page error and go on.
      NrTableRow(0x6C),
      NrTableRow(0xC9),
      // On-chip code on every block: the device fills the spare areas.
      NrTableRow(0xE6)
          .OnchipEccFrom(0),
      NrTableRow(0xE9)
          .Settings({"MON: Number of Reserved blocks=40", "Spare area=1", "OMAP ECC Block Cnt=1"})
          .OnchipEccFrom(1),
      NrTableRow(0xE9)
          .Settings({"MON: Number of Reserved blocks=40", "Spare area=1", "OMAP ECC Block Cnt=0"})
          .OnchipEccFrom(0),
      NrTableRow(0xF8),
      NrTableRow(0x11E),
      // FlashFX block-map schemes: the image runs past its E blocks by the
      // reserved area (48 blocks, 0x8D the engine's 40), so E stays positive;
      // logical E and E + 1 are the map blocks (page 0 per socket, the rest
      // erased from a buffer of the scheme in common mode). Only the E image
      // blocks read back; a socket holds at most the reserved count less the
      // two map blocks.
      FlashFxMapRow(0x4C),
      FlashFxMapRow(0x8E),
      FlashFxMapRow(0xD2),
      // The hardware code on every block: the device fills the spare areas.
      FlashFxMapRow(0xD2)
          .Settings({"Hardware ECC=1"})
          .OnchipEccFrom(0),
      // On-chip code from logical block 4 on.
      FlashFxMapRow(0xD4)
          .OnchipEccFrom(4),
      // FlashFX header schemes: the top blocks are the reserved area, and
      // page 0 of logical block I - 2 (0x107: I - 1) is each socket's header
      // page, not the image page. 0xD0 knows no markers for this page size;
      // 0x107 raises 545 for it on every header page. A socket holds at most
      // the reserved count (48, 0x107 40) less the two header blocks.
      Row(0xCE).MaxBad(46).ReadsBackImage(false)
          .LeavesOut({2000, 46}, kFlashFxReserveWhy)
          .Replaces({2046, 1}, {0, 1}, kFlashFxHeaderWhy)
          .LeavesOut({2047, 1}, kFlashFxReserveWhy),
      Row(0xD0).MaxBad(46).ReadsBackImage(false).ExpectErrors({{553, "Page size note supported yet!"}})
          .LeavesOut({2000, 46}, kFlashFxReserveWhy)
          .Replaces({2046, 1}, {0, 1}, kFlashFxHeaderWhy)
          .LeavesOut({2047, 1}, kFlashFxReserveWhy),
      Row(0x107)
          .LeavesOut({2008, 39}, "logical blocks 2008 to 2046 are not programmed: the reserved area")
          .Replaces({2047, 1}, {0, 1}, "page 0 of logical block 2047 is the socket's header page")
          .Settings({"ECC store from=32"})
          .MaxBad(38)
          .ReadsBackImage(false)
          .ExpectErrors({545}),
      // Composites: a front area (Monahans blocks 0-5, 0x6C's NR page in
      // block 0; partition 0 of 0x73) and a FlashFX Pro 4.1 region whose image
      // (the composite's less F + N, or less F) runs past its reserved area, so
      // its E stays positive; page 0 of the region's two map blocks is its map
      // page with the map marker. Made for 2048-byte pages: both raise the
      // page-size error here and go on.
      Row(0xEC)
          .LeavesOut({2000, 48}, kFlashFxWhy)
          .Replaces({0, 1}, {63, 1}, kNrPageWhy)
          .Settings({"MON: Number of Reserved blocks=40", "Spare area=1"})
          .ImageBlocks(100)
          .DataBlocks({{0, 16}})
          .OnchipEccFrom(6)
          .ReadsBackImage(false)
          .ExpectErrors({kLargePageOnly, kOnly2048}),
      Row(0x117)
          .LeavesOutAllButItsData(kPartitionsWhy)
          .Settings(V21Partitions({{0, 99, 6}, {100, 2047, 11}}))
          .ImageBlocks(154)
          .DataBlocks({{0, 6}, {100, 11}})
          .ReadsBackImage(false)
          .ExpectErrors({kOnly2048}),
      // Boot images 0-1 and 42-43, each with 40 slack blocks, the file system
      // from 84 (four image blocks, then the map blocks 88 and 89); the slack
      // is never programmed, so the image is not read back block for block.
      Row(0x8D)
          .LeavesOut(kSkipReserve, "the FlashFX reserved area, the engine's 40 blocks above the E image blocks")
          .Settings({"TI Parition: 1st Image Start Block=0", "TI Partition: 1st Image Code Size (blocks)=2",
                     "TI Partition: 2nd Image Start Block=42", "TI Partition: 2nd Image Code Size (blocks)=2",
                     "TI Partition: FS Image Start Block=84"})
          .ImageBlocks(128)
          .DataBlocks({{0, 2}, {42, 2}, {84, 6}})
          .MaxBad(38)
          .ReadBackBlocks(88)
          .ReadsBackImage(false),
      // Replacements counted down from the top, and up from block 2008. The
      // last page of logical block 0 is the socket's NR table page.
      Row(0xE1)
          .Settings({"RBA area: Number of blocks=40"})
          .LeavesOut({2008, 40}, kRbaWhy)
          .Replaces({0, 1}, {63, 1}, "the NR table page")
          .ReadsBackImage(false)
          .ExpectErrors({kLargePageOnly}),
      Row(0xE1)
          .Settings({"RBA area: Number of blocks=40", "Reserved block direction=0"})
          .LeavesOut({2008, 40}, kRbaWhy)
          .Replaces({0, 1}, {63, 1}, "the NR table page")
          .ReadsBackImage(false)
          .ExpectErrors({kLargePageOnly}),
      // RBA table schemes: page 0 of the table blocks holds each socket's
      // RBA table page (the verify compares it), so the image does not read
      // back there. The long images carry data only in a few leading blocks
      // and the table blocks.
      Row(0x113)
          .ImageBlocks(1978)
          .DataBlocks({{0, 2}, {1976, 2}})
          .Replaces({1976, 2}, "the two table blocks: each socket's table page, then zero pages")
          .LeavesOut({1978, 70}, "past the program count: the table area's rest and the reserved area")
          .ReadsBackImage(false),
      // Its layout needs 3968 blocks: refused on this device (the engine then
      // reports that no socket is left).
      ImxBoot(0x119, false),
      Row(0x118).ImageBlocks(6).ReadsBackImage(false).RefusedOnDevice().ExpectErrors(
          {{553, "RBA area exceeds device size."},
           {553, "unexpected number or position of bad blocks see eventlog"}}),
      // Table in block 0, whatever its state; reserved area from block 960.
      Row(0x115)
          .Replaces({0, 1}, "logical block 0 is the table block")
          .LeavesOut({960, 1088}, "the reserved area from block 960")
          .ImageBlocks(6)
          .ReadsBackImage(false),
      Row(0xC1)
          .ImageBlocks(1984)
          .DataBlocks({{0, 2}, {1968, 1}, {1983, 1}})
          .Replaces({1968, 1}, {0, 1}, "page 0 of the first table copy is each socket's table page")
          .Replaces({1983, 1}, {0, 1}, "page 0 of the second table copy is each socket's table page")
          .LeavesOut({1984, 64}, "the reserved area takes replacements only: deselected")
          .ReadsBackImage(false),
      Row(0xDA)
          .ImageBlocks(2048)
          .DataBlocks({{0, 2}, {2046, 2}})
          .LeavesOut({2006, 40}, "the reserved area 2006-2045 takes replacements only: deselected")
          .Replaces({2046, 2}, {0, 1}, "page 0 of both table blocks is each socket's table page")
          .ReadsBackImage(false),
      Row(0xC0).LeavesOut(kSkipReserve, kReserveWhy),  // plain skip
  };
  return rows;
}

const std::vector<BlockRange> kFullDeviceData = {{0, 2}, {1024, 1}, {2000, 1}, {2006, 3}, {2046, 2}};

SchemeFixture FullDevice(const SchemeFixture& f, u32 device_blocks) {
  std::vector<bool> data(device_blocks, false);
  const auto mark = [&](const BlockRange& r, bool v) {
    for (u64 b = r.first; b < u64{r.first} + r.count && b < device_blocks; ++b) data[b] = v;
  };
  for (const BlockRange& r : DataRanges(f)) mark(r, true);
  if (f.own_data_only.empty())
    for (const BlockRange& r : f.full_device_data.empty() ? kFullDeviceData : f.full_device_data) mark(r, true);
  for (const NotKept& n : f.not_kept)
    if (!n.keeps_data) mark(n.blocks, false);
  SchemeFixture full = f;
  full.image_blocks = device_blocks;
  full.data_blocks.clear();
  for (u32 b = 0; b < device_blocks; ++b) {
    if (!data[b]) continue;
    if (b && data[b - 1]) ++full.data_blocks.back().count;
    else full.data_blocks.push_back({b, 1});
  }
  full.laid.clear();
  for (const LaidBytes& l : f.laid)
    if (l.block < device_blocks && data[l.block]) full.laid.push_back(l);
  return full;
}

bool PageKept(const SchemeFixture& f, u32 block, u32 page) {
  for (const NotKept& n : f.not_kept) {
    if (block < n.blocks.first || block - n.blocks.first >= n.blocks.count) continue;
    if (page >= n.pages.first && page - n.pages.first < n.pages.count) return false;
  }
  return true;
}

std::vector<BlockRange> DataRanges(const SchemeFixture& f) {
  if (f.data_blocks.empty()) return {{0, f.image_blocks}};
  return f.data_blocks;
}

std::string RowProblem(const SchemeFixture& f, u32 block_pages, u32 page_bytes) {
  const std::vector<BlockRange> ranges = DataRanges(f);
  u64 end = 0;
  for (const BlockRange& r : ranges) {
    if (r.count == 0 || r.first < end || u64{r.first} + r.count > f.image_blocks)
      return "data blocks from " + std::to_string(r.first) + " out of order, overlapping or past the image";
    end = u64{r.first} + r.count;
  }
  for (const LaidBytes& l : f.laid) {
    bool inside = false;
    for (const BlockRange& r : ranges) inside |= l.block >= r.first && l.block - r.first < r.count;
    if (!inside || l.page >= block_pages || l.offset > page_bytes || l.bytes.size() > page_bytes - l.offset)
      return "laid bytes at block " + std::to_string(l.block) + " page " + std::to_string(l.page) +
             " outside a data block's page";
  }
  return "";
}

void PrintTo(const SchemeFixture& f, std::ostream* os) { *os << "scheme 0x" << std::hex << f.id << std::dec; }

}  // namespace conformance
