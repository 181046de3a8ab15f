// The region table of the MediaTek schemes 0x63 and 0x9D as fuzzer input,
// whole jobs: the region value of each file-system block, read from the
// block after the pattern block (image block 5 of the fixture's layout).
#include "FuzzKit.h"
#include "Targets.h"

namespace {

constexpr u32 kValues = 16;

fuzzkit::LaidTarget Regions(u32 id) {
  std::vector<u8> v(4 * kValues, 0xFF);
  for (u32 k = 0; k < 4; ++k) v[k] = 0;  // file-system block 0 in region 0
  return fuzzkit::LaidTarget{id, {{5 * schemekit::Geometry::MT29C4G48().BlockBytes(), v}}};
}

const fuzzkit::LaidTarget& Mtk() {
  static const fuzzkit::LaidTarget t = Regions(0x63);
  return t;
}
const fuzzkit::LaidTarget& Fdm45() {
  static const fuzzkit::LaidTarget t = Regions(0x9D);
  return t;
}

std::vector<std::vector<u8>> SeedsOf(const fuzzkit::LaidTarget& t) {
  std::vector<u8> s = fuzzkit::LaidSeed(t);
  std::vector<u8> bad = s;
  bad[0] = 2, bad[1] = 3, bad[2] = 0;  // blocks 3 and 4 (file system, pattern); none
  return {s, bad};
}

}  // namespace

int FuzzMtkRegions(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Mtk(), data, size);
  return 0;
}
int FuzzFdm45Regions(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Fdm45(), data, size);
  return 0;
}

std::vector<std::vector<u8>> MtkRegionSeeds() { return SeedsOf(Mtk()); }
std::vector<std::vector<u8>> Fdm45RegionSeeds() { return SeedsOf(Fdm45()); }

std::vector<fuzzkit::Field> RegionFields() {
  std::vector<fuzzkit::Field> f;
  for (u32 k = 0; k < kValues; ++k) f.push_back({3 + 4 * k, 4});
  return f;
}
