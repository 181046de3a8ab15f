// One fixture row under one fault: the faulted whole job on the simulated
// board, held to a fault-free reference job on a fresh board with the same
// image, settings and bad blocks. Shared by the rotated matrix (CI) and the
// full cross (on demand).
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "BoardJob.h"

namespace conformance {

enum class Fault {
  kProgramFirst,  // program-status failure on the first, a middle and the last page of a placed image block
  kProgramMiddle,
  kProgramLast,
  kProgramOwn,    // ... on a page of the scheme's own making (table, header, map)
  kErase,         // erase failure of a block the job erases
  kGrownBad,      // a block that wears out during the program, then a second job
  kBitsUnder,     // verify bit errors at a limit (page, chip or sector, by k)
  kBitsOver,      // ... just over it
  kStuckBusy,
  kWrongId,
  kEmpty,
  kStopErase,     // the host's stop during each operation
  kStopBlank,
  kStopProgram,
  kStopVerify,
  kHostMemory,    // the host's MemAlloc failing from the k-th call on
  kModuleHeap,    // the module heap held to a few bytes, a few hundred, or just under the job's need
};
constexpr Fault kFaults[] = {Fault::kProgramFirst, Fault::kProgramMiddle, Fault::kProgramLast, Fault::kProgramOwn,
                             Fault::kErase,        Fault::kGrownBad,      Fault::kBitsUnder,   Fault::kBitsOver,
                             Fault::kStuckBusy,    Fault::kWrongId,       Fault::kEmpty,       Fault::kStopErase,
                             Fault::kStopBlank,    Fault::kStopProgram,   Fault::kStopVerify,  Fault::kHostMemory,
                             Fault::kModuleHeap};
const char* FaultName(Fault k);

// The fault-free jobs a row's faults are held to.
enum class Ref { kPlain, kErase, kPageLimit, kChipLimit, kSectorLimit };

// One row's image, bad blocks and references; each case runs one faulted job
// (two for a grown bad block) and checks it with gtest expectations.
class FaultRow {
 public:
  explicit FaultRow(const SchemeFixture& f);
  // `socket`: the DUT wanted (the next one the reference keeps is taken);
  // `k`: which allocation fails, which heap level or which bit-error limit (k % 3).
  void Run(Fault kind, int socket, Path path, u32 k = 0);
  // How many MemAlloc calls the row's job makes on `path`.
  u32 AllocationCalls(Path path);
  // Changes a faulted job before it is checked (the checks' own tests).
  void Tamper(std::function<void(BoardJob& job, int affected)> fn) { tamper_ = std::move(fn); }

 private:
  BoardJob& Reference(Path p, int off, Ref v);
  JobHooks Hooks(Ref v, int off) const;

  const SchemeFixture& f_;
  std::shared_ptr<const simhost::SparseImage> img_;
  BadSet set_;
  std::map<std::tuple<int, int, int>, std::unique_ptr<BoardJob>> refs_;
  std::function<void(BoardJob&, int)> tamper_;
};

}  // namespace conformance
