// A small IM file for the MediaTek V310 layout as bytes laid into an image:
// header, boot and image tables and the list of physical blocks in block 0, the
// control-block image's normal block count, and each file-system region's
// header with its entries. Values little-endian, 8-bit bus, 4096-byte pages.
#pragma once
#include <vector>

#include "lm_types.h"

namespace mtkim {

struct Rec {
  u32 start, blocks, attr, reserved;
};
struct RegionSpec {
  u32 w0, groups, data, rvd_start, table_bytes;
  std::vector<u32> entries;  // (physical block << 8) | group
};
struct Laid {
  u32 block, page, offset;
  std::vector<u8> bytes;
};

struct ImFile {
  u32 page_size = 4096, block_size = 256, io_width = 8, feature = 0, fdm = 0x500, ecc = 3, imex = 1;
  u32 boot_at = 48, image_at = 176, list_at = 512;
  std::vector<Rec> boot;
  std::vector<Rec> images;  // record 0 the control-block image
  std::vector<u32> list;
  u32 normal_cbr = 2;
  std::vector<RegionSpec> regions;  // in the first file-system image, from its start
  u32 pages_per_block = 64;
  u32 main_bytes = 4096;

  static void Put32(std::vector<u8>& v, size_t at, u32 x) {
    if (v.size() < at + 4) v.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<u8>(x >> (8 * i));
  }

  // Bytes of block 0 page 0 (header and tables).
  std::vector<u8> Block0() const {
    std::vector<u8> v(48, 0);
    v[0] = static_cast<u8>(page_size); v[1] = static_cast<u8>(page_size >> 8);
    v[2] = static_cast<u8>(block_size); v[3] = static_cast<u8>(block_size >> 8);
    v[8] = static_cast<u8>(io_width);
    v[9] = static_cast<u8>(feature); v[10] = static_cast<u8>(feature >> 8); v[11] = static_cast<u8>(feature >> 16);
    v[12] = static_cast<u8>(fdm); v[13] = static_cast<u8>(fdm >> 8);
    v[14] = static_cast<u8>(ecc); v[15] = static_cast<u8>(ecc >> 8);
    Put32(v, 16, imex);
    Put32(v, 32, boot_at);
    Put32(v, 36, image_at);
    Put32(v, 40, list_at);
    v[44] = static_cast<u8>(boot.size()); v[45] = static_cast<u8>(boot.size() >> 8);
    v[46] = static_cast<u8>(images.size()); v[47] = static_cast<u8>(images.size() >> 8);
    auto recs = [&](size_t at, const std::vector<Rec>& r) {
      if (at >= main_bytes) return;  // a table placed outside the first page is left unwritten
      for (size_t i = 0; i < r.size(); ++i) {
        Put32(v, at + 16 * i, r[i].start);
        Put32(v, at + 16 * i + 4, r[i].blocks);
        Put32(v, at + 16 * i + 8, r[i].attr);
        Put32(v, at + 16 * i + 12, r[i].reserved);
      }
    };
    recs(boot_at, boot);
    recs(image_at, images);
    if (list_at >= main_bytes) return v;
    Put32(v, list_at, static_cast<u32>(list.size()));
    for (size_t k = 0; k < list.size(); ++k) Put32(v, list_at + 4 + 4 * k, list[k]);
    return v;
  }

  // Every laid piece: block 0, the control-block count, the region headers.
  std::vector<Laid> Lays() const {
    std::vector<Laid> out{{0, 0, 0, Block0()}};
    if (!images.empty()) {
      std::vector<u8> c;
      Put32(c, 0, normal_cbr);
      out.push_back({images[0].start, 0, 20, c});
    }
    for (size_t i = 0; i < images.size(); ++i) {
      if (!(images[i].attr & 4)) continue;
      u32 e = images[i].start;
      for (const RegionSpec& r : regions) {
        std::vector<u8> h;
        Put32(h, 0, r.w0);
        Put32(h, 4, r.groups);
        Put32(h, 8, static_cast<u32>(r.entries.size()));
        Put32(h, 12, r.data);
        Put32(h, 20, r.rvd_start);
        Put32(h, 28, r.table_bytes);
        Put32(h, 44, 0);
        for (size_t k = 0; k < r.entries.size(); ++k) Put32(h, 48 + 4 * k, r.entries[k]);
        out.push_back({e, 0, 0, h});
        const u32 block_main = main_bytes * pages_per_block;
        e += r.w0 + (r.table_bytes + block_main - 1) / block_main + r.data;
      }
      break;
    }
    return out;
  }

  // The file of the tests and the fixture: two boot images, a control-block
  // image of 4 blocks, two code images (block-address pages; first block last)
  // and a one-region file-system image whose entries start at `entry_base`.
  static ImFile Small(u32 list_size = 400, u32 entry_base = 300) {
    ImFile f;
    f.boot = {{1, 1, 0, 2}, {2, 1, 0, 2}};
    f.images = {{3, 4, 0, 0}, {7, 2, 0x1, 3}, {9, 2, 0x40, 3}, {11, 6, 0x4, 0}};
    for (u32 k = 0; k < list_size; ++k) f.list.push_back(k);
    RegionSpec r{1, 2, 4, 4, 64, {}};
    for (u32 k = 0; k < 8; ++k) r.entries.push_back((entry_base + k) << 8 | (k % 2));
    f.regions = {r};
    return f;
  }
  static constexpr u32 kSmallBlocks = 17;
};

}  // namespace mtkim
