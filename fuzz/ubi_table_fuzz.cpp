// The image partition table of the UBI schemes as fuzzer input: whatever the
// table says, a whole job stays inside its buffers and the device's rules,
// gives back all host memory and ends in a bounded number of host calls.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "SchemeKit.h"

namespace {

const u32 kIds[] = {0x104, 0x11A, 0xFA, 0xFD};
constexpr u32 kTableBytes = 768;  // the count, the records and the flags

class BoundedHost : public schemekit::KitHost {
 public:
  u32 ImageBufGet(u32 offset, void** dest, u32 length) override {
    ++calls;
    return KitHost::ImageBufGet(offset, dest, length);
  }
  void SectorSelectSet(AlgorithmTypes::SECTOR_OP_E kind, u32 sector, bool on) override {
    ++calls;
    KitHost::SectorSelectSet(kind, sector, on);
  }
  u64 calls = 0;
};

}  // namespace

// Input: byte 0 picks the scheme and the bus width, bytes 1..4 two bad blocks
// of DUT 0, the rest the first bytes of the image (the table at 4..767).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  // A small device keeps each run short: 256 blocks of 4 x (512 + 16) bytes.
  schemekit::Geometry g{256, 4, 512, 16, (data[0] & 4) ? 16u : 8u, 64, 8};
  BoundedHost host;
  std::vector<u8> img(static_cast<size_t>(g.img_blocks) * g.BlockBytes(), 0xFF);
  const size_t n = size - 5 < kTableBytes ? size - 5 : kTableBytes;
  std::memcpy(img.data(), data + 5, n);
  for (size_t i = kTableBytes; i < img.size(); ++i) img[i] = static_cast<u8>(i * 7 + data[0]);
  host.SetImage(img);
  {
    schemekit::SchemeDriver drv(host, g);
    drv.Device().SetBad(0, 1 + data[1] % 255);
    drv.Device().SetBad(0, 1 + data[3] % 255);
    if (!drv.Construct(kIds[data[0] & 3])) __builtin_trap();
    drv.Initialize();
    drv.PowerUp();
    drv.Program();
    drv.Verify();
    if (!drv.Device().Violations().empty()) {
      std::fprintf(stderr, "scheme 0x%X: %s\n", kIds[data[0] & 3], drv.Device().Violations()[0].c_str());
      __builtin_trap();
    }
    drv.PowerDown();
    drv.Destroy();
  }
  if (host.LiveAllocations() != 0) __builtin_trap();
  // Each pass over the image's blocks costs one call per block at most.
  if (host.calls > 8ull * g.img_blocks + 64) __builtin_trap();
  return 0;
}
