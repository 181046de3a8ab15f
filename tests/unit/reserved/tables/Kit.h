// Shared set-up of the reserved-area tests: a kit rig over a chosen geometry,
// whole program runs and the device's table page.
#pragma once
#include <string>
#include <vector>

#include "Rig.h"
#include "bbm/reserved/ReservedAreaModel.h"

namespace reserved {

using Bytes = std::vector<u8>;
using schemerig::Bad;
using schemerig::Rig;

// 2048 blocks x 64 pages x (2048 + 64) bytes, a short image.
inline schemekit::Geometry Large(u32 bus_bits = 8, u32 blocks = 2048, u32 img_blocks = 3) {
  return {blocks, 64, 2048, 64, bus_bits, img_blocks, 40};
}

// Construct, initialise and power up `id` with settings and bad blocks, then
// program a pattern image.
inline BadBlockMgr* Job(Rig& r, u32 id, const std::vector<std::string>& settings, const Bad& bad,
                        bool program = true) {
  r.Settings(settings);
  r.PatternImage(r.drv.Geo().img_blocks);
  BadBlockMgr* s = r.Up(id, bad);
  if (s && program) r.drv.Program();
  return s;
}

inline ReservedAreaModel* Model(Rig& r) { return static_cast<ReservedAreaModel*>(r.drv.Scheme()); }

// The last page of physical block 0 on a DUT.
inline Bytes TablePage(Rig& r, int dut) { return r.drv.Device().Page(dut, 0, r.drv.Geo().pages - 1); }

inline Bytes Slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

inline Bytes Hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size(); i += 3) out.push_back(static_cast<u8>(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}

inline bool HasError(const Rig& r, u32 code, const std::string& text) {
  for (const auto& t : r.host.ErrorTexts(code))
    if (t == text) return true;
  return false;
}

}  // namespace reserved
