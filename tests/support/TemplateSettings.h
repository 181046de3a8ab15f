// Partition settings of the controller-layout members: "BBT Enabled" and the
// sixteen "QMP Partition N Start/End/Length" triples, unused ones 0xFFFFFFFF.
#pragma once
#include <string>
#include <vector>

#include "lm_types.h"

namespace template_settings {

struct Part {
  u32 start, end, length;
};

inline std::vector<std::string> Parts(const std::vector<Part>& parts, u32 bbt = 0) {
  std::vector<std::string> s = {"BBT Enabled=" + std::to_string(bbt)};
  for (u32 n = 1; n <= 16; ++n) {
    const std::string p = "QMP Partition " + std::to_string(n) + " ";
    const bool used = n <= parts.size();
    s.push_back(p + "Start=" + std::to_string(used ? parts[n - 1].start : 0xFFFFFFFFu));
    s.push_back(p + "End=" + std::to_string(used ? parts[n - 1].end : 0xFFFFFFFFu));
    s.push_back(p + "Length=" + std::to_string(used ? parts[n - 1].length : 0));
  }
  return s;
}

}  // namespace template_settings
