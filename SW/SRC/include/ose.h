// Operating-system services the module calls (real-time OS of the programmer).
// The module declares them; the platform (or its stand-in) defines them.
#pragma once
#include "lm_types.h"

namespace ose {

typedef u32 SIGSELECT;
typedef u32 PROCESS;
typedef u32 OSTIME;

// A signal buffer: the first word is always the signal number; the rest is the
// sender's record.
union SIGNAL {
  SIGSELECT sig_no;
};

typedef void (*OSENTRYPOINT)();

// Process descriptor of a load module's process, read by the platform's
// load-module start-up.
struct ProcessDescriptor {
  const char* name;
  OSENTRYPOINT entry;
  u32 stack_size;
  u32 priority;
};

SIGNAL* alloc(u32 size, SIGSELECT signo);
// Debug forms of the signal services: they carry the caller's file and line.
SIGNAL* zzreceive(const SIGSELECT* sel, const char* file, int line);
void zzsend(SIGNAL** sig, PROCESS to, const char* file, int line);
PROCESS zzsender(SIGNAL** sig, const char* file, int line);
void zzfree_buf(SIGNAL** sig, const char* file, int line);
void zzstop(PROCESS pid, const char* file, int line);
PROCESS current_process();
void delay(OSTIME ms);
// Runtime library clock: microseconds, unsigned 32 bits, wraps.
u32 clock();

// Debug console.
void dbgprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void dbgwrite(const char* text, u32 len);

}  // namespace ose
