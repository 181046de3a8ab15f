// The MediaTek RFN layouts as fuzzer input, whole jobs through the schemes:
// the FMD4 map table of 0xB2 (the count and the region values after the
// pattern page) and the FMD5 map table and region header of 0xB9 (the count
// and physical blocks at byte 16 of block 0; the header words and the region's
// entries at the file-system partition's first block).
#include "FuzzKit.h"
#include "MtkRfnImage.h"
#include "Targets.h"

namespace {

constexpr u32 kFmd4Values = 15;
constexpr u32 kFmd5Blocks = 100;
constexpr u32 kRegionEntries = 128;

// The table of the FMD4 layout: the count and the values, the rest erased.
const fuzzkit::LaidTarget& Fmd4() {
  static const fuzzkit::LaidTarget t = [] {
    std::vector<u32> v(1 + kFmd4Values, 0xFFFFFFFFu);
    v[0] = 1, v[1] = 0;
    return fuzzkit::LaidTarget{0xB2, {{5 * mtkrfn::kBlockBytes + mtkrfn::kRaw, mtkrfn::Le32(v)}}};
  }();
  return t;
}

// The FMD5 map table (count and 100 blocks) and the region header with its entries.
const fuzzkit::LaidTarget& Fmd5() {
  static const fuzzkit::LaidTarget t = [] {
    std::vector<u32> map{kFmd5Blocks};
    for (u32 b = 0; b < kFmd5Blocks; ++b) map.push_back(b);
    std::vector<u32> region = {1, 1, kRegionEntries, 2, 0, 2, 0, 64, 0, 0, 0, 0};
    const std::vector<u32> e = mtkrfn::Entries(200, kRegionEntries);
    region.insert(region.end(), e.begin(), e.end());
    return fuzzkit::LaidTarget{0xB9, {{16, mtkrfn::Le32(map)}, {5 * mtkrfn::kBlockBytes, mtkrfn::Le32(region)}}};
  }();
  return t;
}

}  // namespace

int FuzzRfnFmd4(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Fmd4(), data, size);
  return 0;
}

int FuzzRfnFmd5(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Fmd5(), data, size);
  return 0;
}

std::vector<std::vector<u8>> RfnFmd4Seeds() {
  std::vector<u8> s = fuzzkit::LaidSeed(Fmd4());
  std::vector<u8> bad = s;
  bad[0] = 1, bad[1] = 3, bad[2] = 2;  // blocks 2, 4 and 3: code, pattern, file system
  return {s, bad};
}

std::vector<std::vector<u8>> RfnFmd5Seeds() {
  std::vector<u8> s = fuzzkit::LaidSeed(Fmd5());
  std::vector<u8> bad = s;
  bad[0] = 4, bad[1] = 6, bad[2] = 5;  // blocks 5, 7 and 6: region header, data, table
  return {s, bad};
}

std::vector<fuzzkit::Field> RfnFmd4Fields() {
  std::vector<fuzzkit::Field> f;
  for (u32 k = 0; k <= 4; ++k) f.push_back({fuzzkit::SlotStart(Fmd4(), 0) + 4 * k, 4});
  return f;
}

std::vector<fuzzkit::Field> RfnFmd5Fields() {
  const u32 map = fuzzkit::SlotStart(Fmd5(), 0), reg = fuzzkit::SlotStart(Fmd5(), 1);
  std::vector<fuzzkit::Field> f = {{map, 4}, {map + 4, 4}, {map + 8, 4}, {map + 4 * kFmd5Blocks, 4}};
  for (u32 w = 0; w < 12; ++w) f.push_back({reg + 4 * w, 4});
  for (u32 k : {0u, 1u, 2u, kRegionEntries - 1}) f.push_back({reg + 48 + 4 * k, 4});
  return f;
}
