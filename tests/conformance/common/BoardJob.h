// One whole job (power-up, program, verify, read) of a fixture row on the
// simulated board, on one of the engine's three data paths; the programmer
// stays for the checks. Shared by the board suite and the fault matrix.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JobInputs.h"
#include "hw/Board.h"
#include "rig/Programmer.h"

class StdNand;

namespace conformance {

// The engine's three data paths, chosen by the board's FPGA and the windows' source.
enum class Path { kStandard, kSequencer, kStream };
constexpr Path kPaths[] = {Path::kStandard, Path::kSequencer, Path::kStream};

const char* PathName(Path p);
simhw::BoardConfig BoardFor(Path p);

constexpr PageLayout kBoardLayout{simhw::kMainBytes, simhw::kSpareBytes, simhw::kPagesPerBlock};
constexpr u32 kBoardBlockBytes = simhw::kRawPageBytes * simhw::kPagesPerBlock;

// What a job may change before it starts.
struct JobHooks {
  std::function<void(simhw::BoardConfig&)> board;  // before the board is built
  std::function<void(simhost::SimHost&)> host;      // after the row's set-up, before Initialize
  std::function<void(simhost::SimHost&)> before_erase;
  std::function<void(simhost::SimHost&)> before_blank;
  std::function<void(simhost::SimHost&)> before_program;
  std::function<void(simhost::SimHost&)> before_verify;
  bool erase = false;                               // erase after power-up
  bool blank_check = false;                         // blank check after power-up (and the erase)
  bool read_back = false;                           // read every socket's data ranges back
  // The blocks program and verify hand over (empty: the row's data ranges);
  // erased blocks among them come as erased windows, as a production host's.
  std::vector<BlockRange> windows;
};

struct BoardJob {
  std::unique_ptr<simrig::Programmer> rig;
  u8 failed_at_powerup = 0;
  u32 erase = 0, blank = 0, program = 0, verify = 0;
  // Module heap before the job, and what the job left in it: a job must hand
  // back all it took, or the next jobs of the module's life run short.
  u32 heap_before = 0, heap_left = 0;
  u32 heap_need = 0;  // the most of the module heap the job held at once
  // Host memory and aligned-area blocks still held once the engine is gone.
  size_t host_left = 0, aligned_left = 0;
  std::vector<std::vector<std::vector<u8>>> read;  // per DUT, per data range (with read_back)
  Path path;

  BoardJob(const SchemeFixture& f, const BadSet& set, const std::shared_ptr<const simhost::SparseImage>& img, Path p,
           const JobHooks& hooks = {});
  // The next job on the devices `previous` left (its programmer moves here):
  // the host starts a new job with every socket in, the settings kept.
  BoardJob(BoardJob&& previous, const SchemeFixture& f, const std::shared_ptr<const simhost::SparseImage>& img,
           const JobHooks& hooks = {});
  simhw::NandDevice& Dut(int d) { return *rig->Board().Dut(d); }
  std::string Errors() const;

 private:
  void Run(const SchemeFixture& f, const simhost::SparseImage& img, const JobHooks& hooks);
  u32 Windows(StdNand& eng, const simhost::SparseImage& img, const std::vector<BlockRange>& ranges, bool prog);
};

// A window over image blocks [first, first + count), whose bytes are at `data`.
ImagePageInfo BoardWindow(u8* data, u32 first, u32 count);

// Where DUT `d` of two jobs first differs ("" when it is the same): which
// pages were programmed and how often, and the bytes of every programmed page.
std::string SocketDifference(BoardJob& a, BoardJob& b, int d);

}  // namespace conformance
