// Settings of the Mixed KQ2012 scheme: partitions 1 to n with their
// attribute, StartBlk, StartPage and SizeByte, every later attribute the end
// marker, and the reserved count and boot-header values.
#pragma once
#include <string>
#include <vector>

#include "lm_types.h"

namespace kq2012 {

struct Part {
  u32 attr, start, page, size;
};

inline std::vector<std::string> Settings(const std::vector<Part>& parts, u32 version = 0) {
  std::vector<std::string> s = {"MON: Number of Reserved blocks=16", "bootHeaderVersion=" + std::to_string(version),
                                "StartBootAddr=0x40000000"};
  for (u32 n = 1; n <= 256; ++n) {
    const std::string k = "KQ2012 Partition " + std::to_string(n) + " ";
    if (n > parts.size()) {
      s.push_back(k + "Attribute=0xFFFFFFFF");
      continue;
    }
    const Part& p = parts[n - 1];
    s.push_back(k + "Attribute=" + std::to_string(p.attr));
    s.push_back(k + "StartBlk=" + std::to_string(p.start));
    s.push_back(k + "StartPage=" + std::to_string(p.page));
    s.push_back(k + "SizeByte=" + std::to_string(p.size));
  }
  return s;
}

}  // namespace kq2012
