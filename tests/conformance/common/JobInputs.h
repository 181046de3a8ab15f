// What both conformance suites feed a row's jobs: the bad-block sets, the
// image and the host's set-up, and the test names of the rows.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../support/BlockPairs.h"
#include "Fixtures.h"
#include "host/SimHost.h"

namespace conformance {

struct BadSet {
  std::string name;
  std::vector<u32> bad[4];  // per DUT
};

// The kit suite's sets: none, edges, the limit, over the limit and three
// random ones on a device of `blocks` blocks.
std::vector<BadSet> KitBadSets(const SchemeFixture& f, u32 blocks);
// The board suite's sets: one random and over the limit (none for schemes
// without bad blocks or with marks of their own that the row does not name in
// `mark_bytes`, which the board's devices could not show).
std::vector<BadSet> BoardBadSets(const SchemeFixture& f, u32 blocks);

struct PageLayout {
  u32 main_bytes;
  u32 spare_bytes;
  u32 pages;
  u32 RawPageBytes() const { return main_bytes + spare_bytes; }
  u64 BlockBytes() const { return u64{RawPageBytes()} * pages; }
};

// The row's image: random bytes from `seed` in its data blocks, every page's
// factory-mark byte (spare byte 0) and the row's `mark_bytes` erased, or its
// whole spare area with `erased_spare`, then the laid bytes; the other blocks erased. Built once per
// row and shared by its jobs.
std::shared_ptr<const simhost::SparseImage> RowImage(const SchemeFixture& f, const PageLayout& l, u32 seed,
                                                     bool erased_spare);
// The bytes of image blocks [r.first, r.first + r.count).
std::vector<u8> RangeBytes(const simhost::SparseImage& img, const BlockRange& r, const PageLayout& l);

// The size of the file a full-device image stands for: up to the end of its
// last data block. The host loads it into a device-sized buffer and presents
// the file's size as the user data size.
u64 FileBytes(const SchemeFixture& full, const PageLayout& l);

// The row's settings, scan setting, work space and image into a host; false
// when a setting is no NAME=VALUE.
bool SetUpHost(simhost::SimHost& h, const SchemeFixture& f, std::shared_ptr<const simhost::SparseImage> image);

// The errors of `raised` the row does not expect, one per line ("" when none).
std::string UnexpectedErrors(const SchemeFixture& f, const std::vector<simhost::ErrorRecord>& raised);

// A socket's device as the full-device check reads it: the eight bytes of
// block b page p from byte `off` (0xFF where erased), and its raw page.
struct DevicePages {
  std::function<void(u32 b, u32 p, u32 off, u8* key)> key;
  std::function<void(u32 b, u32 p, u8* raw)> read;
  // The blocks that hold programmed pages, ascending (null: every block).
  std::function<std::vector<u32>()> programmed;
};

// The image pages with data that a socket's device lacks ("" when it holds
// them all): each page the row keeps, by its kept bytes, searched among all
// of the device's `device_blocks` blocks, so that any placement is found.
std::string MissingPages(const SchemeFixture& full, const simhost::SparseImage& img, const PageLayout& l,
                         u32 device_blocks, const DevicePages& dev);

// The logical -> physical pairs of the tables the row's scheme generates, as
// its reader decodes them from a socket's device, given where the image blocks
// landed there (`placed`: image block, physical block); empty for a row without one.
std::vector<blockpairs::Pair> TablePairs(const SchemeFixture& f, const PageLayout& l, u32 device_blocks,
                                         const std::vector<blockpairs::Pair>& placed, const DevicePages& dev);

// What of a socket breaks "no two logical blocks on one physical block" ("" when
// nothing): in the image blocks its device holds, each page known by the row's
// kept bytes (the image's data is random; pages of no image block, erased or
// the scheme's own, are not seen), and in the row's tables.
std::string TwoLogicalOnOnePhysical(const SchemeFixture& f, const simhost::SparseImage& img, const PageLayout& l,
                                    u32 device_blocks, const DevicePages& dev);

// Test name of a row: its identifier.
std::string RowName(const ::testing::TestParamInfo<SchemeFixture>& info);

}  // namespace conformance
