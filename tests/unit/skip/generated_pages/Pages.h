// Helpers for the tests of the schemes that write generated pages: byte
// slices and hex texts, error texts, and a host that traces the selection of
// every kind.
#pragma once
#include <string>
#include <vector>

#include "Rig.h"

namespace genpages {

using Bytes = std::vector<u8>;
using schemerig::Bad;
using schemerig::Blocks;
using schemerig::Rig;

// Every SectorSelectSet of any kind.
struct Select {
  AlgorithmTypes::SECTOR_OP_E kind;
  u32 sector;
  bool on;
};

class SelectHost : public tracehost::TraceHost {
 public:
  void SectorSelectSet(AlgorithmTypes::SECTOR_OP_E kind, u32 sector, bool on) override {
    selects.push_back({kind, sector, on});
    TraceHost::SectorSelectSet(kind, sector, on);
  }
  std::vector<Select> selects;
};

inline bool ErrorText(const Rig& r, u32 code, const std::string& text) {
  for (const auto& t : r.host.ErrorTexts(code))
    if (t == text) return true;
  return false;
}

inline Bytes Slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + at, b.begin() + at + n); }

// "0A dd ..." -> bytes.
inline Bytes Hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<u8>(std::stoul(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

}  // namespace genpages
