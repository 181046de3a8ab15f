// Every fixture row through whole jobs (power-up, program, verify, read) on the
// simulated board, on the standard and the sequencer path: nothing lands on a
// block that is bad on that socket, no page is programmed twice, every mapped
// page reads back, a socket that cannot hold the image is failed at power-up,
// and both paths leave the same device contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "DevTables.h"
#include "FlashAlg64.h"
#include "Fixtures.h"
#include "LM_Phapi.h"
#include "ModHeap.h"
#include "nand/StdNand_MT29FOTP.h"
#include "rig/Programmer.h"

namespace conformance {
namespace {

using namespace AlgorithmTypes;
constexpr u32 kRaw = simhw::kRawPageBytes;
constexpr u32 kBlockBytes = kRaw * simhw::kPagesPerBlock;

struct BadSet {
  std::string name;
  std::vector<u32> bad[4];
};

std::vector<BadSet> BadSets(const SchemeFixture& f) {
  std::vector<BadSet> sets;
  if (f.max_bad == 0 || f.own_mark_bytes) {
    sets.push_back({"none", {}});
    return sets;
  }
  std::mt19937 rng(0xB0A7D ^ f.id);
  // The board's devices refuse a bad block: blocks a scheme programs whatever
  // their state get no random bad block.
  const u32 from = std::max(f.protected_blocks, f.keeps_off_from);
  BadSet r{"random", {}};
  for (int d = 0; d < 4; ++d) {
    std::set<u32> s;
    const u32 n = 1 + rng() % 4;
    while (s.size() < n) s.insert(from + rng() % (f.image_blocks * 2));
    r.bad[d].assign(s.begin(), s.end());
  }
  sets.push_back(r);
  BadSet over{"over the limit", {}};
  for (u32 i = 0; i <= f.max_bad; ++i) over.bad[1].push_back(simhw::kBlocks - 1 - i);
  over.bad[2] = {from + 1};
  sets.push_back(over);
  return sets;
}

std::vector<u8> Image(const SchemeFixture& f, u32 seed) {
  std::vector<u8> img(static_cast<size_t>(f.image_blocks) * kBlockBytes);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < img.size(); i += 4) {
    const u32 v = rng();
    std::memcpy(img.data() + i, &v, 4);
  }
  for (size_t p = 0; p < img.size(); p += kRaw) {
    img[p + simhw::kMainBytes] = 0xFF;
    if (f.own_mark_bytes) std::memset(img.data() + p + simhw::kMainBytes, 0xFF, simhw::kSpareBytes);
  }
  LayBytes(f, img, kBlockBytes / kRaw, kRaw);
  return img;
}

// Where the read-back first departs from what the scheme promises of the image
// ("" when it keeps it): the blocks it reads back, main areas only where the
// device's on-chip correction owns the spare area.
std::string FirstDifference(const std::vector<u8>& got, const std::vector<u8>& want, const SchemeFixture& f) {
  const size_t end = f.read_back_blocks ? std::min(want.size(), size_t{f.read_back_blocks} * kBlockBytes) : want.size();
  for (size_t i = 0; i < end; ++i) {
    if (got[i] == want[i]) continue;
    if (i / kBlockBytes >= f.onchip_ecc_from && i % kRaw >= simhw::kMainBytes) continue;
    std::ostringstream s;
    s << "block " << i / kBlockBytes << " page " << i % kBlockBytes / kRaw << " byte " << i % kRaw << ": "
      << int(got[i]) << " instead of " << int(want[i]);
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
  std::vector<std::vector<u8>> read;  // per DUT

  Job(const SchemeFixture& f, const BadSet& set, const std::vector<u8>& img, bool seq) {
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
    for (const std::string& s : f.settings) h.SetSetting(s);
    h.SetImage(img);
    parms = _parms;
    params = alg_params;
    void* block = LM_Phapi::AlignedBufGet(sizeof(StdNand_MT29FOTP));
    eng = new (block) StdNand_MT29FOTP(&parms, _pins, IntWemSectorGroups, &params, &nandotp_info, nullptr, nullptr,
                                       ALGO_TYPE_FLASH64, 0, 0, 0, 0, 0, false);
    static_cast<FlashAlg*>(eng)->ProgApiPtrSet(&h);
    eng->Initialize();
    eng->PowerUp();
    failed_at_powerup = static_cast<u8>(~h.ActiveDutMask() & 0xF);
    program = Windows(img, f.image_blocks, true);
    verify = Windows(img, f.image_blocks, false);
    for (int d = 0; d < 4; ++d) {
      rig->Board().SetSingleSocket(4 - d);
      std::vector<u8> bytes(img.size(), 0xA5);
      ImagePageInfo w = Window(bytes, 0, f.image_blocks);
      eng->Read(w);
      read.push_back(bytes);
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
  static ImagePageInfo Window(std::vector<u8>& bytes, u32 first, u32 count) {
    ImagePageInfo w{};
    w.beg_data_p = bytes.data() + static_cast<size_t>(first) * kBlockBytes;
    w.end_data_p = w.beg_data_p + static_cast<size_t>(count) * kBlockBytes - 1;
    w.beg_offset = first * kBlockBytes;
    w.first_sector = first;
    w.num_sectors = count;
    w.stream_pos = STREAM_POS_NONE;
    return w;
  }
  // The host hands the image in windows of two blocks.
  u32 Windows(const std::vector<u8>& img, u32 blocks, bool prog) {
    rig->Host().SetCurrentOp(prog ? DEV_OP_PROGRAM : DEV_OP_VERIFY);
    std::vector<u8> copy = img;
    for (u32 b = 0; b < blocks; b += 2) {
      ImagePageInfo w = Window(copy, b, std::min(2u, blocks - b));
      const u32 r = prog ? eng->Program(w) : eng->Verify(w);
      if (r) return r;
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

class BoardConformance : public ::testing::TestWithParam<SchemeFixture> {};

TEST_P(BoardConformance, WholeJobsOnBothPaths) {
  const SchemeFixture& f = GetParam();
  const std::vector<u8> img = Image(f, f.id + 17);
  for (const BadSet& set : BadSets(f)) {
    SCOPED_TRACE(set.name);
    Job std_job(f, set, img, false);
    Job seq_job(f, set, img, true);
    for (Job* j : {&std_job, &seq_job}) {
      SCOPED_TRACE(j == &std_job ? "standard path" : "sequencer path");
      const u8 active = j->rig->Host().ActiveDutMask();
      EXPECT_EQ(j->program, 0u) << j->Errors();
      EXPECT_EQ(j->verify, 0u) << j->Errors();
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
          EXPECT_EQ(FirstDifference(j->read[d], img, f), "") << "read-back differs from the image";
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
  }
}

std::string FixtureName(const ::testing::TestParamInfo<SchemeFixture>& info) {
  std::ostringstream s;
  s << "id_0x" << std::hex << info.param.id;
  return s.str();
}

INSTANTIATE_TEST_SUITE_P(Registered, BoardConformance, ::testing::ValuesIn(Fixtures()), FixtureName);

}  // namespace
}  // namespace conformance
