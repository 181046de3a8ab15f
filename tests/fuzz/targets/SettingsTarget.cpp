// A scheme's settings as fuzzer input, whole jobs: the names a scheme reads
// (found by a plain job over its fixture row) take boundary and random
// values, or reach the host under a misspelt name only.
//
// Input: bytes 0..1 pick the identifier (registry order, modulo), then five
// bytes per name read: a kind and a 32-bit value (little-endian).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "Fixtures.h"
#include "FuzzKit.h"
#include "Targets.h"

namespace {

struct Names {
  fuzzkit::Job job;
  std::vector<std::string> names;  // read by the scheme, first use order
};

const Names& NamesOf(u32 id) {
  static std::map<u32, Names> cache;
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  Names n{fuzzkit::RowJob(id), {}};
  schemekit::KitHost host;
  for (const std::string& s : n.job.settings) host.SetSetting(s);
  if (n.job.detection) host.SetValue("bad block detection", n.job.detection);
  host.SetSparseImage(n.job.image);
  {
    schemekit::SchemeDriver drv(host, n.job.geo);
    drv.Construct(id);
    drv.Initialize();
  }
  for (const std::string& s : host.SettingLookups())
    if (s != "Bad block handling type" && std::find(n.names.begin(), n.names.end(), s) == n.names.end())
      n.names.push_back(s);
  return cache[id] = n;
}

u32 Value(u8 kind, u32 v, const schemekit::Geometry& g) {
  switch (kind % 12) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2 + v % 15;
    case 3: return g.blocks - 1;
    case 4: return g.blocks;
    case 5: return g.blocks + 1;
    case 6: return g.pages;
    case 7: return 0x7FFFFFFFu;
    case 8: return 0xFFFFFFFFu;
    default: return v;
  }
}

}  // namespace

// Every registered identifier with a fixture row (the binary's test-only schemes have none).
const std::vector<u32>& SettingIds() {
  static const std::vector<u32> ids = [] {
    std::vector<u32> out;
    for (u32 id : schemekit::RegisteredIds())
      if (std::any_of(conformance::Fixtures().begin(), conformance::Fixtures().end(),
                      [id](const conformance::SchemeFixture& f) { return f.id == id; }))
        out.push_back(id);
    return out;
  }();
  return ids;
}

// FUZZ_SETTINGS_ID (hex) holds a long run to one identifier, so that each
// identifier gets its own count; bytes 0..1 are then ignored. "list" prints
// the identifiers and ends the run.
u32 PinnedId() {
  static const u32 id = [] {
    const char* v = std::getenv("FUZZ_SETTINGS_ID");
    if (v && std::string(v) == "list") {
      for (u32 i : SettingIds()) std::printf("%X\n", i);
      std::fflush(stdout);
      std::_Exit(0);
    }
    return v ? static_cast<u32>(std::strtoul(v, nullptr, 16)) : 0u;
  }();
  return id;
}

int FuzzSettings(const uint8_t* data, size_t size) {
  const u32 pinned = PinnedId();
  if (size < 2 || SettingIds().empty()) return 0;
  const u32 id = pinned ? pinned : SettingIds()[(data[0] | data[1] << 8) % SettingIds().size()];
  const Names& n = NamesOf(id);
  fuzzkit::Job job = n.job;
  for (size_t k = 0; k < n.names.size() && 2 + 5 * k + 5 <= size; ++k) {
    const uint8_t* p = data + 2 + 5 * k;
    const u32 v = p[1] | p[2] << 8 | p[3] << 16 | static_cast<u32>(p[4]) << 24;
    const u8 kind = p[0] % 16;
    if (kind >= 14) continue;  // the row's own value
    // Each kind after 11 drops the name, and one of them gives a misspelt one.
    const std::string& name = n.names[k];
    job.settings.erase(std::remove_if(job.settings.begin(), job.settings.end(),
                                      [&](const std::string& s) { return s.rfind(name + "=", 0) == 0; }),
                       job.settings.end());
    if (name == "bad block detection") job.detection = 0;
    if (kind == 12) continue;
    const std::string as = kind == 13 ? name.substr(0, name.size() - 1) + "_" : name;
    job.settings.push_back(as + "=" + std::to_string(Value(kind, v, job.geo)));
  }
  fuzzkit::RunJob(job);
  return 0;
}

std::vector<u8> SettingDraw(u32 index, std::mt19937& rng) {
  std::vector<u8> in = {static_cast<u8>(index), static_cast<u8>(index >> 8)};
  const size_t names = NamesOf(SettingIds()[index]).names.size();
  for (size_t k = 0; k < names; ++k) {
    // Half of the names keep the row's value in a draw.
    in.push_back(static_cast<u8>(rng() % 2 ? 14 : rng() % 14));
    const u32 v = rng();
    for (int b = 0; b < 4; ++b) in.push_back(static_cast<u8>(v >> (8 * b)));
  }
  return in;
}

std::vector<std::vector<u8>> SettingSeeds() {
  std::vector<std::vector<u8>> out;
  std::mt19937 rng(7);
  for (u32 i = 0; i < SettingIds().size(); i += 16) out.push_back(SettingDraw(i, rng));
  return out;
}
