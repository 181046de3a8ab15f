// Load-module start-up of the stand-in OS: checks a module file, creates the
// module's main process, which creates the processes of the module's process
// table, runs the static initialisers (dlopen) and starts them, and ends the
// module when one of them ends.
#include <dlfcn.h>

#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "ByteOrder.h"
#include "algo_sig.h"
#include "elf64.h"
#include "simos.h"

namespace simos {
namespace {

constexpr const char* kConfigSection = ".lmcon";
constexpr size_t kConfigSize = 4164;
constexpr u32 kConfigMagic = 0x2BAD4ADA;
constexpr u32 kConfigTextCapacity = 4096;
constexpr size_t kConfigLabelOffset = 36, kConfigLabelField = 32, kConfigTextOffset = 68;
constexpr const char* kConfigLabel = "OSE load module";
constexpr const char* kProcessTable = "lm_process_table";

struct ConfigLine {
  const char* key;
  const char* value;
};
const ConfigLine kConfigLines[8] = {
    {"OSE_LM_IDENTITY", "5B47E21A"},
    {"OSE_LM_STACK_SIZES", "64,128,256,512,0x400,0x800,0x1000,0x2000"},
    {"OSE_LM_SIGNAL_SIZES", "8,16,32,64,128,0x100,0x400,0x1000"},
    {"OSE_LM_POOL_SIZE", "0x8000"},
    {"OSE_LM_SUPERVISOR_MODE", "YES"},
    {"OSE_LM_MAIN_NAME", "5B47E21A"},
    {"OSE_LM_MAIN_STACK_SIZE", "0x1000"},
    {"OSE_LM_MAIN_PRIORITY", "20"},
};

struct ProcessInfo {
  std::string name;
  u32 stack_size;
  u32 priority;
};

struct ModuleInfo {
  std::string main_name;
  u32 main_stack = 0;
  u32 main_priority = 0;
  std::vector<ProcessInfo> processes;
};

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool CheckConfig(const simcommon::ElfFile& elf, ModuleInfo* info, std::string* error) {
  const simcommon::ElfSection* s = elf.FindSection(kConfigSection);
  if (!s || s->type == simcommon::ElfFile::kShtNobits) return Fail(error, "no configuration block (.lmcon)");
  if (s->size != kConfigSize)
    return Fail(error, "configuration block has " + std::to_string(s->size) + " bytes, not 4164");
  const u8* b = elf.SectionData(*s);
  if (bo::GetBE32(b) != kConfigMagic) return Fail(error, "configuration block magic is not 0x2BAD4ADA");
  if (bo::GetBE32(b + 4) != kConfigTextCapacity) return Fail(error, "configuration text capacity is not 4096");
  u32 len = bo::GetBE32(b + 8);
  if (len > kConfigTextCapacity) return Fail(error, "configuration text length word exceeds the text area");
  if (bo::GetBE32(b + 12) || bo::GetBE32(b + 16)) return Fail(error, "configuration block reserved words not zero");
  for (size_t i = 24; i < kConfigLabelOffset; ++i)
    if (b[i]) return Fail(error, "configuration block reserved bytes not zero");
  size_t llen = std::strlen(kConfigLabel);
  if (std::memcmp(b + kConfigLabelOffset, kConfigLabel, llen) != 0)
    return Fail(error, "configuration block label is not \"OSE load module\"");
  for (size_t i = kConfigLabelOffset + llen; i < kConfigLabelOffset + kConfigLabelField; ++i)
    if (b[i]) return Fail(error, "configuration block label not zero-padded");
  const u8* text = b + kConfigTextOffset;
  if (std::memchr(text, 0, len)) return Fail(error, "configuration text shorter than its length word");
  for (size_t i = kConfigTextOffset + len; i < kConfigSize; ++i)
    if (b[i]) return Fail(error, "configuration text longer than its length word");
  std::string all(reinterpret_cast<const char*>(text), len);
  size_t pos = 0;
  for (const ConfigLine& want : kConfigLines) {
    size_t end = all.find('\n', pos);
    if (end == std::string::npos) return Fail(error, std::string("configuration text lacks the line ") + want.key);
    std::string line = all.substr(pos, end - pos);
    std::string expect = std::string(want.key) + "=" + want.value;
    if (line != expect)
      return Fail(error, "configuration line \"" + line + "\" where \"" + expect + "\" is expected");
    pos = end + 1;
  }
  if (pos != all.size()) return Fail(error, "configuration text has more than eight lines");
  info->main_name = kConfigLines[5].value;
  info->main_stack = static_cast<u32>(std::stoul(kConfigLines[6].value, nullptr, 0));
  info->main_priority = static_cast<u32>(std::stoul(kConfigLines[7].value, nullptr, 0));
  return true;
}

bool IsHexUpper(const std::string& s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

bool CheckSignature(const simcommon::ElfFile& elf, std::string* error) {
  const simcommon::ElfSection* s = elf.FindSection(simcommon::kAlgoSigSection);
  if (!s || s->type == simcommon::ElfFile::kShtNobits) return Fail(error, "no signature block (.algo_sig)");
  simcommon::AlgoSigFields f;
  if (!simcommon::ParseAlgoSig(elf.SectionData(*s), s->size, &f, error)) return false;
  if (f.os != "OSE 4.3.1") return Fail(error, "signature block names the OS \"" + f.os + "\", not \"OSE 4.3.1\"");
  if (f.compiler.empty()) return Fail(error, "signature block names no compiler");
  if (!simcommon::IsBuildDate(f.builddate))
    return Fail(error, "signature block build date \"" + f.builddate + "\" is malformed");
  if (f.encryption != "1") return Fail(error, "signature block encryption is not 1");
  if (f.signature.size() != 2 * simcommon::kDigestBytes || !IsHexUpper(f.signature))
    return Fail(error, "signature is not 58 upper-case hexadecimal digits");
  std::string digest;
  if (!simcommon::ModuleDigest(elf, &digest, error)) return false;
  if (digest != f.signature) return Fail(error, "signature does not match the module's loaded sections");
  return true;
}

// Reads the process table from the file as the loader will map it: names and
// entries are filled by relocations, stack sizes and priorities are plain words.
bool ReadProcessTable(const simcommon::ElfFile& elf, ModuleInfo* info, std::string* error) {
  uint64_t addr = 0, size = 0;
  if (!elf.FindDynSymbol(kProcessTable, &addr, &size) || addr == 0)
    return Fail(error, "module exports no process table lm_process_table");
  constexpr uint64_t kEntry = sizeof(ose::ProcessDescriptor);
  for (uint64_t i = 0;; ++i) {
    uint64_t e = addr + i * kEntry;
    if (size && (i + 1) * kEntry > size) return Fail(error, "process table lacks its closing entry");
    uint64_t off = 0;
    if (!elf.VaddrToOffset(e, kEntry, &off)) return Fail(error, "process table outside the module's data");
    uint64_t name_addr = 0, entry_addr = 0, raw = 0;
    if (!elf.RelocatedPointer(e + offsetof(ose::ProcessDescriptor, name), &name_addr)) {
      elf.U64(off + offsetof(ose::ProcessDescriptor, name), &raw);
      if (raw == 0) break;  // closing entry
      name_addr = raw;
    }
    uint64_t name_off = 0;
    if (!elf.VaddrToOffset(name_addr, 1, &name_off)) return Fail(error, "process name outside the module");
    ProcessInfo p;
    for (uint64_t q = name_off; q < elf.Bytes().size() && elf.Bytes()[q]; ++q) p.name += char(elf.Bytes()[q]);
    if (!elf.RelocatedPointer(e + offsetof(ose::ProcessDescriptor, entry), &entry_addr))
      return Fail(error, "process " + p.name + " has no entry");
    elf.U32(off + offsetof(ose::ProcessDescriptor, stack_size), &p.stack_size);
    elf.U32(off + offsetof(ose::ProcessDescriptor, priority), &p.priority);
    info->processes.push_back(p);
  }
  if (info->processes.empty()) return Fail(error, "process table is empty");
  return true;
}

bool CheckFile(const std::string& path, ModuleInfo* info, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  simcommon::ElfFile elf;
  std::string why;
  bool ok = elf.Parse(std::move(bytes), &why) && CheckConfig(elf, info, &why) && CheckSignature(elf, &why) &&
            ReadProcessTable(elf, info, &why);
  if (!ok) return Fail(error, path + ": " + why);
  return true;
}

struct ModuleState {
  std::mutex load_mu;  // one load or unload at a time
  std::mutex mu;
  std::condition_variable cv;
  bool loaded = false;
  bool ended = false;
  void* handle = nullptr;
  ose::PROCESS main_pid = 0;
  std::vector<ose::PROCESS> procs;
};

// Never destroyed: the exit-time shutdown may run after this file's statics.
ModuleState& M() {
  static ModuleState* m = new ModuleState;
  return *m;
}

void EndAll(const std::vector<ose::PROCESS>& pids) {
  for (ose::PROCESS p : pids) KillProcess(p);
}

// For processes that never started.
void Discard(const std::vector<ose::PROCESS>& pids) {
  EndAll(pids);
  for (ose::PROCESS p : pids) JoinProcess(p);
}

// Body of the module's main process.
void StartUp(const std::string& path, const ModuleInfo& info, std::promise<std::string>* result) {
  size_t n = info.processes.size();
  auto entries = std::make_shared<std::vector<ose::OSENTRYPOINT>>(n, nullptr);
  std::vector<ose::PROCESS> pids;
  for (size_t i = 0; i < n; ++i) {
    const ProcessInfo& p = info.processes[i];
    pids.push_back(CreateProcess(p.name, [entries, i] { (*entries)[i](); }, p.stack_size, p.priority));
    Attach(pids.back());
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    Discard(pids);
    result->set_value(path + ": " + (why ? why : "dlopen failed"));
    return;
  }
  auto* table = static_cast<const ose::ProcessDescriptor*>(dlsym(handle, kProcessTable));
  std::string mismatch;
  for (size_t i = 0; i <= n && mismatch.empty(); ++i) {
    if (!table) {
      mismatch = "process table not found after loading";
    } else if (i == n) {
      if (table[i].name) mismatch = "process table changed while loading";
    } else if (!table[i].name || info.processes[i].name != table[i].name || !table[i].entry ||
               table[i].stack_size != info.processes[i].stack_size ||
               table[i].priority != info.processes[i].priority) {
      mismatch = "process table changed while loading";
    } else {
      (*entries)[i] = table[i].entry;
    }
  }
  if (!mismatch.empty()) {
    Discard(pids);
    dlclose(handle);
    result->set_value(path + ": " + mismatch);
    return;
  }
  ModuleState& m = M();
  {
    std::lock_guard<std::mutex> lk(m.mu);
    m.handle = handle;
    m.procs = pids;
    m.ended = false;
  }
  for (ose::PROCESS p : pids) StartProcess(p);
  result->set_value(std::string());

  static const ose::SIGSELECT kAny[] = {0};
  for (;;) {
    ose::SIGNAL* sig = Receive(kAny);
    bool end = sig->sig_no == kAttachSig;
    FreeBuf(&sig);
    if (end) break;
  }
  EndAll(pids);
  std::lock_guard<std::mutex> lk(m.mu);
  m.ended = true;
  m.cv.notify_all();
}

}  // namespace

bool CheckModuleFile(const std::string& path, std::string* error) {
  ModuleInfo info;
  return CheckFile(path, &info, error);
}

bool LoadModule(const std::string& path, std::string* error) {
  ModuleState& m = M();
  std::lock_guard<std::mutex> load_lk(m.load_mu);
  if (m.loaded) return Fail(error, "cannot load " + path + ": a module is already loaded");
  ModuleInfo info;
  if (!CheckFile(path, &info, error)) return false;
  std::promise<std::string> result;
  std::future<std::string> done = result.get_future();
  ose::PROCESS main_pid = CreateProcess(
      info.main_name, [path, info, &result] { StartUp(path, info, &result); }, info.main_stack,
      info.main_priority);
  StartProcess(main_pid);
  std::string why = done.get();
  if (!why.empty()) {
    JoinProcess(main_pid);
    return Fail(error, why);
  }
  std::lock_guard<std::mutex> lk(m.mu);
  m.loaded = true;
  m.main_pid = main_pid;
  return true;
}

bool ModuleRunning() {
  ModuleState& m = M();
  std::lock_guard<std::mutex> lk(m.mu);
  return m.loaded && !m.ended;
}

bool WaitModuleEnd(u32 timeout_ms) {
  ModuleState& m = M();
  std::vector<ose::PROCESS> pids;
  {
    std::unique_lock<std::mutex> lk(m.mu);
    if (!m.cv.wait_for(lk, std::chrono::milliseconds(timeout_ms), [&m] { return !m.loaded || m.ended; }))
      return false;
    if (!m.loaded) return true;
    pids = m.procs;
    pids.push_back(m.main_pid);
  }
  // The main process is past its last step and the others are being ended.
  for (ose::PROCESS p : pids) JoinProcess(p);
  return true;
}

void UnloadModule() {
  ModuleState& m = M();
  std::lock_guard<std::mutex> load_lk(m.load_mu);
  std::vector<ose::PROCESS> pids;
  ose::PROCESS main_pid;
  void* handle;
  {
    std::lock_guard<std::mutex> lk(m.mu);
    if (!m.loaded) return;
    pids = m.procs;
    main_pid = m.main_pid;
    handle = m.handle;
  }
  KillProcess(main_pid);
  EndAll(pids);
  JoinProcess(main_pid);
  for (ose::PROCESS p : pids) JoinProcess(p);
  dlclose(handle);
  std::lock_guard<std::mutex> lk(m.mu);
  m.loaded = false;
  m.ended = false;
  m.handle = nullptr;
  m.main_pid = 0;
  m.procs.clear();
  m.cv.notify_all();
}

}  // namespace simos
