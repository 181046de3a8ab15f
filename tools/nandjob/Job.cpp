#include "Job.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "FlashAlg64.h"
#include "host/ModuleSession.h"
#include "host/SimHost.h"
#include "os/simos.h"
#include "rig/Programmer.h"

using namespace AlgorithmTypes;

namespace nandjob {

namespace {

constexpr u32 kPageBytes = simhw::kRawPageBytes;
constexpr u32 kPages = simhw::kPagesPerBlock;
constexpr u32 kBlockBytes = kPageBytes * kPages;
constexpr u32 kBlocks = simhw::kBlocks;
constexpr u32 kOtpPages = simhw::kOtpPages;
constexpr u64 kOtpImageOffset = static_cast<u64>(kBlocks) * kBlockBytes;
constexpr u32 kOtpFirstSector = kBlocks;

struct Operation {
  const char* name;
  u32 op;  // the host's current-operation code while it runs
};

const Operation kOperations[] = {
    {"init", DEV_OP_NONE},       {"powerup", DEV_OP_NONE},     {"idcheck", DEV_OP_IDCHECK},
    {"erase", DEV_OP_ERASE},     {"blank", DEV_OP_BLANKCHECK}, {"program", DEV_OP_PROGRAM},
    {"verify", DEV_OP_VERIFY},   {"read", DEV_OP_READ},        {"protect", DEV_OP_PROTECT},
    {"readverify", simhost::hostop::kVerifyReadRange},         {"powerdown", DEV_OP_NONE},
};

const char* OpName(DEV_OP_E op) {
  switch (op) {
    case DEV_OP_IDCHECK: return "identification";
    case DEV_OP_BLANKCHECK: return "blank check";
    case DEV_OP_ERASE: return "erase";
    case DEV_OP_PROGRAM: return "program";
    case DEV_OP_PROTECT: return "protect";
    case DEV_OP_VERIFY: return "verify";
    case DEV_OP_READ: return "read";
    default: return "operation";
  }
}

const char* ResultText(u32 r) {
  switch (r) {
    case ALG_OK: return "ok";
    case ALG_ABORTED: return "stopped by the host";
    case ALG_NOT_SUPPORTED: return "not supported";
    case ALG_BLANKCHECK_FAIL: return "blank check failed";
    case ALG_PROGRAM_FAIL: return "program failed";
    case ALG_PROTECT_FAIL: return "protect failed";
    case ALG_ERASE_FAIL: return "erase failed";
    case ALG_VERIFY_FAIL: return "verify failed";
    case ALG_READ_FAIL: return "read failed";
    default: return "unknown result";
  }
}

bool ParseU32(const std::string& s, u32* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(s.c_str(), &end, 0);
  if (*end != '\0' || v > 0xFFFFFFFFull || s[0] == '-') return false;
  *out = static_cast<u32>(v);
  return true;
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

bool ParseSocket(const std::string& s, int* socket) {
  u32 v = 0;
  if (!ParseU32(s, &v) || v < 1 || v > 4) return false;
  *socket = static_cast<int>(v);
  return true;
}

simhw::BoardConfig BoardConfigFor(const Options& opt) {
  simhw::BoardConfig cfg;
  if (opt.fpga == "standard") {
    cfg.fpga_version = 0x0009;
    cfg.fpga_revision = 0;
  } else if (opt.fpga == "stream") {
    cfg.fpga_version = 0xF117;
  }
  for (int s = 1; s <= 4; ++s) {
    simhw::SocketConfig& sc = cfg.dut[4 - s];
    sc.present = std::find(opt.empty.begin(), opt.empty.end(), s) == opt.empty.end();
    sc.faults.factory_bad_blocks = opt.bad[s];
    if (std::find(opt.wrong_id.begin(), opt.wrong_id.end(), s) != opt.wrong_id.end())
      sc.faults.id_bytes = {0x2C, 0xDA, 0x90, 0x95, 0x06};
  }
  for (const PageRef& p : opt.fail_program) cfg.dut[4 - p.socket].faults.program_fail.push_back({p.block, p.page});
  for (const PageRef& p : opt.fail_erase) cfg.dut[4 - p.socket].faults.erase_fail.push_back(p.block);
  for (const PageRef& p : opt.grow_bad) cfg.dut[4 - p.socket].faults.grows_bad.push_back({p.block, 1});
  for (int s : opt.stuck_busy) cfg.dut[4 - s].faults.stuck_busy = true;
  for (const BitFlip& f : opt.flips) {
    simhw::ReadErrorFault e;
    e.block = f.block;
    e.page = f.page;
    e.bits = f.bits;
    e.correctable = true;
    cfg.dut[4 - f.socket].faults.read_errors.push_back(e);
  }
  return cfg;
}

std::vector<u8> DemoImage() {
  // Sixteen blocks of a recognisable pattern; factory-mark bytes left erased.
  std::vector<u8> img(16u * kBlockBytes);
  u32 x = 0x2545F491u;
  for (size_t i = 0; i < img.size(); ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    img[i] = static_cast<u8>(x);
  }
  for (size_t p = 0; p < img.size(); p += kPageBytes) img[p + simhw::kMainBytes] = 0xFF;
  return img;
}

// The host side of one job: image extent, selection, windows.
class HostJob {
 public:
  HostJob(const Options& opt, simrig::Programmer& prog) : opt_(opt), host_(prog.Host()) {
    const u64 size = host_.Image().size();
    blocks_ = static_cast<u32>(std::min<u64>((std::min<u64>(size, kOtpImageOffset) + kBlockBytes - 1) / kBlockBytes,
                                             kBlocks));
    if (size > kOtpImageOffset)
      otp_pages_ = static_cast<u32>(std::min<u64>((size - kOtpImageOffset + kPageBytes - 1) / kPageBytes, kOtpPages));
  }

  void Select() {
    for (SECTOR_OP_E kind : {ERASE_SECTOR_OP, PROGRAM_SECTOR_OP, PROTECT_SECTOR_OP}) {
      host_.SelectAll(kind, false);
      if (opt_.select.empty()) {
        // Erase and blank check cover the whole device, as production does:
        // a scheme may place image blocks past the image's extent.
        const u32 blocks = kind == ERASE_SECTOR_OP ? kBlocks : blocks_;
        for (u32 b = 0; b < blocks; ++b) host_.SectorSelectSet(kind, b, true);
        for (u32 p = 0; p < otp_pages_; ++p) host_.SectorSelectSet(kind, kOtpFirstSector + p, true);
      } else {
        for (const Range& r : opt_.select)
          for (u32 s = r.first; s <= r.last && s < kOtpFirstSector + kOtpPages; ++s) host_.SectorSelectSet(kind, s, true);
      }
      host_.SectorSelectUpdate();
    }
  }

  // Calls an image operation window by window: the main array in windows of
  // blocks, then the OTP pages. Reads land in the read-out buffer.
  u32 Windows(const char* name, bool into_read_buffer, const std::function<u32(ImagePageInfo&)>& call) {
    const std::vector<u8>& image = host_.Image();
    if (into_read_buffer) read_buffer_.assign(image.size(), 0xFF);
    const u32 step = opt_.window_blocks ? opt_.window_blocks : 1;
    for (u32 first = 0; first < blocks_; first += step) {
      const u32 n = std::min(step, blocks_ - first);
      const u64 off = static_cast<u64>(first) * kBlockBytes;
      const u64 len = std::min<u64>(static_cast<u64>(n) * kBlockBytes, image.size() - off);
      Progress(name, first + n, blocks_ + otp_pages_);
      const u32 r = call(MakeWindow(into_read_buffer, off, len, first, n));
      if (r != ALG_OK) return EndProgress(r);
    }
    for (u32 p = 0; p < otp_pages_; ++p) {
      const u64 off = kOtpImageOffset + static_cast<u64>(p) * kPageBytes;
      const u64 len = std::min<u64>(kPageBytes, image.size() - off);
      Progress(name, blocks_ + p + 1, blocks_ + otp_pages_);
      const u32 r = call(MakeWindow(into_read_buffer, off, len, kOtpFirstSector + p, 1));
      if (r != ALG_OK) return EndProgress(r);
    }
    return EndProgress(ALG_OK);
  }

  const std::vector<u8>& ReadBuffer() const { return read_buffer_; }
  u32 Blocks() const { return blocks_; }
  // A program step ran earlier in this job: a verify then follows a program.
  bool programmed = false;

 private:
  // A window is the host's own buffer: the image bytes copied in (the module
  // may write into it, e.g. the streaming path's drain), or for a read the
  // part of the read-out that it fills.
  ImagePageInfo& MakeWindow(bool into_read_buffer, u64 off, u64 len, u32 first_sector, u32 sectors) {
    u8* data = nullptr;
    if (into_read_buffer) {
      data = read_buffer_.data() + off;
    } else {
      const std::vector<u8>& image = host_.Image();
      window_.assign(image.begin() + static_cast<long>(off), image.begin() + static_cast<long>(off + len));
      data = window_.data();
    }
    info_ = ImagePageInfo{};
    info_.beg_data_p = data;
    info_.end_data_p = data + len - 1;
    info_.beg_offset = static_cast<u32>(off);
    info_.beg_offset_hi = static_cast<u32>(off >> 32);
    info_.first_sector = first_sector;
    info_.num_sectors = sectors;
    info_.data_source = opt_.fpga == "stream" ? DATA_SOURCE_MASS_STORAGE : 0;
    info_.stream_pos = off;
    return info_;
  }

  void Progress(const char* name, u32 done, u32 total) {
    if (!opt_.progress) return;
    std::string active;
    for (int s = 1; s <= 4; ++s)
      if (host_.SocketState(s) == ProgAPIConst::SOCKET_ACTIVE) active += (active.empty() ? "" : ",") + std::to_string(s);
    std::fprintf(stderr, "\r%-8s block %u of %u, sockets active: %-8s", name, done, total,
                 active.empty() ? "none" : active.c_str());
    std::fflush(stderr);
    progress_shown_ = true;
  }

  u32 EndProgress(u32 r) {
    if (progress_shown_) std::fprintf(stderr, "\n");
    progress_shown_ = false;
    return r;
  }

  const Options& opt_;
  simhost::SimHost& host_;
  u32 blocks_ = 0;
  u32 otp_pages_ = 0;
  ImagePageInfo info_{};
  std::vector<u8> window_;
  std::vector<u8> read_buffer_;
  bool progress_shown_ = false;
};

struct StepResult {
  std::string name;
  u32 result;  // ALG_RESULT_E; identification: 0 pass, 1 fail
  std::string text;
  std::string path;  // program/verify/read: the engine's path, from its trace
  size_t fails_end = 0;  // failure reports made up to the step's end
  u8 active_after = 0;   // bit s - 1: socket s still active after the step
};

// The path an image operation took, as the engine's trace names it.
std::string PathTaken(const std::string& trace) {
  if (trace.find("StdNand::PV_QV") != std::string::npos) return "streaming";
  if (trace.find("_SM()") != std::string::npos) return "sequencer";
  if (trace.find("StdNand::Program() blk") != std::string::npos ||
      trace.find("StdNand::Verify() blk") != std::string::npos || trace.find("StdNand::Read") != std::string::npos)
    return "standard";
  return "";
}

StepResult Step(const std::string& name, TWAlgorithm* alg, simhost::SimHost& host, HostJob& job) {
  FlashAlg* flash = static_cast<FlashAlg*>(alg);
  FlashAlg64* full = FlashAlg64::FromTWAlgorithm(alg);
  for (const Operation& o : kOperations)
    if (name == o.name) host.SetCurrentOp(o.op);
  if (name == "verify" && job.programmed) host.SetCurrentOp(simhost::hostop::kVerifyAfterProgram);
  if (name == "program") job.programmed = true;
  if (name == "init") {
    alg->Initialize();
    return {name, ALG_OK, "done", "", 0, 0};
  }
  if (name == "powerup") {
    alg->PowerUp();
    return {name, ALG_OK, "done", "", 0, 0};
  }
  if (name == "powerdown") {
    alg->PowerDown();
    return {name, ALG_OK, "done", "", 0, 0};
  }
  if (name == "idcheck") {
    const bool pass = flash->IDCheck();
    return {name, pass ? 0u : 1u, pass ? "pass" : "fail", "", 0, 0};
  }
  u32 r = ALG_NOT_SUPPORTED;
  const size_t trace_from = simos::ConsoleText().size();
  if (name == "erase") r = flash->Erase();
  if (name == "blank") r = flash->BlankCheck();
  if (name == "protect") r = flash->Protect();
  if (name == "program") r = job.Windows("program", false, [&](ImagePageInfo& i) { return full->Program(i); });
  if (name == "verify" || name == "readverify")
    r = job.Windows(name.c_str(), false, [&](ImagePageInfo& i) { return full->Verify(i); });
  if (name == "read") r = job.Windows("read", true, [&](ImagePageInfo& i) { return full->Read(i); });
  std::string path;
  if (name == "program" || name == "verify" || name == "readverify" || name == "read") path = PathTaken(simos::ConsoleText().substr(trace_from));
  return {name, r, ResultText(r), path, 0, 0};
}

// One thing that went wrong on a socket: a failure the module reported, or an
// operation that failed as a whole while the socket was still in the job.
struct SocketFailure {
  const simhost::SocketFailRecord* record;  // null: the operation failed as a whole
  std::string operation;                    // as a whole: the operation's name
  std::string text;                         // the module's words, else the decoded report
};

// Runs one operation and notes what the sockets' verdicts need of it.
StepResult RunStep(const std::string& name, TWAlgorithm* alg, simhost::SimHost& host, HostJob& job) {
  StepResult r = Step(name, alg, host, job);
  r.fails_end = host.SocketFails().size();
  for (int s = 1; s <= 4; ++s)
    if (host.SocketState(s) == ProgAPIConst::SOCKET_ACTIVE) r.active_after |= static_cast<u8>(1u << (s - 1));
  return r;
}

struct SocketVerdict {
  int socket;
  bool present;
  std::vector<SocketFailure> failures;  // in the order they happened
  std::vector<std::string> bad_block_lines;
  std::vector<simhw::Breach> breaches;  // what the device recorded the job did wrong to it
};

std::string BreachText(const simhw::Breach& b) {
  return "device breach: " + b.text + " at block " + std::to_string(b.block) + " page " + std::to_string(b.page);
}

std::string FailureText(const simhost::SocketFailRecord& f) {
  std::ostringstream s;
  s << OpName(f.op) << " failed at block " << (f.address >> 12) << " page " << (f.address & 0xFFF) << " (data 0x"
    << std::hex << f.data << ")";
  return s.str();
}

bool StepFailed(const StepResult& s) { return s.result != ALG_OK; }

bool SocketUsed(const Options& opt, int s) {
  return opt.sockets.empty() || std::find(opt.sockets.begin(), opt.sockets.end(), s) != opt.sockets.end();
}

// A socket passes only if every operation passed on it: besides the failures
// the module reported for it, an operation that failed as a whole (no scheme,
// an initialisation error, a host stop) fails every socket still active then.
std::vector<SocketVerdict> Verdicts(const Options& opt, simrig::Programmer& prog,
                                    const std::vector<StepResult>& steps) {
  std::vector<SocketVerdict> v;
  const std::vector<simhost::SocketFailRecord>& fails = prog.Host().SocketFails();
  for (int s = 1; s <= 4; ++s) {
    if (!SocketUsed(opt, s)) continue;
    simhw::NandDevice* dev = prog.Board().Socket(s);
    SocketVerdict sv{s, dev != nullptr, {}, {}, dev ? dev->Breaches() : std::vector<simhw::Breach>()};
    const u8 bit = static_cast<u8>(1u << (4 - s));
    size_t from = 0;
    for (const StepResult& st : steps) {
      for (size_t i = from; i < st.fails_end && i < fails.size(); ++i)
        if (fails[i].dut_mask & bit)
          sv.failures.push_back({&fails[i], "", fails[i].text.empty() ? FailureText(fails[i]) : fails[i].text});
      from = std::max(from, st.fails_end);
      if (StepFailed(st) && (st.active_after & (1u << (s - 1))))
        sv.failures.push_back({nullptr, st.name, st.name + ": " + st.text});
    }
    const std::string tag = "Skt" + std::to_string(s) + " bad blocks=";
    for (const std::string& l : prog.Host().EventLog())
      if (l.compare(0, tag.size(), tag) == 0) sv.bad_block_lines.push_back(l);
    v.push_back(sv);
  }
  return v;
}

bool Passed(const SocketVerdict& v) { return !v.present || (v.failures.empty() && v.breaches.empty()); }

std::string FirstFailure(const SocketVerdict& v);

std::string Trimmed(const std::string& l) {
  const size_t e = l.find_last_not_of(" \n");
  return e == std::string::npos ? "" : l.substr(0, e + 1);
}

std::string FirstFailure(const SocketVerdict& v) {
  if (!v.failures.empty()) return Trimmed(v.failures.front().text);
  return v.breaches.empty() ? "" : BreachText(v.breaches.front());
}

void PrintRecords(const simhost::SimHost& host, std::ostream& out) {
  out << "---- debug console ----\n" << simos::ConsoleText();
  if (!simos::ConsoleText().empty() && simos::ConsoleText().back() != '\n') out << "\n";
  out << "---- event log ----\n";
  for (const std::string& l : host.EventLog()) {
    out << l;
    if (l.empty() || l.back() != '\n') out << "\n";
  }
  if (!host.Errors().empty()) {
    out << "---- errors ----\n";
    for (const auto& e : host.Errors())
      out << "error " << e.code << " at " << e.file << " line " << e.line << (e.has_text ? ": " + e.text : "") << "\n";
  }
}

void PrintSummary(const std::vector<StepResult>& steps, const std::vector<SocketVerdict>& verdicts, double hw_s,
                  double wall_s, std::ostream& out) {
  out << "---- summary ----\n";
  for (const StepResult& s : steps)
    out << s.name << ": " << s.result << " (" << s.text << ")" << (s.path.empty() ? "" : ", " + s.path + " path")
        << "\n";
  for (const SocketVerdict& v : verdicts) {
    out << "socket " << v.socket << ": ";
    if (!v.present)
      out << "empty\n";
    else if (Passed(v))
      out << "pass\n";
    else
      out << "FAIL: " << FirstFailure(v) << "\n";
    for (const auto& f : v.failures) {
      if (f.record)
        out << "  " << FailureText(*f.record) << "\n";
      else
        out << "  " << f.text << "\n";
    }
    // The report holds every breach; the summary the first few.
    constexpr size_t kShownBreaches = 8;
    for (size_t i = 0; i < v.breaches.size() && i < kShownBreaches; ++i)
      out << "  " << BreachText(v.breaches[i]) << "\n";
    if (v.breaches.size() > kShownBreaches)
      out << "  ... " << v.breaches.size() - kShownBreaches << " more device breaches\n";
    for (const auto& l : v.bad_block_lines) out << "  " << l << (l.empty() || l.back() != '\n' ? "\n" : "");
  }
  out << "hardware time: " << hw_s << " s\n";
  out << "wall time: " << wall_s << " s\n";
}

bool WriteFile(const std::string& path, const std::vector<u8>& bytes, std::ostream& err) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) err << "nandjob: cannot write " << path << "\n";
  return static_cast<bool>(f);
}

bool Dump(const Options& opt, simrig::Programmer& prog, std::ostream& err) {
  bool ok = true;
  for (int s = 1; s <= 4; ++s) {
    simhw::NandDevice* dev = prog.Board().Socket(s);
    if (!dev) continue;
    const std::string base = opt.dump_dir + "/socket" + std::to_string(s);
    std::ofstream f(base + ".bin", std::ios::binary);
    std::vector<u8> page(kPageBytes);
    for (u32 b = opt.dump_blocks.first; b <= opt.dump_blocks.last && b < kBlocks; ++b)
      for (u32 p = 0; p < kPages; ++p) {
        dev->ReadRaw(b, p, page.data());
        f.write(reinterpret_cast<const char*>(page.data()), kPageBytes);
      }
    if (!f) {
      err << "nandjob: cannot write " << base << ".bin\n";
      ok = false;
    }
    std::vector<u8> otp(static_cast<size_t>(kOtpPages) * kPageBytes);
    for (u32 p = 0; p < kOtpPages; ++p) dev->ReadOtpRaw(p, otp.data() + static_cast<size_t>(p) * kPageBytes);
    ok &= WriteFile(base + "-otp.bin", otp, err);
  }
  return ok;
}

bool WriteReport(const Options& opt, const std::vector<StepResult>& steps, const std::vector<SocketVerdict>& verdicts,
                 const simhost::SimHost& host, double hw_s, double wall_s, int rc, std::ostream& err) {
  nlohmann::json j;
  j["exit_status"] = rc;
  for (const StepResult& s : steps)
    j["operations"].push_back({{"name", s.name}, {"result", s.result}, {"text", s.text}, {"path", s.path}});
  for (const SocketVerdict& v : verdicts) {
    nlohmann::json sj = {{"socket", v.socket}, {"present", v.present},
                         {"verdict", !v.present ? "empty" : Passed(v) ? "pass" : "fail"}};
    if (!Passed(v)) sj["first_failure"] = FirstFailure(v);
    sj["breaches"] = nlohmann::json::array();
    for (const auto& b : v.breaches)
      sj["breaches"].push_back({{"kind", static_cast<int>(b.kind)}, {"block", b.block}, {"page", b.page}, {"text", b.text}});
    sj["failures"] = nlohmann::json::array();
    for (const auto& f : v.failures) {
      if (f.record)
        sj["failures"].push_back({{"operation", static_cast<u32>(f.record->op)},
                                  {"operation_name", OpName(f.record->op)},
                                  {"block", f.record->address >> 12},
                                  {"page", f.record->address & 0xFFF},
                                  {"data", f.record->data},
                                  {"text", f.record->text}});
      else
        sj["failures"].push_back({{"job_operation", f.operation}, {"text", f.text}});
    }
    sj["bad_block_report"] = v.bad_block_lines;
    j["sockets"].push_back(sj);
  }
  j["event_log"] = host.EventLog();
  j["errors"] = nlohmann::json::array();
  for (const auto& e : host.Errors())
    j["errors"].push_back({{"code", e.code}, {"line", e.line}, {"file", e.file}, {"text", e.text}});
  j["hardware_seconds"] = hw_s;
  j["wall_seconds"] = wall_s;
  std::ofstream f(opt.report);
  f << j.dump(2) << "\n";
  if (!f) err << "nandjob: cannot write " << opt.report << "\n";
  return static_cast<bool>(f);
}

// A file the job reads: it must be a regular file (not a directory, device or pipe).
bool CheckInputFile(const std::string& what, const std::string& path, std::string* error) {
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(st)) {
    *error = "cannot open " + what + " " + path;
    return false;
  }
  if (!std::filesystem::is_regular_file(st)) {
    *error = what + " " + path + " is not a regular file";
    return false;
  }
  return true;
}

// A file the job writes: opened for appending, so nothing is lost when the
// check fails or the job never reaches it.
bool CheckOutputFile(const std::string& what, const std::string& path, std::string* error) {
  if (path.empty()) return true;
  std::error_code ec;
  const bool existed = std::filesystem::exists(path, ec);
  std::ofstream f(path, std::ios::app);
  if (!f) {
    *error = "cannot write " + what + " " + path;
    return false;
  }
  f.close();
  if (!existed) std::filesystem::remove(path, ec);
  return true;
}

constexpr u64 kMaxImageBytes = kOtpImageOffset + static_cast<u64>(kOtpPages) * kPageBytes;

bool CheckImage(const std::string& path, std::string* error) {
  if (!CheckInputFile("image file", path, error)) return false;
  std::error_code ec;
  const u64 size = std::filesystem::file_size(path, ec);
  if (ec) {
    *error = "cannot open image file " + path;
    return false;
  }
  if (size == 0) {
    *error = "image file " + path + " is empty";
    return false;
  }
  if (size % kPageBytes) {
    *error = "image file " + path + " has " + std::to_string(size) + " bytes, not a whole number of " +
             std::to_string(kPageBytes) + "-byte pages";
    return false;
  }
  if (size > kMaxImageBytes) {
    *error = "image file " + path + " has " + std::to_string(size) + " bytes, more than the device's " +
             std::to_string(kBlocks) + " blocks and " + std::to_string(kOtpPages) + " OTP pages (" +
             std::to_string(kMaxImageBytes) + " bytes)";
    return false;
  }
  return true;
}

bool IsDeviceOperation(const std::string& op) {
  return op == "erase" || op == "blank" || op == "program" || op == "verify" || op == "readverify" ||
         op == "read" || op == "protect";
}

// What can be known wrong before the job starts; nothing is programmed then.
bool CheckJob(const Options& opt, std::string* error) {
  if (!CheckInputFile("module file", opt.module_path, error)) {
    *error = "cannot load the module: " + *error;
    return false;
  }
  if (!opt.settings_path.empty() && !CheckInputFile("settings file", opt.settings_path, error)) return false;
  if (!opt.image_path.empty() && !CheckImage(opt.image_path, error)) return false;
  if (opt.window_blocks < 1 || opt.window_blocks > kBlocks) {
    *error = "--window-blocks " + std::to_string(opt.window_blocks) + " is out of range (1 to " +
             std::to_string(kBlocks) + ")";
    return false;
  }
  for (const Range& r : opt.select)
    if (r.last >= kOtpFirstSector + kOtpPages) {
      *error = "--select " + std::to_string(r.last) + " is beyond the device (sectors 0 to " +
               std::to_string(kOtpFirstSector + kOtpPages - 1) + ")";
      return false;
    }
  if (opt.dump_blocks.last >= kBlocks) {
    *error = "--dump-blocks " + std::to_string(opt.dump_blocks.last) + " is beyond the device (blocks 0 to " +
             std::to_string(kBlocks - 1) + ")";
    return false;
  }
  bool powered = false;
  for (const std::string& op : opt.ops) {
    if (op == "powerup") powered = true;
    if (op == "powerdown") powered = false;
    if (IsDeviceOperation(op) && !powered) {
      *error = "--ops: " + op + " needs a powerup before it (the bad-block scan runs there)";
      return false;
    }
  }
  bool any_device = false;
  for (int s = 1; s <= 4; ++s)
    any_device |= SocketUsed(opt, s) && std::find(opt.empty.begin(), opt.empty.end(), s) == opt.empty.end();
  if (!any_device) {
    *error = "every socket in use is empty: there is no device to work on";
    return false;
  }
  if (!CheckOutputFile("log file", opt.log_path, error) || !CheckOutputFile("report file", opt.report, error) ||
      !CheckOutputFile("read-out file", opt.read_out, error))
    return false;
  if (!opt.dump_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(opt.dump_dir, ec);
    if (ec || !std::filesystem::is_directory(opt.dump_dir, ec)) {
      *error = "cannot create dump directory " + opt.dump_dir;
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseCount(const std::string& option, const std::string& text, long* out, std::string* error) {
  u32 v = 0;
  if (!ParseU32(text, &v) || v > 0x7FFFFFFFu) {
    *error = "bad " + option + " \"" + text + "\" (a count from 0 to 2147483647)";
    return false;
  }
  *out = static_cast<long>(v);
  return true;
}

bool ParseWorkSpace(const std::string& text, u32* out, std::string* error) {
  constexpr u64 kMin = 1u << 10, kMax = 1u << 30;
  std::string digits = text;
  u64 unit = 1;
  if (!digits.empty() && (digits.back() == 'K' || digits.back() == 'M')) {
    unit = digits.back() == 'K' ? 1u << 10 : 1u << 20;
    digits.pop_back();
  }
  u32 v = 0;
  const bool parsed = ParseU32(digits, &v);
  if (!parsed || static_cast<u64>(v) * unit < kMin || static_cast<u64>(v) * unit > kMax) {
    *error = "bad --work-space \"" + text + "\" (bytes from 1K to 1024M, e.g. 65536, 512K, 64M)";
    return false;
  }
  *out = static_cast<u32>(static_cast<u64>(v) * unit);
  return true;
}

bool ParseSocketList(const std::string& text, std::vector<int>* out, std::string* error) {
  for (const std::string& s : Split(text, ',')) {
    if (s.empty()) continue;
    int n = 0;
    if (!ParseSocket(s, &n)) {
      *error = "bad socket \"" + s + "\" (sockets are 1 to 4)";
      return false;
    }
    out->push_back(n);
  }
  return true;
}

bool ParseBadBlocks(const std::string& text, Options& opt, std::string* error) {
  const size_t colon = text.find(':');
  int s = 0;
  if (colon == std::string::npos || !ParseSocket(text.substr(0, colon), &s)) {
    *error = "bad --bad \"" + text + "\" (form S:B[,B...], socket 1 to 4)";
    return false;
  }
  for (const std::string& b : Split(text.substr(colon + 1), ',')) {
    u32 v = 0;
    if (!ParseU32(b, &v) || v >= kBlocks) {
      *error = "bad block \"" + b + "\" in --bad \"" + text + "\" (blocks 0 to 2047)";
      return false;
    }
    opt.bad[s].push_back(v);
  }
  return true;
}

bool ParsePageRef(const std::string& text, bool with_page, PageRef* out, std::string* error) {
  const std::vector<std::string> f = Split(text, ':');
  u32 blk = 0, page = 0;
  int s = 0;
  const bool ok = (f.size() == 2 || (with_page && f.size() == 3)) && ParseSocket(f[0], &s) && ParseU32(f[1], &blk) &&
                  blk < kBlocks && (f.size() == 2 || (ParseU32(f[2], &page) && page < kPages));
  if (!ok) {
    *error = "bad fault \"" + text + "\" (form S:B" + (with_page ? "[:P]" : "") + ")";
    return false;
  }
  *out = {s, blk, f.size() == 3 ? static_cast<s32>(page) : -1};
  return true;
}

bool ParseFlip(const std::string& text, BitFlip* out, std::string* error) {
  const std::vector<std::string> f = Split(text, ':');
  BitFlip b{};
  const bool ok = f.size() == 4 && ParseSocket(f[0], &b.socket) && ParseU32(f[1], &b.block) && b.block < kBlocks &&
                  ParseU32(f[2], &b.page) && b.page < kPages && ParseU32(f[3], &b.bits) && b.bits > 0;
  if (!ok) {
    *error = "bad --flip \"" + text + "\" (form S:B:P:N)";
    return false;
  }
  *out = b;
  return true;
}

bool ParseRange(const std::string& text, Range* out, std::string* error) {
  const size_t dash = text.find('-');
  Range r{};
  const bool ok = dash == std::string::npos
                      ? ParseU32(text, &r.first) && (r.last = r.first, true)
                      : ParseU32(text.substr(0, dash), &r.first) && ParseU32(text.substr(dash + 1), &r.last);
  if (!ok || r.last < r.first) {
    *error = "bad range \"" + text + "\" (form A-B or A)";
    return false;
  }
  *out = r;
  return true;
}

bool ParseRanges(const std::string& text, std::vector<Range>* out, std::string* error) {
  for (const std::string& part : Split(text, ',')) {
    Range r{};
    if (!ParseRange(part, &r, error)) return false;
    out->push_back(r);
  }
  return true;
}

bool IsOperation(const std::string& name) {
  for (const Operation& o : kOperations)
    if (name == o.name) return true;
  return false;
}

std::string OperationNames() {
  std::string s;
  for (const Operation& o : kOperations) s += (s.empty() ? "" : ",") + std::string(o.name);
  return s;
}

std::vector<std::string> ProductionOperations() { return {"powerup", "erase", "blank", "program", "verify", "powerdown"}; }
std::vector<std::string> DemoOperations() { return ProductionOperations(); }

void SetUpDemo(Options& opt) {
  // Its scheme unless the settings file or --set names one.
  opt.default_settings.push_back("Bad block handling type=1");
  bool any_bad = false;
  for (const auto& b : opt.bad) any_bad |= !b.empty();
  if (!any_bad) {
    opt.bad[2] = {3, 9};
    opt.bad[4] = {1, 2, 2047};
  }
}

int Run(const Options& opt, std::ostream& out, std::ostream& err) {
  const auto wall_start = std::chrono::steady_clock::now();
  std::string error;
  if (!CheckJob(opt, &error)) {
    err << "nandjob: " << error << "\n";
    return 2;
  }
  simrig::Programmer programmer(BoardConfigFor(opt));
  simhost::SimHost& host = programmer.Host();
  for (const std::string& s : opt.default_settings) host.SetSetting(s);
  if (!opt.settings_path.empty() && !host.LoadSettingsFile(opt.settings_path, &error)) {
    err << "nandjob: " << error << "\n";
    return 2;
  }
  for (const std::string& s : opt.settings)
    if (!host.SetSetting(s, &error)) {
      err << "nandjob: " << error << "\n";
      return 2;
    }
  if (!opt.image_path.empty()) {
    if (!host.LoadImageFile(opt.image_path, &error, kMaxImageBytes)) {
      err << "nandjob: " << error << "\n";
      return 2;
    }
  } else if (opt.demo) {
    host.SetImage(DemoImage());
  }
  for (int s = 1; s <= 4; ++s) {
    const bool used = opt.sockets.empty() || std::find(opt.sockets.begin(), opt.sockets.end(), s) != opt.sockets.end();
    host.SetSocketActive(s, used);
  }
  if (opt.abort_after >= 0) host.AbortAfterPolls(opt.abort_after);
  host.SetWorkSpaceSize(opt.work_space);
  HostJob job(opt, programmer);
  job.Select();

  simos::SetConsoleEcho(opt.echo);
  int rc = 0;
  std::vector<StepResult> steps;
  {
    simhost::ModuleSession session;
    // A bare file name is the file in the current directory, not a library search.
    const std::string module = opt.module_path.find('/') == std::string::npos ? "./" + opt.module_path : opt.module_path;
    if (!session.LoadFile(module, &error)) {
      err << "nandjob: cannot load the module: " << error << "\n";
      return 2;
    }
    TWAlgorithm* alg = session.Connect(&host);
    if (!alg) {
      err << "nandjob: the module did not answer the connect request\n";
      rc = 1;
    } else {
      // The host initialises the algorithm before anything else.
      if (opt.ops.empty() || opt.ops.front() != "init") steps.push_back(RunStep("init", alg, host, job));
      for (const std::string& op : opt.ops) {
        steps.push_back(RunStep(op, alg, host, job));
        if (steps.back().result != ALG_OK) rc = 1;
      }
      if (!session.Destruct()) {
        err << "nandjob: the module did not acknowledge the destruct request\n";
        rc = 1;
      }
    }
    session.Stop();
  }
  const std::vector<SocketVerdict> verdicts = Verdicts(opt, programmer, steps);
  for (const SocketVerdict& v : verdicts)
    if (!Passed(v)) rc = 1;
  const double wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();

  PrintRecords(host, out);
  PrintSummary(steps, verdicts, programmer.HardwareSeconds(), wall_s, out);
  if (!opt.log_path.empty()) {
    std::ofstream log(opt.log_path);
    PrintRecords(host, log);
    PrintSummary(steps, verdicts, programmer.HardwareSeconds(), wall_s, log);
    if (!log) {
      err << "nandjob: cannot write " << opt.log_path << "\n";
      rc = rc ? rc : 2;
    }
  }
  if (!opt.dump_dir.empty() && !Dump(opt, programmer, err)) rc = rc ? rc : 2;
  if (!opt.read_out.empty() && !WriteFile(opt.read_out, job.ReadBuffer(), err)) rc = rc ? rc : 2;
  if (!opt.report.empty() && !WriteReport(opt, steps, verdicts, host, programmer.HardwareSeconds(), wall_s, rc, err))
    rc = rc ? rc : 2;
  return rc;
}

}  // namespace nandjob
