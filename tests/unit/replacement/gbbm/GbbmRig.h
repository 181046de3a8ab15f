// A kit driver for the GBBM2 schemes over a chosen geometry and area layout,
// with a pattern image, bad blocks per socket and access to the scheme's
// members.
#pragma once
#include <string>
#include <vector>

#include "Rig.h"
#include "bbm/replacement/BBMgr_GBBM2.h"
#include "bbm/replacement/BBMgr_GBBM2_UPCB.h"

namespace gbbmtest {

using Bytes = std::vector<u8>;
using schemerig::Bad;
constexpr u32 kGbbm2 = 0x21;
constexpr u32 kUpcb = 0x1C;

struct Layout {
  u32 rba_start;
  u32 rba_blocks;
  u32 uba_start;
  u32 unlocked_start;
};

// Blocks x pages x (main + spare) bytes on a bus of `bits`; the image covers the device.
inline schemekit::Geometry Geo(u32 blocks, u32 pages, u32 main, u32 spare, u32 bits) {
  return {blocks, pages, main, spare, bits, blocks, 40};
}

struct Rig : schemerig::Rig {
  explicit Rig(const schemekit::Geometry& g) : schemerig::Rig(g) {}

  void Areas(const Layout& l) {
    Set("RBA area: Start block", l.rba_start);
    Set("RBA area: Number of blocks", l.rba_blocks);
    Set("UBA area: Start block", l.uba_start);
    Set("Unlocked area: Start block", l.unlocked_start);
    Set("OS: Start block", 0);
    Set("OS: Number of blocks", 13);
    Set("LPCB location in image file", 0);
  }
  void Set(const std::string& name, u32 v) { host.SetValue(name, v); }
  // The pattern image over the whole device, or `blocks` long.
  void PatternImage(u32 blocks = 0) { schemerig::Rig::PatternImage(blocks ? blocks : drv.Geo().img_blocks); }
  BBMgr_GBBM2& G2() { return *static_cast<BBMgr_GBBM2*>(drv.Scheme()); }
  BBMgr_GBBM2_UPCB& Upcb() { return *static_cast<BBMgr_GBBM2_UPCB*>(drv.Scheme()); }
  bool Logged(const std::string& line) const { return host.EventLogContains(line); }
  bool Raised(u32 code, const std::string& text) const {
    for (const auto& t : host.ErrorTexts(code))
      if (t == text) return true;
    return false;
  }
  size_t Count(u32 code, const std::string& text) const {
    size_t n = 0;
    for (const auto& t : host.ErrorTexts(code)) n += t == text;
    return n;
  }
};

inline Bytes Slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }
inline Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace gbbmtest
