// Shared pieces of the fuzz targets: how a target reports a broken property,
// the whole job a target runs through the scheme test kit with every check of
// the fuzz property, and the seeded mutator the ordinary build drives them with.
//
// A target is one entry function over the fuzzer's bytes. Built with libFuzzer
// each entry gets its own executable (a finding aborts); in the ordinary build
// the seeded driver (seeded_test.cpp) feeds it mutations of its seeds and turns
// a finding into a test failure that names the input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "SchemeKit.h"

namespace fuzzkit {

typedef int (*Entry)(const uint8_t* data, size_t size);

// ---- findings -------------------------------------------------------------------

// A broken property. The default handler prints and aborts (libFuzzer keeps
// the input); the seeded driver installs one that records.
void Finding(const std::string& what);
typedef void (*FindingHandler)(const std::string& what);
void SetFindingHandler(FindingHandler h);

// ---- the seeded mutations ---------------------------------------------------------

// A field of the input a parser reads as a number: boundary values are
// written there. Little-endian unless big_endian.
struct Field {
  u32 offset;
  u32 width;  // 1, 2 or 4 bytes
  bool big_endian = false;
};

// Values worth writing into a field: 0, 1, max, max - 1, the device's blocks
// and pages around their ends.
struct Bounds {
  u32 blocks;
  u32 pages;
};

// One mutation of seed: bit flips, bytes set to 0x00/0xFF/0x7F/0x80, a
// boundary integer in one of the fields, truncation, or a few at once.
std::vector<u8> Mutate(const std::vector<u8>& seed, const std::vector<Field>& fields, const Bounds& b,
                       std::mt19937& rng);

// ---- a target ----------------------------------------------------------------------

struct Target {
  const char* name;  // also its corpus folder under tests/fuzz/corpus/
  Entry entry;
  std::vector<std::vector<u8>> (*seeds)();  // built by code
  std::vector<Field> fields;
  Bounds bounds;
  u32 shards = 1;  // seeded-driver test cases the inputs are split over
};

// Every parser target of this folder, in the seeded driver's order.
const std::vector<Target>& Targets();

// ---- a whole job with the fuzz property ------------------------------------------

// Counts the host calls a scheme makes per job, the run's time bound.
class BoundedHost : public schemekit::KitHost {
 public:
  u32 ImageBufGet(u32 offset, void** dest, u32 length) override;
  void SectorSelectSet(AlgorithmTypes::SECTOR_OP_E kind, u32 sector, bool on) override;
  void EvtLogWrite(const char* text) override;
  void ErrorRaise(u32 code, u16 line, const char* file, const char* text) override;
  void* MemAlloc(u32 bytes) override;
  bool SFValueGet(const char* name, u32* out) override;
  u64 calls = 0;
};

// Device pages a job finds on its sockets before the power-up scan.
struct Preload {
  int dut;
  u32 blk;
  u32 page;
  std::vector<u8> bytes;  // raw page bytes
};

struct Job {
  u32 id = 0;
  schemekit::Geometry geo = schemekit::Geometry::MT29C4G48();
  std::vector<std::string> settings;  // NAME=VALUE; "Bad block handling type" is set from id
  u32 detection = 0;                  // "bad block detection" (0: not given)
  std::shared_ptr<const simhost::SparseImage> image;
  std::vector<u32> bad[4];            // factory bad blocks per DUT
  std::vector<Preload> preload;
  // Image blocks run through program and verify: [first, first + count) each.
  std::vector<std::pair<u32, u32>> ranges;
  u32 work_space = 0;  // the host's work space (0: its default)
  bool keeps_off_bad_blocks = true;
  u32 keeps_off_from = 0;
  u32 bad_from = 0;  // first block the input's bad blocks may take
  u32 engine_area = 2048 + 256;  // aligned bytes the engine holds ahead of the scheme
};

// What a job left, for targets that build on it (a first job's tables).
struct JobResult {
  bool ran = false;
  u8 failed_at_powerup = 0;
  u8 active_at_end = 0;
  std::vector<std::vector<std::pair<u64, std::vector<u8>>>> pages;  // per DUT: (blk << 32 | page, bytes)
};

// Runs construct, Initialize, power-up, one program and verify window,
// power-down and destroy, and reports every broken part of the fuzz property
// through Finding(): a device breach, a page on a block bad on that socket
// (when the scheme keeps off bad blocks), a page programmed twice, host memory,
// the module heap or the aligned area not given back, too many host calls, and
// an end that is neither a job whose passed sockets verify nor a refusal that
// names itself and fails every socket at power-up. keep_pages fills
// JobResult::pages with the devices' programmed pages.
JobResult RunJob(const Job& job, bool keep_pages = false);

// An image of `blocks` blocks of random bytes from `seed` (factory-mark byte
// erased in every page) with bytes laid at raw image offsets.
struct Lay {
  u64 at;
  std::vector<u8> bytes;
};
std::shared_ptr<simhost::SparseImage> MakeImage(const schemekit::Geometry& g, u32 blocks, u32 seed,
                                                 const std::vector<Lay>& lays);
// A copy of base with the fuzzer's slices laid over it.
std::shared_ptr<simhost::SparseImage> Overlay(const simhost::SparseImage& base, const std::vector<Lay>& lays);

// The fuzzer's bytes cut into consecutive slices of the given lengths (the
// last ones shorter or empty when the input runs out).
std::vector<std::vector<u8>> Slices(const uint8_t* data, size_t size, const std::vector<u32>& lengths);

// Bad blocks from the input's leading bytes: byte k (k < 3) names one bad
// block on DUT k among the image's first `span` blocks from `from` (0: none).
void BadFromBytes(const uint8_t* data, size_t n, u32 from, u32 span, std::vector<u32> (&bad)[4]);

// ---- image targets built on a fixture row ----------------------------------------

// A structure of the image as fuzzer input: the conformance fixture row of
// `id` (its settings, image and laid bytes) with the input's slots laid over
// it. Input: three bytes naming bad blocks (DUTs 0..2, among the image's
// first blocks, past the row's protected ones), then each slot's bytes in
// order; slot bytes the input does not reach read erased.
struct LaidTarget {
  u32 id;
  std::vector<Lay> slots;  // raw image offset and the seed's bytes there
  std::vector<std::string> settings = {};  // NAME=VALUE after the row's own
};
// The row's job without the input (image shared, built once per target).
Job RowJob(u32 id);
// `length` bytes of the row's image from raw offset `at` (erased past its end).
std::vector<u8> RowBytes(u32 id, u64 at, u32 length);
// The seed of a target: no bad blocks, every slot as the row lays it.
std::vector<u8> LaidSeed(const LaidTarget& t);
// Offsets of the slots' first bytes in the input, for the target's fields.
u32 SlotStart(const LaidTarget& t, size_t slot);
void RunLaid(const LaidTarget& t, const uint8_t* data, size_t size);

}  // namespace fuzzkit
