#include "algo_sig.h"

#include <cstdio>
#include <cstring>

#include "sha256.h"

namespace simcommon {
namespace {

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

struct Line {
  const char* key;
  std::string AlgoSigFields::*field;
};
const Line kLines[5] = {{"OS=", &AlgoSigFields::os},
                        {"Compiler=", &AlgoSigFields::compiler},
                        {"Builddate=", &AlgoSigFields::builddate},
                        {"Encryption=", &AlgoSigFields::encryption},
                        {"Signature=", &AlgoSigFields::signature}};

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool Digits(const std::string& s, size_t pos, size_t n) {
  if (pos + n > s.size()) return false;
  for (size_t i = pos; i < pos + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

}  // namespace

bool ParseAlgoSig(const uint8_t* block, size_t size, AlgoSigFields* out, std::string* error) {
  if (size != kAlgoSigSize) return Fail(error, "signature block has " + std::to_string(size) + " bytes, not 1052");
  size_t mlen = std::strlen(kAlgoSigMagic);
  if (std::memcmp(block, kAlgoSigMagic, mlen) != 0) return Fail(error, "signature block magic text wrong");
  for (size_t i = mlen; i < kAlgoSigMagicField; ++i)
    if (block[i]) return Fail(error, "signature block magic field not zero-padded");
  const uint8_t* text = block + kAlgoSigMagicField;
  size_t tlen = 0;
  while (tlen < kAlgoSigTextCapacity && text[tlen]) ++tlen;
  for (size_t i = kAlgoSigMagicField + tlen; i < size; ++i)
    if (block[i]) return Fail(error, "signature block not zero behind its text");
  std::string all(reinterpret_cast<const char*>(text), tlen);
  size_t pos = 0;
  for (size_t i = 0; i < 5; ++i) {
    size_t end = all.find('\n', pos);
    bool last = i == 4;
    if (last ? end != std::string::npos : end == std::string::npos)
      return Fail(error, "signature block does not hold five text lines");
    std::string line = all.substr(pos, last ? std::string::npos : end - pos);
    size_t klen = std::strlen(kLines[i].key);
    if (line.compare(0, klen, kLines[i].key) != 0)
      return Fail(error, std::string("signature block line ") + std::to_string(i + 1) + " is not \"" +
                             kLines[i].key + "...\"");
    out->*kLines[i].field = line.substr(klen);
    pos = end + 1;
  }
  return true;
}

bool WriteAlgoSigText(uint8_t* block, size_t size, const AlgoSigFields& f, std::string* error) {
  if (size != kAlgoSigSize) return Fail(error, "signature block has " + std::to_string(size) + " bytes, not 1052");
  std::string text;
  for (size_t i = 0; i < 5; ++i) {
    text += kLines[i].key;
    text += f.*kLines[i].field;
    if (i < 4) text += '\n';
  }
  if (text.size() > kAlgoSigTextCapacity) return Fail(error, "signature text longer than 1000 bytes");
  std::memset(block + kAlgoSigMagicField, 0, size - kAlgoSigMagicField);
  std::memcpy(block + kAlgoSigMagicField, text.data(), text.size());
  return true;
}

bool ModuleDigest(const ElfFile& elf, std::string* hex, std::string* error) {
  const ElfSection* code = elf.FindSection(kCodeSection);
  if (!code || code->type == ElfFile::kShtNobits || code->size == 0)
    return Fail(error, "module has no code section .text");
  // The ELF and program headers steer the loader; every loaded section's
  // place and bytes follow (code, read-only data, data, relocations, symbol
  // tables), but the signature block, which carries the digest.
  Sha256 h;
  const std::vector<uint8_t>& bytes = elf.Bytes();
  h.Update(bytes.data(), ElfFile::kHeaderBytes);
  if (!elf.ProgramHeaders().empty()) h.Update(elf.ProgramHeaders().data(), elf.ProgramHeaders().size());
  for (const ElfSection& s : elf.Sections()) {
    if (!(s.flags & ElfFile::kShfAlloc) || s.name == kAlgoSigSection) continue;
    uint8_t place[24];
    const uint64_t fields[3] = {s.type, s.addr, s.size};
    for (int f = 0; f < 3; ++f)
      for (int b = 0; b < 8; ++b) place[8 * f + b] = static_cast<uint8_t>(fields[f] >> (56 - 8 * b));
    h.Update(place, sizeof place);
    if (s.type != ElfFile::kShtNobits) h.Update(elf.SectionData(s), s.size);
  }
  const Sha256::Digest d = h.Final();
  *hex = HexUpper(d.data(), kDigestBytes);
  return true;
}

std::string FormatBuildDate(const std::tm& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %d %04d %02d:%02d:%02d", kMonths[(t.tm_mon % 12 + 12) % 12], t.tm_mday,
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

bool IsBuildDate(const std::string& s) {
  size_t sp = s.find(' ');
  if (sp == std::string::npos) return false;
  bool month = false;
  for (const char* m : kMonths) month = month || s.compare(0, sp, m) == 0;
  if (!month) return false;
  size_t p = sp + 1;
  size_t dlen = Digits(s, p, 2) ? 2 : 1;
  if (!Digits(s, p, dlen)) return false;
  int day = std::stoi(s.substr(p, dlen));
  if (s[p] == '0' || day < 1 || day > 31) return false;
  p += dlen;
  // " YYYY HH:MM:SS"
  if (s.size() != p + 14 || s[p] != ' ' || !Digits(s, p + 1, 4) || s[p + 5] != ' ' || !Digits(s, p + 6, 2) ||
      s[p + 8] != ':' || !Digits(s, p + 9, 2) || s[p + 11] != ':' || !Digits(s, p + 12, 2))
    return false;
  return std::stoi(s.substr(p + 6, 2)) < 24 && std::stoi(s.substr(p + 9, 2)) < 60 &&
         std::stoi(s.substr(p + 12, 2)) < 61;
}

}  // namespace simcommon
