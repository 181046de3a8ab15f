// make_image FILE BYTES [A-B ...]: writes an image of BYTES bytes, erased
// (0xFF) but for the blocks A to B, which get a pseudo-random pattern with
// their factory-mark bytes left erased.
// make_image FILE BYTES sparse: a file of that length with no bytes written
// (for size checks only).
// make_image FILE nul-setting: a settings file whose second value holds a NUL.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {
constexpr unsigned long long kPageBytes = 4320, kMainBytes = 4096, kBlockBytes = 64 * kPageBytes;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_image FILE BYTES [A-B ...|sparse]\n");
    return 2;
  }
  if (std::string(argv[2]) == "nul-setting") {
    std::ofstream f(argv[1], std::ios::binary | std::ios::trunc);
    const char text[] = "Bad block handling type=1\nVerify After Programming=1\0 and more\n";
    f.write(text, sizeof text - 1);
    return f ? 0 : 1;
  }
  const unsigned long long size = std::strtoull(argv[2], nullptr, 0);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  if (argc == 4 && std::string(argv[3]) == "sparse") {
    if (size) {
      out.seekp(static_cast<std::streamoff>(size - 1));
      out.put('\0');
    }
    return out ? 0 : 1;
  }
  std::vector<bool> data((size + kBlockBytes - 1) / kBlockBytes, false);
  for (int i = 3; i < argc; ++i) {
    unsigned long a = 0, b = 0;
    if (std::sscanf(argv[i], "%lu-%lu", &a, &b) != 2) b = a = std::strtoul(argv[i], nullptr, 0);
    for (unsigned long k = a; k <= b && k < data.size(); ++k) data[k] = true;
  }
  std::vector<char> block(kBlockBytes);
  unsigned x = 0x2545F491u;
  for (unsigned long long off = 0; off < size; off += kBlockBytes) {
    const bool random = data[off / kBlockBytes];
    for (unsigned long long i = 0; i < kBlockBytes; ++i) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      block[i] = static_cast<char>(random && i % kPageBytes != kMainBytes ? x : 0xFF);
    }
    const unsigned long long n = size - off < kBlockBytes ? size - off : kBlockBytes;
    out.write(block.data(), static_cast<std::streamsize>(n));
  }
  return out ? 0 : 1;
}
