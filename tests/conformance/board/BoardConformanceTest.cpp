// Every fixture row through whole jobs (power-up, program, verify, read) on the
// simulated board, on the standard, the sequencer and the streaming path:
// nothing lands on a block that is bad on that socket, no page is programmed
// twice, every mapped page reads back, a socket that cannot hold the image is
// failed at power-up, no error is raised that the row does not expect, and the
// three paths leave the same device contents, page for page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "BoardJob.h"

namespace conformance {
namespace {

using namespace AlgorithmTypes;
constexpr u32 kRaw = simhw::kRawPageBytes;
constexpr u32 kBlockBytes = kBoardBlockBytes;

// The path whose devices the others must leave.
constexpr Path kReference = Path::kSequencer;

// Where the read-back of image blocks from `first` first departs from what the
// scheme promises of the image ("" when it keeps it): the blocks it reads
// back, main areas only where the device's on-chip correction owns the spare area.
std::string FirstDifference(const std::vector<u8>& got, const std::vector<u8>& want, u32 first,
                            const SchemeFixture& f) {
  for (size_t i = 0; i < want.size(); ++i) {
    const u64 blk = first + i / kBlockBytes;
    if (f.read_back_blocks && blk >= f.read_back_blocks) break;
    if (got[i] == want[i]) continue;
    if (blk >= f.onchip_ecc_from && i % kRaw >= simhw::kMainBytes) continue;
    std::ostringstream s;
    s << "block " << blk << " page " << i % kBlockBytes / kRaw << " byte " << i % kRaw << ": " << int(got[i])
      << " instead of " << int(want[i]);
    return s.str();
  }
  return "";
}

using Job = BoardJob;

// Called after the jobs of every bad-block set (one per path, in kPaths order),
// for a test's own checks.
using Jobs = std::vector<std::unique_ptr<Job>>;
using Inspect = std::function<void(const BadSet&, Jobs&)>;

// The checks on one finished job.
void CheckJob(const SchemeFixture& f, const BadSet& set, const std::vector<BlockRange>& ranges,
              const std::vector<std::vector<u8>>& want, Job& j) {
  const u8 active = j.rig->Host().ActiveDutMask();
  if (f.refused_on_device) {
    EXPECT_EQ(j.failed_at_powerup, 0xF) << "a refused scheme must fail every socket at power-up";
    EXPECT_EQ(j.program, u32{ALG_PROGRAM_FAIL});
    EXPECT_EQ(j.verify, u32{ALG_VERIFY_FAIL});
  } else {
    EXPECT_EQ(j.program, 0u) << j.Errors();
    EXPECT_EQ(j.verify, 0u) << j.Errors();
  }
  EXPECT_EQ(UnexpectedErrors(f, j.rig->Host().Errors()), "") << "errors the row does not expect";
  EXPECT_EQ(j.heap_left, 0u) << "module heap bytes left behind by the job";
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    simhw::NandDevice& dev = j.Dut(d);
    EXPECT_TRUE(dev.Breaches().empty()) << (dev.Breaches().empty() ? "" : dev.Breaches()[0].text);
    const u32 bad = static_cast<u32>(set.bad[d].size());
    bool protected_bad = false;
    for (u32 b : set.bad[d]) protected_bad |= b < f.protected_blocks;
    if (f.fails_unfit_sockets && (bad > f.max_bad || protected_bad)) {
      EXPECT_TRUE(j.failed_at_powerup & (1u << d)) << "cannot hold the image but was not failed";
    }
    if (!(active & (1u << d))) {
      EXPECT_TRUE(j.failed_at_powerup & (1u << d)) << "failed only while programming" << j.Errors();
      continue;
    }
    for (u32 b : set.bad[d]) {
      if (!f.keeps_off_bad_blocks || b < f.keeps_off_from) continue;
      for (u32 p = 0; p < simhw::kPagesPerBlock; ++p)
        EXPECT_EQ(dev.ProgramCount(b, p), 0u) << "data on bad block " << b << " page " << p;
    }
    for (u32 b = 0; b < simhw::kBlocks; ++b)
      for (u32 p = 0; p < simhw::kPagesPerBlock; ++p)
        ASSERT_LE(dev.ProgramCount(b, p), 1u) << "block " << b << " page " << p << " programmed twice";
    // What the scheme maps back reads equal to the image (the scheme's own
    // pages are compared by the verify above).
    if (f.same_pages_on_all_sockets && f.reads_back_image && !j.read.empty()) {
      for (size_t r = 0; r < ranges.size(); ++r)
        EXPECT_EQ(FirstDifference(j.read[d][r], want[r], ranges[r].first, f), "") << "read-back differs from the image";
    }
  }
}

// Where two jobs' devices first differ ("" when they are the same).
std::string DeviceDifference(Job& a, Job& b) {
  if (a.rig->Host().ActiveDutMask() != b.rig->Host().ActiveDutMask()) return "other sockets stayed in the job";
  const u8 active = a.rig->Host().ActiveDutMask();
  for (int d = 0; d < 4; ++d) {
    if (!((active >> d) & 1)) continue;
    const std::string diff = SocketDifference(a, b, d);
    if (!diff.empty()) return diff;
  }
  return "";
}

// A row through whole jobs on every path over every bad-block set, with every check.
void WholeJobsOnAllPaths(const SchemeFixture& f, const Inspect& inspect = nullptr) {
  ASSERT_EQ(RowProblem(f, simhw::kPagesPerBlock, kRaw), "");
  const std::shared_ptr<const simhost::SparseImage> img = RowImage(f, kBoardLayout, f.id + 17, f.own_mark_bytes);
  const std::vector<BlockRange> ranges = DataRanges(f);
  std::vector<std::vector<u8>> want;  // per data range
  for (const BlockRange& r : ranges) want.push_back(RangeBytes(*img, r, kBoardLayout));
  for (const BadSet& set : BoardBadSets(f, simhw::kBlocks)) {
    SCOPED_TRACE(set.name);
    Jobs jobs;
    for (Path p : kPaths) {
      JobHooks hooks;
      hooks.read_back = p == kReference;
      jobs.push_back(std::make_unique<Job>(f, set, img, p, hooks));
      SCOPED_TRACE(PathName(p));
      CheckJob(f, set, ranges, want, *jobs.back());
    }
    // Every path leaves the devices the reference path leaves.
    Job& ref = **std::find_if(jobs.begin(), jobs.end(), [](const auto& j) { return j->path == kReference; });
    for (const std::unique_ptr<Job>& j : jobs) {
      if (j->path == kReference) continue;
      EXPECT_EQ(DeviceDifference(*j, ref), "") << PathName(j->path) << " against the " << PathName(kReference);
    }
    if (inspect) inspect(set, jobs);
  }
}

class BoardConformance : public ::testing::TestWithParam<SchemeFixture> {};

TEST_P(BoardConformance, WholeJobsOnAllPaths) { WholeJobsOnAllPaths(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Registered, BoardConformance, ::testing::ValuesIn(Fixtures()), RowName);

// ---- what a row can ask for, shown with the plain skip scheme --------------------------

// The physical block of a logical block on one DUT of a finished job: the
// scheme's skip rule over the DUT's bad blocks.
u32 SkipPlace(const BadSet& set, int d, u32 blk) {
  u32 phys = 0;
  for (u32 good = 0;; ++phys) {
    if (std::count(set.bad[d].begin(), set.bad[d].end(), phys)) continue;
    if (good++ == blk) return phys;
  }
}

// Laid bytes reach their page on every socket that stayed in the job.
TEST(BoardFixtureCapabilities, LaidBytesLandOnTheirPage) {
  const std::vector<u8> header = {0x4E, 0x52, 0x00, 0x00, 0x12, 0x34};
  WholeJobsOnAllPaths(Row(0x1).Lay(2, 63, 0, header), [&](const BadSet& set, Jobs& jobs) {
    for (const std::unique_ptr<Job>& j : jobs) {
      for (int d = 0; d < 4; ++d) {
        if (!(j->rig->Host().ActiveDutMask() & (1u << d))) continue;
        std::vector<u8> page(kRaw);
        j->Dut(d).ReadRaw(SkipPlace(set, d, 2), 63, page.data());
        EXPECT_TRUE(std::equal(header.begin(), header.end(), page.begin())) << "DUT" << d;
      }
    }
  });
}

// A long image: its data blocks near the device end are programmed, the
// erased stretch between them is never handed to the engine.
TEST(BoardFixtureCapabilities, SparseImageCarriesOnlyItsDataBlocks) {
  const SchemeFixture f = Row(0x1).ImageBlocks(2001).DataBlocks({{0, 2}, {1996, 5}});
  const std::shared_ptr<const simhost::SparseImage> img = RowImage(f, kBoardLayout, f.id + 17, false);
  WholeJobsOnAllPaths(f, [&](const BadSet& set, Jobs& jobs) {
    Job& std_job = *jobs[0];
    EXPECT_EQ(std_job.rig->Host().ImageSize(), 2001ull * kBlockBytes);
    std::vector<u8> want(kRaw), got(kRaw);
    img->Read((1998ull * simhw::kPagesPerBlock + 10) * kRaw, want.data(), kRaw);
    for (int d = 0; d < 4; ++d) {
      if (!(std_job.rig->Host().ActiveDutMask() & (1u << d))) continue;
      std_job.Dut(d).ReadRaw(SkipPlace(set, d, 1998), 10, got.data());
      EXPECT_EQ(got, want) << "DUT" << d;
      std::set<u32> data_blocks;
      for (u32 blk : {0u, 1u, 1996u, 1997u, 1998u, 1999u, 2000u}) data_blocks.insert(SkipPlace(set, d, blk));
      for (u32 b : set.bad[d]) data_blocks.insert(b);  // factory marks
      for (u32 b = 0; b < simhw::kBlocks; ++b) {
        if (data_blocks.count(b)) continue;
        EXPECT_TRUE(std_job.Dut(d).PageErased(b, 0)) << "DUT" << d << " block " << b;
      }
    }
  });
}

// The row's work space is what the module's host hands out, all of it usable.
TEST(BoardFixtureCapabilities, WorkSpaceReachesTheModule) {
  constexpr u32 kBytes = 0x233333;  // 2.2 MiB, above the host's default
  WholeJobsOnAllPaths(Row(0x1).WorkSpace(kBytes), [&](const BadSet&, Jobs& jobs) {
    for (const std::unique_ptr<Job>& j : jobs) {
      void* p = nullptr;
      EXPECT_EQ(j->rig->Host().WorkSpaceGet(&p), kBytes);
      ASSERT_NE(p, nullptr);
      std::memset(p, 0, kBytes);
    }
  });
}

// The row's scan setting reaches the engine, which runs the scheme's reader
// and falls back to the mark scan.
TEST(BoardFixtureCapabilities, DetectionSettingReachesTheScan) {
  WholeJobsOnAllPaths(Row(0x1).Detection(2), [&](const BadSet&, Jobs& jobs) {
    for (const std::unique_ptr<Job>& j : jobs) {
      EXPECT_TRUE(j->rig->Host().EventLogContains("BBM Use BBMARK_DEFAULT BB mark style"));
      EXPECT_TRUE(j->rig->Host().EventLogContains("Use BBMARK_DEFAULT BB mark style As error met"));
    }
  });
}

}  // namespace
}  // namespace conformance
