/*
 * Runs one whole programming job of a scheme on a simulated board and keeps what the checks need:
 * results, read-back bytes, failed sockets and leak counts. Both constructors end in Run, which
 * resets the module's process-wide state, builds an engine, and takes it through power-up,
 * optional erase and blank check, program, verify, optional read-back and power-down. Because that
 * state is shared by the process, jobs must run one after another. The rig outlives the engine, so
 * finished jobs can still be compared socket by socket.
 */
#include "BoardJob.h"

#include <algorithm>
#include <sstream>

#include "DevTables.h"
#include "FlashAlg64.h"
#include "LM_Phapi.h"
#include "ModHeap.h"
#include "nand/StdNand_MT29FOTP.h"

namespace conformance {

using namespace AlgorithmTypes;

const char* PathName(Path p) {
  return p == Path::kStandard ? "standard path" : p == Path::kSequencer ? "sequencer path" : "streaming path";
}

// A path shows in two places: these FPGA values and, for streaming, the data source set in
// Windows. A new Path value would fall into the streaming branch here but not there.
simhw::BoardConfig BoardFor(Path p) {
  simhw::BoardConfig cfg;
  cfg.fpga_version = p == Path::kStandard ? 0x0010 : p == Path::kSequencer ? 0xF116 : 0xF117;
  cfg.fpga_revision = p == Path::kStandard ? 0 : 6;
  return cfg;
}

ImagePageInfo BoardWindow(u8* data, u32 first, u32 count) {
  ImagePageInfo w{};
  w.beg_data_p = data;
  // The end pointer is inclusive, hence the -1; count must be at least 1.
  w.end_data_p = w.beg_data_p + static_cast<size_t>(count) * kBoardBlockBytes - 1;
  w.beg_offset = first * kBoardBlockBytes;
  w.first_sector = first;
  w.num_sectors = count;
  w.stream_pos = STREAM_POS_NONE;
  return w;
}

namespace {
// The module's process-wide state back to a fresh load.
void ResetModule() {
  LM_Phapi::m_flashapi_p = nullptr;
  LM_Phapi::m_initialized = false;
  while (LM_Phapi::AlignedLiveBlocks()) LM_Phapi::AlignedBufFree(nullptr);
}
}  // namespace

BoardJob::BoardJob(const SchemeFixture& f, const BadSet& set, const std::shared_ptr<const simhost::SparseImage>& img,
                   Path p, const JobHooks& hooks)
    : path(p) {
  simhw::BoardConfig cfg = BoardFor(p);
  for (int d = 0; d < 4; ++d) {
    cfg.dut[d].faults.factory_bad_blocks = set.bad[d];
    cfg.dut[d].faults.extra_mark_bytes = f.mark_bytes;
  }
  // Runs after the fixture's faults are filled in, so a hook can override them, and before the rig
  // is built from cfg.
  if (hooks.board) hooks.board(cfg);
  rig = std::make_unique<simrig::Programmer>(cfg);
  simhost::SimHost& h = rig->Host();
  h.SetValue("Bad block handling type", f.id);
  SetUpHost(h, f, img);
  Run(f, *img, hooks);
}

// Takes the rig over from an earlier job, which is left without one and must not be asked for its
// devices or errors. SetUpHost is not called again; only records, injected failures and socket
// activity are reset.
BoardJob::BoardJob(BoardJob&& previous, const SchemeFixture& f, const std::shared_ptr<const simhost::SparseImage>& img,
                   const JobHooks& hooks)
    : rig(std::move(previous.rig)), path(previous.path) {
  simhost::SimHost& h = rig->Host();
  h.ClearRecords();
  h.AbortAfterPolls(-1);
  h.FailAllocationAfter(-1);
  for (int s = 1; s <= 4; ++s) h.SetSocketActive(s, true);
  Run(f, *img, hooks);
}

void BoardJob::Run(const SchemeFixture& f, const simhost::SparseImage& img, const JobHooks& hooks) {
  ResetModule();
  bDisable_QV = 0;
  heap_before = modheap::GetStats().used;
  modheap::ResetPeak();
  simhost::SimHost& h = rig->Host();
  if (hooks.host) hooks.host(h);
  // The engine gets pointers to these local copies, so it must be destroyed before Run returns.
  DEVPARMS parms = _parms;
  StdNandParamsPins params = alg_params;
  void* block = LM_Phapi::AlignedBufGet(sizeof(StdNand_MT29FOTP));
  StdNand* eng = new (block) StdNand_MT29FOTP(&parms, _pins, IntWemSectorGroups, &params, &nandotp_info, nullptr,
                                              nullptr, ALGO_TYPE_FLASH64, 0, 0, 0, 0, 0, false);
  static_cast<FlashAlg*>(eng)->ProgApiPtrSet(&h);
  eng->Initialize();
  eng->PowerUp();
  // Taken before anything is programmed, so later socket failures stay distinguishable. An active
  // mask of 0b1101 gives 0b0010: DUT 1 failed.
  failed_at_powerup = static_cast<u8>(~h.ActiveDutMask() & 0xF);
  const std::vector<BlockRange> ranges = DataRanges(f);
  if (hooks.erase) {
    if (hooks.before_erase) hooks.before_erase(h);
    h.SetCurrentOp(DEV_OP_ERASE);
    erase = eng->Erase();
  }
  if (hooks.blank_check) {
    if (hooks.before_blank) hooks.before_blank(h);
    h.SetCurrentOp(DEV_OP_BLANKCHECK);
    blank = eng->BlankCheck();
  }
  // Custom windows replace the data ranges for program and verify only; the read-back still
  // follows the ranges.
  const std::vector<BlockRange>& windows = hooks.windows.empty() ? ranges : hooks.windows;
  if (hooks.before_program) hooks.before_program(h);
  program = Windows(*eng, img, windows, true);
  if (hooks.before_verify) hooks.before_verify(h);
  verify = Windows(*eng, img, windows, false);
  // The read-back is the processor's on every path.
  for (int d = 0; d < 4 && hooks.read_back; ++d) {
    rig->Board().SetSingleSocket(4 - d);
    read.emplace_back();
    for (const BlockRange& r : ranges) {
      // The 0xA5 fill makes bytes the read never wrote show up as differences, unless the image
      // holds 0xA5 there.
      std::vector<u8> bytes(static_cast<size_t>(r.count) * kBoardBlockBytes, 0xA5);
      ImagePageInfo w = BoardWindow(bytes.data(), r.first, r.count);
      eng->Read(w);
      read.back().push_back(std::move(bytes));
    }
  }
  eng->PowerDown();
  // The engine ends with its job: the next job's set-up takes back the
  // aligned area, so an engine kept alive would be overwritten in place.
  TWAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(eng));
  // Both counts are taken before ResetModule, which frees the remaining aligned blocks and would
  // hide a leak.
  host_left = h.LiveAllocations();
  aligned_left = LM_Phapi::AlignedLiveBlocks();
  ResetModule();
  heap_left = modheap::GetStats().used - heap_before;
  heap_need = modheap::GetStats().peak - heap_before;
}

// The host hands the blocks in windows of two blocks (from its
// mass-storage stream on the streaming path).
u32 BoardJob::Windows(StdNand& eng, const simhost::SparseImage& img, const std::vector<BlockRange>& ranges,
                      bool prog) {
  rig->Host().SetCurrentOp(prog ? DEV_OP_PROGRAM : DEV_OP_VERIFY);
  for (const BlockRange& range : ranges) {
    for (u32 b = 0; b < range.count; b += 2) {
      // A range of 5 blocks gives windows of 2, 2 and 1. Each window's buffer lives for one pass
      // of the loop only.
      const BlockRange at{range.first + b, std::min(2u, range.count - b)};
      std::vector<u8> copy = RangeBytes(img, at, kBoardLayout);
      ImagePageInfo w = BoardWindow(copy.data(), at.first, at.count);
      if (path == Path::kStream) w.data_source = DATA_SOURCE_MASS_STORAGE;
      const u32 r = prog ? eng.Program(w) : eng.Verify(w);
      // The first failing window ends the pass, but Run still verifies after a failed program.
      if (r) return r;
    }
  }
  return 0;
}

std::string BoardJob::Errors() const {
  std::ostringstream s;
  for (const simhost::ErrorRecord& e : rig->Host().Errors()) s << "\n  error " << e.code << ": " << e.text;
  return s.str();
}

std::string SocketDifference(BoardJob& a, BoardJob& b, int d) {
  std::vector<u8> pa(simhw::kRawPageBytes), pb(simhw::kRawPageBytes);
  for (u32 blk = 0; blk < simhw::kBlocks; ++blk) {
    for (u32 p = 0; p < simhw::kPagesPerBlock; ++p) {
      const u32 na = a.Dut(d).ProgramCount(blk, p), nb = b.Dut(d).ProgramCount(blk, p);
      const auto at = [&] {
        return "DUT" + std::to_string(d) + " block " + std::to_string(blk) + " page " + std::to_string(p);
      };
      // Counts are compared before contents, so a page programmed with nothing but 0xFF on one
      // side still differs from an untouched one.
      if (na != nb) return at() + " programmed " + std::to_string(na) + " against " + std::to_string(nb) + " times";
      if (a.Dut(d).PageErased(blk, p) && b.Dut(d).PageErased(blk, p)) continue;
      a.Dut(d).ReadRaw(blk, p, pa.data());
      b.Dut(d).ReadRaw(blk, p, pb.data());
      if (pa != pb) return at() + " holds other bytes";
    }
  }
  return "";
}

}  // namespace conformance
