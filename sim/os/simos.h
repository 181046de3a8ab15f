// Stand-in for the programmer's real-time OS: named processes on threads,
// signal buffers and queues, delay and clock (real or simulated time), the
// debug console, and the load-module start-up. The ose:: services the module
// calls are defined by this library; an executable that loads a module file
// links it and exports its symbols (the library adds -rdynamic).
#pragma once
#include <functional>
#include <string>

#include "ose.h"

namespace simos {

constexpr ose::SIGSELECT kAttachSig = 252;  // reports the end of an attached process

// ---- Processes ---------------------------------------------------------------
// Creates a process record; it runs only after StartProcess. The stack size and
// priority are recorded, the thread gets the host's default stack.
ose::PROCESS CreateProcess(const std::string& name, std::function<void()> entry, u32 stack_size = 4000,
                           u32 priority = 16);
bool StartProcess(ose::PROCESS pid);
// Ends a process started here: it ends at its next OS call (receive, delay,
// stop) or at once when it is blocked in one. False for unknown or host threads.
bool KillProcess(ose::PROCESS pid);
// Waits until the process has ended and joins its thread.
void JoinProcess(ose::PROCESS pid);
// The first living process of that name, 0 when none.
ose::PROCESS FindProcess(const std::string& name);
bool IsAlive(ose::PROCESS pid);
struct ProcessStatus {
  std::string name;
  u32 stack_size;
  u32 priority;
  bool alive;
};
// False for an unknown process (one that has ended and been joined).
bool GetProcessStatus(ose::PROCESS pid, ProcessStatus* out);
// The calling process receives a signal kAttachSig (sender: `pid`) when `pid` ends.
void Attach(ose::PROCESS pid);

// The calling (host) thread acts as a process of that name. A thread that calls
// a signal service without attaching is attached as "anonymous" automatically.
ose::PROCESS AttachCurrentThread(const std::string& name);
void DetachCurrentThread();

// ---- Signals (host-side shorthands of the ose:: services) ----------------------
ose::SIGNAL* Alloc(u32 size, ose::SIGSELECT signo);
void Send(ose::SIGNAL** sig, ose::PROCESS to);
ose::PROCESS Sender(ose::SIGNAL** sig);
void FreeBuf(ose::SIGNAL** sig);
// Selection list: count, then that many signal numbers; {0} admits every signal.
ose::SIGNAL* Receive(const ose::SIGSELECT* sel);
// As Receive, but gives up after `timeout_ms` of real time and returns null.
ose::SIGNAL* ReceiveFor(const ose::SIGSELECT* sel, u32 timeout_ms);
// Size the buffer was allocated with; signal buffers not yet freed.
u32 SignalSize(const ose::SIGNAL* sig);
size_t LiveSignalBuffers();

// ---- Time ----------------------------------------------------------------------
// Source of ose::clock() in microseconds (wrapped to 32 bits by clock()).
// Empty: real time since start.
void SetClockSource(std::function<u64()> now_us);
// Called by ose::delay(ms) instead of sleeping, e.g. to advance simulated time.
// Empty: real sleep.
void SetDelayHook(std::function<void(u32 ms)> hook);

// ---- Debug console ---------------------------------------------------------------
std::string ConsoleText();
void ConsoleClear();
// Echo console output to stderr (also on when SIMOS_CONSOLE_ECHO is set).
void SetConsoleEcho(bool on);

// ---- Load modules ------------------------------------------------------------------
// Checks the module file (configuration block, signature block, code digest,
// process table) without loading it. False with the reason in `error`.
bool CheckModuleFile(const std::string& path, std::string* error);
// Load-module start-up: checks the file, creates the module's main process,
// which creates the processes of `lm_process_table`, runs the static
// initialisers (dlopen), starts the processes and ends the module when one of
// them ends. Only one module at a time. False with the reason in `error`.
bool LoadModule(const std::string& path, std::string* error);
bool ModuleRunning();
// Waits (real time) until the loaded module has ended and joins its threads;
// true when it has ended.
bool WaitModuleEnd(u32 timeout_ms);
// Ends the module's processes, joins their threads and unloads the code.
void UnloadModule();

// Unloads the module, ends and joins every process started here, drops every
// queued signal, resets the clock and delay hooks. Runs at exit as well.
void Shutdown();

}  // namespace simos
