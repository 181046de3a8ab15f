// Debug console and clock of the OS, for test binaries built without the
// stand-in OS: the console is kept in memory for ConsoleText().
#include <cstdarg>
#include <cstdio>
#include <string>

#include "SchemeKit.h"
#include "ose.h"

namespace {
std::string& Console() {
  static std::string text;
  return text;
}
}  // namespace

namespace ose {

void dbgprintf(const char* fmt, ...) {
  char buf[4096];
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n > 0) Console().append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

void dbgwrite(const char* text, u32 len) { Console().append(text, len); }

u32 clock() {
  static u32 now = 0;
  return now += 1000;
}

}  // namespace ose

namespace schemekit {
std::string ConsoleText() { return Console(); }
void ConsoleClear() { Console().clear(); }
}  // namespace schemekit
