#include "Fixtures.h"

namespace conformance {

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
      {0x58, {}, 6, 40, true, 10, true, 0, true},  // blocks 0 to 9 must be good
      {0x5E,
       {"Required good block area: Start block=0", "Required good block area: Number of blocks=4"},
       6, 40, true, 4, true, 0, true},
      // Boot code [0, 10) with 2 reserve blocks, tokens [10, 50) with 3, OS image from 50.
      {0x5D,
       {"ZMP: BootCode Parition MaxBB=2", "ZMP: Tokens Parition MaxBB=3",
        "ZMP: Tokens Parition Physical Block starts=10", "ZMP: OS Image Parition Physical Block starts=50"},
       54, 40, true, 1, true, 0, true},
      {0x62, {}, 6, 40, true, 1, true, 0, true},
      {0x8A, {}, 6, 40, true, 1, true, 0, true},
      {0xB0, {}, 6, 40, true, 1, true, 0, true},
      {0xBA, {}, 6, 40, true, 1, true, 0, true},
      {0x8B, {}, 6, 40, true, 1, true, 0, true},
      // Identity placement; a block bad on any socket is left out everywhere, no socket fails.
      // (A larger image: with random sets on four sockets a short one can be bad throughout.)
      {0x8C, {}, 40, 40, true, 0, true, 0, false},
      // Logical block 0 always lands on physical block 0, which may be bad.
      {0xFE, {}, 6, 40, true, 0, true, 1, true},
      {0xE4, {}, 6, 40, true, 1, true, 0, true},
  };
  return rows;
}

}  // namespace conformance
