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
  };
  return rows;
}

}  // namespace conformance
