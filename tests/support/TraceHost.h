// Recording host that also keeps the scheme's program-selection calls in order,
// a rig that maps blocks as the engine asks, and settings helpers for the
// partition schemes.
#pragma once
#include <string>
#include <vector>

#include "SchemeKit.h"

namespace tracehost {

// One SectorSelectSet (sector, on) or, with sector kUpdate, one SectorSelectUpdate.
struct SelectCall {
  u32 sector;
  bool on;
  bool operator==(const SelectCall& o) const { return sector == o.sector && on == o.on; }
};
constexpr u32 kUpdate = 0xFFFFFFFEu;

class TraceHost : public schemekit::KitHost {
 public:
  void SectorSelectSet(AlgorithmTypes::SECTOR_OP_E kind, u32 sector, bool on) override {
    if (kind == AlgorithmTypes::PROGRAM_SECTOR_OP) trace.push_back({sector, on});
    KitHost::SectorSelectSet(kind, sector, on);
  }
  void SectorSelectUpdate() override {
    trace.push_back({kUpdate, false});
    KitHost::SectorSelectUpdate();
  }
  // The sectors switched off, in call order (updates left out).
  std::vector<u32> OffCalls() const {
    std::vector<u32> v;
    for (const auto& c : trace)
      if (c.sector != kUpdate && !c.on) v.push_back(c.sector);
    return v;
  }
  u32 Updates() const {
    u32 n = 0;
    for (const auto& c : trace) n += c.sector == kUpdate;
    return n;
  }
  std::vector<std::string> ErrorTexts(u32 code) const {
    std::vector<std::string> v;
    for (const auto& e : ErrorsWith(code)) v.push_back(e.text);
    return v;
  }
  std::vector<SelectCall> trace;
};

constexpr u32 kNo = 0xFFFFFFFFu;

// A recording host and the kit's driver over one device geometry.
struct Rig {
  TraceHost host;
  schemekit::SchemeDriver drv;
  explicit Rig(const schemekit::Geometry& g = schemekit::Geometry::MT29C4G48()) : drv(host, g) {}
  // Constructs scheme `id` and runs Initialize and a power-up over these bad
  // blocks; BadBlocksReadNotify's answer in `notify`.
  BadBlockMgr* Up(u32 id, const std::vector<u32> (&bad)[4], int* notify = nullptr) {
    for (int d = 0; d < 4; ++d)
      for (u32 b : bad[d]) drv.Device().SetBad(d, b);
    if (!drv.Construct(id)) return nullptr;
    drv.Initialize();
    const int r = drv.PowerUp();
    if (notify) *notify = r;
    return drv.Scheme();
  }
  // Physical block of a logical block on each DUT, as the engine asks.
  std::vector<u32> Map(u32 blk) {
    u32 phys[4];
    drv.Translate(blk, phys);
    return {phys[0], phys[1], phys[2], phys[3]};
  }
  u8 Failed() const { return static_cast<u8>(~host.ActiveDutMask() & 0xF); }
};

struct Part {
  u32 start, end, length;
};

// Sets the 48 partition settings under `prefix` ("QMP", "MMP"): the given
// partitions from number 1 on, the rest unused.
inline void SetPartitions(schemekit::KitHost& host, const std::string& prefix, const std::vector<Part>& parts) {
  for (u32 n = 0; n < 16; ++n) {
    const std::string p = prefix + " Partition " + std::to_string(n + 1) + " ";
    const Part q = n < parts.size() ? parts[n] : Part{0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    host.SetValue(p + "Start", q.start);
    host.SetValue(p + "End", q.end);
    host.SetValue(p + "Length", q.length);
  }
}

// The version 2.1 settings: "QMP Max Partitions", "QMP Data Offset" and the
// partitions (start, end, length) numbered from 0.
inline std::vector<std::string> V21(const std::vector<Part>& parts, u32 offset = 0) {
  std::vector<std::string> s{"QMP Max Partitions=" + std::to_string(parts.size()),
                             "QMP Data Offset=" + std::to_string(offset)};
  for (size_t n = 0; n < parts.size(); ++n) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    s.push_back(p + "Start=" + std::to_string(parts[n].start));
    s.push_back(p + "End=" + std::to_string(parts[n].end));
    s.push_back(p + "Length=" + std::to_string(parts[n].length));
  }
  return s;
}

// The "ALG_MBBS: Partition %d Start/Length/Size" settings numbered from 0; a
// partition with Start kNo has none.
struct MbbsPart {
  u32 start, length, size;
};
inline std::vector<std::string> MbbsSettings(const std::vector<MbbsPart>& parts) {
  std::vector<std::string> s;
  for (size_t n = 0; n < parts.size(); ++n) {
    if (parts[n].start == 0xFFFFFFFFu) continue;
    const std::string p = "ALG_MBBS: Partition " + std::to_string(n) + " ";
    s.push_back(p + "Start=" + std::to_string(parts[n].start));
    s.push_back(p + "Length=" + std::to_string(parts[n].length));
    s.push_back(p + "Size=" + std::to_string(parts[n].size));
  }
  return s;
}

// Descending run hi, hi - 1, ..., lo.
inline std::vector<u32> Down(u32 hi, u32 lo) {
  std::vector<u32> v;
  for (u64 b = hi + u64{1}; b-- > lo;) v.push_back(static_cast<u32>(b));
  return v;
}
inline std::vector<u32> Up(u32 lo, u32 hi) {
  std::vector<u32> v;
  for (u64 b = lo; b <= hi; ++b) v.push_back(static_cast<u32>(b));
  return v;
}
inline std::vector<u32> Cat(std::vector<u32> a, const std::vector<u32>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace tracehost
