// The seeded fuzz driver of the ordinary build: every target's entry gets its
// seeds (built by code and the files of tests/fuzz/corpus/<target>/, findings
// kept among them) and fixed-seed mutations of them; every identifier gets
// setting draws. A finding fails the case, names the input and writes it to
// the build folder's fuzz_findings/ for the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Targets.h"

namespace {

constexpr u32 kInputsPerTarget = 2000;
constexpr u32 kDrawsPerId = 20;
constexpr u32 kSettingShards = 12;

std::vector<std::string>& Found() {
  static std::vector<std::string> f;
  return f;
}
void Record(const std::string& what) { Found().push_back(what); }

// A target's kept inputs with their file names, in name order.
std::vector<std::pair<std::string, std::vector<u8>>> CorpusEntries(const std::string& target) {
  std::vector<std::pair<std::string, std::vector<u8>>> out;
  const std::filesystem::path dir = std::filesystem::path(FUZZ_CORPUS_DIR) / target;
  if (!std::filesystem::is_directory(dir)) return out;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    out.emplace_back(f.filename().string(),
                     std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  return out;
}

std::vector<std::vector<u8>> CorpusFiles(const std::string& target) {
  std::vector<std::vector<u8>> out;
  for (auto& e : CorpusEntries(target)) out.push_back(std::move(e.second));
  return out;
}

// A kept settings input is named "0x<identifier>-...": its bytes 0..1 take
// that identifier's registry position now, so a scheme registered later does
// not move it onto a neighbour. False when the name gives no registered one.
bool PinToNamedIdentifier(const std::string& name, std::vector<u8>& in) {
  if (name.rfind("0x", 0) != 0 || in.size() < 2) return false;
  const u32 id = static_cast<u32>(std::strtoul(name.c_str() + 2, nullptr, 16));
  const std::vector<u32>& ids = SettingIds();
  const auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return false;
  const u32 index = static_cast<u32>(it - ids.begin());
  in[0] = static_cast<u8>(index);
  in[1] = static_cast<u8>(index >> 8);
  return true;
}

// Runs one input; a finding fails the test and keeps the input.
void Feed(fuzzkit::Entry entry, const std::string& target, u32 index, const std::vector<u8>& in) {
  Found().clear();
  fuzzkit::SetFindingHandler(Record);
  entry(in.data(), in.size());
  fuzzkit::SetFindingHandler(nullptr);
  if (Found().empty()) return;
  const std::filesystem::path dir = std::filesystem::path(FUZZ_FINDINGS_DIR);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / (target + "-" + std::to_string(index));
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(in.data()), static_cast<long>(in.size()));
  std::ostringstream all;
  for (const std::string& f : Found()) all << f;
  ADD_FAILURE() << target << " input " << index << " (" << in.size() << " bytes, kept as " << file.string()
                << "):\n" << all.str();
}

struct Case {
  size_t target;
  u32 shard;
};

std::vector<Case> Cases() {
  std::vector<Case> c;
  for (size_t t = 0; t < fuzzkit::Targets().size(); ++t)
    for (u32 s = 0; s < fuzzkit::Targets()[t].shards; ++s) c.push_back({t, s});
  return c;
}

class SeededFuzz : public ::testing::TestWithParam<Case> {};

TEST_P(SeededFuzz, MutationsOfTheSeedsKeepTheProperty) {
  const fuzzkit::Target& t = fuzzkit::Targets()[GetParam().target];
  std::vector<std::vector<u8>> seeds = t.seeds();
  const std::vector<std::vector<u8>> kept = CorpusFiles(t.name);
  ASSERT_FALSE(seeds.empty());
  // FUZZ_WRITE_SEEDS=<dir>: the code-built seeds go to <dir>/<target>/ (a corpus to start from).
  if (const char* dir = std::getenv("FUZZ_WRITE_SEEDS")) {
    const std::filesystem::path to = std::filesystem::path(dir) / t.name;
    std::filesystem::create_directories(to);
    for (size_t k = 0; k < seeds.size(); ++k)
      std::ofstream(to / ("seed-" + std::to_string(k)), std::ios::binary)
          .write(reinterpret_cast<const char*>(seeds[k].data()), static_cast<long>(seeds[k].size()));
  }
  const u32 per = kInputsPerTarget / t.shards;
  const u32 first = GetParam().shard * per;
  u32 index = first;
  seeds.insert(seeds.end(), kept.begin(), kept.end());
  // The seeds and the corpus files as they are, once.
  if (GetParam().shard == 0)
    for (const std::vector<u8>& s : seeds) Feed(t.entry, t.name, index++, s);
  for (; index < first + per; ++index) {
    std::mt19937 rng(0x5EED0000u ^ (index * 2654435761u) ^ static_cast<u32>(std::hash<std::string>()(t.name)));
    Feed(t.entry, t.name, index, fuzzkit::Mutate(seeds[index % seeds.size()], t.fields, t.bounds, rng));
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, SeededFuzz, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& i) {
                           return std::string(fuzzkit::Targets()[i.param.target].name) + "_" +
                                  std::to_string(i.param.shard);
                         });

class SeededSettings : public ::testing::TestWithParam<u32> {};

TEST_P(SeededSettings, DrawsPerIdentifierKeepTheProperty) {
  const std::vector<u32>& ids = SettingIds();
  // The kept inputs, once.
  if (GetParam() == 0) {
    u32 index = 0;
    for (auto& [name, in] : CorpusEntries("settings")) {
      EXPECT_TRUE(PinToNamedIdentifier(name, in)) << name << ": not named after a registered identifier";
      Feed(FuzzSettings, "settings", index++, in);
    }
  }
  for (u32 i = GetParam(); i < ids.size(); i += kSettingShards) {
    std::mt19937 rng(0x5E77 ^ ids[i]);
    for (u32 d = 0; d < kDrawsPerId; ++d) Feed(FuzzSettings, "settings", i * kDrawsPerId + d, SettingDraw(i, rng));
  }
}

INSTANTIATE_TEST_SUITE_P(Identifiers, SeededSettings, ::testing::Range(0u, kSettingShards));

}  // namespace
