#include "JobInputs.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <unordered_map>

namespace conformance {

std::vector<BadSet> KitBadSets(const SchemeFixture& f, u32 blocks) {
  std::vector<BadSet> sets;
  sets.push_back({"none", {}});
  if (f.max_bad == 0) {
    BadSet s{"factory marks ignored", {}};
    s.bad[0] = {2, 3};
    s.bad[2] = {blocks - 1};
    sets.push_back(s);
    return sets;
  }
  BadSet edge{"edges", {}};
  edge.bad[0] = {f.protected_blocks, f.protected_blocks + 1};  // first usable blocks
  edge.bad[1] = {blocks - 1, blocks - 2};                       // device end
  edge.bad[3] = {0};                                            // block 0
  sets.push_back(edge);
  BadSet full{"limit", {}};
  for (u32 i = 0; i < f.max_bad; ++i) full.bad[2].push_back(f.protected_blocks + 2 * i);
  sets.push_back(full);
  BadSet over{"over the limit", {}};
  for (u32 i = 0; i <= f.max_bad; ++i) over.bad[1].push_back(blocks - 1 - i);
  sets.push_back(over);
  std::mt19937 rng(0xC0FFEE ^ f.id);
  // Half of the draws among the image's first blocks, where they matter most
  // (a long image: anywhere on the device).
  const u32 lead = static_cast<u32>(std::min<u64>(u64{f.image_blocks} * 3, blocks));
  for (int r = 0; r < 3; ++r) {
    BadSet s{"random " + std::to_string(r), {}};
    for (int d = 0; d < 4; ++d) {
      std::set<u32> picked;
      const u32 n = rng() % (f.max_bad + 1);
      for (u32 draw = 0; picked.size() < n; ++draw) {
        const u32 span = (draw % 2) ? blocks : lead;
        picked.insert(f.protected_blocks + rng() % (span - f.protected_blocks));
      }
      s.bad[d].assign(picked.begin(), picked.end());
    }
    sets.push_back(s);
  }
  return sets;
}

std::vector<BadSet> BoardBadSets(const SchemeFixture& f, u32 blocks) {
  std::vector<BadSet> sets;
  if (f.max_bad == 0 || (f.own_mark_bytes && f.mark_bytes.empty())) {
    sets.push_back({"none", {}});
    return sets;
  }
  std::mt19937 rng(0xB0A7D ^ f.id);
  // The board's devices refuse a bad block: blocks a scheme programs whatever
  // their state get no random bad block.
  const u32 from = std::max(f.protected_blocks, f.keeps_off_from);
  const u32 span = static_cast<u32>(std::min<u64>(u64{f.image_blocks} * 2, blocks - from));
  BadSet r{"random", {}};
  for (int d = 0; d < 4; ++d) {
    std::set<u32> s;
    const u32 n = 1 + rng() % 4;
    while (s.size() < n) s.insert(from + rng() % span);
    r.bad[d].assign(s.begin(), s.end());
  }
  sets.push_back(r);
  BadSet over{"over the limit", {}};
  for (u32 i = 0; i <= f.max_bad; ++i) over.bad[1].push_back(blocks - 1 - i);
  over.bad[2] = {from + 1};
  sets.push_back(over);
  return sets;
}

std::shared_ptr<const simhost::SparseImage> RowImage(const SchemeFixture& f, const PageLayout& l, u32 seed,
                                                     bool erased_spare) {
  auto img = std::make_shared<simhost::SparseImage>();
  img->size = u64{f.image_blocks} * l.BlockBytes();
  const u32 raw = l.RawPageBytes();
  for (const BlockRange& r : DataRanges(f)) {
    std::vector<u8> bytes(static_cast<size_t>(r.count * l.BlockBytes()));
    // Each stretch draws from its own stream; the one at block 0 from `seed` itself.
    std::mt19937 rng(seed ^ (r.first * 0x9E3779B9u));
    for (size_t i = 0; i < bytes.size(); i += 4) {
      const u32 v = rng();
      for (size_t k = 0; k < 4 && i + k < bytes.size(); ++k) bytes[i + k] = static_cast<u8>(v >> (8 * k));
    }
    // Keep the factory-mark byte of every page clear of bad-block marks.
    for (size_t p = 0; p + l.main_bytes < bytes.size(); p += raw) {
      bytes[p + l.main_bytes] = 0xFF;
      for (u32 m : f.mark_bytes)
        if (m < l.spare_bytes) bytes[p + l.main_bytes + m] = 0xFF;
      if (erased_spare) std::memset(bytes.data() + p + l.main_bytes, 0xFF, l.spare_bytes);
    }
    for (const LaidBytes& laid : f.laid) {
      if (laid.block < r.first || laid.block - r.first >= r.count || laid.page >= l.pages) continue;
      const size_t at = (size_t{laid.block - r.first} * l.pages + laid.page) * raw + laid.offset;
      if (laid.offset > raw || laid.bytes.size() > raw - laid.offset) continue;
      std::copy(laid.bytes.begin(), laid.bytes.end(), bytes.begin() + static_cast<long>(at));
    }
    img->extents[r.first * l.BlockBytes()] = std::move(bytes);
  }
  return img;
}

std::vector<u8> RangeBytes(const simhost::SparseImage& img, const BlockRange& r, const PageLayout& l) {
  std::vector<u8> bytes(static_cast<size_t>(r.count * l.BlockBytes()), 0xFF);
  img.Read(r.first * l.BlockBytes(), bytes.data(), bytes.size());
  return bytes;
}

u64 FileBytes(const SchemeFixture& full, const PageLayout& l) {
  const std::vector<BlockRange> ranges = DataRanges(full);
  return ranges.empty() ? 0 : (u64{ranges.back().first} + ranges.back().count) * l.BlockBytes();
}

bool SetUpHost(simhost::SimHost& h, const SchemeFixture& f, std::shared_ptr<const simhost::SparseImage> image) {
  bool ok = true;
  for (const std::string& s : f.settings) ok &= h.SetSetting(s);
  if (f.bad_block_detection) h.SetValue("bad block detection", f.bad_block_detection);
  if (f.work_space_bytes) h.SetWorkSpaceSize(f.work_space_bytes);
  h.SetSparseImage(std::move(image));
  return ok;
}

std::string UnexpectedErrors(const SchemeFixture& f, const std::vector<simhost::ErrorRecord>& raised) {
  // Each distinct report once, with how often it came.
  std::map<std::string, u32> seen;
  std::vector<std::string> order;
  for (const simhost::ErrorRecord& e : raised) {
    const bool expected = std::any_of(f.expected_errors.begin(), f.expected_errors.end(), [&](const ExpectedError& x) {
      return x.code == e.code && (x.any_text || x.text == e.text);
    });
    if (expected) continue;
    const std::string line =
        "error " + std::to_string(e.code) + " \"" + e.text + "\" (" + e.file + ":" + std::to_string(e.line) + ")";
    if (seen[line]++ == 0) order.push_back(line);
  }
  std::ostringstream s;
  for (const std::string& line : order) s << line << (seen[line] > 1 ? " x" + std::to_string(seen[line]) : "") << "\n";
  return s.str();
}

namespace {
// Key of the looked-for bytes of a page: their first eight.
u64 KeptKey(const u8* kept) {
  u64 k = 0;
  std::memcpy(&k, kept, sizeof k);
  return k;
}
}  // namespace

std::string MissingPages(const SchemeFixture& full, const simhost::SparseImage& img, const PageLayout& l,
                         u32 device_blocks, const DevicePages& dev) {
  struct Wanted {
    u32 block, page;
    std::vector<u8> kept;
    bool found = false;
  };
  std::vector<Wanted> wanted;
  std::unordered_multimap<u64, size_t> by_key;
  const u32 raw_bytes = l.RawPageBytes();
  std::vector<u8> raw(raw_bytes);
  const u32 off = full.kept_offset, len = std::min(full.kept_bytes, raw_bytes - off);
  for (const BlockRange& r : DataRanges(full)) {
    for (u32 b = r.first; b < r.first + r.count; ++b) {
      for (u32 p = 0; p < l.pages; ++p) {
        if (!PageKept(full, b, p)) continue;
        std::fill(raw.begin(), raw.end(), 0xFF);
        img.Read((u64{b} * l.pages + p) * raw_bytes, raw.data(), raw_bytes);
        std::vector<u8> kept(raw.begin() + off, raw.begin() + off + len);
        if (std::all_of(kept.begin(), kept.end(), [](u8 v) { return v == 0xFF; })) continue;
        by_key.emplace(KeptKey(kept.data()), wanted.size());
        wanted.push_back({b, p, std::move(kept)});
      }
    }
  }
  u8 key[8];
  for (u32 b = 0; b < device_blocks; ++b) {
    for (u32 p = 0; p < l.pages; ++p) {
      dev.key(b, p, off, key);
      auto [at, end] = by_key.equal_range(KeptKey(key));
      if (at == end) continue;
      dev.read(b, p, raw.data());
      for (; at != end; ++at) {
        Wanted& w = wanted[at->second];
        w.found |= std::equal(w.kept.begin(), w.kept.end(), raw.begin() + off);
      }
    }
  }
  // Missing pages as "block B pages x-y" runs.
  std::ostringstream s;
  u32 runs = 0, missing = 0;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i].found) continue;
    size_t j = i;
    while (j + 1 < wanted.size() && !wanted[j + 1].found && wanted[j + 1].block == wanted[i].block &&
           wanted[j + 1].page == wanted[j].page + 1)
      ++j;
    missing += static_cast<u32>(j - i + 1);
    if (runs++ < 16) {
      s << " block " << wanted[i].block << " page" << (j > i ? "s " : " ") << wanted[i].page;
      if (j > i) s << "-" << wanted[j].page;
      s << ";";
    }
    i = j;
  }
  if (!missing) return "";
  return std::to_string(missing) + " of " + std::to_string(wanted.size()) + " image pages missing:" + s.str() +
         (runs > 16 ? " ..." : "");
}

std::string RowName(const ::testing::TestParamInfo<SchemeFixture>& info) {
  std::ostringstream s;
  s << "id_0x" << std::hex << info.param.id;
  // A further row of the same identifier (other settings) gets its ordinal.
  u32 before = 0;
  for (size_t k = 0; k < info.index && k < Fixtures().size(); ++k) before += Fixtures()[k].id == info.param.id;
  if (before) s << "_" << std::dec << before;
  return s.str();
}

}  // namespace conformance
