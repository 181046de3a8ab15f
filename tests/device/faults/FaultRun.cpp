#include "FaultRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "ModHeap.h"

namespace conformance {

using namespace AlgorithmTypes;

namespace {

constexpr u32 kRaw = simhw::kRawPageBytes;
constexpr u32 kPages = simhw::kPagesPerBlock;
// The bit-error limits the verify judges by, each with flips on a page just
// at it and just over it (on the target page and the one after it).
struct Flip {
  u32 page_after;  // pages after the target page
  u32 bits;
  bool correctable;
};
struct BitLimit {
  Ref ref;
  std::vector<std::pair<const char*, u32>> settings;
  std::vector<Flip> at, over;
  // Judged from the FPGA's counts only: the processor's compare counts a
  // page's bits only once they pass the page limit.
  bool sequencer_only;
};
const BitLimit kBitLimits[] = {
    {Ref::kPageLimit, {{"Error bits allowed in one page", 4}}, {{0, 4, true}}, {{0, 5, true}}, false},
    {Ref::kChipLimit,
     {{"Error bits allowed in one page", 10}, {"Error bits allowed per chip", 5}},
     {{0, 5, true}},
     {{0, 3, true}, {1, 3, true}},
     true},
    {Ref::kSectorLimit,
     {{"Error bits allowed in one page", 10}, {"Error bits allowed per sector", 2}},
     {{0, 8, true}},
     {{0, 3, false}},
     true},
};
const BitLimit* LimitOf(Ref v) {
  for (const BitLimit& l : kBitLimits)
    if (l.ref == v) return &l;
  return nullptr;
}

bool TakesSocketAtPowerUp(Fault k) { return k == Fault::kStuckBusy || k == Fault::kWrongId || k == Fault::kEmpty; }
bool IsStop(Fault k) { return k >= Fault::kStopErase && k <= Fault::kStopVerify; }
bool IsMemory(Fault k) { return k == Fault::kHostMemory || k == Fault::kModuleHeap; }
u32 FaultPage(Fault k) {
  return k == Fault::kProgramFirst ? 0 : k == Fault::kProgramLast ? kPages - 1 : kPages / 2;
}
Ref RefOf(Fault k, u32 variant) {
  switch (k) {
    case Fault::kErase:
    case Fault::kGrownBad:
    case Fault::kStopErase:
    case Fault::kStopBlank: return Ref::kErase;
    case Fault::kBitsUnder:
    case Fault::kBitsOver: return kBitLimits[variant % 3].ref;
    default: return Ref::kPlain;
  }
}

// A page the scheme placed: physical block `phys` of the socket holds page
// `page` of image block `logical` (~0u: a page of its own making).
struct Target {
  u32 phys = 0;
  u32 page = 0;
  u32 logical = ~0u;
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

// A programmed page of DUT `d` whose bytes are no image page's: the lowest
// one at or past the middle of its block, else the lowest.
bool FindOwnPage(BoardJob& ref, int d, const SchemeFixture& f, const simhost::SparseImage& img, Target* t) {
  std::vector<std::map<std::vector<u8>, u32>> by_page;
  for (u32 p = 0; p < kPages; ++p) by_page.push_back(ImagePagesByBytes(f, img, p));
  std::vector<u8> buf(kRaw);
  bool any = false;
  for (u32 blk = 0; blk < simhw::kBlocks; ++blk) {
    for (u32 p = 0; p < kPages; ++p) {
      if (!ref.Dut(d).ProgramCount(blk, p)) continue;
      ref.Dut(d).ReadRaw(blk, p, buf.data());
      if (by_page[p].count(std::vector<u8>(buf.begin(), buf.begin() + kKey))) continue;
      if (std::all_of(buf.begin(), buf.end(), [](u8 v) { return v == 0x00 || v == 0xFF; })) continue;  // marks, fills
      if (!any || (t->page < kPages / 2 && p >= kPages / 2)) *t = {blk, p, ~0u};
      any = true;
      if (p >= kPages / 2) return true;
    }
  }
  return any;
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

// The socket the fault hits: the one wanted, or the next one the reference keeps.
int AffectedSocket(BoardJob& ref, int wanted) {
  const u8 kept = ref.rig->Host().ActiveDutMask();
  for (int i = 0; i < 4; ++i)
    if (kept & (1u << ((wanted + i) % 4))) return (wanted + i) % 4;
  return -1;
}

// An erase failure names the block as the erase counts it: the physical
// block where the whole device is erased, the scheme's block where the
// scheme leads the erase.
bool ErasedAt(u32 address, const Target& t, bool placed) {
  return address == t.phys << 12 || (placed && address == t.logical << 12);
}

// Where two jobs differ on any socket the reference keeps, in results or pages ("" when alike).
std::string JobDifference(BoardJob& job, BoardJob& ref) {
  const u8 kept = job.rig->Host().ActiveDutMask(), ref_kept = ref.rig->Host().ActiveDutMask();
  if (kept != ref_kept) return "sockets kept " + Hex(kept) + " against " + Hex(ref_kept);
  if (job.program != ref.program || job.verify != ref.verify)
    return "results " + std::to_string(job.program) + "/" + std::to_string(job.verify) + " against " +
           std::to_string(ref.program) + "/" + std::to_string(ref.verify);
  for (int s = 0; s < 4; ++s) {
    if (!(ref_kept & (1u << s))) continue;
    const std::string diff = SocketDifference(job, ref, s);
    if (!diff.empty()) return diff;
  }
  return "";
}

// Refused as a whole: an error with its text, every socket failed at
// power-up and nothing programmed.
std::string NotARefusal(BoardJob& job) {
  const std::vector<simhost::ErrorRecord>& errors = job.rig->Host().Errors();
  if (std::none_of(errors.begin(), errors.end(), [](const simhost::ErrorRecord& e) { return !e.text.empty(); }))
    return "no error with a text";
  if (job.failed_at_powerup != 0xF) return "sockets left after power-up " + Hex(~job.failed_at_powerup & 0xF);
  for (int s = 0; s < 4; ++s)
    if (job.Dut(s).Programs()) return "DUT" + std::to_string(s) + " programmed";
  return "";
}

// The module heap held so that only about `leave` bytes stay free, while it lives.
class HeapHold {
 public:
  explicit HeapHold(u32 leave) {
    const modheap::Stats st = modheap::GetStats();
    const u32 free_bytes = st.capacity - st.used;
    for (u32 step = 0; free_bytes > leave + 16 + 8 * step && step < 64 && !held_; ++step)
      held_ = modheap::Alloc(free_bytes - leave - 16 - 8 * step);
  }
  ~HeapHold() { modheap::Free(held_); }
  HeapHold(const HeapHold&) = delete;
  HeapHold& operator=(const HeapHold&) = delete;

 private:
  void* held_ = nullptr;
};

}  // namespace

const char* FaultName(Fault k) {
  switch (k) {
    case Fault::kProgramFirst: return "program failure, first page";
    case Fault::kProgramMiddle: return "program failure, middle page";
    case Fault::kProgramLast: return "program failure, last page";
    case Fault::kProgramOwn: return "program failure, page of the scheme's own";
    case Fault::kErase: return "erase failure";
    case Fault::kGrownBad: return "grown bad block";
    case Fault::kBitsUnder: return "bit errors at a limit";
    case Fault::kBitsOver: return "bit errors over a limit";
    case Fault::kStuckBusy: return "stuck busy";
    case Fault::kWrongId: return "wrong ID";
    case Fault::kEmpty: return "empty socket";
    case Fault::kStopErase: return "host stop while erasing";
    case Fault::kStopBlank: return "host stop during the blank check";
    case Fault::kStopProgram: return "host stop while programming";
    case Fault::kStopVerify: return "host stop while verifying";
    case Fault::kHostMemory: return "host memory failing";
    case Fault::kModuleHeap: return "module heap short";
  }
  return "";
}

FaultRow::FaultRow(const SchemeFixture& f)
    : f_(f),
      img_(RowImage(f, kBoardLayout, f.id + 17, f.own_mark_bytes)),
      set_(BoardBadSets(f, simhw::kBlocks).front()) {}

JobHooks FaultRow::Hooks(Ref v, int off) const {
  JobHooks hooks;
  hooks.erase = v == Ref::kErase;
  hooks.host = [off, v](simhost::SimHost& h) {
    if (off >= 0) h.SetSocketActive(4 - off, false);
    if (const BitLimit* l = LimitOf(v))
      for (const auto& setting : l->settings) h.SetValue(setting.first, setting.second);
  };
  return hooks;
}

BoardJob& FaultRow::Reference(Path p, int off, Ref v) {
  std::unique_ptr<BoardJob>& j = refs_[{static_cast<int>(p), off, static_cast<int>(v)}];
  if (!j) j = std::make_unique<BoardJob>(f_, set_, img_, p, Hooks(v, off));
  return *j;
}

u32 FaultRow::AllocationCalls(Path path) { return Reference(path, -1, Ref::kPlain).rig->Host().AllocationCalls(); }

void FaultRow::Run(Fault kind, int wanted, Path path, u32 k) {
  ASSERT_EQ(RowProblem(f_, kPages, kRaw), "");
  SCOPED_TRACE(std::string(FaultName(kind)) + ", " + PathName(path));
  const simhost::SparseImage& img = *img_;
  BoardJob& full = Reference(path, -1, RefOf(kind, k));
  const int d = AffectedSocket(full, wanted);
  if (d < 0) {
    // A scheme refused on this device keeps no socket: the fault changes nothing.
    EXPECT_EQ(full.rig->Host().ActiveDutMask(), 0);
    return;
  }
  SCOPED_TRACE("DUT" + std::to_string(d));
  BoardJob& ref = TakesSocketAtPowerUp(kind) ? Reference(path, d, Ref::kPlain) : full;

  JobHooks hooks = Hooks(RefOf(kind, k), -1);
  Target target;
  bool placed = false;
  u32 heap_leave = 0;
  const BitLimit* bit_limit = nullptr;
  const auto stop = [this](simhost::SimHost& h) {
    // The engine polls once per selected block: a row that programs and
    // reads back fewer blocks than that is stopped at its first one.
    h.AbortAfterPolls(f_.read_back_blocks != 0 && f_.read_back_blocks <= 3 ? 0 : 3);
  };
  switch (kind) {
    case Fault::kProgramFirst:
    case Fault::kProgramMiddle:
    case Fault::kProgramLast:
    case Fault::kProgramOwn:
      if (kind == Fault::kProgramOwn ? !FindOwnPage(full, d, f_, img, &target)
                                     : !FindTarget(full, d, FaultPage(kind), ~0u, f_, img, &target))
        return;  // the scheme writes no such page
      hooks.board = [&](simhw::BoardConfig& c) {
        c.dut[d].faults.program_fail.push_back({target.phys, static_cast<s32>(target.page)});
      };
      break;
    case Fault::kGrownBad: {
      if (!FindTarget(full, d, kPages / 2, ~0u, f_, img, &target)) return;
      // It wears out at the program of that page: its erases and the programs below it come first.
      u32 ops = full.Dut(d).EraseCount(target.phys);
      for (u32 p = 0; p < target.page; ++p) ops += full.Dut(d).ProgramCount(target.phys, p);
      hooks.board = [&, ops](simhw::BoardConfig& c) { c.dut[d].faults.grows_bad.push_back({target.phys, ops}); };
      break;
    }
    case Fault::kErase: {
      // A placed block the job erases, else the lowest block it erases.
      Target placed_block;
      const bool found = FindTarget(full, d, 0, ~0u, f_, img, &placed_block);
      if (found && full.Dut(d).EraseCount(placed_block.phys)) {
        target = placed_block;
      } else {
        u32 b = 0;
        while (b < simhw::kBlocks && !full.Dut(d).EraseCount(b)) ++b;
        if (b == simhw::kBlocks) return;  // the job erases nothing here
        target = {b, 0, ~0u};
      }
      hooks.board = [&](simhw::BoardConfig& c) { c.dut[d].faults.erase_fail.push_back(target.phys); };
      break;
    }
    case Fault::kBitsUnder:
    case Fault::kBitsOver: {
      // On an image page the verify reads (a page of the scheme's own may lie outside its windows).
      if (!FindTarget(full, d, kPages / 2, ~0u, f_, img, &target) || target.logical == ~0u) return;
      bit_limit = LimitOf(RefOf(kind, k));
      hooks.board = [&](simhw::BoardConfig& c) {
        for (const Flip& fl : kind == Fault::kBitsUnder ? bit_limit->at : bit_limit->over)
          c.dut[d].faults.read_errors.push_back({target.phys, target.page + fl.page_after, fl.bits, fl.correctable});
      };
      break;
    }
    case Fault::kStuckBusy: hooks.board = [&](simhw::BoardConfig& c) { c.dut[d].faults.stuck_busy = true; }; break;
    case Fault::kWrongId:
      hooks.board = [&](simhw::BoardConfig& c) { c.dut[d].faults.id_bytes = {0x98, 0xAC, 0x90, 0x15, 0x57}; };
      break;
    case Fault::kEmpty: hooks.board = [&](simhw::BoardConfig& c) { c.dut[d].present = false; }; break;
    case Fault::kStopErase: hooks.before_erase = stop; break;
    case Fault::kStopBlank:
      hooks.blank_check = true;
      hooks.before_blank = stop;
      break;
    case Fault::kStopProgram: hooks.before_program = stop; break;
    case Fault::kStopVerify: hooks.before_verify = stop; break;
    case Fault::kHostMemory: {
      const u32 calls = full.rig->Host().AllocationCalls();
      const long fail_at = static_cast<long>(k % (calls + 1));
      SCOPED_TRACE("MemAlloc call " + std::to_string(fail_at) + " of " + std::to_string(calls));
      const std::function<void(simhost::SimHost&)> base = hooks.host;
      hooks.host = [base, fail_at](simhost::SimHost& h) {
        base(h);
        h.FailAllocationAfter(fail_at);
      };
      break;
    }
    case Fault::kModuleHeap: {
      const u32 levels[] = {8, 300, full.heap_need > 8 ? full.heap_need - 8 : 0};
      heap_leave = levels[k % 3];
      break;
    }
  }
  if (target.logical != ~0u && f_.keeps_page_numbers) placed = true;
  SCOPED_TRACE("block " + std::to_string(target.phys) + " page " + std::to_string(target.page) +
               (target.logical != ~0u ? " (image block " + std::to_string(target.logical) + ")" : ""));

  std::unique_ptr<HeapHold> hold;
  if (kind == Fault::kModuleHeap) hold = std::make_unique<HeapHold>(heap_leave);
  BoardJob job(f_, set_, img_, path, hooks);
  hold.reset();
  if (tamper_) tamper_(job, d);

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

  if (IsMemory(kind)) {
    // Served as if nothing had happened, or refused as a whole.
    const std::string diff = JobDifference(job, ref);
    if (!diff.empty()) {
      const std::string refusal = NotARefusal(job);
      EXPECT_EQ(refusal, "") << "neither the reference's job (" << diff << ") nor a refusal" << job.Errors();
    }
    return;
  }

  if (IsStop(kind)) {
    // The stop fails no socket the reference did not fail (a socket the
    // scheme refuses at power-up fails in both); what was programmed is what
    // the reference programmed.
    for (const simhost::SocketFailRecord& r : job.rig->Host().SocketFails()) {
      bool in_ref = false;
      for (const simhost::SocketFailRecord& q : ref.rig->Host().SocketFails())
        in_ref |= q.op == r.op && q.dut_mask == r.dut_mask && q.address == r.address;
      EXPECT_TRUE(in_ref) << "a socket failed by the host's stop: op " << r.op << " mask " << int{r.dut_mask};
    }
    const u32 stopped = kind == Fault::kStopErase   ? job.erase
                        : kind == Fault::kStopBlank ? job.blank
                        : kind == Fault::kStopProgram ? job.program : job.verify;
    EXPECT_EQ(stopped, u32{ALG_ABORTED});
    for (int s = 0; s < 4; ++s) {
      if (!(ref_kept & (1u << s))) continue;
      if (kind == Fault::kStopVerify) {
        EXPECT_EQ(SocketDifference(job, ref, s), "");
      } else {
        EXPECT_EQ(NotInReference(job, ref, s), "") << "DUT" << s;
      }
    }
    return;
  }

  // Where the device corrects what it reads with its on-chip code, bit
  // errors never reach the verify.
  // A limit the processor's compare does not judge is not in force on the
  // standard path.
  const bool corrected = target.logical != ~0u && target.logical >= f_.onchip_ecc_from;
  const bool not_judged = bit_limit && bit_limit->sequencer_only && path == Path::kStandard;
  SCOPED_TRACE(bit_limit ? bit_limit->settings.back().first : "");
  if (kind == Fault::kBitsUnder || (kind == Fault::kBitsOver && (corrected || not_judged))) {
    // Within the limit: the socket passes as in the reference.
    EXPECT_TRUE(FailsOf(job, d).empty()) << "failed within the page limit" << job.Errors();
    EXPECT_EQ(JobDifference(job, ref), "");
    return;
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
    EXPECT_TRUE(job.erase == ALG_ERASE_FAIL || job.program == ALG_PROGRAM_FAIL || job.verify == ALG_VERIFY_FAIL)
        << job.erase << " " << job.program << " " << job.verify;
  } else {
    EXPECT_EQ(job.erase, ref.erase) << job.Errors();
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
    return;
  }
  if (kind == Fault::kErase) {
    // Reported at the block's address before anything is programmed on it.
    EXPECT_EQ(fails[0].op, DEV_OP_ERASE);
    EXPECT_TRUE(ErasedAt(fails[0].address, target, placed)) << Hex(fails[0].address);
    // The status it waited for: ready and not write-protected.
    EXPECT_EQ(Hex(fails[0].data), Hex(0xC0));
    EXPECT_EQ(job.Dut(d).Programs(), 0u) << "programmed after its erase failed";
    return;
  }
  if (kind == Fault::kBitsOver) {
    // Found by the verify; the pages are the reference's.
    EXPECT_EQ(fails[0].op, DEV_OP_VERIFY);
    if (placed) {
      // At the page that goes over (plus the word where sockets compare apart).
      const u32 at = (target.logical << 12) | (target.page + bit_limit->over.back().page_after);
      EXPECT_GE(fails[0].address, at) << Hex(fails[0].address);
      EXPECT_LT(fails[0].address - at, kRaw) << Hex(fails[0].address);
    }
    EXPECT_EQ(SocketDifference(job, ref, d), "");
    return;
  }

  // A program failure. The standard path reads each page's status before
  // the next page starts and reports that next page; the sequencer's
  // verify finds the page itself. The window's last page is caught by the
  // closing status check, which names no address: where the next image
  // block is not seen to follow in the window, that report is the other one allowed.
  const bool std_path = path == Path::kStandard;
  // A worn block fails every later page too, so the sequencer's closing
  // check of the window may be the first to see it.
  const bool may_close = (target.page == kPages - 1 && !(placed && NextInWindow(full, d, target.logical, f_, img))) ||
                         (kind == Fault::kGrownBad && !std_path);
  if (may_close && fails[0].op == DEV_OP_PROGRAM && fails[0].address == 0) {
    // the closing status check
  } else if (kind == Fault::kProgramOwn && !std_path) {
    // A page the scheme makes may lie outside the windows the verify reads:
    // the closing status check of its window finds it then.
    EXPECT_TRUE(fails[0].op == DEV_OP_VERIFY || fails[0].op == DEV_OP_PROGRAM) << fails[0].op;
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

  if (kind == Fault::kGrownBad) {
    // The next job on the same devices fails the socket at the worn block's
    // erase; the others end as in a fault-free pair of jobs.
    JobHooks again;
    again.erase = true;
    BoardJob second(std::move(job), f_, img_, again);
    BoardJob clean(f_, set_, img_, path, Hooks(Ref::kErase, -1));
    BoardJob clean_second(std::move(clean), f_, img_, again);
    const std::vector<simhost::SocketFailRecord> again_fails = FailsOf(second, d);
    ASSERT_EQ(again_fails.size(), 1u) << "the worn socket is failed once in the second job";
    if (second.failed_at_powerup & (1u << d)) {
      // Refused at power-up by the scheme: the first job's failure left the
      // device unlike the others (a table scheme finds it programmed but
      // without its tables).
      EXPECT_NE(again_fails[0].op, DEV_OP_PROGRAM);
    } else {
      EXPECT_EQ(again_fails[0].op, DEV_OP_ERASE);
      EXPECT_TRUE(ErasedAt(again_fails[0].address, target, placed)) << Hex(again_fails[0].address);
    }
    const u8 clean_kept = clean_second.rig->Host().ActiveDutMask();
    for (int s = 0; s < 4; ++s) {
      if (s == d || !(clean_kept & (1u << s))) continue;
      EXPECT_EQ(SocketDifference(second, clean_second, s), "") << "second job";
    }
    EXPECT_EQ(second.heap_left, 0u);
    EXPECT_EQ(second.host_left, 0u);
  }
}

}  // namespace conformance
