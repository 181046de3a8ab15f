/*
 * Runs whole engine operations against the simulated board and gives tests the means to check the
 * outcome. Start stores the image and brings the engine up; Run then cuts that image into block
 * windows and hands them to Program or Verify. ReadBack goes through the engine, while DevPage
 * reads the simulated device directly. The helpers share image_, which must be filled before Run,
 * or the windows would hold only 0xFF.
 */
#include "OpsFixture.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "FlashAlg64.h"

namespace opstest {

const char* PathName(Path p) { return p == Path::Std ? "Std" : "Seq"; }

std::vector<u8> MakeImage(u32 blocks, u32 seed) {
  std::vector<u8> img(static_cast<size_t>(blocks) * kBlockBytes);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < img.size(); i += 4) {
    const u32 v = rng();
    for (size_t k = 0; k < 4; ++k) img[i + k] = static_cast<u8>(v >> (8 * k));
  }
  // This covers every page, not just the first of a block; a random byte here could pass for a
  // bad-block mark.
  for (size_t p = 0; p < img.size(); p += kRaw) img[p + simhw::kMainBytes] = 0xFF;
  return img;
}

simhw::BoardConfig OpsTest::BoardFor(Path p) {
  if (p == Path::Std) return Board16();
  simhw::BoardConfig cfg;
  cfg.fpga_version = 0xF116;  // sequencer with bit-error block
  cfg.fpga_revision = 6;
  return cfg;
}

// The scheme is set before Build, and the host has its image before the engine starts. The path
// argument has no effect here; cfg alone picks the board.
void OpsTest::Start(Path, u32 scheme, const std::vector<u8>& image, simhw::BoardConfig cfg) {
  Set("Bad block handling type", scheme);
  image_ = image;
  Build(cfg);
  Host().SetImage(image_);
  eng->Initialize();
  eng->PowerUp();
}

simhw::BoardConfig OpsTest::WithBad(const std::vector<u32> (&bad)[4]) {
  simhw::BoardConfig cfg = Board16();
  for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = bad[d];
  return cfg;
}

std::vector<u32> OpsTest::Listed(int d) {
  std::vector<u32> v;
  BadBlockMgr* s = eng->Scheme();
  for (u32 k = 0; k < s->ListedCount(d); ++k) v.push_back(s->ListedBlock(d, k));
  return v;
}

ImagePageInfo OpsTest::Window(std::vector<u8>& bytes, u32 first, u32 count, u64 offset) {
  ImagePageInfo w{};
  w.beg_data_p = bytes.data();
  // This points at the last byte, not one past it, so bytes must not be empty. The window borrows
  // the vector's storage, which must outlive it.
  w.end_data_p = bytes.data() + bytes.size() - 1;
  w.beg_offset = static_cast<u32>(offset);
  w.beg_offset_hi = static_cast<u32>(offset >> 32);
  w.first_sector = first;
  w.num_sectors = count;
  w.stream_pos = AlgorithmTypes::STREAM_POS_NONE;
  return w;
}

std::vector<u8> OpsTest::ImageBlock(u32 blk) const {
  std::vector<u8> b(kBlockBytes, 0xFF);
  const size_t off = static_cast<size_t>(blk) * kBlockBytes;
  if (off < image_.size()) std::memcpy(b.data(), image_.data() + off, std::min<size_t>(kBlockBytes, image_.size() - off));
  return b;
}

u32 OpsTest::Run(Op op, u32 first, u32 count, u32 per) {
  Host().SetCurrentOp(op == kProgram ? u32{AlgorithmTypes::DEV_OP_PROGRAM} : verify_code_);
  for (u32 b = first; b < first + count; b += per) {
    // The last window may be shorter: 5 blocks with per 2 give 2, 2 and 1. per must not be 0, or b
    // would never advance.
    const u32 n = std::min(per, first + count - b);
    std::vector<u8> bytes;
    for (u32 k = 0; k < n; ++k) {
      const std::vector<u8> blk = ImageBlock(b + k);
      bytes.insert(bytes.end(), blk.begin(), blk.end());
    }
    ImagePageInfo w = Window(bytes, b, n, static_cast<u64>(b) * kBlockBytes);
    const u32 r = op == kProgram ? eng->Program(w) : eng->Verify(w);
    if (r) return r;
  }
  return 0;
}

std::vector<u8> OpsTest::ReadBack(int dut, u32 first, u32 count, u32* result) {
  // Sockets count down from 4: DUT 0 is socket 4, DUT 3 is socket 1.
  Board().SetSingleSocket(4 - dut);
  // The 0xA5 fill makes bytes that the read left untouched differ from erased 0xFF.
  std::vector<u8> bytes(static_cast<size_t>(count) * kBlockBytes, 0xA5);
  ImagePageInfo w = Window(bytes, first, count, static_cast<u64>(first) * kBlockBytes);
  const u32 r = eng->Read(w);
  if (result) *result = r;
  return bytes;
}

std::vector<u8> OpsTest::DevPage(int dut, u32 blk, u32 page) {
  std::vector<u8> raw(kRaw);
  Dut(dut).ReadRaw(blk, page, raw.data());
  return raw;
}

size_t OpsTest::FailsOf(AlgorithmTypes::DEV_OP_E op) const {
  size_t n = 0;
  for (const auto& f : rig->Host().SocketFails()) n += f.op == op;
  return n;
}

}  // namespace opstest
