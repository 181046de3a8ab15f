// The IM file of the MediaTek V310 scheme (0xE8) as fuzzer input, two ways:
// the parser alone (fast; an accepted file must pass the independent range
// check, a refused one must say why) and the whole job through the scheme.
//
// Input: three bytes naming bad blocks (DUTs 0..2), then the header and tables
// of block 0 page 0 (512 bytes), the control-block image's count (4 bytes at
// its block, byte 20), the first region header (96 bytes at the file-system
// image's block) and block 0 from byte 512 on (the list of physical blocks).
// Bytes the input does not reach read erased.
#include <cstring>

#include "FuzzKit.h"
#include "MtkImImage.h"
#include "Targets.h"
#include "bbm/mediatek/MTKImFile.h"

namespace {

using schemekit::Geometry;

constexpr u32 kHead = 512, kCbr = 4, kRegion = 96, kList = 1700;
const std::vector<u32> kSlices = {3, kHead, kCbr, kRegion, kList};

const mtkim::ImFile& File() {
  static const mtkim::ImFile f = mtkim::ImFile::Small();
  return f;
}

// Raw image offsets of the slices after the bad-block bytes.
std::vector<u64> SliceOffsets(const Geometry& g) {
  const mtkim::ImFile& f = File();
  return {0, u64{f.images[0].start} * g.BlockBytes() + 20, u64{f.images[3].start} * g.BlockBytes(), kHead};
}

std::vector<std::vector<u8>> Cut(const uint8_t* data, size_t size) {
  std::vector<std::vector<u8>> s = fuzzkit::Slices(data, size, kSlices);
  for (size_t k = 1; k < s.size(); ++k) s[k].resize(kSlices[k], 0xFF);
  return s;
}

struct Served {
  const std::vector<std::vector<u8>>* slices;
  std::vector<u64> at;
};

// The parser's reader: the slices over an erased image of the file's blocks.
bool ReadSlices(void* ctx, u64 offset, u32 n, u8* out) {
  const Served& s = *static_cast<const Served*>(ctx);
  const Geometry g = Geometry::MT29C4G48();
  if (offset + n > u64{mtkim::ImFile::kSmallBlocks} * g.BlockBytes()) return false;
  std::memset(out, 0xFF, n);
  for (size_t k = 0; k < s.at.size(); ++k) {
    const std::vector<u8>& b = (*s.slices)[k + 1];
    const u64 lo = std::max(offset, s.at[k]), hi = std::min(offset + n, s.at[k] + b.size());
    if (lo < hi) std::memcpy(out + (lo - offset), b.data() + (lo - s.at[k]), static_cast<size_t>(hi - lo));
  }
  return true;
}

}  // namespace

int FuzzMtkImParse(const uint8_t* data, size_t size) {
  const Geometry kg = Geometry::MT29C4G48();
  const std::vector<std::vector<u8>> s = Cut(data, size);
  Served served{&s, SliceOffsets(kg)};
  const mtk_im::Geometry g{kg.main_bytes, kg.RawPageBytes(), kg.pages, kg.bus_bits, mtkim::ImFile::kSmallBlocks,
                           kg.blocks, kg.blocks};
  static std::vector<u32> list(kg.blocks), entries(kg.blocks);
  const mtk_im::Storage st{list.data(), entries.data(), kg.blocks};
  mtk_im::File f{};
  const char* why = mtk_im::Parse(&ReadSlices, &served, g, st, &f);
  if (why && !*why) fuzzkit::Finding("IM file refused without a reason");
  if (!why && !mtk_im::InRange(f, g, st)) fuzzkit::Finding("IM file accepted out of range");
  return 0;
}

namespace {

// The file's pieces as they lie in the fixture row's image.
const fuzzkit::LaidTarget& Laid() {
  static const fuzzkit::LaidTarget t = [] {
    const Geometry g = Geometry::MT29C4G48();
    const std::vector<u8> b0 = File().Block0();
    std::vector<u8> cbr, region;
    for (const mtkim::Laid& l : File().Lays()) {
      if (l.block == File().images[0].start && l.block) cbr = l.bytes;
      if (l.block == File().images[3].start) region = l.bytes;
    }
    auto take = [](const std::vector<u8>& v, size_t from, size_t n) {
      std::vector<u8> out(n, 0xFF);
      for (size_t k = 0; k < n && from + k < v.size(); ++k) out[k] = v[from + k];
      return out;
    };
    const std::vector<u64> at = SliceOffsets(g);
    return fuzzkit::LaidTarget{0xE8, {{at[0], take(b0, 0, kHead)}, {at[1], take(cbr, 0, kCbr)},
                                      {at[2], take(region, 0, kRegion)}, {at[3], take(b0, kHead, kList)}}};
  }();
  return t;
}

}  // namespace

int FuzzMtkImFile(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Laid(), data, size);
  return 0;
}

std::vector<std::vector<u8>> MtkImSeeds() {
  const std::vector<u8> in = fuzzkit::LaidSeed(Laid());
  std::vector<u8> bad = in;
  bad[0] = 1, bad[1] = 11, bad[2] = 40;  // a boot image's block, the region header's, one past the image
  return {in, bad};
}

std::vector<fuzzkit::Field> MtkImFields() {
  std::vector<fuzzkit::Field> f = {{3, 2}, {5, 2}, {11, 1}, {12, 4}, {15, 2}, {17, 2}, {19, 4}, {35, 4}, {39, 4},
                                   {43, 4}, {47, 2}, {49, 2}};
  for (u32 r = 0; r < 2 + 4; ++r) {
    const u32 at = 3 + (r < 2 ? 48 + 16 * r : 176 + 16 * (r - 2));
    for (u32 w = 0; w < 4; ++w) f.push_back({at + 4 * w, 4});
  }
  const u32 cbr = 3 + kHead, reg = cbr + kCbr, list = reg + kRegion;
  f.push_back({cbr, 4});
  for (u32 w : {0u, 4u, 8u, 12u, 20u, 28u, 48u, 52u}) f.push_back({reg + w, 4});
  f.push_back({list, 4});
  f.push_back({list + 4, 4});
  f.push_back({list + 4 + 4 * 11, 4});
  return f;
}
