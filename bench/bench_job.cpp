// Whole-device job on the simulated programmer: four sockets, program and
// verify of every block, on the sequencer, the standard and the streaming path. Reports
// wall time, peak memory and the simulated hardware time against the floor
// (pages x tPROG + blocks x tBERS + verify page reads).
// Usage: bench_job [blocks (default 2048)] [seq|std|stream|both]  (both: all three paths)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DevTables.h"
#include "FlashAlg64.h"
#include "LM_Phapi.h"
#include "nand/StdNand_MT29FOTP.h"
#include "rig/Programmer.h"

namespace {

constexpr u32 kRaw = simhw::kRawPageBytes;
constexpr u32 kBlockBytes = kRaw * simhw::kPagesPerBlock;
constexpr u32 kWindowBlocks = 16;

double PeakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

enum class Path { Sequencer, Standard, Streaming };

const char* PathName(Path p) {
  return p == Path::Sequencer ? "sequencer" : p == Path::Standard ? "standard" : "streaming";
}

// One job: power-up, erase, program and verify of `blocks` blocks in windows,
// on the board whose FPGA takes the path (the streaming path reads the image
// from the host's mass-storage stream).
void Run(Path path, u32 blocks) {
  LM_Phapi::m_flashapi_p = nullptr;
  LM_Phapi::m_initialized = false;
  bDisable_QV = 0;
  simhw::BoardConfig cfg;
  cfg.fpga_version = path == Path::Sequencer ? 0xF116 : path == Path::Streaming ? 0xF117 : 0x0010;
  cfg.fpga_revision = path == Path::Standard ? 0 : 6;
  auto rig = std::make_unique<simrig::Programmer>(cfg);
  simhost::SimHost& h = rig->Host();
  h.SetValue("Bad block handling type", 0);
  std::vector<u8> img(static_cast<size_t>(blocks) * kBlockBytes);
  for (u32 b = 0; b < blocks; b += kWindowBlocks)
    for (size_t i = 0; i < static_cast<size_t>(std::min(kWindowBlocks, blocks - b)) * kBlockBytes; i += 4) {
      const u32 v = static_cast<u32>(i / 4) * 2654435761u + b;
      std::memcpy(img.data() + static_cast<size_t>(b) * kBlockBytes + i, &v, 4);
    }
  // A real image keeps the factory bad-block mark byte of every page erased.
  for (size_t p = 0; p < img.size(); p += kRaw) img[p + simhw::kMainBytes] = 0xFF;
  h.SetImage(img);
  DEVPARMS parms = _parms;
  StdNandParamsPins params = alg_params;
  void* area = LM_Phapi::AlignedBufGet(sizeof(StdNand_MT29FOTP));
  StdNand* eng = new (area) StdNand_MT29FOTP(&parms, _pins, IntWemSectorGroups, &params, &nandotp_info, nullptr,
                                             nullptr, AlgorithmTypes::ALGO_TYPE_FLASH64, 0, 0, 0, 0, 0, false);
  static_cast<FlashAlg*>(eng)->ProgApiPtrSet(&h);
  eng->Initialize();
  eng->PowerUp();
  const double t_up = rig->HardwareSeconds();

  std::vector<u8> win(static_cast<size_t>(kWindowBlocks) * kBlockBytes);
  auto window = [&](u32 b, u32 n) {
    const size_t len = static_cast<size_t>(n) * kBlockBytes, off = static_cast<size_t>(b) * kBlockBytes;
    std::memcpy(win.data(), img.data() + off, len);
    ImagePageInfo w{};
    w.beg_data_p = win.data();
    w.end_data_p = win.data() + len - 1;
    w.beg_offset = static_cast<u32>(off);
    w.first_sector = b;
    w.num_sectors = n;
    if (path == Path::Streaming) {
      w.data_source = AlgorithmTypes::DATA_SOURCE_MASS_STORAGE;
      w.stream_pos = off;
    } else {
      w.stream_pos = AlgorithmTypes::STREAM_POS_NONE;
    }
    return w;
  };
  for (u32 b = blocks; b < simhw::kBlocks; ++b) h.SectorSelectSet(AlgorithmTypes::ERASE_SECTOR_OP, b, false);

  const auto w0 = std::chrono::steady_clock::now();
  const u32 er = eng->Erase();
  const double t_erase = rig->HardwareSeconds();
  u32 pr = 0, vr = 0;
  h.SetCurrentOp(AlgorithmTypes::DEV_OP_PROGRAM);
  for (u32 b = 0; b < blocks && !pr; b += kWindowBlocks) {
    ImagePageInfo w = window(b, std::min(kWindowBlocks, blocks - b));
    pr = eng->Program(w);
  }
  const double t_prog = rig->HardwareSeconds();
  h.SetCurrentOp(AlgorithmTypes::DEV_OP_VERIFY);
  for (u32 b = 0; b < blocks && !vr; b += kWindowBlocks) {
    ImagePageInfo w = window(b, std::min(kWindowBlocks, blocks - b));
    vr = eng->Verify(w);
  }
  const double t_ver = rig->HardwareSeconds();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  eng->PowerDown();

  const simhw::DeviceTiming dt;
  const simhw::Timing tm;
  const double pages = static_cast<double>(blocks) * simhw::kPagesPerBlock;
  const double f_prog = pages * dt.tPROG_ns * 1e-9, f_erase = blocks * dt.tBERS_ns * 1e-9;
  const double f_ver = pages * dt.tR_ns * 1e-9;
  // A page program cannot start before its data cycles are on the bus.
  const double f_prog_bus = pages * (dt.tPROG_ns + kRaw * tm.seq_cycle_ns) * 1e-9;
  std::printf("%s path, %u blocks, 4 sockets: results erase %u program %u verify %u, errors %zu\n", PathName(path),
              blocks, er, pr, vr, h.Errors().size());
  if (!h.Errors().empty()) std::printf("  first error: %u %s\n", h.Errors()[0].code, h.Errors()[0].text.c_str());
  std::printf("  wall %.2f s, peak memory %.0f MiB\n", wall, PeakMiB());
  std::printf("  simulated: erase %.3f s (floor %.3f), program %.3f s (pages x tPROG %.3f, ratio %.2f; with data "
              "cycles %.3f, ratio %.2f), verify %.3f s (reads %.3f)\n",
              t_erase - t_up, f_erase, t_prog - t_erase, f_prog, (t_prog - t_erase) / f_prog, f_prog_bus,
              (t_prog - t_erase) / f_prog_bus, t_ver - t_prog, f_ver);
  std::printf("  job %.3f s against floor %.3f s\n", t_ver - t_up, f_prog + f_erase + f_ver);
  TWAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(eng));
  while (LM_Phapi::AlignedLiveBlocks()) LM_Phapi::AlignedBufFree(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const u32 blocks = argc > 1 ? static_cast<u32>(std::strtoul(argv[1], nullptr, 0)) : simhw::kBlocks;
  const std::string which = argc > 2 ? argv[2] : "both";
  const bool all = which == "both" || which == "all";
  if (all || which == "seq") Run(Path::Sequencer, blocks);
  if (all || which == "std") Run(Path::Standard, blocks);
  if (all || which == "stream") Run(Path::Streaming, blocks);
  return 0;
}
