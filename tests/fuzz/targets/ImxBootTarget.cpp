// The i.MX boot structures the image carries, as fuzzer input through whole
// jobs of the i.MX28 scheme (0x119), the i.MX6 one with its DBBT start page
// (0x146) and the skipping i.MX6 one that checks every FCB copy (0x145): the
// firmware configuration blocks of image blocks 0 and 1 (checksum, FCB bytes
// and their check bytes, page bytes 12..1035) and the head of the DBBT header
// page of image block 4 (signature at 14, size byte at 18, the count at 22 and
// the page count at 26) that each socket's header page is built over; and,
// with chip-identification programming on, the page of 0x119's chip block.
#include "FuzzKit.h"
#include "ImxBootImage.h"
#include "Targets.h"

namespace {

constexpr u32 kFcbSlotBytes = 1024;  // checksum, FCB bytes, check bytes
constexpr u32 kDbbtHeadBytes = 64;

u64 PageAt(u32 block, u32 at) {
  const schemekit::Geometry g = schemekit::Geometry::MT29C4G48();
  return u64{block} * g.BlockBytes() + at;
}

// The row's own bytes: a valid FCB in blocks 0 and 1, the signature in block 4.
fuzzkit::LaidTarget Boot(u32 id) {
  std::vector<fuzzkit::Lay> slots = {{PageAt(0, imximage::kFcbAt), {}},
                                     {PageAt(1, imximage::kFcbAt), {}},
                                     {PageAt(4, 0), {}}};
  const u32 lengths[] = {kFcbSlotBytes, kFcbSlotBytes, kDbbtHeadBytes};
  for (size_t k = 0; k < slots.size(); ++k) slots[k].bytes = fuzzkit::RowBytes(id, slots[k].at, lengths[k]);
  return fuzzkit::LaidTarget{id, slots};
}

// The chip-identification page of 0x119 on firmware block 10: the image's
// page 0 there, its first 32 bytes moved to byte 10 and coded per socket.
constexpr u32 kChipBlock = 10;
constexpr u32 kChipHeadBytes = 64;
const fuzzkit::LaidTarget& ChipId() {
  static const fuzzkit::LaidTarget t = [] {
    fuzzkit::LaidTarget c = Boot(0x119);
    c.slots.push_back({PageAt(kChipBlock, 0), fuzzkit::RowBytes(0x119, PageAt(kChipBlock, 0), kChipHeadBytes)});
    c.settings = {"ChipID-Programming=1", "ChipID-Sector=" + std::to_string(kChipBlock)};
    return c;
  }();
  return t;
}

const fuzzkit::LaidTarget& Imx28() {
  static const fuzzkit::LaidTarget t = Boot(0x119);
  return t;
}
const fuzzkit::LaidTarget& Imx6() {
  static const fuzzkit::LaidTarget t = Boot(0x146);
  return t;
}
const fuzzkit::LaidTarget& Imx6Skip() {
  static const fuzzkit::LaidTarget t = Boot(0x145);
  return t;
}

// As laid; a check byte of FCB 1 wrong with its checksum right; a header
// without its signature; bad blocks in the FCB, DBBT and firmware areas.
std::vector<std::vector<u8>> SeedsOf(const fuzzkit::LaidTarget& t) {
  const std::vector<u8> s = fuzzkit::LaidSeed(t);
  std::vector<u8> check = s, unsigned_head = s, bad = s;
  check[fuzzkit::SlotStart(t, 1) + 512 + 7] ^= 0x01;
  unsigned_head[fuzzkit::SlotStart(t, 2) + imximage::kDbbtSigAt] = 'X';
  bad[0] = 36, bad[1] = 3, bad[2] = 7;  // blocks 1 (FCB), 4 (DBBT) and 8 (firmware)
  return {s, check, unsigned_head, bad};
}

std::vector<fuzzkit::Field> FieldsOf(const fuzzkit::LaidTarget& t) {
  std::vector<fuzzkit::Field> f;
  for (size_t slot = 0; slot < 2; ++slot) {
    const u32 fcb = fuzzkit::SlotStart(t, slot);
    // Checksum, the first FCB words and the first and last check bytes.
    for (u32 at : {0u, 4u, 8u, 12u, 16u}) f.push_back({fcb + at, 4});
    f.push_back({fcb + 512, 1});
    f.push_back({fcb + 1023, 1});
  }
  const u32 head = fuzzkit::SlotStart(t, 2);
  f.push_back({head + imximage::kDbbtSigAt, 4});
  f.push_back({head + 18, 1});
  f.push_back({head + 22, 4});
  f.push_back({head + 26, 4});
  return f;
}

}  // namespace

int FuzzImx28Boot(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Imx28(), data, size);
  return 0;
}
int FuzzImx28ChipId(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(ChipId(), data, size);
  return 0;
}
int FuzzImx6Boot(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Imx6(), data, size);
  return 0;
}
int FuzzImx6SkipBoot(const uint8_t* data, size_t size) {
  fuzzkit::RunLaid(Imx6Skip(), data, size);
  return 0;
}

std::vector<std::vector<u8>> Imx28BootSeeds() { return SeedsOf(Imx28()); }
std::vector<std::vector<u8>> Imx6BootSeeds() { return SeedsOf(Imx6()); }
std::vector<std::vector<u8>> Imx6SkipBootSeeds() { return SeedsOf(Imx6Skip()); }
std::vector<fuzzkit::Field> ImxBootFields() { return FieldsOf(Imx28()); }

// As the row lays it, and with the page's first 32 bytes erased (nothing to move).
std::vector<std::vector<u8>> Imx28ChipIdSeeds() {
  std::vector<std::vector<u8>> s = SeedsOf(ChipId());
  std::vector<u8> erased = s[0];
  const auto chip = erased.begin() + fuzzkit::SlotStart(ChipId(), 3);
  std::fill(chip, chip + 32, 0xFF);
  s.push_back(erased);
  return s;
}
std::vector<fuzzkit::Field> Imx28ChipIdFields() {
  std::vector<fuzzkit::Field> f = FieldsOf(ChipId());
  const u32 chip = fuzzkit::SlotStart(ChipId(), 3);
  for (u32 at : {0u, 28u, 32u}) f.push_back({chip + at, 4});
  f.push_back({chip, 1});
  f.push_back({chip + 1, 1});
  return f;
}
