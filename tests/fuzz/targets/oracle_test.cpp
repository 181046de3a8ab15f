// The fuzz property's checks catch what they are for: a scheme that loops on a
// crafted header and one that keeps host memory, while the same schemes on a
// plain image raise nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FuzzKit.h"
#include "OracleLeakingScheme.h"
#include "OracleSchemes.h"

namespace fuzzkit {
namespace {

std::vector<std::string>& Seen() {
  static std::vector<std::string> s;
  return s;
}
void Keep(const std::string& what) { Seen().push_back(what); }

std::string FindingsOf(u32 id, u8 first_byte) {
  Job job;
  job.id = id;
  job.image = MakeImage(job.geo, 4, 11, {{0, {first_byte}}});
  job.ranges = {{0, 2}};
  Seen().clear();
  SetFindingHandler(Keep);
  RunJob(job);
  SetFindingHandler(nullptr);
  std::string all;
  for (const std::string& s : Seen()) all += s;
  return all;
}

TEST(FuzzOracle, EachCheckCatchesItsFault) {
  const struct {
    u32 id;
    u8 byte;
    const char* finding;
  } cases[] = {
      {kLoopingId, kLoopByte, "over the bound"},
      {kOracleLeakingId, kOracleLeakByte, "host memory not given back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.finding);
    EXPECT_NE(FindingsOf(c.id, c.byte).find(c.finding), std::string::npos);
    EXPECT_EQ(FindingsOf(c.id, 0x00), "");
  }
}

}  // namespace
}  // namespace fuzzkit
