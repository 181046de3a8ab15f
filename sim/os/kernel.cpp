// Processes, signals, time and the debug console of the stand-in OS, and the
// ose:: services bound by load modules. One lock guards all process state;
// each process waits on its own condition variable.
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "simos.h"

namespace simos {
namespace {

constexpr u32 kBufMagic = 0x5349474Eu;  // "SIGN"

// Precedes every signal buffer; the user part starts 16-byte aligned behind it.
struct alignas(16) BufHeader {
  u32 magic;
  u32 size;
  ose::PROCESS sender;
  ose::PROCESS owner;
};

// Thrown on a process's own thread to end it; caught by its thread entry.
struct ProcessEnd {};

struct Process {
  ose::PROCESS pid = 0;
  std::string name;
  std::function<void()> entry;
  u32 stack_size = 0;
  u32 priority = 0;
  bool owned = false;   // its thread was started here
  bool started = false;
  bool ended = false;
  bool kill = false;
  bool joining = false;
  std::deque<ose::SIGNAL*> queue;
  std::vector<ose::PROCESS> attachers;
  std::condition_variable cv;
  std::thread thread;
};

struct Kernel {
  std::mutex mu;
  std::condition_variable joined_cv;
  std::map<ose::PROCESS, std::shared_ptr<Process>> procs;
  ose::PROCESS next_pid = 0x10001;
  size_t live_buffers = 0;

  std::mutex hook_mu;
  std::function<u64()> clock_source;
  std::function<void(u32)> delay_hook;

  std::mutex console_mu;
  std::string console;
  bool echo = std::getenv("SIMOS_CONSOLE_ECHO") != nullptr;
};

// Never destroyed: process threads and thread-local attachments may outlive
// every static object.
Kernel& K() {
  static Kernel* k = new Kernel;
  return *k;
}

thread_local Process* tl_self = nullptr;

struct AutoDetach {
  bool armed = false;
  ~AutoDetach() {
    if (armed && tl_self) DetachCurrentThread();
  }
};
thread_local AutoDetach tl_auto;

const auto kStart = std::chrono::steady_clock::now();

BufHeader* Header(const ose::SIGNAL* sig) {
  return reinterpret_cast<BufHeader*>(reinterpret_cast<uintptr_t>(sig) - sizeof(BufHeader));
}

void ConsoleAppend(const char* text, size_t len) {
  Kernel& k = K();
  std::lock_guard<std::mutex> lk(k.console_mu);
  k.console.append(text, len);
  // A long run (a fuzzer's millions of jobs) keeps the newest output only.
  constexpr size_t kConsoleKeep = size_t{16} << 20;
  if (k.console.size() > 2 * kConsoleKeep) k.console.erase(0, k.console.size() - kConsoleKeep);
  if (k.echo) {
    std::fwrite(text, 1, len, stderr);
    std::fflush(stderr);
  }
}

[[noreturn]] void Fatal(const std::string& what, const char* file, int line) {
  std::string msg = "simos: fatal: " + what + " (" + (file ? file : "?") + ":" + std::to_string(line) + ")\n";
  ConsoleAppend(msg.data(), msg.size());
  std::fputs(msg.c_str(), stderr);
  std::abort();
}

BufHeader* CheckBuf(ose::SIGNAL** sig, const char* what, const char* file, int line) {
  if (!sig || !*sig) Fatal(std::string(what) + " of a null signal", file, line);
  BufHeader* h = Header(*sig);
  if (h->magic != kBufMagic) Fatal(std::string(what) + " of something that is no signal buffer", file, line);
  return h;
}

// Caller holds k.mu.
void FreeLocked(ose::SIGNAL* sig) {
  BufHeader* h = Header(sig);
  h->magic = 0;
  std::free(h);
  --K().live_buffers;
}

ose::SIGNAL* AllocLocked(u32 size, ose::SIGSELECT signo, ose::PROCESS owner) {
  if (size < sizeof(ose::SIGSELECT)) size = sizeof(ose::SIGSELECT);
  void* raw = std::calloc(1, sizeof(BufHeader) + size);
  if (!raw) Fatal("signal pool exhausted", __FILE__, __LINE__);
  BufHeader* h = new (raw) BufHeader{kBufMagic, size, 0, owner};
  ose::SIGNAL* sig = reinterpret_cast<ose::SIGNAL*>(h + 1);
  sig->sig_no = signo;
  ++K().live_buffers;
  return sig;
}

std::shared_ptr<Process> FindLocked(ose::PROCESS pid) {
  auto it = K().procs.find(pid);
  return it == K().procs.end() ? nullptr : it->second;
}

void EnqueueLocked(Process& to, ose::SIGNAL* sig) {
  to.queue.push_back(sig);
  to.cv.notify_all();
}

// Marks the process ended, drops its queue and tells its attachers. Caller holds k.mu.
void EndLocked(Process& p) {
  if (p.ended) return;
  p.ended = true;
  for (ose::SIGNAL* s : p.queue) FreeLocked(s);
  p.queue.clear();
  for (ose::PROCESS a : p.attachers) {
    auto to = FindLocked(a);
    if (!to || to->ended) continue;
    ose::SIGNAL* s = AllocLocked(sizeof(ose::SIGSELECT), kAttachSig, p.pid);
    Header(s)->sender = p.pid;
    EnqueueLocked(*to, s);
  }
  p.attachers.clear();
}

Process& Self() {
  if (!tl_self) {
    AttachCurrentThread("anonymous");
    tl_auto.armed = true;
  }
  return *tl_self;
}

void ThreadMain(std::shared_ptr<Process> p) {
  tl_self = p.get();
  try {
    p->entry();
  } catch (const ProcessEnd&) {
  }
  std::lock_guard<std::mutex> lk(K().mu);
  EndLocked(*p);
  tl_self = nullptr;
}

bool Selected(const ose::SIGSELECT* sel, ose::SIGSELECT no) {
  if (!sel || sel[0] == 0) return true;
  for (u32 i = 1; i <= sel[0]; ++i)
    if (sel[i] == no) return true;
  return false;
}

// Takes the first queued signal that the list admits, in arrival order. Caller holds k.mu.
ose::SIGNAL* TakeLocked(Process& self, const ose::SIGSELECT* sel) {
  for (auto it = self.queue.begin(); it != self.queue.end(); ++it) {
    if (!Selected(sel, (*it)->sig_no)) continue;
    ose::SIGNAL* s = *it;
    self.queue.erase(it);
    Header(s)->owner = self.pid;
    return s;
  }
  return nullptr;
}

// timeout_ms < 0: wait for ever.
ose::SIGNAL* ReceiveImpl(const ose::SIGSELECT* sel, long timeout_ms) {
  Kernel& k = K();
  Process& self = Self();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  std::unique_lock<std::mutex> lk(k.mu);
  for (;;) {
    if (self.kill) throw ProcessEnd{};
    if (ose::SIGNAL* s = TakeLocked(self, sel)) return s;
    if (timeout_ms < 0) {
      self.cv.wait(lk);
    } else if (self.cv.wait_until(lk, deadline) == std::cv_status::timeout) {
      if (self.kill) throw ProcessEnd{};
      return TakeLocked(self, sel);
    }
  }
}

void SendImpl(ose::SIGNAL** sig, ose::PROCESS to, const char* file, int line) {
  BufHeader* h = CheckBuf(sig, "send", file, line);
  Kernel& k = K();
  ose::PROCESS from = Self().pid;
  std::lock_guard<std::mutex> lk(k.mu);
  h->sender = from;
  auto dest = FindLocked(to);
  if (dest && !dest->ended) {
    h->owner = to;
    EnqueueLocked(*dest, *sig);
  } else {
    FreeLocked(*sig);  // a signal to a process that is gone is lost
  }
  *sig = nullptr;
}

}  // namespace

// ---- Processes ---------------------------------------------------------------

ose::PROCESS CreateProcess(const std::string& name, std::function<void()> entry, u32 stack_size, u32 priority) {
  Kernel& k = K();
  auto p = std::make_shared<Process>();
  p->name = name;
  p->entry = std::move(entry);
  p->stack_size = stack_size;
  p->priority = priority;
  p->owned = true;
  std::lock_guard<std::mutex> lk(k.mu);
  p->pid = k.next_pid++;
  k.procs[p->pid] = p;
  return p->pid;
}

bool StartProcess(ose::PROCESS pid) {
  std::lock_guard<std::mutex> lk(K().mu);
  auto p = FindLocked(pid);
  if (!p || !p->owned || p->started || p->ended) return false;
  p->started = true;
  p->thread = std::thread(ThreadMain, p);
  return true;
}

bool KillProcess(ose::PROCESS pid) {
  std::lock_guard<std::mutex> lk(K().mu);
  auto p = FindLocked(pid);
  if (!p || !p->owned) return false;
  if (p->ended) return true;
  if (!p->started) {
    EndLocked(*p);
    return true;
  }
  p->kill = true;
  p->cv.notify_all();
  return true;
}

void JoinProcess(ose::PROCESS pid) {
  Kernel& k = K();
  std::unique_lock<std::mutex> lk(k.mu);
  auto p = FindLocked(pid);
  if (!p || !p->owned || p.get() == tl_self) return;
  if (p->joining) {  // another thread joins it; wait until it is gone
    k.joined_cv.wait(lk, [&] { return !FindLocked(pid); });
    return;
  }
  p->joining = true;
  std::thread t = std::move(p->thread);
  lk.unlock();
  if (t.joinable()) t.join();
  lk.lock();
  EndLocked(*p);
  k.procs.erase(pid);
  k.joined_cv.notify_all();
}

ose::PROCESS FindProcess(const std::string& name) {
  std::lock_guard<std::mutex> lk(K().mu);
  for (auto& [pid, p] : K().procs)
    if (!p->ended && p->name == name) return pid;
  return 0;
}

bool IsAlive(ose::PROCESS pid) {
  std::lock_guard<std::mutex> lk(K().mu);
  auto p = FindLocked(pid);
  return p && !p->ended;
}

bool GetProcessStatus(ose::PROCESS pid, ProcessStatus* out) {
  std::lock_guard<std::mutex> lk(K().mu);
  auto p = FindLocked(pid);
  if (!p) return false;
  *out = ProcessStatus{p->name, p->stack_size, p->priority, !p->ended};
  return true;
}

void Attach(ose::PROCESS pid) {
  Process& self = Self();
  std::lock_guard<std::mutex> lk(K().mu);
  auto p = FindLocked(pid);
  if (p && !p->ended) {
    p->attachers.push_back(self.pid);
    return;
  }
  ose::SIGNAL* s = AllocLocked(sizeof(ose::SIGSELECT), kAttachSig, self.pid);
  Header(s)->sender = pid;
  EnqueueLocked(self, s);
}

ose::PROCESS AttachCurrentThread(const std::string& name) {
  Kernel& k = K();
  std::lock_guard<std::mutex> lk(k.mu);
  if (tl_self) {
    tl_self->name = name;
    return tl_self->pid;
  }
  auto p = std::make_shared<Process>();
  p->name = name;
  p->started = true;
  p->pid = k.next_pid++;
  k.procs[p->pid] = p;
  tl_self = p.get();
  return p->pid;
}

void DetachCurrentThread() {
  Kernel& k = K();
  std::lock_guard<std::mutex> lk(k.mu);
  if (!tl_self || tl_self->owned) return;
  ose::PROCESS pid = tl_self->pid;
  EndLocked(*tl_self);
  tl_self = nullptr;
  k.procs.erase(pid);
}

// ---- Signals -------------------------------------------------------------------

ose::SIGNAL* Alloc(u32 size, ose::SIGSELECT signo) {
  ose::PROCESS owner = Self().pid;
  std::lock_guard<std::mutex> lk(K().mu);
  return AllocLocked(size, signo, owner);
}

void Send(ose::SIGNAL** sig, ose::PROCESS to) { SendImpl(sig, to, __FILE__, __LINE__); }

ose::PROCESS Sender(ose::SIGNAL** sig) { return CheckBuf(sig, "sender", __FILE__, __LINE__)->sender; }

void FreeBuf(ose::SIGNAL** sig) { ose::zzfree_buf(sig, __FILE__, __LINE__); }

ose::SIGNAL* Receive(const ose::SIGSELECT* sel) { return ReceiveImpl(sel, -1); }

ose::SIGNAL* ReceiveFor(const ose::SIGSELECT* sel, u32 timeout_ms) { return ReceiveImpl(sel, timeout_ms); }

u32 SignalSize(const ose::SIGNAL* sig) { return Header(sig)->size; }

size_t LiveSignalBuffers() {
  std::lock_guard<std::mutex> lk(K().mu);
  return K().live_buffers;
}

// ---- Time ----------------------------------------------------------------------

void SetClockSource(std::function<u64()> now_us) {
  std::lock_guard<std::mutex> lk(K().hook_mu);
  K().clock_source = std::move(now_us);
}

void SetDelayHook(std::function<void(u32 ms)> hook) {
  std::lock_guard<std::mutex> lk(K().hook_mu);
  K().delay_hook = std::move(hook);
}

// ---- Debug console ---------------------------------------------------------------

std::string ConsoleText() {
  std::lock_guard<std::mutex> lk(K().console_mu);
  return K().console;
}

void ConsoleClear() {
  std::lock_guard<std::mutex> lk(K().console_mu);
  K().console.clear();
}

void SetConsoleEcho(bool on) {
  std::lock_guard<std::mutex> lk(K().console_mu);
  K().echo = on;
}

// ---- Shutdown --------------------------------------------------------------------

void Shutdown() {
  UnloadModule();
  Kernel& k = K();
  std::vector<ose::PROCESS> owned;
  {
    std::lock_guard<std::mutex> lk(k.mu);
    for (auto& [pid, p] : k.procs) {
      if (p->owned && p.get() != tl_self) owned.push_back(pid);
      for (ose::SIGNAL* s : p->queue) FreeLocked(s);
      p->queue.clear();
    }
  }
  for (ose::PROCESS pid : owned) KillProcess(pid);
  for (ose::PROCESS pid : owned) JoinProcess(pid);
  SetClockSource(nullptr);
  SetDelayHook(nullptr);
}

namespace {
// Ends whatever is still running when the executable exits, so that no thread
// outlives main's statics.
struct ExitGuard {
  ~ExitGuard() { Shutdown(); }
} g_exit_guard;
}  // namespace

}  // namespace simos

// ---- The OS services of the module ------------------------------------------------

namespace ose {

SIGNAL* alloc(u32 size, SIGSELECT signo) { return simos::Alloc(size, signo); }

SIGNAL* zzreceive(const SIGSELECT* sel, const char*, int) { return simos::ReceiveImpl(sel, -1); }

void zzsend(SIGNAL** sig, PROCESS to, const char* file, int line) { simos::SendImpl(sig, to, file, line); }

PROCESS zzsender(SIGNAL** sig, const char* file, int line) {
  return simos::CheckBuf(sig, "sender", file, line)->sender;
}

void zzfree_buf(SIGNAL** sig, const char* file, int line) {
  simos::CheckBuf(sig, "free_buf", file, line);
  std::lock_guard<std::mutex> lk(simos::K().mu);
  simos::FreeLocked(*sig);
  *sig = nullptr;
}

void zzstop(PROCESS pid, const char* file, int line) {
  simos::Process& self = simos::Self();
  if (pid != self.pid) {
    simos::KillProcess(pid);
    return;
  }
  if (self.owned) throw simos::ProcessEnd{};
  std::string msg = "simos: stop of host thread \"" + self.name + "\" ignored (" + (file ? file : "?") + ":" +
                    std::to_string(line) + ")\n";
  simos::ConsoleAppend(msg.data(), msg.size());
}

PROCESS current_process() { return simos::Self().pid; }

void delay(OSTIME ms) {
  simos::Kernel& k = simos::K();
  std::function<void(u32)> hook;
  {
    std::lock_guard<std::mutex> lk(k.hook_mu);
    hook = k.delay_hook;
  }
  simos::Process* self = simos::tl_self;
  if (hook) {
    hook(ms);
  } else if (self && self->owned) {
    std::unique_lock<std::mutex> lk(k.mu);
    self->cv.wait_for(lk, std::chrono::milliseconds(ms), [self] { return self->kill; });
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  if (self && self->owned) {
    std::lock_guard<std::mutex> lk(k.mu);
    if (self->kill) throw simos::ProcessEnd{};
  }
}

u32 clock() {
  simos::Kernel& k = simos::K();
  std::function<u64()> source;
  {
    std::lock_guard<std::mutex> lk(k.hook_mu);
    source = k.clock_source;
  }
  if (source) return static_cast<u32>(source());
  return static_cast<u32>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - simos::kStart).count());
}

void dbgprintf(const char* fmt, ...) {
  char small[512];
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  va_copy(again, ap);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof small) {
    simos::ConsoleAppend(small, static_cast<size_t>(n));
  } else {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&big[0], big.size(), fmt, again);
    simos::ConsoleAppend(big.data(), static_cast<size_t>(n));
  }
  va_end(again);
}

void dbgwrite(const char* text, u32 len) {
  if (text) simos::ConsoleAppend(text, len);
}

}  // namespace ose
