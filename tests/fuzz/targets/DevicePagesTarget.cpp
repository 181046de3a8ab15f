// Device pages a scheme's power-up scan reads as fuzzer input, whole jobs: the
// table pages of the ST skip scheme with its mirrored table (0x11D, in the top
// block), the table page of the Wrenfold reserved-area scheme (0xDE, in
// block 0), and those of every fixture row that scans with "bad block
// detection" set. The seed is what a first job on fresh devices left there.
//
// Input: byte 0 says which DUTs carry the input's pages (bit k: DUT k; the
// others carry the seed's), then the raw bytes of each table page in turn.
#include <algorithm>
#include <map>

#include "Fixtures.h"
#include "FuzzKit.h"
#include "Targets.h"

namespace {

struct PagesTarget {
  u32 id;
  std::vector<std::pair<u32, u32>> pages;  // (block, page) the scan reads
};

// The pages the scheme's table scan asks for on this device.
PagesTarget Find(u32 id) {
  PagesTarget t{id, {}};
  const fuzzkit::Job job = fuzzkit::RowJob(id);
  schemekit::KitHost host;
  for (const std::string& s : job.settings) host.SetSetting(s);
  if (job.detection) host.SetValue("bad block detection", job.detection);
  host.SetSparseImage(job.image);
  schemekit::SchemeDriver drv(host, job.geo);
  BadBlockMgr* s = drv.Construct(id);
  if (!s) return t;
  drv.Initialize();
  s->ResetVariantBeforeBBScan();
  s->BB_InitialHandleBBMark();
  for (int q = 0; q < s->BB_TableGetNumPages() && q < 8; ++q) {
    int blk = 0, page = 0;
    if (!s->BB_TableQueryPage(q, blk, page)) continue;
    // Each place once: queries of several sockets may name the same page.
    const std::pair<u32, u32> at{static_cast<u32>(blk), static_cast<u32>(page)};
    if (std::find(t.pages.begin(), t.pages.end(), at) == t.pages.end()) t.pages.push_back(at);
  }
  drv.Destroy();
  return t;
}

const PagesTarget& Target(u32 id) {
  static std::map<u32, PagesTarget> cache;
  auto it = cache.find(id);
  return it != cache.end() ? it->second : cache[id] = Find(id);
}

// The rows that scan with "bad block detection" set and ask for table pages.
const std::vector<u32>& DetectionIds() {
  static const std::vector<u32> ids = [] {
    std::vector<u32> out;
    for (const conformance::SchemeFixture& f : conformance::Fixtures())
      if (f.bad_block_detection && std::find(out.begin(), out.end(), f.id) == out.end() && !Target(f.id).pages.empty())
        out.push_back(f.id);
    return out;
  }();
  return ids;
}

// The first job's pages at the scan's places on DUT 0 (a table there names
// blocks 5 and 9 when the first job left the page erased).
const std::vector<u8>& Valid(u32 id) {
  static std::map<u32, std::vector<u8>> cache;
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  const PagesTarget& t = Target(id);
  const fuzzkit::JobResult r = fuzzkit::RunJob(fuzzkit::RowJob(id), true);
  const u32 raw = fuzzkit::RowJob(id).geo.RawPageBytes();
  std::vector<u8> out;
  for (const auto& p : t.pages) {
    std::vector<u8> bytes(raw, 0xFF);
    const u8 table[] = {0, 0, 5, 0, 0, 0, 9, 0};
    std::copy(table, table + sizeof table, bytes.begin());
    for (const auto& kept : r.pages.empty() ? decltype(r.pages)::value_type() : r.pages[0])
      if (kept.first == ((u64{p.first} << 32) | p.second)) bytes = kept.second;
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return cache[id] = out;
}

void Run(u32 id, const uint8_t* data, size_t size) {
  if (size < 1) return;
  const PagesTarget& t = Target(id);
  fuzzkit::Job job = fuzzkit::RowJob(id);
  const std::vector<u8>& valid = Valid(id);
  const u32 raw = job.geo.RawPageBytes();
  for (int d = 0; d < 4; ++d) {
    for (size_t k = 0; k < t.pages.size(); ++k) {
      std::vector<u8> page(valid.begin() + static_cast<long>(k * raw), valid.begin() + static_cast<long>((k + 1) * raw));
      if (data[0] & (1u << d)) {
        std::fill(page.begin(), page.end(), 0xFF);
        const size_t from = 1 + k * raw;
        for (size_t i = 0; i < raw && from + i < size; ++i) page[i] = data[from + i];
      }
      job.preload.push_back({d, t.pages[k].first, t.pages[k].second, page});
    }
  }
  fuzzkit::RunJob(job);
}

std::vector<std::vector<u8>> SeedsOf(u32 id) {
  std::vector<u8> s{0x5};  // DUTs 0 and 2 carry the input
  const std::vector<u8>& v = Valid(id);
  s.insert(s.end(), v.begin(), v.end());
  std::vector<u8> all = s;
  all[0] = 0xF;
  return {s, all};
}

std::vector<fuzzkit::Field> FieldsOf(u32 id) {
  std::vector<fuzzkit::Field> f;
  const u32 raw = fuzzkit::RowJob(id).geo.RawPageBytes(), main = fuzzkit::RowJob(id).geo.main_bytes;
  for (size_t k = 0; k < Target(id).pages.size(); ++k)
    for (u32 at : {0u, 2u, 4u, 8u, 12u, 16u, main, main + 2, raw - 4})
      f.push_back({static_cast<u32>(1 + k * raw + at), 4});
  return f;
}

}  // namespace

int FuzzStTablePages(const uint8_t* data, size_t size) {
  Run(0x11D, data, size);
  return 0;
}
int FuzzWrenfoldTablePage(const uint8_t* data, size_t size) {
  Run(0xDE, data, size);
  return 0;
}
std::vector<std::vector<u8>> StTableSeeds() { return SeedsOf(0x11D); }
std::vector<std::vector<u8>> WrenfoldTableSeeds() { return SeedsOf(0xDE); }
std::vector<fuzzkit::Field> StTableFields() { return FieldsOf(0x11D); }
std::vector<fuzzkit::Field> WrenfoldTableFields() { return FieldsOf(0xDE); }

// Input: bytes 0..1 pick the row (modulo), the rest as above.
int FuzzDetectionPages(const uint8_t* data, size_t size) {
  if (size < 3 || DetectionIds().empty()) return 0;
  Run(DetectionIds()[(data[0] | data[1] << 8) % DetectionIds().size()], data + 2, size - 2);
  return 0;
}
std::vector<std::vector<u8>> DetectionSeeds() {
  std::vector<std::vector<u8>> out;
  for (size_t k = 0; k < DetectionIds().size(); ++k) {
    for (std::vector<u8> s : SeedsOf(DetectionIds()[k])) {
      s.insert(s.begin(), {static_cast<u8>(k), static_cast<u8>(k >> 8)});
      out.push_back(std::move(s));
    }
  }
  return out;
}
std::vector<fuzzkit::Field> DetectionFields() {
  std::vector<fuzzkit::Field> f;
  for (u32 at : {0u, 2u, 4u, 8u, 12u, 16u}) f.push_back({3 + at, 4});
  return f;
}
