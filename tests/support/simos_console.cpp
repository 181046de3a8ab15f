// Debug console of the stand-in OS, seen through the kit.
#include "SchemeKit.h"
#include "simos.h"

namespace schemekit {
std::string ConsoleText() { return simos::ConsoleText(); }
void ConsoleClear() { simos::ConsoleClear(); }
}  // namespace schemekit
