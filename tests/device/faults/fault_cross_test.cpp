// The full cross, run on demand (CTest label full_cross): every fault on
// every socket and path for plain skip, the partition scheme and one scheme of
// each family that writes pages of its own; the host's memory failing at
// every call the job makes, the module heap at each level.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "FaultRun.h"

namespace conformance {
namespace {

constexpr u32 kCrossIds[] = {0x1, 0x1A, 0x98, 0x81, 0x119, 0x63, 0x73, 0x21, 0x10};

struct CrossCase {
  const SchemeFixture* row;
  Fault kind;
};

void PrintTo(const CrossCase& c, std::ostream* os) {
  *os << "scheme 0x" << std::hex << c.row->id << std::dec << ", " << FaultName(c.kind);
}

std::vector<CrossCase> Cases() {
  std::vector<CrossCase> out;
  for (u32 id : kCrossIds) {
    const auto it = std::find_if(Fixtures().begin(), Fixtures().end(), [id](const SchemeFixture& r) { return r.id == id; });
    if (it == Fixtures().end()) continue;
    for (Fault k : kFaults) out.push_back({&*it, k});
  }
  return out;
}

class FaultCross : public ::testing::TestWithParam<CrossCase> {};

TEST_P(FaultCross, EverySocketAndPath) {
  FaultRow run(*GetParam().row);
  const Fault kind = GetParam().kind;
  for (Path path : kPaths) {
    u32 ks = 1;
    if (kind == Fault::kHostMemory) ks = run.AllocationCalls(path) + 1;
    if (kind == Fault::kModuleHeap || kind == Fault::kBitsUnder || kind == Fault::kBitsOver) ks = 3;
    for (int socket = 0; socket < 4; ++socket) {
      for (u32 k = 0; k < ks; ++k) {
        SCOPED_TRACE("k " + std::to_string(k));
        run.Run(kind, socket, path, k);
        // The memory faults do not depend on the socket.
        if (kind == Fault::kHostMemory || kind == Fault::kModuleHeap) socket = 4;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, FaultCross, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CrossCase>& i) {
                           std::ostringstream s;
                           s << "id_0x" << std::hex << i.param.row->id << "_fault" << std::dec
                             << static_cast<int>(i.param.kind);
                           return s.str();
                         });

}  // namespace
}  // namespace conformance
