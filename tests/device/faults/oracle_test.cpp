// The matrix's checks catch what they are for: a changed byte on a socket the
// fault did not touch, a scheme that leaks host memory, and one that carries
// on with a page missing when an allocation fails.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FaultRun.h"
#include "OracleLeakingScheme.h"
#include "OracleSchemes.h"

namespace conformance {
namespace {

SchemeFixture RowOf(u32 id) {
  SchemeFixture f = *std::find_if(Fixtures().begin(), Fixtures().end(), [](const SchemeFixture& r) { return r.id == 0x1; });
  f.id = id;
  return f;
}

// The gtest failures `fn` raises, kept from the test's own result.
template <class Fn>
std::vector<std::string> FailuresOf(Fn fn) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    fn();
  }
  std::vector<std::string> out;
  for (int i = 0; i < results.size(); ++i)
    if (results.GetTestPartResult(i).failed()) out.push_back(results.GetTestPartResult(i).message());
  return out;
}

bool AnyContains(const std::vector<std::string>& failures, const std::string& text) {
  return std::any_of(failures.begin(), failures.end(),
                     [&](const std::string& m) { return m.find(text) != std::string::npos; });
}

TEST(FaultOracle, AChangedByteOnAnUntouchedSocketIsFound) {
  const SchemeFixture f = RowOf(0x1);
  for (Path path : kPaths) {
    FaultRow row(f);
    row.Tamper([](BoardJob& job, int affected) {
      // One byte of the first programmed page of the next socket.
      const int s = (affected + 1) % 4;
      std::vector<u8> raw(simhw::kRawPageBytes);
      for (u32 b = 0; b < simhw::kBlocks; ++b) {
        if (!job.Dut(s).ProgramCount(b, 3)) continue;
        job.Dut(s).ReadRaw(b, 3, raw.data());
        raw[100] = 0x00;
        job.Dut(s).Preload(b, 3, raw.data(), simhw::kRawPageBytes);
        return;
      }
    });
    const std::vector<std::string> failures = FailuresOf([&] { row.Run(Fault::kProgramMiddle, 0, path); });
    EXPECT_TRUE(AnyContains(failures, "holds other bytes") || AnyContains(failures, "programmed"))
        << PathName(path) << ": " << failures.size() << " failures";
  }
}

TEST(FaultOracle, AHostAllocationLeftBehindIsFound) {
  SchemeFixture f = RowOf(kOracleLeakingId);
  f.laid.push_back({0, 0, 0, {kOracleLeakByte}});
  FaultRow row(f);
  const std::vector<std::string> failures = FailuresOf([&] { row.Run(Fault::kStopVerify, 1, Path::kStandard); });
  EXPECT_TRUE(AnyContains(failures, "host allocations left behind")) << failures.size() << " failures";
}

TEST(FaultOracle, APageLeftOutWhenAnAllocationFailsIsFound) {
  const SchemeFixture f = RowOf(kCarryOnId);
  FaultRow row(f);
  const u32 calls = row.AllocationCalls(Path::kStandard);
  std::vector<std::string> failures;
  for (u32 k = 0; k <= calls; ++k) {
    const std::vector<std::string> more = FailuresOf([&] { row.Run(Fault::kHostMemory, 0, Path::kStandard, k); });
    failures.insert(failures.end(), more.begin(), more.end());
  }
  EXPECT_TRUE(AnyContains(failures, "neither the reference's job")) << failures.size() << " failures";
}

}  // namespace
}  // namespace conformance
