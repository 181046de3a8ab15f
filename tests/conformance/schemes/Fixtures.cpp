#include "Fixtures.h"

namespace conformance {

namespace {

// Sixteen partition settings under `prefix` ("QMP", "MMP"): partition 1 holds
// the image (Start 0, End 99, Length image blocks), the others are unused.
std::vector<std::string> OnePartition(const std::string& prefix, u32 length) {
  std::vector<std::string> s;
  for (int n = 1; n <= 16; ++n) {
    const std::string p = prefix + " Partition " + std::to_string(n) + " ";
    s.push_back(p + "Start=" + (n == 1 ? "0" : "0xFFFFFFFF"));
    s.push_back(p + "End=" + (n == 1 ? "99" : "0xFFFFFFFF"));
    s.push_back(p + "Length=" + (n == 1 ? std::to_string(length) : "0"));
  }
  return s;
}

}  // namespace

// Order does not matter; one row per registered identifier.
const std::vector<SchemeFixture>& Fixtures() {
  static const std::vector<SchemeFixture> rows = {
      // id, settings, image blocks, max bad, same pages, protected, off bad (from), fails unfit
      {0x0, {}, 6, 0, true, 0, false, 0, false},   // none: bad blocks are programmed like any other
      {0x1, {}, 6, 40, true, 1, true, 0, true},      // skip
      {0x6, {}, 6, 40, true, 1, true, 0, true},      // Qualcomm base: skip
      {0x111, {}, 6, 40, false, 0, true, 1, false},  // identity, bad blocks but 0 left out per socket
      {0xB5, {}, 6, 40, true, 1, true, 0, true},
      {0x116, {}, 6, 40, true, 1, true, 0, true},
      {0x12B, {}, 6, 40, true, 1, true, 0, true},
      {0x13B, {}, 6, 40, true, 1, true, 0, true},
      {0x142, {}, 6, 40, true, 1, true, 0, true},
      {0x149, {}, 6, 40, true, 1, true, 0, true},
      // Partition model: the image in partition 1 (0 .. 99), 94 reserve blocks.
      {0x1A, OnePartition("QMP", 6), 6, 40, true, 1, true, 0, true},
      {0x74, OnePartition("QMP", 6), 6, 40, true, 1, true, 0, true},
      {0x69, OnePartition("QMP", 6), 6, 40, true, 1, true, 0, true},
      {0x11B, OnePartition("MMP", 6), 6, 40, true, 1, true, 0, true},
      // Plain skip variants.
      {0xFB, {}, 6, 40, true, 1, true, 0, true},
      {0x17, {}, 6, 40, true, 1, true, 0, true},
      {0xF2, {}, 6, 40, true, 1, true, 0, true},
      // On-chip error correction on every logical block but 0: the device fills those spare areas.
      {0x13D, {}, 6, 40, true, 1, true, 0, true, 0, 1},
      {0xD1, {}, 6, 40, true, 1, true, 0, true, 1},  // block 0 only is programmed
      {0x6B, {"Blocks of Private Area=33"}, 6, 40, true, 1, true, 0, true},
      {0x3C, {"Bad Block Marker Offset=5"}, 6, 40, true, 1, true, 0, true},
      // Marks taken at spare byte 5, not at this device's byte 0.
      {0x96, {}, 6, 40, true, 1, true, 0, true, 0, ~0u, true, true},
      // Boot area of 256 blocks with 16 reserve blocks on this device.
      {0x7F, {}, 6, 16, true, 1, true, 0, true},
      // Counts only the bad blocks inside the boot area, so the over-the-limit
      // set (at the device end) is rightly accepted: no unfit-socket check.
      {0xA9, {"# of Allowable Bad Blocks in Boot Area=16"}, 6, 16, true, 1, true, 0, false},
      // Zones of 1024 blocks: at most 22 (version 1) or 24 (version 2) bad blocks each.
      {0x15, {}, 6, 22, true, 1, true, 0, true},
      {0x36, {}, 6, 24, true, 1, true, 0, true},
      {0xA7, OnePartition("QMP", 6), 6, 40, true, 1, true, 0, true},
      {0x100, OnePartition("QMP", 6), 6, 40, true, 1, true, 0, true},
      {0x124, OnePartition("QMP", 6), 6, 40, true, 1, true, 0, true},
      {0x126, OnePartition("QMP", 6), 6, 40, true, 1, true, 0, true},
      {0x128, OnePartition("QMP", 6), 6, 40, true, 1, true, 0, true},
      // Blocks 0 to 9 must be good; marks taken at spare bytes 5, 21, 37, 53.
      {0x58, {}, 6, 40, true, 10, true, 0, true, 0, ~0u, true, true},
      {0x5E,
       {"Required good block area: Start block=0", "Required good block area: Number of blocks=4"},
       6, 40, true, 4, true, 0, true, 0, ~0u, true, true},  // marks at spare bytes 5, 21, 37, 53
      // Boot code [0, 10) with 2 reserve blocks, tokens [10, 50) with 3, OS image from 50.
      {0x5D,
       {"ZMP: BootCode Parition MaxBB=2", "ZMP: Tokens Parition MaxBB=3",
        "ZMP: Tokens Parition Physical Block starts=10", "ZMP: OS Image Parition Physical Block starts=50"},
       54, 40, true, 1, true, 0, true, 0, ~0u, false},  // partitions keep reserve blocks
      // Fixed pages of logical block 0 are left unprogrammed by design.
      {0x62, {}, 6, 40, true, 1, true, 0, true, 0, ~0u, false},
      {0x8A, {}, 6, 40, true, 1, true, 0, true, 0, ~0u, false},
      {0xB0, {}, 6, 40, true, 1, true, 0, true, 0, ~0u, false},
      {0xBA, {}, 6, 40, true, 1, true, 0, true, 0, ~0u, false},
      {0x8B, {}, 6, 40, true, 1, true, 0, true},
      // Identity placement; a block bad on any socket is left out everywhere, no socket fails.
      // (A larger image: with random sets on four sockets a short one can be bad throughout.)
      // It reads back only its configured ranges.
      {0x8C, {}, 40, 40, true, 0, true, 0, false, 0, ~0u, false},
      // Logical block 0 always lands on physical block 0, which may be bad.
      {0xFE, {}, 6, 40, true, 0, true, 1, true},
      {0xE4, {}, 6, 40, true, 1, true, 0, true},
      // The last four image blocks on the highest good blocks, page 0 patched per socket;
      // marks at spare bytes 0 and 53.
      {0x54, {}, 6, 40, true, 1, true, 0, true, 2, ~0u, true, true},
  };
  return rows;
}

void PrintTo(const SchemeFixture& f, std::ostream* os) { *os << "scheme 0x" << std::hex << f.id << std::dec; }

}  // namespace conformance
