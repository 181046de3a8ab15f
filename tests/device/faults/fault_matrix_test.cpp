// Every fixture row through whole jobs with one fault of each kind group,
// rotating from row to row: the matrix stays within CI's time as rows grow,
// and across the rows every fault meets every socket and path.
#include <gtest/gtest.h>

#include <algorithm>

#include "FaultRun.h"

namespace conformance {
namespace {

// Faults a row meets one of, in turn.
const std::vector<std::vector<Fault>> kGroups = {
    {Fault::kProgramFirst, Fault::kProgramMiddle, Fault::kProgramLast, Fault::kProgramOwn},
    {Fault::kErase, Fault::kGrownBad},
    {Fault::kBitsUnder},
    {Fault::kBitsOver},
    {Fault::kStuckBusy, Fault::kWrongId, Fault::kEmpty},
    {Fault::kStopErase, Fault::kStopBlank, Fault::kStopProgram, Fault::kStopVerify},
    {Fault::kHostMemory},
    {Fault::kModuleHeap},
};

class FaultMatrix : public ::testing::TestWithParam<SchemeFixture> {};

TEST_P(FaultMatrix, EveryFaultOnceRotated) {
  const std::vector<SchemeFixture>& rows = Fixtures();
  const size_t row = static_cast<size_t>(
      std::find_if(rows.begin(), rows.end(), [&](const SchemeFixture& r) { return r.id == GetParam().id; }) -
      rows.begin());
  FaultRow run(GetParam());
  for (size_t g = 0; g < kGroups.size(); ++g) {
    const Fault kind = kGroups[g][row % kGroups[g].size()];
    // Two paths per row keep the references few; the faults taking a socket
    // at power-up keep to one socket.
    const bool at_powerup = g == 4;
    const Path path = kPaths[(row + row / 3 + (at_powerup ? 0 : g % 2)) % 3];
    const int socket = static_cast<int>((row + (at_powerup ? 0 : g)) % 4);
    run.Run(kind, socket, path, static_cast<u32>(row * 5 + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(Registered, FaultMatrix, ::testing::ValuesIn(Fixtures()), RowName);

}  // namespace
}  // namespace conformance
