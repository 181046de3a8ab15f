// The UBI header pages the UBI partition schemes take from the image, as
// fuzzer input through whole jobs on the fixture rows' table (a UBI partition
// on physical blocks 1..8 with image blocks 1..3, a plain one on 20..23): the
// erase-counter header page of 0x11A (raw page 1 of block 0) and of 0x104
// (from byte 2112 of block 0), the image sequence at byte 24 of the first
// data block that 0xFA and 0xFD build their headers with, and the erased
// first page of data block 2 that gets the header page instead of data.
// Each slot is the header's 64 bytes: magic, version, erase counter, the VID
// header and data offsets, the image sequence and the CRC, big-endian.
#include "FuzzKit.h"
#include "Targets.h"

namespace {

constexpr u32 kHeaderBytes = 64;

u64 BlockAt(u32 block) { return u64{block} * schemekit::Geometry::MT29C4G48().BlockBytes(); }

fuzzkit::LaidTarget Headers(u32 id, u64 header_at) {
  const u64 blank_at = BlockAt(2);
  return fuzzkit::LaidTarget{id,
                             {{header_at, fuzzkit::RowBytes(id, header_at, kHeaderBytes)},
                              {blank_at, fuzzkit::RowBytes(id, blank_at, kHeaderBytes)}}};
}

const fuzzkit::LaidTarget& Of(u32 id) {
  static const fuzzkit::LaidTarget ubifs = Headers(0x11A, schemekit::Geometry::MT29C4G48().RawPageBytes()),
                                   j6 = Headers(0x104, 2112), pellox = Headers(0xFA, BlockAt(1)),
                                   xr = Headers(0xFD, BlockAt(1));
  return id == 0x11A ? ubifs : id == 0x104 ? j6 : id == 0xFA ? pellox : xr;
}

// As laid; a header with the magic and the CRC of a formatted block; bad
// blocks inside the UBI partition (blocks 2 and 4) and the plain one (21).
std::vector<std::vector<u8>> SeedsOf(u32 id) {
  const fuzzkit::LaidTarget& t = Of(id);
  std::vector<u8> s = fuzzkit::LaidSeed(t);
  std::vector<u8> magic = s, bad = s;
  const u8 head[] = {'U', 'B', 'I', '#', 1};
  std::copy(head, head + sizeof head, magic.begin() + fuzzkit::SlotStart(t, 0));
  bad[0] = 1, bad[1] = 3, bad[2] = 20;
  return {s, magic, bad};
}

int Run(u32 id, const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Of(id), data, size);
  return 0;
}

}  // namespace

int FuzzUbifsHeaderPage(const uint8_t* data, size_t size) { return Run(0x11A, data, size); }
int FuzzJ6HeaderPage(const uint8_t* data, size_t size) { return Run(0x104, data, size); }
int FuzzPelloxImageSeq(const uint8_t* data, size_t size) { return Run(0xFA, data, size); }
int FuzzXr4415ImageSeq(const uint8_t* data, size_t size) { return Run(0xFD, data, size); }

std::vector<std::vector<u8>> UbifsHeaderPageSeeds() { return SeedsOf(0x11A); }
std::vector<std::vector<u8>> J6HeaderPageSeeds() { return SeedsOf(0x104); }
std::vector<std::vector<u8>> PelloxImageSeqSeeds() { return SeedsOf(0xFA); }
std::vector<std::vector<u8>> Xr4415ImageSeqSeeds() { return SeedsOf(0xFD); }

std::vector<fuzzkit::Field> UbiHeaderPageFields() {
  const fuzzkit::LaidTarget& t = Of(0x11A);
  std::vector<fuzzkit::Field> f;
  for (size_t slot = 0; slot < 2; ++slot) {
    const u32 at = fuzzkit::SlotStart(t, slot);
    for (u32 w : {0u, 8u, 12u, 16u, 20u, 24u, 60u}) f.push_back({at + w, 4, true});
    f.push_back({at + 4, 1});
  }
  return f;
}
