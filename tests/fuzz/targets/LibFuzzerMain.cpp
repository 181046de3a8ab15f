// libFuzzer's entry over one target (FUZZ_ENTRY, FUZZ_SEEDS). With
// FUZZ_SEED_DIR set, the target's code-built seeds are written there first,
// for a corpus folder to start from.
#include <cstdlib>
#include <fstream>
#include <string>

#include "Targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("FUZZ_SEED_DIR");
  if (!dir) return 0;
  int n = 0;
  for (const std::vector<u8>& s : FUZZ_SEEDS())
    std::ofstream(std::string(dir) + "/seed-" + std::to_string(n++), std::ios::binary)
        .write(reinterpret_cast<const char*>(s.data()), static_cast<long>(s.size()));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FUZZ_ENTRY(data, size); }
