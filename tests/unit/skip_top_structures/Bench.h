// A kit driver with bad blocks placed before power-up, and image helpers for
// the schemes that read and patch structures inside the image.
#pragma once
#include <string>
#include <vector>

#include "ByteOrder.h"
#include "SchemeKit.h"

namespace top_structures {

using Bad = std::vector<u32>[4];

struct Bench {
  schemekit::KitHost host;
  schemekit::SchemeDriver drv;
  std::vector<u8> image;
  explicit Bench(const schemekit::Geometry& g) : drv(host, g) {}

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
  void Settings(const std::vector<std::string>& s) {
    for (const auto& a : s) host.SetSetting(a);
  }
  // Image to the host, Construct, Initialize and PowerUp.
  BadBlockMgr* Up(u32 id, const Bad& bad, int* notify = nullptr) {
    host.SetImage(image);
    for (int d = 0; d < 4; ++d)
      for (u32 b : bad[d]) drv.Device().SetBad(d, b);
    if (!drv.Construct(id)) return nullptr;
    drv.Initialize();
    const int r = drv.PowerUp();
    if (notify) *notify = r;
    return drv.Scheme();
  }
  std::vector<u32> Map(u32 blk) {
    u32 phys[4] = {0, 0, 0, 0};
    drv.Scheme()->BlockNumTranslate(blk, phys);
    return {phys[0], phys[1], phys[2], phys[3]};
  }
  u8 Failed() const { return static_cast<u8>(~host.ActiveDutMask() & 0xF); }
  std::vector<std::string> ErrorTexts(u32 code) const {
    std::vector<std::string> v;
    for (const auto& e : host.ErrorsWith(code)) v.push_back(e.text);
    return v;
  }
  size_t Errors(u32 code) const { return host.ErrorsWith(code).size(); }
  std::vector<u8> DevicePage(int dut, u32 blk, u32 page) { return drv.Device().Page(dut, blk, page); }
  std::vector<u8> ImagePage(u32 blk, u32 page) {
    const u8* p = At(blk, page);
    return std::vector<u8>(p, p + drv.Geo().RawPageBytes());
  }
};

inline std::vector<u32> Blocks(u32 from, u32 n) {
  std::vector<u32> v;
  for (u32 i = 0; i < n; ++i) v.push_back(from + i);
  return v;
}

}  // namespace top_structures
