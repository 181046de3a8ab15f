// Every fixture row through whole jobs (power-up, program, verify, read) on the
// simulated board, on the standard and the sequencer path: nothing lands on a
// block that is bad on that socket, no page is programmed twice, every mapped
// page reads back, a socket that cannot hold the image is failed at power-up,
// and both paths leave the same device contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "DevTables.h"
#include "FlashAlg64.h"
#include "JobInputs.h"
#include "LM_Phapi.h"
#include "ModHeap.h"
#include "nand/StdNand_MT29FOTP.h"
#include "rig/Programmer.h"

namespace conformance {
namespace {

using namespace AlgorithmTypes;
constexpr u32 kRaw = simhw::kRawPageBytes;
constexpr u32 kBlockBytes = kRaw * simhw::kPagesPerBlock;

constexpr PageLayout kLayout{simhw::kMainBytes, simhw::kSpareBytes, simhw::kPagesPerBlock};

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

// One whole job; the programmer stays for the checks.
struct Job {
  std::unique_ptr<simrig::Programmer> rig;
  StdNand* eng = nullptr;
  DEVPARMS parms;
  StdNandParamsPins params;
  u8 failed_at_powerup = 0;
  u32 program = 0, verify = 0;
  // Module heap before the job, and what the job left in it: a job must hand
  // back all it took, or the next jobs of the module's life run short.
  u32 heap_before = 0, heap_left = 0;
  std::vector<std::vector<std::vector<u8>>> read;  // per DUT, per data range

  Job(const SchemeFixture& f, const BadSet& set, const std::shared_ptr<const simhost::SparseImage>& img, bool seq) {
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = false;
    while (LM_Phapi::AlignedLiveBlocks()) LM_Phapi::AlignedBufFree(nullptr);
    bDisable_QV = 0;
    heap_before = modheap::GetStats().used;
    simhw::BoardConfig cfg;
    cfg.fpga_version = seq ? 0xF116 : 0x0010;
    cfg.fpga_revision = seq ? 6 : 0;
    for (int d = 0; d < 4; ++d) cfg.dut[d].faults.factory_bad_blocks = set.bad[d];
    rig = std::make_unique<simrig::Programmer>(cfg);
    simhost::SimHost& h = rig->Host();
    h.SetValue("Bad block handling type", f.id);
    SetUpHost(h, f, img);
    parms = _parms;
    params = alg_params;
    void* block = LM_Phapi::AlignedBufGet(sizeof(StdNand_MT29FOTP));
    eng = new (block) StdNand_MT29FOTP(&parms, _pins, IntWemSectorGroups, &params, &nandotp_info, nullptr, nullptr,
                                       ALGO_TYPE_FLASH64, 0, 0, 0, 0, 0, false);
    static_cast<FlashAlg*>(eng)->ProgApiPtrSet(&h);
    eng->Initialize();
    eng->PowerUp();
    failed_at_powerup = static_cast<u8>(~h.ActiveDutMask() & 0xF);
    const std::vector<BlockRange> ranges = DataRanges(f);
    program = Windows(*img, ranges, true);
    verify = Windows(*img, ranges, false);
    for (int d = 0; d < 4; ++d) {
      rig->Board().SetSingleSocket(4 - d);
      read.emplace_back();
      for (const BlockRange& r : ranges) {
        std::vector<u8> bytes(static_cast<size_t>(r.count) * kBlockBytes, 0xA5);
        ImagePageInfo w = Window(bytes.data(), r.first, r.count);
        eng->Read(w);
        read.back().push_back(std::move(bytes));
      }
    }
    eng->PowerDown();
    // The engine ends with its job: the next job's set-up takes back the
    // aligned area, so an engine kept alive would be overwritten in place.
    TWAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(eng));
    eng = nullptr;
    while (LM_Phapi::AlignedLiveBlocks()) LM_Phapi::AlignedBufFree(nullptr);
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = false;
    heap_left = modheap::GetStats().used - heap_before;
  }
  ~Job() { rig.reset(); }
  // A window over image blocks [first, first + count), whose bytes are at `data`.
  static ImagePageInfo Window(u8* data, u32 first, u32 count) {
    ImagePageInfo w{};
    w.beg_data_p = data;
    w.end_data_p = w.beg_data_p + static_cast<size_t>(count) * kBlockBytes - 1;
    w.beg_offset = first * kBlockBytes;
    w.first_sector = first;
    w.num_sectors = count;
    w.stream_pos = STREAM_POS_NONE;
    return w;
  }
  // The host hands the data blocks in windows of two blocks.
  u32 Windows(const simhost::SparseImage& img, const std::vector<BlockRange>& ranges, bool prog) {
    rig->Host().SetCurrentOp(prog ? DEV_OP_PROGRAM : DEV_OP_VERIFY);
    for (const BlockRange& range : ranges) {
      std::vector<u8> copy = RangeBytes(img, range, kLayout);
      for (u32 b = 0; b < range.count; b += 2) {
        ImagePageInfo w = Window(copy.data() + static_cast<size_t>(b) * kBlockBytes, range.first + b,
                                 std::min(2u, range.count - b));
        const u32 r = prog ? eng->Program(w) : eng->Verify(w);
        if (r) return r;
      }
    }
    return 0;
  }
  simhw::NandDevice& Dut(int d) { return *rig->Board().Dut(d); }
  std::string Errors() {
    std::ostringstream s;
    for (const simhost::ErrorRecord& e : rig->Host().Errors()) s << "\n  error " << e.code << ": " << e.text;
    return s.str();
  }
};

// Called after the two jobs of every bad-block set, for a test's own checks.
using Inspect = std::function<void(const BadSet&, Job& std_job, Job& seq_job)>;

// A row through whole jobs on both paths over every bad-block set, with every check.
void WholeJobsOnBothPaths(const SchemeFixture& f, const Inspect& inspect = nullptr) {
  ASSERT_EQ(RowProblem(f, simhw::kPagesPerBlock, kRaw), "");
  const std::shared_ptr<const simhost::SparseImage> img = RowImage(f, kLayout, f.id + 17, f.own_mark_bytes);
  const std::vector<BlockRange> ranges = DataRanges(f);
  std::vector<std::vector<u8>> want;  // per data range
  for (const BlockRange& r : ranges) want.push_back(RangeBytes(*img, r, kLayout));
  for (const BadSet& set : BoardBadSets(f, simhw::kBlocks)) {
    SCOPED_TRACE(set.name);
    Job std_job(f, set, img, false);
    Job seq_job(f, set, img, true);
    for (Job* j : {&std_job, &seq_job}) {
      SCOPED_TRACE(j == &std_job ? "standard path" : "sequencer path");
      const u8 active = j->rig->Host().ActiveDutMask();
      if (f.refused_on_device) {
        EXPECT_EQ(j->failed_at_powerup, 0xF) << "a refused scheme must fail every socket at power-up";
        EXPECT_EQ(j->program, u32{ALG_PROGRAM_FAIL});
        EXPECT_EQ(j->verify, u32{ALG_VERIFY_FAIL});
      } else {
        EXPECT_EQ(j->program, 0u) << j->Errors();
        EXPECT_EQ(j->verify, 0u) << j->Errors();
      }
      EXPECT_EQ(j->heap_left, 0u) << "module heap bytes left behind by the job";
      for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        simhw::NandDevice& dev = j->Dut(d);
        EXPECT_TRUE(dev.Breaches().empty()) << (dev.Breaches().empty() ? "" : dev.Breaches()[0].text);
        const u32 bad = static_cast<u32>(set.bad[d].size());
        bool protected_bad = false;
        for (u32 b : set.bad[d]) protected_bad |= b < f.protected_blocks;
        if (f.fails_unfit_sockets && (bad > f.max_bad || protected_bad)) {
          EXPECT_TRUE(j->failed_at_powerup & (1u << d)) << "cannot hold the image but was not failed";
        }
        if (!(active & (1u << d))) {
          EXPECT_TRUE(j->failed_at_powerup & (1u << d)) << "failed only while programming" << j->Errors();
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
        if (f.same_pages_on_all_sockets && f.reads_back_image) {
          for (size_t r = 0; r < ranges.size(); ++r)
            EXPECT_EQ(FirstDifference(j->read[d][r], want[r], ranges[r].first, f), "")
                << "read-back differs from the image";
        }
      }
    }
    // Both paths leave the same bytes on every device that stayed in the job.
    const u8 both = std_job.rig->Host().ActiveDutMask() & seq_job.rig->Host().ActiveDutMask();
    EXPECT_EQ(std_job.rig->Host().ActiveDutMask(), seq_job.rig->Host().ActiveDutMask());
    for (int d = 0; d < 4; ++d) {
      if (!((both >> d) & 1)) continue;
      std::vector<u8> a(kRaw), b(kRaw);
      for (u32 blk = 0; blk < simhw::kBlocks; ++blk) {
        for (u32 p = 0; p < simhw::kPagesPerBlock; ++p) {
          if (std_job.Dut(d).PageErased(blk, p) && seq_job.Dut(d).PageErased(blk, p)) continue;
          std_job.Dut(d).ReadRaw(blk, p, a.data());
          seq_job.Dut(d).ReadRaw(blk, p, b.data());
          ASSERT_EQ(a, b) << "DUT" << d << " block " << blk << " page " << p << " differs between the paths";
        }
      }
    }
    if (inspect) inspect(set, std_job, seq_job);
  }
}

class BoardConformance : public ::testing::TestWithParam<SchemeFixture> {};

TEST_P(BoardConformance, WholeJobsOnBothPaths) { WholeJobsOnBothPaths(GetParam()); }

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
  WholeJobsOnBothPaths(Row(0x1).Lay(2, 63, 0, header), [&](const BadSet& set, Job& std_job, Job& seq_job) {
    for (Job* j : {&std_job, &seq_job}) {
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
  const std::shared_ptr<const simhost::SparseImage> img = RowImage(f, kLayout, f.id + 17, false);
  WholeJobsOnBothPaths(f, [&](const BadSet& set, Job& std_job, Job&) {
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
  WholeJobsOnBothPaths(Row(0x1).WorkSpace(kBytes), [&](const BadSet&, Job& std_job, Job& seq_job) {
    for (Job* j : {&std_job, &seq_job}) {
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
  WholeJobsOnBothPaths(Row(0x1).Detection(2), [&](const BadSet&, Job& std_job, Job& seq_job) {
    for (Job* j : {&std_job, &seq_job}) {
      EXPECT_TRUE(j->rig->Host().EventLogContains("BBM Use BBMARK_DEFAULT BB mark style"));
      EXPECT_TRUE(j->rig->Host().EventLogContains("Use BBMARK_DEFAULT BB mark style As error met"));
    }
  });
}

}  // namespace
}  // namespace conformance
