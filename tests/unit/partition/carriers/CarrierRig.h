// A recording rig for the carriers of the partition model: the partition
// settings under each carrier's names and partition count.
#pragma once
#include <string>
#include <vector>

#include "MapInvariants.h"
#include "TraceHost.h"
#include "bbm/MPFModel.h"

namespace carriers {

using tracehost::Part;
using tracehost::kNo;
const Part kUnusedPart{kNo, kNo, 0};

inline const char* PrefixOf(u32 id) { return id == 0x88 ? "IMP" : "QMP"; }
inline u32 PartsOf(u32 id) { return id == 0x109 || id == 0x114 ? 256 : 16; }

struct CarrierRig : tracehost::Rig {
  using Rig::Rig;
  // All partition settings of `id`: the given ones from number 1, the rest unused.
  void SetPartitions(u32 id, const std::vector<Part>& parts) {
    for (u32 n = 0; n < PartsOf(id); ++n) {
      const std::string p = std::string(PrefixOf(id)) + " Partition " + std::to_string(n + 1) + " ";
      const Part q = n < parts.size() ? parts[n] : kUnusedPart;
      host.SetValue(p + "Start", q.start);
      host.SetValue(p + "End", q.end);
      host.SetValue(p + "Length", q.length);
    }
  }
  MPFModel* Build(u32 id, const std::vector<Part>& parts, const std::vector<u32> (&bad)[4]) {
    SetPartitions(id, parts);
    for (int d = 0; d < 4; ++d)
      for (u32 b : bad[d]) drv.Device().SetBad(d, b);
    if (!drv.Construct(id)) return nullptr;
    drv.Initialize();
    drv.PowerUp();
    return static_cast<MPFModel*>(drv.Scheme());
  }
  // The map invariants over the used partitions given.
  std::vector<std::string> InvariantFaults(const std::vector<Part>& parts) {
    std::vector<schemekit::PartitionSpan> spans;
    for (const Part& p : parts)
      if (p.start != kNo) spans.push_back({p.start, p.end});
    return schemekit::MapInvariantFaults(schemekit::KitMapView(drv, spans));
  }
  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> v;
    for (const auto& e : host.Errors()) v.push_back(e.text);
    return v;
  }
  std::vector<std::string> ShortageLines() const {
    std::vector<std::string> v;
    for (const auto& line : host.EventLog())
      if (line.rfind("Not enough", 0) == 0) v.push_back(line);
    return v;
  }
};

}  // namespace carriers
