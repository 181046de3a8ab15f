// The table page the i.MX NFC scheme 0xAD takes from the image's last block,
// as fuzzer input through whole jobs: its head ("Bbt0", the version byte and
// the 0xFF after it, then the table bytes each socket's table is written
// over), in page 0 of image block 2047.
#include "FuzzKit.h"
#include "Targets.h"

namespace {

constexpr u32 kHeadBytes = 64;

const fuzzkit::LaidTarget& Table() {
  static const fuzzkit::LaidTarget t = [] {
    const u64 at = u64{2047} * schemekit::Geometry::MT29C4G48().BlockBytes();
    return fuzzkit::LaidTarget{0xAD, {{at, fuzzkit::RowBytes(0xAD, at, kHeadBytes)}}};
  }();
  return t;
}

}  // namespace

int FuzzImxNfcTablePage(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Table(), data, size);
  return 0;
}

// As laid; without the signature; bad blocks 1, 2 and 3 (data of the first partition).
std::vector<std::vector<u8>> ImxNfcTablePageSeeds() {
  const std::vector<u8> s = fuzzkit::LaidSeed(Table());
  std::vector<u8> unsigned_page = s, bad = s;
  unsigned_page[fuzzkit::SlotStart(Table(), 0)] = 'b';
  bad[0] = 3, bad[1] = 1, bad[2] = 2;
  return {s, unsigned_page, bad};
}

std::vector<fuzzkit::Field> ImxNfcTablePageFields() {
  const u32 at = fuzzkit::SlotStart(Table(), 0);
  return {{at, 4, true}, {at + 4, 1}, {at + 5, 1}, {at + 4, 4}, {at + 8, 4}, {at + 12, 4}};
}
