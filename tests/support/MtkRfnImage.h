// Images for the MediaTek RFN layouts (0xB2, 0xB9) as bytes laid into an
// image of 4096 + 224-byte pages, 64 pages a block: the FMD4 map table with
// its region values (raw image offsets, the pattern page before it), the FMD5
// map table (main-area bytes counted), FMD5 region headers with their tables,
// and ex-header records; and the settings that describe such a layout.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "lm_types.h"

namespace mtkrfn {

constexpr u32 kMain = 4096;
constexpr u32 kSpare = 224;
constexpr u32 kRaw = kMain + kSpare;
constexpr u32 kPages = 64;
constexpr u64 kBlockBytes = u64{kRaw} * kPages;

struct Laid {
  u32 block, page, offset;
  std::vector<u8> bytes;
};

struct Part {
  u32 start, size, attr = 0, max_blks = 0;
};

// One FMD5 region: w0 header blocks, GroupNum, the table entries
// ((physical block << 8) | group), DataBlknum, RvdBlkStartAddr, table bytes.
struct Region {
  u32 w0 = 1, groups = 1, data = 2, rvd_start = 2, table_bytes = 64;
  std::vector<u32> entries;
  u32 w3_override = ~0u;  // a damaged DataBlknum
};

inline std::vector<u8> Le32(const std::vector<u32>& v) {
  std::vector<u8> out;
  for (u32 x : v)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(x >> (8 * i)));
  return out;
}

class Image {
 public:
  // Bytes at a raw image offset, split at raw page ends.
  void Raw(u64 at, const std::vector<u8>& b) {
    size_t k = 0;
    while (k < b.size()) {
      const u64 o = at + k;
      const u32 in_page = static_cast<u32>(o % kRaw);
      const size_t n = std::min<size_t>(b.size() - k, kRaw - in_page);
      lays_.push_back({static_cast<u32>(o / kBlockBytes), static_cast<u32>(o % kBlockBytes / kRaw), in_page,
                       std::vector<u8>(b.begin() + k, b.begin() + k + n)});
      k += n;
    }
  }
  // Bytes at a main-area offset (spare bytes not counted), split at page ends.
  void Main(u64 at, const std::vector<u8>& b) {
    for (size_t k = 0; k < b.size();) {
      const u64 m = at + k;
      const u32 in_page = static_cast<u32>(m % kMain);
      const size_t n = std::min<size_t>(b.size() - k, kMain - in_page);
      Raw(m / kMain * kRaw + in_page, std::vector<u8>(b.begin() + k, b.begin() + k + n));
      k += n;
    }
  }
  // Main-area bytes of image block `block` at byte `at` of its main areas.
  void InBlock(u32 block, u32 at, const std::vector<u8>& b) { Main(u64{block} * kPages * kMain + at, b); }

  // FMD4: count and region values at raw offset `at`; the pattern page before it.
  void Fmd4Table(u64 at, const std::vector<u32>& values) {
    std::vector<u32> v{static_cast<u32>(values.size())};
    v.insert(v.end(), values.begin(), values.end());
    Raw(at, Le32(v));
    std::vector<u8> pattern(kRaw, 0x5A);
    Raw(at - kRaw, pattern);
  }
  // FMD5: count and physical blocks at main offset `at`.
  void Fmd5Table(u64 at, const std::vector<u32>& blocks) {
    std::vector<u32> v{static_cast<u32>(blocks.size())};
    v.insert(v.end(), blocks.begin(), blocks.end());
    Main(at, Le32(v));
  }
  // A region header and its table at the start of image block `block`.
  void RegionAt(u32 block, const Region& r) {
    std::vector<u32> w{r.w0, r.groups, static_cast<u32>(r.entries.size()), r.w3_override != ~0u ? r.w3_override : r.data,
                       0, r.rvd_start, 0, r.table_bytes};
    w.insert(w.end(), 4, 0);
    w.insert(w.end(), r.entries.begin(), r.entries.end());
    Raw(u64{block} * kBlockBytes, Le32(w));
  }
  // Every region of one disk from `start`: headers and tables; the disk's blocks.
  u32 Disk(u32 start, const std::vector<Region>& regions) {
    u32 off = 0;
    for (const Region& r : regions) {
      RegionAt(start + off, r);
      off += r.w0 + r.data + 1;
    }
    return off;
  }
  // A 128-byte ex-header record (byte k = seed + k) at main offset `addr` of `block`.
  void ExHeader(u32 block, u32 addr, u8 seed) {
    std::vector<u8> rec(128);
    for (u32 k = 0; k < 128; ++k) rec[k] = static_cast<u8>(seed + k);
    InBlock(block, addr, rec);
  }

  const std::vector<Laid>& Lays() const { return lays_; }
  // The laid bytes over an image of raw pages.
  void Apply(std::vector<u8>& image) const {
    for (const Laid& l : lays_) {
      const u64 at = u64{l.block} * kBlockBytes + u64{l.page} * kRaw + l.offset;
      if (image.size() < at + l.bytes.size()) image.resize(at + l.bytes.size(), 0xFF);
      std::copy(l.bytes.begin(), l.bytes.end(), image.begin() + static_cast<long>(at));
    }
  }

 private:
  std::vector<Laid> lays_;
};

// "MTK Partition %d ..." settings from 0 and "Max Partitions".
inline std::vector<std::string> PartSettings(const std::vector<Part>& parts) {
  std::vector<std::string> s{"Max Partitions=" + std::to_string(parts.size())};
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string p = "MTK Partition " + std::to_string(i) + " ";
    s.push_back(p + "Start=" + std::to_string(parts[i].start));
    s.push_back(p + "Size=" + std::to_string(parts[i].size));
    s.push_back(p + "Attribute=" + std::to_string(parts[i].attr));
    s.push_back(p + "Max Blks=" + std::to_string(parts[i].max_blks));
  }
  return s;
}

// Region entries: physical blocks first, first + 1, ... all of group `group`.
inline std::vector<u32> Entries(u32 first, u32 n, u32 groups = 1) {
  std::vector<u32> e;
  for (u32 k = 0; k < n; ++k) e.push_back((first + k) << 8 | (k % groups));
  return e;
}

// The two conformance layouts. Style 3 FMD4: header block 0, partitions at 1
// and 2, one file-system block (3), its pattern block (4), map table in block 5
// page 1 (block 5 not programmed); file system from physical block 100.
struct Layout {
  std::vector<std::string> settings;
  Image image;
  u32 blocks;
};

inline Layout Style3Fmd4() {
  Layout l;
  const u64 table = 5 * kBlockBytes + kRaw;
  l.settings = PartSettings({{1, 1}, {2, 1}});
  for (const char* s : {"Feature set=3", "FMD Version=0x400", "ECC Version=1", "FielSystem Start Block=3",
                        "FielSystem Start Physical Block=100", "FileSystem Physical number of Blocks=256"})
    l.settings.push_back(s);
  l.settings.push_back("Map Table Offset=" + std::to_string(table));
  l.image.Fmd4Table(table, {0});
  l.blocks = 6;
  return l;
}

// Style 1 FMD5: header block 0 (holding the map table at byte 16), partitions
// 0 (block 1), 1 (2-3, the ex-header blocks, record at 4032 split over pages 0
// and 1), 2 (4, the list pages), file system partition 3 (5-8: region header
// block 5, mapping-table block 6, data blocks 7 and 8; entries 200..327).
inline Layout Style1Fmd5() {
  Layout l;
  l.settings = PartSettings({{1, 1}, {2, 2}, {4, 1}, {5, 4, 4}});
  for (const char* s : {"Feature set=1", "FMD Version=0x500", "ECC Version=1", "Map Table Offset=16",
                        "Ex-Header Block=196610", "Ex-Header Addr=4032"})
    l.settings.push_back(s);
  std::vector<u32> map;
  for (u32 b = 0; b < 100; ++b) map.push_back(b);
  l.image.Fmd5Table(16, map);
  Region r;
  r.entries = Entries(200, 128);
  l.image.Disk(5, {r});
  l.image.ExHeader(2, 4032, 0x10);
  l.image.ExHeader(3, 4032, 0x90);
  l.blocks = 9;
  return l;
}

}  // namespace mtkrfn
