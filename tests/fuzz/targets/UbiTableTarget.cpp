// The image partition table of the UBI schemes (0x104, 0x11A, 0xFA, 0xFD) as
// fuzzer input, two ways: the table reader alone (an accepted table keeps
// every partition in order, inside the image and the device and apart; a
// refused one says why and keeps nothing) and whole jobs through the schemes.
//
// Input: byte 0 picks the scheme (bits 0..1) and the bus width (bit 2), bytes
// 1..3 bad blocks of DUTs 0..2, then the first 768 bytes of the image (the
// count at 4, the records from 512, the flags from 752).
#include <cstring>

#include "FuzzKit.h"
#include "Targets.h"
#include "bbm/partition/UbiImageHeader.h"

namespace {

const u32 kIds[] = {0x104, 0x11A, 0xFA, 0xFD};
constexpr u32 kTableBytes = 768;
constexpr u32 kLead = 4;

// A small device keeps each run short: 256 blocks of 4 x (512 + 16) bytes.
schemekit::Geometry Small(bool bus16) { return {256, 4, 512, 16, bus16 ? 16u : 8u, 64, 8}; }

std::vector<u8> Table(const uint8_t* data, size_t size) {
  std::vector<u8> t(kTableBytes, 0xFF);
  if (size > kLead) std::memcpy(t.data(), data + kLead, std::min<size_t>(size - kLead, kTableBytes));
  return t;
}

}  // namespace

int FuzzUbiHeader(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const schemekit::Geometry g = Small(data[0] & 4);
  schemekit::KitHost kit;
  schemekit::KitHost* host = &kit;
  host->SetImage(Table(data, size));
  ubi::UbiImageHeader h;
  const u32 img_blocks = 1 + data[0] % 32;
  const u32 boot = (data[0] >> 3) & 1;
  if (!h.Load(host, g.blocks, img_blocks, g.bus_bits == 16, "fuzz", false, boot)) {
    if (!*h.Refusal() || h.Count() != 0 || host->Errors().empty()) fuzzkit::Finding("UBI table refused without a reason");
    return 0;
  }
  u64 data_end = 1;
  for (u32 p = 0; p < h.Count(); ++p) {
    const ubi::PartitionRecord& r = h.Part(p);
    if (r.LSize == 0 || r.PSize < r.LSize || u64{r.PStart} + r.PSize > g.blocks || r.PStart < boot ||
        u64{r.LStart} + 1 != data_end)
      fuzzkit::Finding("UBI partition " + std::to_string(p) + " accepted out of range");
    for (u32 q = 0; q < p; ++q)
      if (r.PStart < h.Part(q).PStart + h.Part(q).PSize && h.Part(q).PStart < r.PStart + r.PSize)
        fuzzkit::Finding("UBI partitions accepted overlapping");
    data_end += r.LSize;
  }
  if (h.Count() == 0 || h.Count() > ubi::UbiImageHeader::kMaxPartitions || data_end > img_blocks ||
      h.DataEnd() != data_end)
    fuzzkit::Finding("UBI table accepted out of range");
  return 0;
}

int FuzzUbiTable(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const schemekit::Geometry g = Small(data[0] & 4);
  static const std::shared_ptr<simhost::SparseImage> base[2] = {fuzzkit::MakeImage(Small(false), 11, 0x104, {}),
                                                                fuzzkit::MakeImage(Small(true), 11, 0x104, {})};
  fuzzkit::Job job;
  job.id = kIds[data[0] & 3];
  job.geo = g;
  job.image = fuzzkit::Overlay(*base[(data[0] & 4) ? 1 : 0], {{0, Table(data, size)}});
  job.ranges = {{0, 11}};
  fuzzkit::BadFromBytes(data + 1, size - 1, 1, g.blocks - 1, job.bad);
  fuzzkit::RunJob(job);
  return 0;
}

std::vector<std::vector<u8>> UbiSeeds() {
  // A UBI partition on physical blocks 1..8 with image blocks 1..3 and a plain
  // one on 20..23 with 4..5 (the image's 11 blocks hold the spare blocks too).
  std::vector<u8> t(kLead + kTableBytes, 0xFF);
  t[0] = 0;
  t[1] = t[2] = t[3] = 0;
  std::memset(&t[kLead + 4], 0, 4);
  t[kLead + 4] = 2;
  const u32 table[2][4] = {{0, 3, 1, 8}, {3, 2, 20, 4}};
  std::memset(&t[kLead + 512], 0, 240);
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 4; ++k) t[kLead + 512 + 16 * p + 4 * k] = static_cast<u8>(table[p][k]);
  std::memset(&t[kLead + 752], 0, 15);
  t[kLead + 752] = 1;
  std::vector<std::vector<u8>> seeds;
  for (u8 v = 0; v < 8; ++v) {
    std::vector<u8> s = t;
    s[0] = static_cast<u8>(v | 0x10);  // 0x10: 17 image blocks for the table reader alone
    if (v & 1) s[1] = 3, s[2] = 21;    // bad blocks inside both partitions
    seeds.push_back(s);
  }
  return seeds;
}

std::vector<fuzzkit::Field> UbiFields() {
  std::vector<fuzzkit::Field> f = {{kLead + 4, 4}};
  for (u32 p = 0; p < 3; ++p)
    for (u32 w = 0; w < 4; ++w) f.push_back({kLead + 512 + 16 * p + 4 * w, 4});
  for (u32 p = 0; p < 3; ++p) f.push_back({kLead + 752 + p, 1});
  return f;
}
