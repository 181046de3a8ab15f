// lmsign <module file>: stamps the build date and the digest of the module's
// loaded sections into the algorithm signature block of a built load module, in place.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "algo_sig.h"
#include "elf64.h"

namespace {

// Returns 1, so "return Fail(...)" both reports the reason and ends main. A wrong argument count
// exits with 2 instead.
int Fail(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "lmsign: %s: %s\n", path.c_str(), why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lmsign <module file>\n");
    return 2;
  }
  const std::string path = argv[1];
  std::vector<uint8_t> bytes;
  {
    // The whole module is read and this stream closed before the file is opened again for writing.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path, "cannot open");
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  simcommon::ElfFile elf;
  std::string error;
  // The bytes are moved into elf, so from here on the module is reached through elf alone.
  if (!elf.Parse(std::move(bytes), &error)) return Fail(path, error);
  const simcommon::ElfSection* sig = elf.FindSection(simcommon::kAlgoSigSection);
  // A NOBITS section takes up no bytes in the file, so there would be nothing to stamp at its
  // offset.
  if (!sig || sig->type == simcommon::ElfFile::kShtNobits) return Fail(path, "no section .algo_sig");

  // Works on a copy of the section. The fields are parsed first so that the digest and the build
  // date replace two of them and the others are written back as read.
  std::vector<uint8_t> block(elf.SectionData(*sig), elf.SectionData(*sig) + sig->size);
  simcommon::AlgoSigFields fields;
  if (!simcommon::ParseAlgoSig(block.data(), block.size(), &fields, &error)) return Fail(path, error);
  if (!simcommon::ModuleDigest(elf, &fields.signature, &error)) return Fail(path, error);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  fields.builddate = simcommon::FormatBuildDate(local);
  if (!simcommon::WriteAlgoSigText(block.data(), block.size(), fields, &error)) return Fail(path, error);

  // Opening with in and out together keeps the existing contents; out alone would truncate the
  // module. Just the section's own bytes are then overwritten at its file offset.
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) return Fail(path, "cannot open for writing");
  out.seekp(static_cast<std::streamoff>(sig->offset));
  out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  if (!out) return Fail(path, "write failed");
  return 0;
}
