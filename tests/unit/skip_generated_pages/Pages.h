// A kit rig for the schemes that write generated pages: bad blocks placed
// before power-up, a patterned image, and byte helpers.
#pragma once
#include <string>
#include <vector>

#include "TraceHost.h"

namespace genpages {

using Bytes = std::vector<u8>;
using Bad = std::vector<u32>[4];

// Every SectorSelectSet of any kind, and the updates.
struct Select {
  AlgorithmTypes::SECTOR_OP_E kind;
  u32 sector;
  bool on;
};

class SelectHost : public skip8::TraceHost {
 public:
  void SectorSelectSet(AlgorithmTypes::SECTOR_OP_E kind, u32 sector, bool on) override {
    selects.push_back({kind, sector, on});
    TraceHost::SectorSelectSet(kind, sector, on);
  }
  std::vector<Select> selects;
};

struct Rig {
  SelectHost host;
  schemekit::SchemeDriver drv;
  explicit Rig(const schemekit::Geometry& g = schemekit::Geometry::MT29C4G48()) : drv(host, g) {}
  void Settings(const std::vector<std::string>& s) {
    for (const auto& a : s) host.SetSetting(a);
  }
  // Construct, Initialize and PowerUp; BadBlocksReadNotify's answer in `notify`.
  BadBlockMgr* Up(u32 id, const Bad& bad, int* notify = nullptr) {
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
  // An image of `blocks` blocks whose bytes tell their position.
  void PatternImage(u32 blocks) {
    const auto& g = drv.Geo();
    Bytes img(static_cast<size_t>(blocks) * g.BlockBytes());
    for (size_t i = 0; i < img.size(); ++i) img[i] = static_cast<u8>((i / g.RawPageBytes()) * 7 + i * 13 + 1);
    host.SetImage(img);
  }
  bool ErrorText(u32 code, const std::string& text) const {
    for (const auto& t : host.ErrorTexts(code))
      if (t == text) return true;
    return false;
  }
};

inline Bytes Slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

inline Bytes Hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size() + 1;) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    out.push_back(static_cast<u8>(std::stoul(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

inline std::vector<u32> Blocks(u32 from, u32 n) {
  std::vector<u32> v;
  for (u32 i = 0; i < n; ++i) v.push_back(from + i);
  return v;
}

}  // namespace genpages
