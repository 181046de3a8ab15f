// The tests' debug console: collects what the code under test prints.
#pragma once
#include <string>

namespace testconsole {
std::string& Text();
}
