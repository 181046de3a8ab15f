// A scheme-kit job for the table-writing partition schemes: settings, chosen
// bad blocks, a small image of random bytes.
#pragma once
#include <string>
#include <vector>

#include "SchemeKit.h"

namespace tablerig {

using schemekit::Geometry;

// Partition 1 = [start, end] holding `length` blocks, partitions 2..16 unused.
inline std::vector<std::string> QmpPartition(u32 start, u32 end, u32 length, bool attributes = false) {
  // All sixteen partitions get their lines even when unused, because a scheme can report a setting
  // it misses as an error; 0xFFFFFFFF for Start and End with Length 0 marks the unused ones.
  std::vector<std::string> s;
  for (int n = 1; n <= 16; ++n) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    s.push_back(p + "Start=" + (n == 1 ? std::to_string(start) : "0xFFFFFFFF"));
    s.push_back(p + "End=" + (n == 1 ? std::to_string(end) : "0xFFFFFFFF"));
    s.push_back(p + "Length=" + (n == 1 ? std::to_string(length) : "0"));
    if (attributes) s.push_back(p + "Attribute=0");
  }
  return s;
}

// Partitions [start, end] with `length` image blocks each; the rest unused.
inline std::vector<std::string> QmpPartitions(const std::vector<std::vector<u32>>& parts, bool attributes = false) {
  std::vector<std::string> s;
  for (size_t n = 0; n < 16; ++n) {
    const std::string p = "QMP Partition " + std::to_string(n + 1) + " ";
    // Each entry of parts must hold start, end and length in that order, as the three indices are
    // read unchecked; entries past the sixteenth are dropped.
    const bool used = n < parts.size();
    s.push_back(p + "Start=" + (used ? std::to_string(parts[n][0]) : "0xFFFFFFFF"));
    s.push_back(p + "End=" + (used ? std::to_string(parts[n][1]) : "0xFFFFFFFF"));
    s.push_back(p + "Length=" + (used ? std::to_string(parts[n][2]) : "0"));
    if (attributes) s.push_back(p + "Attribute=0");
  }
  return s;
}

inline std::vector<std::string> With(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Rig {
  explicit Rig(Geometry g, u32 image_blocks = 6) : geo(Image(g, image_blocks)), drv(host, geo) {}
  static Geometry Image(Geometry g, u32 blocks) {
    g.img_blocks = blocks;
    return g;
  }
  // Settings, bad blocks per DUT, construction, Initialize and power-up.
  BadBlockMgr* Up(u32 id, const std::vector<std::string>& settings, const std::vector<u32> (&bad)[4]) {
    for (const auto& s : settings)
      if (!host.SetSetting(s)) return nullptr;
    std::vector<u8> image(static_cast<size_t>(geo.img_blocks) * geo.BlockBytes());
    u32 x = 12345;
    // The multiply wraps at 32 bits and bits 16 to 23 become the byte; the fixed seed gives the
    // same image on each run.
    for (auto& b : image) b = static_cast<u8>((x = x * 1103515245u + 12345u) >> 16);
    host.SetImage(image);
    // Bad blocks go onto the device before the scheme is constructed and powered up, so its tables
    // and block maps are built with them in place.
    for (int d = 0; d < 4; ++d)
      for (u32 b : bad[d]) drv.Device().SetBad(d, b);
    BadBlockMgr* s = drv.Construct(id);
    if (!s) return nullptr;
    drv.Initialize();
    drv.PowerUp();
    return s;
  }
  std::vector<u8> Page(int dut, u32 blk, u32 page) { return drv.Device().Page(dut, blk, page); }

  // Declaration order matters: drv is built from host and geo, so both must stand above it.
  Geometry geo;
  schemekit::KitHost host;
  schemekit::SchemeDriver drv;
};

// The caller keeps from + n within v.size(); nothing here checks it.
inline std::vector<u8> Bytes(const std::vector<u8>& v, u32 from, u32 n) {
  return std::vector<u8>(v.begin() + from, v.begin() + from + n);
}

}  // namespace tablerig
