// Images with a UBI partition table and a kit driver that counts the host
// calls a scheme makes, for the UBI partition scheme tests.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "SchemeKit.h"
#include "bbm/partition/UbiPartitionScheme.h"

namespace ubitest {

constexpr u32 kNo = BadBlockMgr::kNoBlock;

struct Rec {
  u32 lstart, lsize, pstart, psize;
  u8 ubi;
};

// Counts the image reads and selection calls; keeps the selection queryable.
class CountingHost : public schemekit::KitHost {
 public:
  u32 ImageBufGet(u32 image_offset, void** dest, u32 length) override {
    ++image_reads;
    return KitHost::ImageBufGet(image_offset, dest, length);
  }
  void SectorSelectSet(AlgorithmTypes::SECTOR_OP_E kind, u32 sector, bool on) override {
    ++select_calls;
    KitHost::SectorSelectSet(kind, sector, on);
  }
  std::vector<std::string> ErrorTexts(u32 code) const {
    std::vector<std::string> v;
    for (const auto& e : ErrorsWith(code)) v.push_back(e.text);
    return v;
  }
  bool Selected(u32 blk) { return SectorSelectGet(AlgorithmTypes::PROGRAM_SECTOR_OP, blk); }
  u64 image_reads = 0;
  u64 select_calls = 0;
};

// An image of `blocks` raw-page blocks: every data page a position pattern
// (never erased) or, without pattern, all erased; the header block erased
// except the partition table.
class Image {
 public:
  Image(const schemekit::Geometry& g, u32 blocks, bool pattern = true)
      : g_(g), bytes_(static_cast<size_t>(blocks) * g.BlockBytes(), 0xFF) {
    if (pattern)
      for (size_t i = 0; i < bytes_.size(); ++i)
        bytes_[i] = static_cast<u8>((i / g.RawPageBytes()) * 7 + i * 13 + 1) & 0x7F;
    Erase(0);
  }
  void Erase(u32 blk) { std::memset(At(blk, 0), 0xFF, g_.BlockBytes()); }
  void ErasePage(u32 blk, u32 page) { std::memset(At(blk, page), 0xFF, g_.RawPageBytes()); }
  u8* At(u32 blk, u32 page) { return bytes_.data() + (static_cast<size_t>(blk) * g_.pages + page) * g_.RawPageBytes(); }
  void Put32LE(size_t at, u32 v) {
    for (int k = 0; k < 4; ++k) bytes_[at + k] = static_cast<u8>(v >> (8 * k));
  }
  // The table: the count at byte 4, records from 512 (byte pairs swapped for
  // a 16-bit bus), flags from 752.
  void Table(u32 n, const std::vector<Rec>& recs, bool bus16 = false) {
    Put32LE(4, n);
    for (size_t i = 0; i < recs.size() && i < 15; ++i) {
      Put32LE(512 + 16 * i, recs[i].lstart);
      Put32LE(516 + 16 * i, recs[i].lsize);
      Put32LE(520 + 16 * i, recs[i].pstart);
      Put32LE(524 + 16 * i, recs[i].psize);
      bytes_[752 + i] = recs[i].ubi;
    }
    if (recs.size() < 15)
      for (size_t i = recs.size(); i < 15; ++i) std::memset(&bytes_[512 + 16 * i], 0, 16);
    if (bus16)
      for (size_t i = 512; i < 752; i += 2) std::swap(bytes_[i], bytes_[i + 1]);
  }
  std::vector<u8>& Bytes() { return bytes_; }

 private:
  schemekit::Geometry g_;
  std::vector<u8> bytes_;
};

inline schemekit::Geometry Geo(u32 img_blocks, const schemekit::Geometry& base = schemekit::Geometry::MT29C4G48()) {
  schemekit::Geometry g = base;
  g.img_blocks = img_blocks;
  return g;
}

struct Rig {
  CountingHost host;
  schemekit::SchemeDriver drv;
  explicit Rig(const schemekit::Geometry& g) : drv(host, g) {}
  // Construct, Initialize, PowerUp with these bad blocks; the notify result.
  int Up(u32 id, const std::vector<u32> (&bad)[4]) {
    for (int d = 0; d < 4; ++d)
      for (u32 b : bad[d]) drv.Device().SetBad(d, b);
    if (!drv.Construct(id)) return -1;
    drv.Initialize();
    return drv.PowerUp();
  }
  UbiPartitionScheme& Ubi() { return *static_cast<UbiPartitionScheme*>(drv.Scheme()); }
  std::vector<u32> Map(u32 blk) {
    u32 phys[4] = {0, 0, 0, 0};
    drv.Scheme()->BlockNumTranslate(blk, phys);
    return {phys[0], phys[1], phys[2], phys[3]};
  }
  // Pages of a DUT's physical block that were programmed.
  std::vector<u32> ProgrammedPages(int dut, u32 phys) const {
    std::vector<u32> v;
    for (const auto& w : drv.Writes())
      if (w.dut == dut && w.phys_blk == phys) v.push_back(w.page);
    return v;
  }
  std::vector<u8> DevicePage(int dut, u32 phys, u32 page) { return drv.Device().Page(dut, phys, page); }
};

}  // namespace ubitest
