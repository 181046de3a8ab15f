// "SMP Partition ..." settings for the skip-partition tests.
#pragma once
#include <string>
#include <vector>

#include "TraceHost.h"

namespace skip_partition_test {

using tracehost::Part;

// count = -1: as many as parts.
inline void SetSmp(schemekit::KitHost& host, const std::vector<Part>& parts, int count = -1) {
  host.SetValue("SMP Partition Number", count < 0 ? static_cast<u32>(parts.size()) : static_cast<u32>(count));
  for (size_t n = 0; n < parts.size(); ++n) {
    const std::string p = "SMP Partition " + std::to_string(n + 1) + " ";
    host.SetValue(p + "Start", parts[n].start);
    host.SetValue(p + "End", parts[n].end);
    host.SetValue(p + "Length", parts[n].length);
  }
}

// Partition of whole blocks lo..hi holding len image blocks, in page addresses.
inline Part Blocks(u32 lo, u32 hi, u32 len, u32 ppb = 64) { return Part{lo * ppb, hi * ppb + ppb - 1, len * ppb}; }

inline bool Logged(const schemekit::KitHost& h, const std::string& line) {
  for (const std::string& l : h.EventLog())
    if (l == line) return true;
  return false;
}

}  // namespace skip_partition_test
