// The one check on logical -> physical pairs of a socket, wherever they come
// from (what landed on a device, a scheme's map, a table a scheme generated):
// no physical block is claimed by two different logical blocks. A logical
// block claiming several physical blocks (copies, redundant tables) is no breach.
//
//   std::vector<blockpairs::Pair> pairs = {{70, 72}, {1838, 1840}, {1840, 1840}};
//   blockpairs::TwoOnOne(pairs);  // "block 1840 holds logical 1838 and 1840;"
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lm_types.h"

namespace blockpairs {

struct Pair {
  u32 logical;
  u32 physical;
};

// Each physical block claimed by two or more logical blocks, with them ("" when none).
inline std::string TwoOnOne(const std::vector<Pair>& pairs) {
  std::map<u32, std::set<u32>> owners;
  for (const Pair& p : pairs) owners[p.physical].insert(p.logical);
  std::string s;
  u32 shown = 0, shared = 0;
  for (const auto& [phys, logical] : owners) {
    if (logical.size() < 2) continue;
    if (shared++ >= 8) continue;
    s += (shown++ ? " block " : "block ") + std::to_string(phys) + " holds logical";
    u32 n = 0;
    for (u32 l : logical) {
      if (n == 3) {
        s += " ...";
        break;
      }
      s += (n++ ? " and " : " ") + std::to_string(l);
    }
    s += ";";
  }
  if (shared > 8) s += " (" + std::to_string(shared) + " blocks shared)";
  return s;
}

}  // namespace blockpairs
