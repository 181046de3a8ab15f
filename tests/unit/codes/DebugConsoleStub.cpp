/*
 * Formats each debug message, cut at 1023 characters, and appends it to one static string that
 * tests clear and compare.
 */
#include <cstdarg>
#include <cstdio>

#include "DebugConsoleStub.h"
#include "ose.h"

namespace testconsole {
std::string& Text() {
  static std::string text;
  return text;
}
}  // namespace testconsole

namespace ose {
void dbgprintf(const char* fmt, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  testconsole::Text() += buf;
}
}  // namespace ose
