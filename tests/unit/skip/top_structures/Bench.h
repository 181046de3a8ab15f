// The shared scheme rig with an image kept by the test, so that the
// structures a scheme reads can be laid into it before power-up.
#pragma once
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "Rig.h"

namespace top_structures {

using schemerig::Bad;
using schemerig::Blocks;

struct Bench : schemerig::Rig {
  std::vector<u8> image;
  explicit Bench(const schemekit::Geometry& g) : schemerig::Rig(g) {}

  // An image of `blocks` blocks whose bytes tell their position.
  void PatternImage(u32 blocks) {
    const auto& g = drv.Geo();
    image.assign(static_cast<size_t>(blocks) * g.BlockBytes(), 0);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<u8>((i / g.RawPageBytes()) * 7 + i * 13 + 1);
  }
  u8* At(u32 blk, u32 page, u32 byte = 0) {
    const auto& g = drv.Geo();
    return image.data() + (static_cast<size_t>(blk) * g.pages + page) * g.RawPageBytes() + byte;
  }
  // The image to the host, then Construct, Initialize and PowerUp.
  BadBlockMgr* Up(u32 id, const Bad& bad, int* notify = nullptr) {
    host.SetImage(image);
    return schemerig::Rig::Up(id, bad, notify);
  }
  size_t Errors(u32 code) const { return host.ErrorsWith(code).size(); }
  std::vector<u8> DevicePage(int dut, u32 blk, u32 page) { return drv.Device().Page(dut, blk, page); }
  std::vector<u8> ImagePage(u32 blk, u32 page) {
    const u8* p = At(blk, page);
    return std::vector<u8>(p, p + drv.Geo().RawPageBytes());
  }
};

}  // namespace top_structures
