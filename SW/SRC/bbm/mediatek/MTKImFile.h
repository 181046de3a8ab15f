// The IM file of the MediaTek V310 layout: a header and three tables in image
// block 0 that place boot, code and file-system images through the image's own
// list of physical blocks. Parse reads it through a caller's reader and either
// returns a description whose every index and size has been checked against
// the image and the device, or refuses it with the reason.
#pragma once
#include "lm_types.h"

namespace mtk_im {

constexpr u32 kHeaderBytes = 48;
constexpr u32 kRecordBytes = 16;
constexpr u32 kMaxBoot = 8;
constexpr u32 kMaxImages = 16;
constexpr u32 kMaxRegions = 16;
constexpr u32 kMaxGroups = 8;
// Shortest region table: its last 16 bytes hold the per-group counters.
constexpr u32 kMinTableBytes = 16;

enum : u32 {
  kAttrFs = 0x4,
  kAttrUImage = 0x10,
  kAttrPage1 = 0x20,
  kAttrFirstLast = 0x40,
  kAttrBImage = 0x80,
  kAttrBlockAddr = 0x1,
};

struct Record {
  u32 start;
  u32 blocks;
  u32 attr;
  u32 reserved;
};

struct Region {
  u32 first;       // image block of the region header
  u32 w0;          // header blocks before the table
  u32 groups;      // GroupNum, 1 .. 8
  u32 entries;     // PhysicalBlkNum
  u32 data;        // DataBlknum
  u32 rvd_start;   // RvdBlkStartAddr, below entries
  u32 table_bytes; // mapping_table_size, at least 16
  u32 table_blocks;
  u32 entry_at;    // index of the region's first entry in the shared entry array
  u32 image;       // file-system image (index into images)
};

// Geometry the file is checked against.
struct Geometry {
  u32 main_bytes;
  u32 raw_bytes;      // main + spare bytes of a page
  u32 pages;          // pages per block
  u32 bus_bits;
  u32 img_blocks;     // blocks the image covers
  u32 prog_blocks;    // blocks the scheme may program
  u32 dev_blocks;
};

// Reads n raw image bytes at offset into out; false when the image has not
// got them (the reader raises its own error).
typedef bool (*Reader)(void* ctx, u64 offset, u32 n, u8* out);

enum Note : u32 { kNotSupported = 1, kBImageNotLast = 2, kUImageNotLast = 4 };

struct File {
  u32 page_size, block_size, io_width, feature_set, fdm_ver, ecc_ver, imex_ver;
  u32 boot_count;
  u32 image_count;
  u32 code_count;  // records before the first file-system record
  u32 fs_count;
  Record boot[kMaxBoot];
  Record image[kMaxImages];  // image[0].blocks already 2 x normal_cbr, .reserved its own block count
  u32 normal_cbr;
  int u_image;  // index among the code images, -1 if none
  u32 list_size;  // entries written to the caller's list
  u32 region_count;
  Region region[kMaxRegions];
  u32 entry_count;  // entries written to the caller's entry array
  u32 notes;        // Note bits: reported, the file is still used
};

// Caller storage for the list of physical blocks and the region entries, each
// of `cap` u32 (the device's block count is enough for both).
struct Storage {
  u32* list;
  u32* entries;
  u32 cap;
};

// Fills f; null when the file is usable, else the refusal text (f is then not
// to be used).
const char* Parse(Reader read, void* ctx, const Geometry& g, Storage st, File* f);

// Independent range check of a parsed description (for tests and fuzzing):
// true when every index it holds stays inside the image and the device.
bool InRange(const File& f, const Geometry& g, const Storage& st);

}  // namespace mtk_im
