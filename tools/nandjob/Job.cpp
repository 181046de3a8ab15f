#include "Job.h"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "FlashAlg64.h"
#include "host/ModuleSession.h"
#include "host/SimHost.h"
#include "os/simos.h"
#include "rig/Programmer.h"

using namespace AlgorithmTypes;

namespace nandjob {

namespace {

constexpr u32 kBlockBytes = 64 * 4320;   // one host sector of the main array
constexpr u32 kBlocks = 2048;
constexpr u32 kWindowBlocks = 8;         // blocks per image window

struct Operation {
  const char* name;
  DEV_OP_E op;
};

const Operation kOperations[] = {
    {"init", DEV_OP_NONE},       {"powerup", DEV_OP_NONE},     {"idcheck", DEV_OP_IDCHECK},
    {"erase", DEV_OP_ERASE},     {"blank", DEV_OP_BLANKCHECK}, {"program", DEV_OP_PROGRAM},
    {"verify", DEV_OP_VERIFY},   {"read", DEV_OP_READ},        {"protect", DEV_OP_PROTECT},
    {"powerdown", DEV_OP_NONE},
};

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

// Calls an image operation window by window over the image's blocks.
u32 RunWindows(simhost::SimHost& host, const std::function<u32(ImagePageInfo&)>& call) {
  std::vector<u8>& image = const_cast<std::vector<u8>&>(host.Image());
  const u64 blocks = std::min<u64>((image.size() + kBlockBytes - 1) / kBlockBytes, kBlocks);
  for (u64 first = 0; first < blocks; first += kWindowBlocks) {
    const u64 n = std::min<u64>(kWindowBlocks, blocks - first);
    const u64 off = first * kBlockBytes;
    const u64 len = std::min<u64>(n * kBlockBytes, image.size() - off);
    ImagePageInfo info{};
    info.beg_data_p = image.data() + off;
    info.end_data_p = image.data() + off + len - 1;
    info.beg_offset = static_cast<u32>(off);
    info.beg_offset_hi = static_cast<u32>(off >> 32);
    info.first_sector = static_cast<u32>(first);
    info.num_sectors = static_cast<u32>(n);
    info.stream_pos = STREAM_POS_NONE;
    const u32 r = call(info);
    if (r != ALG_OK) return r;
  }
  return ALG_OK;
}

bool Step(const std::string& name, TWAlgorithm* alg, simhost::SimHost& host, std::ostream& out) {
  FlashAlg* flash = static_cast<FlashAlg*>(alg);
  FlashAlg64* full = FlashAlg64::FromTWAlgorithm(alg);
  for (const Operation& o : kOperations)
    if (name == o.name) host.SetCurrentOp(o.op);
  if (name == "init") {
    alg->Initialize();
    out << "init: done\n";
    return true;
  }
  if (name == "powerup") {
    alg->PowerUp();
    out << "powerup: done\n";
    return true;
  }
  if (name == "powerdown") {
    alg->PowerDown();
    out << "powerdown: done\n";
    return true;
  }
  if (name == "idcheck") {
    const bool pass = flash->IDCheck();
    out << "idcheck: " << (pass ? "pass" : "fail") << "\n";
    return pass;
  }
  u32 r = ALG_NOT_SUPPORTED;
  if (name == "erase") r = flash->Erase();
  if (name == "blank") r = flash->BlankCheck();
  if (name == "protect") r = flash->Protect();
  if (name == "program") r = RunWindows(host, [&](ImagePageInfo& i) { return full->Program(i); });
  if (name == "verify") r = RunWindows(host, [&](ImagePageInfo& i) { return full->Verify(i); });
  if (name == "read") r = RunWindows(host, [&](ImagePageInfo& i) { return full->Read(i); });
  out << name << ": " << r << " (" << ResultText(r) << ")\n";
  return r == ALG_OK;
}

void PrintRecords(const simhost::SimHost& host, std::ostream& out) {
  out << "---- debug console ----\n" << simos::ConsoleText();
  out << "---- event log ----\n";
  for (const std::string& l : host.EventLog()) {
    out << l;
    if (l.empty() || l.back() != '\n') out << "\n";
  }
  if (!host.Errors().empty()) {
    out << "---- errors ----\n";
    for (const auto& e : host.Errors())
      out << "error " << e.code << " at " << e.file << " line " << e.line << (e.has_text ? ": " + e.text : "")
          << "\n";
  }
  if (!host.SocketFails().empty()) {
    out << "---- failed sockets ----\n";
    for (const auto& f : host.SocketFails()) {
      std::ostringstream s;
      s << "operation " << f.op << ", DUT mask 0x" << std::hex << unsigned(f.dut_mask) << ", address 0x" << f.address
        << std::dec << ", data " << f.data << "\n";
      out << s.str();
    }
  }
}

}  // namespace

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

std::vector<std::string> DemoOperations() { return {"init", "powerup", "idcheck", "powerdown"}; }

int Run(const Options& opt, std::ostream& out, std::ostream& err) {
  simrig::Programmer programmer;
  simhost::SimHost& host = programmer.Host();
  std::string error;
  if (!opt.settings_path.empty() && !host.LoadSettingsFile(opt.settings_path, &error)) {
    err << "nandjob: " << error << "\n";
    return 2;
  }
  for (const std::string& s : opt.settings)
    if (!host.SetSetting(s, &error)) {
      err << "nandjob: " << error << "\n";
      return 2;
    }
  if (!opt.image_path.empty() && !host.LoadImageFile(opt.image_path, &error)) {
    err << "nandjob: " << error << "\n";
    return 2;
  }
  if (!opt.sockets.empty())
    for (int s = 1; s <= 4; ++s) {
      bool used = false;
      for (int u : opt.sockets) used |= u == s;
      host.SetSocketActive(s, used);
    }

  simos::SetConsoleEcho(opt.echo);
  int rc = 0;
  {
    simhost::ModuleSession session;
    if (!session.LoadFile(opt.module_path, &error)) {
      err << "nandjob: cannot load the module: " << error << "\n";
      return 2;
    }
    TWAlgorithm* alg = session.Connect(&host);
    if (!alg) {
      err << "nandjob: the module did not answer the connect request\n";
      rc = 1;
    } else {
      for (const std::string& op : opt.ops)
        if (!Step(op, alg, host, out)) rc = 1;
      if (!session.Destruct()) {
        err << "nandjob: the module did not acknowledge the destruct request\n";
        rc = 1;
      }
    }
    session.Stop();
  }
  PrintRecords(host, out);
  out << "hardware time: " << programmer.HardwareSeconds() << " s\n";
  if (!opt.log_path.empty()) {
    std::ofstream log(opt.log_path);
    PrintRecords(host, log);
  }
  return rc;
}

}  // namespace nandjob
