// Every fixture row through whole jobs with one fault each, on the simulated
// board (a row meets three of the faults, rotating): a program-status failure on the first, a middle and the last page of
// a placed image block, a socket stuck busy, answering a wrong ID or empty,
// and the host's stop while programming and while verifying. Each faulted job
// is held to a fault-free reference job on a fresh board with the same image,
// settings and bad blocks (the socket switched off from the start where the
// fault takes it at power-up): the other sockets hold exactly the reference's
// pages, the affected socket is failed once with the operation and address
// the engine owes, and memory ends as it began. Socket and path rotate from
// row to row, so across the rows every fault meets every socket and path.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "BoardJob.h"

namespace conformance {
namespace {

using namespace AlgorithmTypes;
constexpr u32 kRaw = simhw::kRawPageBytes;
constexpr u32 kPages = simhw::kPagesPerBlock;

enum class Fault { kProgramFirst, kProgramMiddle, kProgramLast, kStuckBusy, kWrongId, kEmpty, kStopProgram, kStopVerify };
constexpr Fault kFaults[] = {Fault::kProgramFirst, Fault::kProgramMiddle, Fault::kProgramLast, Fault::kStuckBusy,
                             Fault::kWrongId,      Fault::kEmpty,         Fault::kStopProgram,  Fault::kStopVerify};

const char* FaultName(Fault k) {
  switch (k) {
    case Fault::kProgramFirst: return "program failure, first page";
    case Fault::kProgramMiddle: return "program failure, middle page";
    case Fault::kProgramLast: return "program failure, last page";
    case Fault::kStuckBusy: return "stuck busy";
    case Fault::kWrongId: return "wrong ID";
    case Fault::kEmpty: return "empty socket";
    case Fault::kStopProgram: return "host stop while programming";
    case Fault::kStopVerify: return "host stop while verifying";
  }
  return "";
}

bool TakesSocketAtPowerUp(Fault k) { return k == Fault::kStuckBusy || k == Fault::kWrongId || k == Fault::kEmpty; }
bool IsProgramFault(Fault k) { return k <= Fault::kProgramLast; }
u32 FaultPage(Fault k) { return k == Fault::kProgramFirst ? 0 : k == Fault::kProgramMiddle ? kPages / 2 : kPages - 1; }

// A page the scheme placed: physical block `phys` of the socket holds page
// `page` of image block `logical` (~0u: a page of its own making).
struct Target {
  u32 phys;
  u32 page;
  u32 logical;
};

// The fault-free jobs of one row, made when first asked for.
class References {
 public:
  References(const SchemeFixture& f, const BadSet& set, std::shared_ptr<const simhost::SparseImage> img)
      : f_(f), set_(set), img_(std::move(img)) {}
  // Every socket in the job (off < 0), or socket of DUT `off` switched off from the start.
  BoardJob& Get(Path p, int off) {
    std::unique_ptr<BoardJob>& j = jobs_[{static_cast<int>(p), off}];
    if (!j) {
      JobHooks hooks;
      if (off >= 0) hooks.host = [off](simhost::SimHost& h) { h.SetSocketActive(4 - off, false); };
      j = std::make_unique<BoardJob>(f_, set_, img_, p, hooks);
    }
    return *j;
  }

 private:
  const SchemeFixture& f_;
  const BadSet& set_;
  std::shared_ptr<const simhost::SparseImage> img_;
  std::map<std::pair<int, int>, std::unique_ptr<BoardJob>> jobs_;
};

// Image pages `page` of the row's data blocks by their first main-area bytes.
constexpr u32 kKey = 64;
std::map<std::vector<u8>, u32> ImagePagesByBytes(const SchemeFixture& f, const simhost::SparseImage& img, u32 page) {
  std::map<std::vector<u8>, u32> by_bytes;
  std::vector<u8> buf(kRaw);
  for (const BlockRange& r : DataRanges(f)) {
    for (u32 b = r.first; b < r.first + r.count; ++b) {
      img.Read((u64{b} * kPages + page) * kRaw, buf.data(), kRaw);
      if (std::all_of(buf.begin(), buf.begin() + kKey, [](u8 v) { return v == 0xFF; })) continue;
      by_bytes.emplace(std::vector<u8>(buf.begin(), buf.begin() + kKey), b);
    }
  }
  return by_bytes;
}

// The lowest physical block of DUT `d` whose page `page` holds that page of
// the image block `logical` (any image block: ~0u), read from the reference;
// else the lowest programmed one, as a page of the scheme's own making.
bool FindTarget(BoardJob& ref, int d, u32 page, u32 logical, const SchemeFixture& f, const simhost::SparseImage& img,
                Target* t) {
  const std::map<std::vector<u8>, u32> by_bytes = ImagePagesByBytes(f, img, page);
  std::vector<u8> buf(kRaw);
  bool any = false;
  for (u32 blk = 0; blk < simhw::kBlocks; ++blk) {
    if (!ref.Dut(d).ProgramCount(blk, page)) continue;
    ref.Dut(d).ReadRaw(blk, page, buf.data());
    const auto it = by_bytes.find(std::vector<u8>(buf.begin(), buf.begin() + kKey));
    if (it != by_bytes.end() && (logical == ~0u || it->second == logical)) {
      *t = {blk, page, it->second};
      return true;
    }
    if (!any && logical == ~0u) *t = {blk, page, ~0u};
    any = true;
  }
  return any && logical == ~0u;
}

// Whether the job programs image block `logical + 1` on DUT `d` in the same
// host window (of two blocks) as `logical`, right after it.
bool NextInWindow(BoardJob& ref, int d, u32 logical, const SchemeFixture& f, const simhost::SparseImage& img) {
  for (const BlockRange& r : DataRanges(f)) {
    if (logical < r.first || logical - r.first >= r.count) continue;
    if ((logical - r.first) % 2 != 0 || logical + 1 >= r.first + r.count) return false;
    Target t{};
    return FindTarget(ref, d, 0, logical + 1, f, img, &t);
  }
  return false;
}

// Every page programmed on DUT `d` of `job` is programmed alike in `ref`.
std::string NotInReference(BoardJob& job, BoardJob& ref, int d) {
  std::vector<u8> a(kRaw), b(kRaw);
  for (u32 blk = 0; blk < simhw::kBlocks; ++blk) {
    for (u32 p = 0; p < kPages; ++p) {
      if (!job.Dut(d).ProgramCount(blk, p)) continue;
      const std::string at = "block " + std::to_string(blk) + " page " + std::to_string(p);
      if (job.Dut(d).ProgramCount(blk, p) > ref.Dut(d).ProgramCount(blk, p)) return at + " programmed more often";
      job.Dut(d).ReadRaw(blk, p, a.data());
      ref.Dut(d).ReadRaw(blk, p, b.data());
      if (a != b) return at + " holds other bytes";
    }
  }
  return "";
}

std::vector<simhost::SocketFailRecord> FailsOf(const BoardJob& j, int d) {
  std::vector<simhost::SocketFailRecord> out;
  for (const simhost::SocketFailRecord& r : j.rig->Host().SocketFails())
    if (r.dut_mask & (1u << d)) out.push_back(r);
  return out;
}

std::string Hex(u32 v) {
  std::ostringstream s;
  s << "0x" << std::hex << v;
  return s.str();
}

// The socket the fault hits: the rotation's, or the next one the reference keeps.
int AffectedSocket(BoardJob& ref, int wanted) {
  const u8 kept = ref.rig->Host().ActiveDutMask();
  for (int i = 0; i < 4; ++i)
    if (kept & (1u << ((wanted + i) % 4))) return (wanted + i) % 4;
  return -1;
}

// A row meets one program fault, one power-up fault and one stop, the kinds
// rotating from row to row: the matrix stays within CI's time as rows grow,
// and across the rows every fault still meets every socket and path.
bool MeetsRow(Fault k, size_t row) {
  const size_t i = static_cast<size_t>(k);
  if (i < 3) return i == row % 3;
  if (i < 6) return i - 3 == row % 3;
  return i - 6 == row % 2;
}

// One row meets its faults; `row` rotates fault, socket and path.
void FaultsOfRow(const SchemeFixture& f, size_t row) {
  ASSERT_EQ(RowProblem(f, kPages, kRaw), "");
  const std::shared_ptr<const simhost::SparseImage> img = RowImage(f, kBoardLayout, f.id + 17, f.own_mark_bytes);
  const BadSet set = BoardBadSets(f, simhw::kBlocks).front();
  References refs(f, set, img);
  for (size_t k = 0; k < std::size(kFaults); ++k) {
    const Fault kind = kFaults[k];
    if (!MeetsRow(kind, row)) continue;
    // Two paths per row keep the references few; the faults taking a socket
    // at power-up share one socket.
    const Path path = kPaths[(row + row / 3 + (TakesSocketAtPowerUp(kind) ? 0 : k % 2)) % 3];
    const int wanted = static_cast<int>((row + (TakesSocketAtPowerUp(kind) ? 0 : k)) % 4);
    SCOPED_TRACE(std::string(FaultName(kind)) + ", " + PathName(path));
    BoardJob& full = refs.Get(path, -1);
    const int d = AffectedSocket(full, wanted);
    if (d < 0) {
      // A scheme refused on this device keeps no socket: the fault changes nothing.
      EXPECT_EQ(full.rig->Host().ActiveDutMask(), 0);
      continue;
    }
    SCOPED_TRACE("DUT" + std::to_string(d));
    BoardJob& ref = TakesSocketAtPowerUp(kind) ? refs.Get(path, d) : full;

    JobHooks hooks;
    Target target{};
    bool placed = false;
    if (IsProgramFault(kind)) {
      if (!FindTarget(full, d, FaultPage(kind), ~0u, f, *img, &target)) continue;  // the scheme writes no such page
      placed = target.logical != ~0u && f.keeps_page_numbers;
      hooks.board = [&](simhw::BoardConfig& c) {
        c.dut[d].faults.program_fail.push_back({target.phys, static_cast<s32>(target.page)});
      };
    } else if (kind == Fault::kStuckBusy) {
      hooks.board = [&](simhw::BoardConfig& c) { c.dut[d].faults.stuck_busy = true; };
    } else if (kind == Fault::kWrongId) {
      hooks.board = [&](simhw::BoardConfig& c) { c.dut[d].faults.id_bytes = {0x98, 0xAC, 0x90, 0x15, 0x57}; };
    } else if (kind == Fault::kEmpty) {
      hooks.board = [&](simhw::BoardConfig& c) { c.dut[d].present = false; };
    } else {
      // The engine polls once per selected block: a row that programs and
      // reads back fewer blocks than that is stopped at its first one.
      const long polls = f.read_back_blocks != 0 && f.read_back_blocks <= 3 ? 0 : 3;
      const auto stop = [polls](simhost::SimHost& h) { h.AbortAfterPolls(polls); };
      (kind == Fault::kStopProgram ? hooks.before_program : hooks.before_verify) = stop;
    }
    BoardJob job(f, set, img, path, hooks);

    // Memory ends as it began, and no socket saw a breach of the device's rules.
    EXPECT_EQ(job.heap_left, 0u) << "module heap bytes left behind";
    EXPECT_EQ(job.host_left, 0u) << "host allocations left behind";
    EXPECT_EQ(job.aligned_left, ref.aligned_left) << "aligned blocks left behind";
    for (int s = 0; s < 4; ++s) {
      if (s == d && kind == Fault::kEmpty) continue;
      const auto& b = job.Dut(s).Breaches();
      EXPECT_TRUE(b.empty()) << "DUT" << s << ": " << (b.empty() ? "" : b[0].text);
    }
    const u8 kept = job.rig->Host().ActiveDutMask(), ref_kept = ref.rig->Host().ActiveDutMask();

    if (kind == Fault::kStopProgram || kind == Fault::kStopVerify) {
      // The stop fails no socket the reference did not fail (a socket the
      // scheme refuses at power-up fails in both); what was programmed is what
      // the reference programmed.
      for (const simhost::SocketFailRecord& r : job.rig->Host().SocketFails()) {
        bool in_ref = false;
        for (const simhost::SocketFailRecord& q : ref.rig->Host().SocketFails())
          in_ref |= q.op == r.op && q.dut_mask == r.dut_mask && q.address == r.address;
        EXPECT_TRUE(in_ref) << "a socket failed by the host's stop: op " << r.op << " mask " << int{r.dut_mask};
      }
      EXPECT_EQ(kind == Fault::kStopProgram ? job.program : job.verify, u32{ALG_ABORTED});
      for (int s = 0; s < 4; ++s) {
        if (!(ref_kept & (1u << s))) continue;
        if (kind == Fault::kStopVerify) {
          EXPECT_EQ(SocketDifference(job, ref, s), "");
        } else {
          EXPECT_EQ(NotInReference(job, ref, s), "") << "DUT" << s;
        }
      }
      continue;
    }

    // Every other socket ends as in the reference, page for page.
    for (int s = 0; s < 4; ++s) {
      if (s == d) continue;
      EXPECT_EQ((kept >> s) & 1, (ref_kept >> s) & 1) << "DUT" << s << " kept otherwise than in the reference";
      if (ref_kept & (1u << s)) {
        EXPECT_EQ(SocketDifference(job, ref, s), "");
      }
    }
    EXPECT_FALSE(kept & (1u << d)) << "the affected socket passed";
    const std::vector<simhost::SocketFailRecord> fails = FailsOf(job, d);
    ASSERT_EQ(fails.size(), 1u) << "the affected socket is failed once";
    EXPECT_EQ(fails[0].dut_mask, 1u << d) << "other sockets failed with it";
    // The job's result: a failure only when no socket is left.
    if (kept == 0) {
      EXPECT_TRUE(job.program == ALG_PROGRAM_FAIL || job.verify == ALG_VERIFY_FAIL)
          << job.program << " " << job.verify;
    } else {
      EXPECT_EQ(job.program, ref.program) << job.Errors();
      EXPECT_EQ(job.verify, ref.verify) << job.Errors();
    }

    if (TakesSocketAtPowerUp(kind)) {
      EXPECT_TRUE(job.failed_at_powerup & (1u << d)) << "failed only after power-up";
      if (kind != Fault::kStuckBusy) {
        EXPECT_EQ(fails[0].op, DEV_OP_IDCHECK);
      }
      if (kind != Fault::kEmpty) {
        EXPECT_EQ(job.Dut(d).Programs(), 0u) << "programmed after it was failed";
      }
      continue;
    }
    // A program failure. The standard path reads each page's status before
    // the next page starts and reports that next page; the sequencer's
    // verify finds the page itself. The window's last page is caught by the
    // closing status check, which names no address: where the next image
    // block is not seen to follow in the window, that report is the other one allowed.
    SCOPED_TRACE("failing block " + std::to_string(target.phys) + " page " + std::to_string(target.page));
    const bool std_path = path == Path::kStandard;
    const bool may_close = target.page == kPages - 1 && !(placed && NextInWindow(full, d, target.logical, f, *img));
    if (may_close && fails[0].op == DEV_OP_PROGRAM && fails[0].address == 0) {
      // the closing status check
    } else {
      EXPECT_EQ(fails[0].op, std_path ? DEV_OP_PROGRAM : DEV_OP_VERIFY);
      if (placed) {
        const u32 here = (target.logical << 12) | target.page;
        const u32 want = !std_path ? here : target.page + 1 < kPages ? here + 1 : (target.logical + 1) << 12;
        EXPECT_EQ(Hex(fails[0].address), Hex(want)) << "image block " << target.logical;
      }
    }
    EXPECT_EQ(NotInReference(job, full, d), "");
    if (std_path) {
      for (u32 p = target.page; p < kPages; ++p)
        EXPECT_TRUE(job.Dut(d).PageErased(target.phys, p)) << "page " << p << " programmed after the failure";
    }
  }
}

class FaultMatrix : public ::testing::TestWithParam<SchemeFixture> {};

TEST_P(FaultMatrix, EveryFaultOnceRotated) {
  const std::vector<SchemeFixture>& rows = Fixtures();
  const size_t row = static_cast<size_t>(
      std::find_if(rows.begin(), rows.end(), [&](const SchemeFixture& r) { return r.id == GetParam().id; }) -
      rows.begin());
  FaultsOfRow(GetParam(), row);
}

INSTANTIATE_TEST_SUITE_P(Registered, FaultMatrix, ::testing::ValuesIn(Fixtures()), RowName);

}  // namespace
}  // namespace conformance
