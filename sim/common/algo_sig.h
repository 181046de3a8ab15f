// The algorithm signature block of a load module (section .algo_sig): layout,
// the text lines, the build date form and the digest over the module's loaded sections.
// The signing tool writes it, the loader checks it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "elf64.h"

namespace simcommon {

constexpr const char* kAlgoSigSection = ".algo_sig";
constexpr size_t kAlgoSigSize = 1052;      // the section, with its 12 trailing zero bytes
constexpr size_t kAlgoSigBlockSize = 1040;
constexpr size_t kAlgoSigMagicField = 40;
constexpr size_t kAlgoSigTextCapacity = kAlgoSigBlockSize - kAlgoSigMagicField;
constexpr const char* kAlgoSigMagic = "Vantorel Corporation Algorithm";
constexpr const char* kCodeSection = ".text";
constexpr size_t kDigestBytes = 29;

struct AlgoSigFields {
  std::string os;
  std::string compiler;
  std::string builddate;
  std::string encryption;
  std::string signature;
};

// Splits a block of kAlgoSigSize bytes: magic field, the five lines in order,
// zero bytes after the text. Values are not judged here.
bool ParseAlgoSig(const uint8_t* block, size_t size, AlgoSigFields* out, std::string* error);
// Rewrites the text area of the block (zero-filled behind the text).
bool WriteAlgoSigText(uint8_t* block, size_t size, const AlgoSigFields& f, std::string* error);

// SHA-256 over the ELF header, the program headers and every loaded section
// (its type, address, size and bytes) but the signature block; the first
// kDigestBytes bytes as upper-case hexadecimal digits.
bool ModuleDigest(const ElfFile& elf, std::string* hex, std::string* error);

// "March 21 2017 19:40:29": month name, day, four-digit year, 24-hour time.
std::string FormatBuildDate(const std::tm& t);
bool IsBuildDate(const std::string& text);

}  // namespace simcommon
