// The boot structure of the i.MX top-of-device skip schemes as fuzzer input,
// whole jobs: the structure in the image's first of its last four blocks
// (signature, the block word at 52, the count at 68 and sixteen tag and block
// entries from 100, entries 9 to 15 moved on by 16 bytes for 0x86 and 26 for
// 0xB1), and for 0xB1 the table page its entries name (block 1 of the row:
// "BBDT", the count at 4 and the list from 8).
#include "FuzzKit.h"
#include "Targets.h"

namespace {

constexpr u32 kStructBytes = 1024;
constexpr u32 kTablePageHead = 64;
constexpr u32 kEntries = 16;

u64 PageAt(u32 block) { return u64{block} * schemekit::Geometry::MT29C4G48().BlockBytes(); }

// The structure and the table page head as the row lays them.
const fuzzkit::LaidTarget& Mx31() {
  static const fuzzkit::LaidTarget t{0x86, {{PageAt(2044), fuzzkit::RowBytes(0x86, PageAt(2044), kStructBytes)}}};
  return t;
}
const fuzzkit::LaidTarget& Mx51() {
  static const fuzzkit::LaidTarget t{0xB1,
                                     {{PageAt(2044), fuzzkit::RowBytes(0xB1, PageAt(2044), kStructBytes)},
                                      {PageAt(1), fuzzkit::RowBytes(0xB1, PageAt(1), kTablePageHead)}}};
  return t;
}

std::vector<fuzzkit::Field> FieldsOf(const fuzzkit::LaidTarget& t, u32 shift) {
  const u32 s = fuzzkit::SlotStart(t, 0);
  std::vector<fuzzkit::Field> f = {{s, 4, true}, {s + 52, 4}, {s + 68, 4}};
  for (u32 j = 0; j < kEntries; ++j) {
    const u32 tag_at = s + 100 + 48 * j + (j >= 9 ? shift : 0);
    f.push_back({tag_at, 4});
    f.push_back({tag_at + 4, 4});
  }
  if (t.slots.size() > 1) {
    const u32 p = fuzzkit::SlotStart(t, 1);
    f.push_back({p, 4, true});
    f.push_back({p + 4, 4});
    f.push_back({p + 8, 4});
  }
  return f;
}

// As laid; bad blocks under the table block and the data.
std::vector<std::vector<u8>> SeedsOf(const fuzzkit::LaidTarget& t) {
  std::vector<u8> s = fuzzkit::LaidSeed(t);
  std::vector<u8> bad = s;
  bad[0] = 12, bad[1] = 1, bad[2] = 4;  // blocks 1, 2 and 5
  return {s, bad};
}

}  // namespace

int FuzzMx31Boot(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Mx31(), data, size);
  return 0;
}
int FuzzMx51Boot(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Mx51(), data, size);
  return 0;
}

std::vector<std::vector<u8>> Mx31BootSeeds() { return SeedsOf(Mx31()); }
std::vector<std::vector<u8>> Mx51BootSeeds() { return SeedsOf(Mx51()); }
std::vector<fuzzkit::Field> Mx31BootFields() { return FieldsOf(Mx31(), 16); }
std::vector<fuzzkit::Field> Mx51BootFields() { return FieldsOf(Mx51(), 26); }
