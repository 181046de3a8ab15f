// Every fixture row through whole jobs (power-up, program, verify, read) on the
// simulated board, on the standard, the sequencer and the streaming path:
// nothing lands on a block that is bad on that socket, no page is programmed
// twice, every mapped page reads back, a socket that cannot hold the image is
// failed at power-up, no error is raised that the row does not expect, and the
// three paths leave the same device contents, page for page. And every row
// through a full-device job on each path: an image of the device's size with
// every window handed over, after which each socket that passes holds every
// page of image data the scheme does not leave out or replace by design.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "BoardJob.h"
#include "nand/stdnand.h"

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

// The pages of a board device, for the checks that read them.
DevicePages BoardPages(const simhw::NandDevice& dev) {
  return {[&dev](u32 b, u32 p, u32 off, u8* key) {
            for (u32 i = 0; i < 8; ++i) key[i] = dev.RawByte(b, p, off + i);
          },
          [&dev](u32 b, u32 p, u8* raw) { dev.ReadRaw(b, p, raw); },
          nullptr};
}

// The checks on one finished job.
void CheckJob(const SchemeFixture& f, const BadSet& set, const simhost::SparseImage& img,
              const std::vector<BlockRange>& ranges, const std::vector<std::vector<u8>>& want, Job& j) {
  const u8 active = j.rig->Host().ActiveDutMask();
  if (f.refused_on_device) {
    EXPECT_EQ(j.failed_at_powerup, 0xF) << "a refused scheme must fail every socket at power-up";
  }
  // With no socket left, program and verify fail: never a pass.
  if (j.failed_at_powerup == 0xF) {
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
    EXPECT_EQ(TwoLogicalOnOnePhysical(f, img, kBoardLayout, simhw::kBlocks, BoardPages(dev)), "");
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
      CheckJob(f, set, *img, ranges, want, *jobs.back());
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

// ---- the full-device job -----------------------------------------------------------------

// The few factory bad blocks of a full-device job: the row's random set on
// DUT1 and DUT3 only, the other two sockets stay clean.
BadSet FullDeviceBadSet(const SchemeFixture& f) {
  BadSet set = BoardBadSets(f, simhw::kBlocks).front();
  set.bad[0].clear();
  set.bad[2].clear();
  return set;
}

struct FullDeviceCase {
  size_t row;
  Path path;
};

void PrintTo(const FullDeviceCase& c, std::ostream* os) {
  PrintTo(Fixtures()[c.row], os);
  *os << " on the " << PathName(c.path);
}

std::vector<FullDeviceCase> FullDeviceCases() {
  std::vector<FullDeviceCase> cases;
  for (size_t r = 0; r < Fixtures().size(); ++r)
    for (Path p : kPaths) cases.push_back({r, p});
  return cases;
}

std::string FullDeviceCaseName(const ::testing::TestParamInfo<FullDeviceCase>& info) {
  const FullDeviceCase& c = info.param;
  static const char* const kShort[] = {"standard", "sequencer", "stream"};
  return RowName({Fixtures()[c.row], c.row}) + "_" + kShort[static_cast<int>(c.path)];
}

// A row's full-device job on one path: its image, its bad blocks and the job.
struct FullDeviceRun {
  SchemeFixture full;
  std::shared_ptr<const simhost::SparseImage> img;
  BadSet set;
  std::unique_ptr<Job> job;
};

FullDeviceRun RunFullDevice(const SchemeFixture& f, Path path) {
  FullDeviceRun r{FullDevice(f, simhw::kBlocks), nullptr, FullDeviceBadSet(f), nullptr};
  r.img = RowImage(r.full, kBoardLayout, f.id + 17, f.own_mark_bytes);
  JobHooks hooks;
  hooks.windows = {{0, simhw::kBlocks}};
  const u64 file_bytes = FileBytes(r.full, kBoardLayout);
  hooks.host = [file_bytes](simhost::SimHost& h) { h.SetUserDataSize(file_bytes); };
  r.job = std::make_unique<Job>(r.full, r.set, r.img, path, hooks);
  return r;
}

// Rows whose replaced pages the module does not name yet.
const std::set<u32> kReplacesNotNamedYet = {
    0xA3, 0xD6, 0x94, 0xAE, 0xB, 0x98, 0xF0, 0x9C, 0x11F, 0x10, 0x6F, 0x76, 0x10D, 0xB7,
    0x10B, 0xAD, 0xFC, 0xA0, 0xED, 0x105, 0x54, 0x33, 0x41, 0x86, 0xB1, 0x12C, 0x75, 0xF7, 0x133,
    0x12E, 0x131, 0x4B, 0x139, 0xEC, 0x113, 0x115, 0xC1, 0xDA, 0xE8, 0x63, 0x9D, 0xB2,
    0xB9, 0xFA, 0x104, 0xFD,
};

// The image ranges the module named at power-up as left out or replaced by design.
std::vector<NotKept> NamedByDesign(const simhost::SimHost& h) {
  std::vector<NotKept> named;
  const std::string lead = StdNand::kLeftOutByDesignLead;
  for (const std::string& line : h.EventLog()) {
    const size_t at = line.find(lead);
    if (at == std::string::npos) continue;
    unsigned b0 = 0, b1 = 0, p0 = 0, p1 = 0;
    if (std::sscanf(line.c_str() + at + lead.size(), "blocks %u-%u, pages %u-%u", &b0, &b1, &p0, &p1) != 4) continue;
    named.push_back({{b0, b1 - b0 + 1}, {p0, p1 - p0 + 1}, true, line});
  }
  return named;
}

// The first page of a range the row declares replaced, with image data there,
// that no range the module named covers ("" when every such page is named).
std::string ReplacedButNotNamed(const SchemeFixture& full, const std::vector<NotKept>& named) {
  std::vector<bool> data(full.image_blocks, false);
  for (const BlockRange& r : DataRanges(full))
    for (u64 b = r.first; b < u64{r.first} + r.count && b < data.size(); ++b) data[b] = true;
  const auto covered = [&named](u32 b, u32 p) {
    for (const NotKept& n : named)
      if (b >= n.blocks.first && b - n.blocks.first < n.blocks.count && p >= n.pages.first &&
          p - n.pages.first < n.pages.count)
        return true;
    return false;
  };
  for (const NotKept& n : full.not_kept) {
    if (!n.keeps_data) continue;
    for (u64 b = n.blocks.first; b < u64{n.blocks.first} + n.blocks.count && b < data.size(); ++b) {
      if (!data[b]) continue;
      for (u64 p = n.pages.first; p < u64{n.pages.first} + n.pages.count && p < simhw::kPagesPerBlock; ++p)
        if (!covered(static_cast<u32>(b), static_cast<u32>(p)))
          return "block " + std::to_string(b) + " page " + std::to_string(p) + " (" + n.why + ")";
    }
  }
  return "";
}

// Every socket that passes a full-device job holds every image page the row
// does not declare left out or replaced.
void FullDeviceJob(const SchemeFixture& f, Path path) {
  ASSERT_EQ(RowProblem(FullDevice(f, simhw::kBlocks), simhw::kPagesPerBlock, kRaw), "");
  const FullDeviceRun r = RunFullDevice(f, path);
  Job& j = *r.job;
  const u8 active = j.rig->Host().ActiveDutMask();
  EXPECT_EQ(UnexpectedErrors(r.full, j.rig->Host().Errors()), "") << "errors the row does not expect";
  if (f.refused_on_device) {
    EXPECT_EQ(active, 0) << "a refused scheme must fail every socket";
    return;
  }
  // Image data in pages the scheme replaces by its own is named at power-up.
  if (!kReplacesNotNamedYet.count(f.id)) {
    EXPECT_EQ(ReplacedButNotNamed(r.full, NamedByDesign(j.rig->Host())), "") << "replaced page not named";
  }
  const u32 no_socket = j.failed_at_powerup == 0xF;
  EXPECT_EQ(j.program, no_socket * ALG_PROGRAM_FAIL) << j.Errors();
  EXPECT_EQ(j.verify, no_socket * ALG_VERIFY_FAIL) << j.Errors();
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE("DUT" + std::to_string(d));
    const simhw::NandDevice& dev = j.Dut(d);
    EXPECT_TRUE(dev.Breaches().empty()) << (dev.Breaches().empty() ? "" : dev.Breaches()[0].text);
    if (!(active & (1u << d))) {
      EXPECT_FALSE(r.set.bad[d].empty() && !f.bad_blocks_left_out_everywhere) << "a socket without bad blocks failed";
      EXPECT_TRUE(j.failed_at_powerup & (1u << d)) << "failed only while programming";
      continue;
    }
    EXPECT_EQ(MissingPages(r.full, *r.img, kBoardLayout, simhw::kBlocks, BoardPages(dev)), "");
    EXPECT_EQ(TwoLogicalOnOnePhysical(r.full, *r.img, kBoardLayout, simhw::kBlocks, BoardPages(dev)), "");
  }
}

class BoardFullDevice : public ::testing::TestWithParam<FullDeviceCase> {};

// Full-device jobs past the suite's time budget: 0x10 serves every page from
// its own buffer, which the streaming path programs word by word through the
// processor, erased pages included (minutes in a debug build). Its other two
// paths run, and the row's board jobs compare the streaming path's devices.
bool TooSlowForTheSuite(u32 id, Path p) { return id == 0x10 && p == Path::kStream; }

TEST_P(BoardFullDevice, PassingSocketsHoldTheImage) {
  const SchemeFixture& f = Fixtures()[GetParam().row];
  if (TooSlowForTheSuite(f.id, GetParam().path)) GTEST_SKIP() << "too slow for the suite";
  SCOPED_TRACE(PathName(GetParam().path));
  FullDeviceJob(f, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Registered, BoardFullDevice, ::testing::ValuesIn(FullDeviceCases()), FullDeviceCaseName);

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

// The full-device image holds the default data blocks and the row's own,
// nothing where the row leaves the image out; its laid bytes stay.
TEST(BoardFixtureCapabilities, FullDeviceImageTakesTheRowsDeclarations) {
  const SchemeFixture f = FullDevice(Row(0x1)
                                         .ImageBlocks(12)
                                         .DataBlocks({{0, 3}, {10, 2}})
                                         .Lay(10, 5, 0, {1, 2, 3})
                                         .LeavesOut({2007, 41}, "the reserve")
                                         .LeavesOut({1, 1}, "a hole"),
                                     simhw::kBlocks);
  const std::vector<std::pair<u32, u32>> want = {{0, 1}, {2, 1}, {10, 2}, {1024, 1}, {2000, 1}, {2006, 1}};
  std::vector<std::pair<u32, u32>> got;
  for (const BlockRange& r : f.data_blocks) got.push_back({r.first, r.count});
  EXPECT_EQ(got, want);
  EXPECT_EQ(f.image_blocks, simhw::kBlocks);
  EXPECT_EQ(FileBytes(f, kBoardLayout), 2007 * kBoardLayout.BlockBytes());  // the file ends with block 2006
  ASSERT_EQ(f.laid.size(), 1u);
  const SchemeFixture own = FullDevice(Row(0x1).DataBlocks({{0, 6}}).LeavesOutAllButItsData("partitions"), 2048);
  ASSERT_EQ(own.data_blocks.size(), 1u);
  EXPECT_EQ(own.data_blocks[0].count, 6u);
  const SchemeFixture replaced = Row(0x1).Replaces({5, 2}, {3, 2}, "own pages");
  EXPECT_TRUE(PageKept(replaced, 5, 2));
  EXPECT_FALSE(PageKept(replaced, 6, 4));
  EXPECT_TRUE(PageKept(replaced, 7, 3));
}

// The full-device check names each image page a passing socket lacks: the
// plain skip scheme programs 2008 blocks, so against the image a row without
// declarations would give (blocks 2008, 2046 and 2047 hold data), those
// blocks are missing; pages a row declares replaced are not looked for.
TEST(BoardFixtureCapabilities, FullDeviceCheckNamesLostPages) {
  const FullDeviceRun r = RunFullDevice(Row(0x1).LeavesOut({2008, 40}, "the reserve"), Path::kStandard);
  const SchemeFixture undeclared = FullDevice(Row(0x1), simhw::kBlocks);
  const std::shared_ptr<const simhost::SparseImage> img = RowImage(undeclared, kBoardLayout, 0x1 + 17, false);
  const SchemeFixture replaced = FullDevice(Row(0x1).Replaces({2008, 40}, "kept out"), simhw::kBlocks);
  for (int d = 0; d < 4; ++d) {
    SCOPED_TRACE(d);
    ASSERT_TRUE(r.job->rig->Host().ActiveDutMask() & (1u << d));
    const DevicePages dev = BoardPages(r.job->Dut(d));
    EXPECT_EQ(MissingPages(r.full, *r.img, kBoardLayout, simhw::kBlocks, dev), "");
    EXPECT_EQ(MissingPages(undeclared, *img, kBoardLayout, simhw::kBlocks, dev),
              "192 of 832 image pages missing: block 2008 pages 0-63; block 2046 pages 0-63; block 2047 pages 0-63;");
    EXPECT_EQ(MissingPages(replaced, *img, kBoardLayout, simhw::kBlocks, dev), "");
  }
}

// A row whose image holds data in blocks its scheme takes out of the program
// selection loses it: 0x5D's image over all of its blocks, the boot-code
// partition's reserve blocks 8 and 9 included, fails every socket before
// anything is programmed, naming the first such block.
TEST(BoardFixtureCapabilities, ImageDataInADeselectedBlockFailsTheJob) {
  const auto row = std::find_if(Fixtures().begin(), Fixtures().end(), [](const SchemeFixture& f) { return f.id == 0x5D; });
  ASSERT_NE(row, Fixtures().end());
  SchemeFixture f = *row;
  f.data_blocks.clear();
  const std::shared_ptr<const simhost::SparseImage> img = RowImage(f, kBoardLayout, f.id + 17, false);
  Job j(f, BadSet{"none", {}}, img, Path::kStandard);
  const std::string why =
      "Image data in block 8 page 0: the bad block handling takes block 8 out of the program selection";
  EXPECT_EQ(j.program, u32{ALG_PROGRAM_FAIL});
  EXPECT_EQ(j.verify, u32{ALG_VERIFY_FAIL});
  const auto& errors = j.rig->Host().Errors();
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [&](const simhost::ErrorRecord& e) { return e.code == 41 && e.text == why; }),
            1);
  ASSERT_FALSE(j.rig->Host().SocketFails().empty());
  EXPECT_EQ(j.rig->Host().SocketFails()[0].text, why + "\n");
  EXPECT_EQ(j.rig->Host().SocketFails()[0].dut_mask, 0xF);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(j.Dut(d).Programs(), 0u) << "DUT" << d << " was programmed";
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
