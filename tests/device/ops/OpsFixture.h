// Whole operations of the engine on the simulated programmer: the host's image
// handed over window by window, device bytes read back for the checks.
#pragma once
#include <vector>

#include "EngineFixture.h"

namespace opstest {

constexpr u32 kRaw = simhw::kRawPageBytes;
constexpr u32 kPages = simhw::kPagesPerBlock;
constexpr u32 kBlockBytes = kRaw * kPages;

enum class Path { Std, Seq };
const char* PathName(Path p);

// Random raw pages whose factory-mark byte stays erased.
std::vector<u8> MakeImage(u32 blocks, u32 seed);

class OpsTest : public enginetest::EngineTest {
 protected:
  static simhw::BoardConfig BoardFor(Path p);
  // Builds, initialises and powers up with the image set on the host.
  void Start(Path p, u32 scheme, const std::vector<u8>& image, simhw::BoardConfig cfg);
  void Start(Path p, u32 scheme, const std::vector<u8>& image) { Start(p, scheme, image, BoardFor(p)); }
  // Program / Verify / Read over [first, first + count) in windows of `per` blocks.
  u32 ProgramAll(u32 first, u32 count, u32 per = 2) { return Run(kProgram, first, count, per); }
  u32 VerifyAll(u32 first, u32 count, u32 per = 2) { return Run(kVerify, first, count, per); }
  // Reads the blocks back through the socket's single-socket register.
  std::vector<u8> ReadBack(int dut, u32 first, u32 count, u32* result = nullptr);
  std::vector<u8> DevPage(int dut, u32 blk, u32 page);
  // One window of host sectors over the given bytes.
  static ImagePageInfo Window(std::vector<u8>& bytes, u32 first, u32 count, u64 offset);
  // The bytes of logical block blk of the host image (0xFF past its end).
  std::vector<u8> ImageBlock(u32 blk) const;
  size_t FailsOf(AlgorithmTypes::DEV_OP_E op) const;
  // The standard board with factory bad blocks per DUT.
  static simhw::BoardConfig WithBad(const std::vector<u32> (&bad)[4]);
  // The scheme's bad-block list of DUT d.
  std::vector<u32> Listed(int d);

  enum Op { kProgram, kVerify };
  u32 Run(Op op, u32 first, u32 count, u32 per);
  std::vector<u8> image_;
  // The host's current-operation code while verifying.
  u32 verify_code_ = AlgorithmTypes::DEV_OP_VERIFY;
};

}  // namespace opstest
