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

namespace {

// A page of a socket's device that carries image block `logical`'s page `page`.
struct PlacedPage {
  u32 logical, page, physical, at;
};

// Every page of the device that carries an image page, by the kept bytes' key.
std::vector<PlacedPage> PlacedPages(const SchemeFixture& f, const simhost::SparseImage& img, const PageLayout& l,
                                    u32 device_blocks, const DevicePages& dev) {
  constexpr u32 kShared = ~0u;
  const u32 raw_bytes = l.RawPageBytes();
  const u32 off = std::min(f.kept_offset, raw_bytes - 8);
  std::unordered_map<u64, std::pair<u32, u32>> page_of;  // key -> image block (kShared: several), page
  u8 key[8];
  for (const BlockRange& r : DataRanges(f)) {
    for (u32 b = r.first; b < r.first + r.count; ++b) {
      for (u32 p = 0; p < l.pages; ++p) {
        std::fill(key, key + 8, 0xFF);
        img.Read((u64{b} * l.pages + p) * raw_bytes + off, key, sizeof key);
        if (std::all_of(key, key + 8, [](u8 v) { return v == 0xFF; })) continue;
        const auto [at, fresh] = page_of.emplace(KeptKey(key), std::make_pair(b, p));
        if (!fresh && at->second.first != b) at->second.first = kShared;
      }
    }
  }
  std::vector<u32> blocks;
  if (dev.programmed) {
    blocks = dev.programmed();
  } else {
    for (u32 b = 0; b < device_blocks; ++b) blocks.push_back(b);
  }
  std::vector<PlacedPage> placed;
  for (u32 b : blocks) {
    for (u32 p = 0; p < l.pages; ++p) {
      dev.key(b, p, off, key);
      const auto at = page_of.find(KeptKey(key));
      if (at == page_of.end() || at->second.first == kShared) continue;
      placed.push_back({at->second.first, at->second.second, b, p});
    }
  }
  return placed;
}

// Pages as "pages 0-7, 9" runs.
std::string PageRuns(const std::set<u32>& pages) {
  std::string s = pages.size() > 1 ? "pages " : "page ";
  for (auto it = pages.begin(); it != pages.end();) {
    const u32 first = *it;
    u32 last = first;
    while (++it != pages.end() && *it == last + 1) ++last;
    s += std::to_string(first) + (last > first ? "-" + std::to_string(last) : "") + (it != pages.end() ? ", " : "");
  }
  return s;
}

// The physical blocks that hold pages of two image blocks ("" when none), with
// the pages of each. Pages in the slots of a block's pages that the row
// declares replaced (the scheme's own there, copies of other pages by design)
// belong to that block.
std::string SharedBlocks(const SchemeFixture& f, const std::vector<PlacedPage>& placed) {
  std::map<u32, std::map<u32, std::set<u32>>> on;  // physical -> image block -> pages there
  for (const PlacedPage& p : placed) on[p.physical][p.logical].insert(p.at);
  std::vector<blockpairs::Pair> pairs;
  for (const auto& [phys, blocks] : on) {
    for (const auto& [blk, at] : blocks) {
      const bool in_replaced_slots = std::any_of(blocks.begin(), blocks.end(), [&](const auto& other) {
        return other.first != blk && std::none_of(at.begin(), at.end(), [&](u32 p) { return PageKept(f, other.first, p); });
      });
      if (!in_replaced_slots) pairs.push_back({blk, phys});
    }
  }
  const std::string shared = blockpairs::TwoOnOne(pairs);
  if (shared.empty()) return "";
  // The first shared block's pages, to tell a moved page from a moved block.
  std::map<u32, u32> owners;
  for (const blockpairs::Pair& p : pairs) ++owners[p.physical];
  for (const auto& [phys, n] : owners) {
    if (n < 2) continue;
    std::string s = shared + " on block " + std::to_string(phys) + ":";
    for (const auto& [blk, at] : on[phys]) s += " logical " + std::to_string(blk) + " at " + PageRuns(at) + ";";
    return s;
  }
  return shared;
}

// Each (image block, physical block) of the pages once.
std::vector<blockpairs::Pair> BlocksOf(const std::vector<PlacedPage>& pages) {
  std::set<std::pair<u32, u32>> seen;
  std::vector<blockpairs::Pair> pairs;
  for (const PlacedPage& p : pages)
    if (seen.insert({p.logical, p.physical}).second) pairs.push_back({p.logical, p.physical});
  return pairs;
}

// A row's setting as a number (`fallback` when the row does not give it).
u32 RowSetting(const SchemeFixture& f, const std::string& name, u32 fallback) {
  for (const std::string& s : f.settings)
    if (s.rfind(name + "=", 0) == 0) return static_cast<u32>(std::stoul(s.substr(name.size() + 1), nullptr, 0));
  return fallback;
}

using TableReader = std::vector<blockpairs::Pair> (*)(const SchemeFixture&, const PageLayout&, u32,
                                                      const std::vector<blockpairs::Pair>&, const DevicePages&);

// The pair-placed partition table (0xB7): table blocks T .. T + 7 carry, on
// every page, 4-byte records (16-bit little-endian block, two zero bytes;
// FF FF unmapped) of the first block of a logical pair, the pair's second
// block following it. Even pages: logical 64 + 2n at 12 + 4n (n < 24), X + 2n
// at 1208 + 4n (n < 8) and the table block's own pair at 1804; odd pages
// X + 2n at 16 + 4n, where X = D + 16 * ((pair index * pages) / 2 + page / 2).
std::vector<blockpairs::Pair> PartitionTablePairs(const SchemeFixture& f, const PageLayout& l, u32 device_blocks,
                                                  const std::vector<blockpairs::Pair>& placed,
                                                  const DevicePages& dev) {
  const u32 t = RowSetting(f, "SPWT:Table Partition Start Block", 64);
  const u32 d = RowSetting(f, "SPWT:Data Partition Start Block", 112);
  std::vector<blockpairs::Pair> pairs;
  std::vector<u8> raw(l.RawPageBytes());
  const auto record = [&](u32 logical, u32 at) {
    const u8* r = raw.data() + at;
    if ((r[0] == 0xFF && r[1] == 0xFF) || r[2] || r[3] || logical + 1 >= device_blocks) return;
    const u32 phys = r[0] | (u32{r[1]} << 8);
    pairs.push_back({logical, phys});
    pairs.push_back({logical + 1, phys + 1});
  };
  for (const blockpairs::Pair& b : placed) {
    if (b.logical < t || b.logical >= t + 8) continue;
    const u32 pair = (b.logical - t) >> 1;
    for (u32 p = 0; p < l.pages; ++p) {
      dev.read(b.physical, p, raw.data());
      const u32 x = d + 16 * ((pair * l.pages) / 2 + p / 2);
      if (p % 2) {
        for (u32 n = 0; n < 8; ++n) record(x + 2 * n, 16 + 4 * n);
        continue;
      }
      for (u32 n = 0; n < 24; ++n) record(64 + 2 * n, 12 + 4 * n);
      for (u32 n = 0; n < 8; ++n) record(x + 2 * n, 1208 + 4 * n);
      record(b.logical & ~1u, 1804);
    }
  }
  return pairs;
}

// The BBFI table (0x10): in the highest good block, which holds image page 0
// on its page 0; page 1 holds a 16-bit entry (low byte first) per device block
// j at byte 2 + 2j, 0xFFFF for a good block, else its replacement. Image
// blocks below the device's top reserve (the bad-block limit, 40) go to their
// replacement or stay in place; the last of them is the table block itself.
std::vector<blockpairs::Pair> BbfiTablePairs(const SchemeFixture&, const PageLayout& l, u32 device_blocks,
                                             const std::vector<blockpairs::Pair>& placed, const DevicePages& dev) {
  constexpr u32 kBadMax = 40;
  u32 table = 0;
  bool found = false;
  for (const blockpairs::Pair& b : placed) {
    if (b.logical != 0 || (found && b.physical < table)) continue;
    table = b.physical;
    found = true;
  }
  std::vector<blockpairs::Pair> pairs;
  if (!found || table == 0 || device_blocks <= kBadMax || 2 + 2 * device_blocks > l.RawPageBytes()) return pairs;
  std::vector<u8> raw(l.RawPageBytes());
  dev.read(table, 1, raw.data());
  const u32 last = device_blocks - kBadMax - 1;
  for (u32 j = 0; j <= last; ++j) {
    const u32 entry = raw[2 + 2 * j] | (u32{raw[3 + 2 * j]} << 8);
    pairs.push_back({j, j == last ? table : entry == 0xFFFF ? j : entry});
  }
  return pairs;
}

// A replacement table's claims: its (bad block, replacement) entries, and
// every block it does not list left at its own number (the image blocks the
// device holds in place).
std::vector<blockpairs::Pair> WithBlocksInPlace(std::vector<blockpairs::Pair> entries,
                                                const std::vector<blockpairs::Pair>& placed) {
  std::set<u32> listed;
  for (const blockpairs::Pair& e : entries) listed.insert(e.logical);
  for (const blockpairs::Pair& b : placed)
    if (b.logical == b.physical && !listed.count(b.logical)) entries.push_back(b);
  return entries;
}

// The NR table page (the Monahans family): the last page of logical block 0
// starts "NR", a 16-bit count c and c entries of bad block and replacement
// (16-bit little-endian each, replacement FF FF: none).
std::vector<blockpairs::Pair> NrTablePairs(const SchemeFixture&, const PageLayout& l, u32,
                                           const std::vector<blockpairs::Pair>& placed, const DevicePages& dev) {
  const auto u16_at = [](const u8* p) { return p[0] | (u32{p[1]} << 8); };
  std::vector<blockpairs::Pair> entries;
  std::vector<u8> raw(l.RawPageBytes());
  for (const blockpairs::Pair& b : placed) {
    if (b.logical != 0) continue;
    dev.read(b.physical, l.pages - 1, raw.data());
    if (raw[0] != 'N' || raw[1] != 'R') continue;
    const u32 c = std::min(u16_at(&raw[2]), (l.RawPageBytes() - 4) / 4);
    for (u32 j = 0; j < c; ++j) {
      const u32 bad = u16_at(&raw[4 + 4 * j]), repl = u16_at(&raw[6 + 4 * j]);
      if (repl != 0xFFFF) entries.push_back({bad, repl});
    }
  }
  return WithBlocksInPlace(std::move(entries), placed);
}

// The RBA table page (0x113, 0xC1 big-endian; 0x115 little-endian, its own
// magic): page 0 of every table block starts with the magic, a count and the
// next reserved block, then u32 pairs of bad block and replacement up to the
// zero rest. Found on any block of the device by its magic.
template <bool kLittle>
std::vector<blockpairs::Pair> RbaTablePairs(const SchemeFixture&, const PageLayout& l, u32 device_blocks,
                                            const std::vector<blockpairs::Pair>& placed, const DevicePages& dev) {
  // The magic as the device holds it: 0x8192A5A7 big-endian, 0x8192A5A6 little-endian.
  const u8 magic[4] = {static_cast<u8>(kLittle ? 0xA6 : 0x81), static_cast<u8>(kLittle ? 0xA5 : 0x92),
                       static_cast<u8>(kLittle ? 0x92 : 0xA5), static_cast<u8>(kLittle ? 0x81 : 0xA7)};
  const auto u32_at = [](const u8* p) {
    return kLittle ? p[0] | (u32{p[1]} << 8) | (u32{p[2]} << 16) | (u32{p[3]} << 24)
                   : (u32{p[0]} << 24) | (u32{p[1]} << 16) | (u32{p[2]} << 8) | p[3];
  };
  std::vector<blockpairs::Pair> entries;
  std::vector<u8> raw(l.RawPageBytes());
  u8 key[8];
  for (u32 b = 0; b < device_blocks; ++b) {
    dev.key(b, 0, 0, key);
    if (!std::equal(magic, magic + 4, key)) continue;
    dev.read(b, 0, raw.data());
    for (u32 at = 12; at + 8 <= std::min<u32>(l.main_bytes, 512); at += 8) {
      const u32 bad = u32_at(&raw[at]), repl = u32_at(&raw[at + 4]);
      if (!bad && !repl) break;
      entries.push_back({bad, repl});
    }
  }
  return WithBlocksInPlace(std::move(entries), placed);
}

// The SORVANG table page (0xDA): page 0 of the device's last two blocks
// starts 81 7E, a 16-bit count, then pairs of 16-bit bad block and
// replacement (little-endian; replacement 0: none) up to FF FF.
std::vector<blockpairs::Pair> SorvangTablePairs(const SchemeFixture&, const PageLayout& l, u32 device_blocks,
                                                const std::vector<blockpairs::Pair>& placed, const DevicePages& dev) {
  std::vector<blockpairs::Pair> entries;
  std::vector<u8> raw(l.RawPageBytes());
  for (u32 b = device_blocks - 2; b < device_blocks; ++b) {
    dev.read(b, 0, raw.data());
    if (raw[0] != 0x81 || raw[1] != 0x7E) continue;
    for (u32 at = 4; at + 4 <= std::min<u32>(l.main_bytes, 512); at += 4) {
      const u32 bad = raw[at] | (u32{raw[at + 1]} << 8), repl = raw[at + 2] | (u32{raw[at + 3]} << 8);
      if (bad == 0xFFFF) break;
      if (repl) entries.push_back({bad, repl});
    }
  }
  return WithBlocksInPlace(std::move(entries), placed);
}

const std::map<u32, TableReader>& TableReaders() {
  static const std::map<u32, TableReader> readers = {
      {0x10, BbfiTablePairs},
      {0xB7, PartitionTablePairs},
      {0xDA, SorvangTablePairs},
      {0x113, RbaTablePairs<false>}, {0xC1, RbaTablePairs<false>}, {0x115, RbaTablePairs<true>},
      {0x6C, NrTablePairs}, {0xC9, NrTablePairs}, {0xE1, NrTablePairs}, {0xE6, NrTablePairs},
      {0xE9, NrTablePairs}, {0xEC, NrTablePairs}, {0xF8, NrTablePairs}, {0x11E, NrTablePairs},
  };
  return readers;
}

}  // namespace

std::vector<blockpairs::Pair> TablePairs(const SchemeFixture& f, const PageLayout& l, u32 device_blocks,
                                         const std::vector<blockpairs::Pair>& placed, const DevicePages& dev) {
  const auto at = TableReaders().find(f.id);
  return at == TableReaders().end() ? std::vector<blockpairs::Pair>{} : at->second(f, l, device_blocks, placed, dev);
}

std::string TwoLogicalOnOnePhysical(const SchemeFixture& f, const simhost::SparseImage& img, const PageLayout& l,
                                    u32 device_blocks, const DevicePages& dev) {
  const std::vector<PlacedPage> pages = PlacedPages(f, img, l, device_blocks, dev);
  std::string s;
  const std::string on_device = f.moves_pages_across_blocks.empty() ? SharedBlocks(f, pages) : "";
  if (!on_device.empty()) s += "image pages: " + on_device;
  const std::string in_tables = blockpairs::TwoOnOne(TablePairs(f, l, device_blocks, BlocksOf(pages), dev));
  if (!in_tables.empty()) s += (s.empty() ? "" : " ") + std::string("tables: ") + in_tables;
  return s;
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
