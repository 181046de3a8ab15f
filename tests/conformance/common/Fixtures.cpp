#include "Fixtures.h"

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

std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

// Order does not matter; one row per registered identifier.
const std::vector<SchemeFixture>& Fixtures() {
  static const std::vector<SchemeFixture> rows = {
      // None: bad blocks are programmed like any other.
      Row(0x0).MaxBad(0).ProtectedBlocks(0).KeepsOffBadBlocks(false).FailsUnfitSockets(false),
      Row(0x1),  // skip
      Row(0x6),  // Qualcomm base: skip
      // Identity, bad blocks but 0 left out per socket.
      Row(0x111).SamePagesOnAllSockets(false).ProtectedBlocks(0).KeepsOffFrom(1).FailsUnfitSockets(false),
      Row(0xB5),
      Row(0x116),
      Row(0x12B),
      Row(0x13B),
      Row(0x142),
      Row(0x149),
      // Partition model: the image in partition 1 (0 .. 99), 94 reserve blocks.
      Row(0x1A).Settings(OnePartition("QMP", 6)),
      Row(0x74).Settings(OnePartition("QMP", 6)),
      Row(0x69).Settings(OnePartition("QMP", 6)),
      Row(0x11B).Settings(OnePartition("MMP", 6)),
      // Plain skip variants.
      Row(0xFB),
      Row(0x17),
      Row(0xF2),
      // On-chip error correction on every logical block but 0: the device fills those spare areas.
      Row(0x13D).OnchipEccFrom(1),
      Row(0xD1).ReadBackBlocks(1),  // block 0 only is programmed
      Row(0x6B).Settings({"Blocks of Private Area=33"}),
      Row(0x3C).Settings({"Bad Block Marker Offset=5"}),
      // Marks taken at spare byte 5, not at this device's byte 0.
      Row(0x96).OwnMarkBytes(),
      // Boot area of 256 blocks with 16 reserve blocks on this device.
      Row(0x7F).MaxBad(16),
      // Counts only the bad blocks inside the boot area, so the over-the-limit
      // set (at the device end) is rightly accepted: no unfit-socket check.
      Row(0xA9).Settings({"# of Allowable Bad Blocks in Boot Area=16"}).MaxBad(16).FailsUnfitSockets(false),
      // Zones of 1024 blocks: at most 22 (version 1) or 24 (version 2) bad blocks each.
      Row(0x15).MaxBad(22),
      Row(0x36).MaxBad(24),
      Row(0xA7).Settings(OnePartition("QMP", 6)),
      Row(0x100).Settings(OnePartition("QMP", 6)),
      Row(0x124).Settings(OnePartition("QMP", 6)),
      Row(0x126).Settings(OnePartition("QMP", 6)),
      Row(0x128).Settings(OnePartition("QMP", 6)),
      // Blocks 0 to 9 must be good; marks taken at spare bytes 5, 21, 37, 53.
      Row(0x58).ProtectedBlocks(10).OwnMarkBytes(),
      Row(0x5E)
          .Settings({"Required good block area: Start block=0", "Required good block area: Number of blocks=4"})
          .ProtectedBlocks(4)
          .OwnMarkBytes(),  // marks at spare bytes 5, 21, 37, 53
      // Boot code [0, 10) with 2 reserve blocks, tokens [10, 50) with 3, OS image from 50.
      Row(0x5D)
          .Settings({"ZMP: BootCode Parition MaxBB=2", "ZMP: Tokens Parition MaxBB=3",
                     "ZMP: Tokens Parition Physical Block starts=10",
                     "ZMP: OS Image Parition Physical Block starts=50"})
          .ImageBlocks(54)
          .ReadsBackImage(false),  // partitions keep reserve blocks
      // Fixed pages of logical block 0 are left unprogrammed by design.
      Row(0x62).ReadsBackImage(false),
      Row(0x8A).ReadsBackImage(false),
      Row(0xB0).ReadsBackImage(false),
      Row(0xBA).ReadsBackImage(false),
      Row(0x8B),
      // Identity placement; a block bad on any socket is left out everywhere, no socket fails.
      // (A larger image: with random sets on four sockets a short one can be bad throughout.)
      // It reads back only its configured ranges.
      Row(0x8C).ImageBlocks(40).ProtectedBlocks(0).FailsUnfitSockets(false).ReadsBackImage(false),
      // Logical block 0 always lands on physical block 0, which may be bad.
      Row(0xFE).ProtectedBlocks(0).KeepsOffFrom(1),
      Row(0xE4),
      // A table page per socket in the first good block (Mode5: the image's last block).
      Row(0x35).Settings({"device blocks offset=3"}),
      Row(0x48).SamePagesOnAllSockets(false),
      // List page per socket; three bad blocks among blocks 0-3 fail a socket.
      Row(0x27).SamePagesOnAllSockets(false).ProtectedBlocks(4),
      Row(0xA6).SamePagesOnAllSockets(false),
      Row(0x76)
          .Settings({"Quindel_Skip: Boot and DMSS Size (in blocks)=6", "Quindel_Skip: Data 1 Size (in blocks)=100",
                     "Quindel_Skip: Data 2 Size (in blocks)=100"})
          .SamePagesOnAllSockets(false),
      // Refused on this device's 4096-byte main area: every socket fails.
      Row(0x136).OnchipEccFrom(1),
      // Its update area's pages read back with their code in the spare area.
      Row(0x10D).Settings(VrlAreas()).ReadsBackImage(false),
      // Skip-partition family, page addresses (64 pages per block).
      Row(0x42).Settings(SmpPartitions({{0, 2048 * 64 - 1, 6 * 64}})),
      Row(0xD7).Settings(With(SmpPartitions({{0, 2048 * 64 - 1, 6 * 64}}),
                              {"SWP: Special Range Start Block=2", "SWP: Special Range End Block=5"})),
      // Boot partition 0..3: logical 0..2 all carry copies of image block 0.
      Row(0x78).Settings(SmpPartitions({{0, 4 * 64 - 1, 4 * 64}, {4 * 64, 2048 * 64 - 1, 2 * 64}})).ReadsBackImage(false),
      // Partition 1 (0..3) keeps its gap block 3 selected; pushed past block 3 it gets no data.
      Row(0x95)
          .Settings(SmpPartitions({{0, 4 * 64 - 1, 3 * 64}, {4 * 64, 2048 * 64 - 1, 2 * 64}}))
          .SamePagesOnAllSockets(false)
          .ReadsBackImage(false),
      // Boot image 0..3, two file-system blocks.
      Row(0xCB).Settings({"Pyrelle FileSystem Partition Length=2"}),
      // Table blocks 64..71 patched per socket; data up to logical 1839.
      Row(0xB7)
          .Settings({"SPWT:Table Partition Start Block=64", "SPWT:Table Partition Block Number=1776",
                     "SPWT:Data Partition Start Block=112", "SPWT:Free Block Numer=208"})
          .ImageBlocks(72)
          .ReadsBackImage(false),
      // Page 0 of block 0 is the per-socket partition header.
      Row(0x10B).Settings(OnePartition("QMP", 6)).ReadsBackImage(false),
      // 2048-byte pages only: refused on this device, every socket failed.
      Row(0xC5).Settings(SmpPartitions({{0, 2048 * 4096 - 1, 6 * 4096 * 64}})).ReadsBackImage(false).RefusedOnDevice(),
      // Carriers of the partition model: the image in partition 1 (0 .. 99).
      Row(0x9A).Settings(OnePartition("QMP", 6)),
      Row(0x109).Settings(OnePartition("QMP", 6, 256)),
      Row(0x127).Settings(OnePartition("QMP", 6)),
      Row(0x137).Settings(OnePartition("QMP", 6)),
      // No "MTD1 Start block": the MTD area is the whole device.
      Row(0x114).Settings(OnePartition("QMP", 6, 256)),
      Row(0xBE).Settings(OnePartition("QMP", 6)),
      Row(0xD9).Settings(OnePartition("QMP", 6)),
      // Marks also taken at spare bytes 52 and 53, not only at this device's byte 0.
      Row(0x88).Settings(OnePartition("IMP", 6)).OwnMarkBytes(),
      Row(0x99).Settings(OnePartition("QMP", 6)),
      Row(0x72).Settings(OnePartition("QMP", 6)),
      // Remapped numbering: image block b goes to device block b XOR 2032 (skipping).
      Row(0x56).Settings(OnePartition("QMP", 6)),
      Row(0xDD).Settings(OnePartition("QMP", 6)),
      Row(0x103).Settings(OnePartition("QMP", 6)),
      // Its page check reads main-area byte 0 of pages 0 and 1, where no factory
      // marks are: "bad block detection" stays off and the default scan lists them.
      Row(0xDB).Settings(OnePartition("QMP", 6)),
      Row(0xE7).Settings(OnePartition("QMP", 6)),
      // Reserved-area schemes: the last page of logical block 0 holds each
      // socket's NR table page (the verify compares it), not the image page
      // the read-back gives. On this device's 224-byte spare area all but 0xC0
      // raise 553 "Only Large page devices supportted by this BBM now" and go on.
      Row(0x6C).Settings({"MON: Number of Reserved blocks=40", "Spare area=1"}).ReadsBackImage(false),
      Row(0xC9).Settings({"MON: Number of Reserved blocks=40", "Spare area=1"}).ReadsBackImage(false),
      // On-chip code on every block: the device fills the spare areas.
      Row(0xE6).Settings({"MON: Number of Reserved blocks=40", "Spare area=1"}).OnchipEccFrom(0).ReadsBackImage(false),
      Row(0xE9)
          .Settings({"MON: Number of Reserved blocks=40", "Spare area=1", "OMAP ECC Block Cnt=1"})
          .OnchipEccFrom(1)
          .ReadsBackImage(false),
      Row(0xE9)
          .Settings({"MON: Number of Reserved blocks=40", "Spare area=1", "OMAP ECC Block Cnt=0"})
          .OnchipEccFrom(0)
          .ReadsBackImage(false),
      Row(0xF8).Settings({"MON: Number of Reserved blocks=40", "Spare area=1"}).ReadsBackImage(false),
      Row(0x11E).Settings({"MON: Number of Reserved blocks=40", "Spare area=1"}).ReadsBackImage(false),
      // Replacements counted down from the top, and up from block 2008.
      Row(0xE1).Settings({"RBA area: Number of blocks=40"}).ReadsBackImage(false),
      Row(0xE1).Settings({"RBA area: Number of blocks=40", "Reserved block direction=0"}).ReadsBackImage(false),
      Row(0xC0),  // plain skip
  };
  return rows;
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
