#include "elf64.h"

namespace simcommon {
namespace {

constexpr uint32_t kShtSymtab = 2, kShtStrtab = 3, kShtRela = 4, kShtDynsym = 11;
constexpr uint16_t kEmX86_64 = 62, kEmAarch64 = 183;

struct RelocKinds {
  uint32_t relative, abs64, glob_dat;
};

bool KindsFor(uint16_t machine, RelocKinds* k) {
  if (machine == kEmX86_64) { *k = {8, 1, 6}; return true; }
  if (machine == kEmAarch64) { *k = {1027, 257, 1025}; return true; }
  return false;
}

}  // namespace

uint64_t ElfFile::Get(uint64_t off, int width) const {
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) {
    int idx = big_endian_ ? i : width - 1 - i;
    v = (v << 8) | bytes_[off + idx];
  }
  return v;
}

bool ElfFile::U16(uint64_t off, uint16_t* v) const {
  if (!Fits(off, 2)) return false;
  *v = static_cast<uint16_t>(Get(off, 2));
  return true;
}
bool ElfFile::U32(uint64_t off, uint32_t* v) const {
  if (!Fits(off, 4)) return false;
  *v = static_cast<uint32_t>(Get(off, 4));
  return true;
}
bool ElfFile::U64(uint64_t off, uint64_t* v) const {
  if (!Fits(off, 8)) return false;
  *v = Get(off, 8);
  return true;
}

bool ElfFile::Parse(std::vector<uint8_t> bytes, std::string* error) {
  bytes_ = std::move(bytes);
  sections_.clear();
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (bytes_.size() < 64 || bytes_[0] != 0x7f || bytes_[1] != 'E' || bytes_[2] != 'L' || bytes_[3] != 'F')
    return fail("not an ELF file");
  if (bytes_[4] != 2) return fail("not an ELF64 file");
  if (bytes_[5] != 1 && bytes_[5] != 2) return fail("unknown ELF byte order");
  big_endian_ = bytes_[5] == 2;
  uint64_t shoff = 0, phoff = 0;
  uint16_t shentsize = 0, shnum = 0, shstrndx = 0, phentsize = 0, phnum = 0;
  program_headers_.clear();
  U16(18, &machine_);
  U64(32, &phoff);
  U16(54, &phentsize);
  U16(56, &phnum);
  if (phnum) {
    if (phentsize < 56) return fail("ELF program header entries too short");
    if (!Fits(phoff, uint64_t(phnum) * phentsize)) return fail("ELF program header table outside the file");
    program_headers_.assign(bytes_.begin() + static_cast<long>(phoff),
                            bytes_.begin() + static_cast<long>(phoff + uint64_t(phnum) * phentsize));
  }
  U64(40, &shoff);
  U16(58, &shentsize);
  U16(60, &shnum);
  U16(62, &shstrndx);
  if (shnum == 0 || shentsize < 64 || shstrndx >= shnum) return fail("ELF file without section table");
  if (!Fits(shoff, uint64_t(shnum) * shentsize)) return fail("ELF section table outside the file");
  sections_.resize(shnum);
  std::vector<uint32_t> name_offs(shnum);
  for (uint16_t i = 0; i < shnum; ++i) {
    uint64_t h = shoff + uint64_t(i) * shentsize;
    ElfSection& s = sections_[i];
    U32(h, &name_offs[i]);
    U32(h + 4, &s.type);
    U64(h + 8, &s.flags);
    U64(h + 16, &s.addr);
    U64(h + 24, &s.offset);
    U64(h + 32, &s.size);
    U32(h + 40, &s.link);
    U64(h + 56, &s.entsize);
    if (s.type != kShtNobits && !Fits(s.offset, s.size)) return fail("ELF section outside the file");
  }
  const ElfSection& names = sections_[shstrndx];
  if (names.type == kShtNobits) return fail("ELF section-name table has no bytes in the file");
  for (uint16_t i = 0; i < shnum; ++i) {
    ElfSection& s = sections_[i];
    uint64_t off = name_offs[i];
    if (off >= names.size) return fail("ELF section name outside the name table");
    for (uint64_t p = names.offset + off; p < names.offset + names.size && bytes_[p]; ++p)
      s.name += static_cast<char>(bytes_[p]);
  }
  return true;
}

const ElfSection* ElfFile::FindSection(const std::string& name) const {
  for (const ElfSection& s : sections_)
    if (s.name == name) return &s;
  return nullptr;
}

bool ElfFile::FindDynSymbol(const std::string& name, uint64_t* value, uint64_t* size) const {
  for (const ElfSection& sym : sections_) {
    if (sym.type != kShtDynsym || sym.link >= sections_.size()) continue;
    const ElfSection& str = sections_[sym.link];
    if (str.type != kShtStrtab) continue;
    for (uint64_t e = sym.offset; e + 24 <= sym.offset + sym.size; e += 24) {
      uint32_t name_off = 0;
      U32(e, &name_off);
      if (name_off >= str.size || str.size - name_off <= name.size()) continue;
      const uint8_t* p = bytes_.data() + str.offset + name_off;
      if (name.compare(0, name.size(), reinterpret_cast<const char*>(p), name.size()) != 0 ||
          p[name.size()] != 0)
        continue;
      U64(e + 8, value);
      U64(e + 16, size);
      return true;
    }
  }
  return false;
}

bool ElfFile::RelocatedPointer(uint64_t vaddr, uint64_t* target) const {
  RelocKinds kinds;
  if (!KindsFor(machine_, &kinds)) return false;
  for (const ElfSection& rel : sections_) {
    if (rel.type != kShtRela) continue;
    for (uint64_t e = rel.offset; e + 24 <= rel.offset + rel.size; e += 24) {
      uint64_t where = 0, info = 0, addend = 0;
      U64(e, &where);
      if (where != vaddr) continue;
      U64(e + 8, &info);
      U64(e + 16, &addend);
      uint32_t type = static_cast<uint32_t>(info);
      uint32_t symidx = static_cast<uint32_t>(info >> 32);
      if (type == kinds.relative) {
        *target = addend;
        return true;
      }
      if (type != kinds.abs64 && type != kinds.glob_dat) continue;
      if (rel.link >= sections_.size()) return false;
      const ElfSection& sym = sections_[rel.link];
      if (sym.type != kShtDynsym && sym.type != kShtSymtab) return false;
      uint64_t value = 0;
      if (uint64_t(symidx) * 24 + 24 > sym.size || !U64(sym.offset + uint64_t(symidx) * 24 + 8, &value))
        return false;
      if (value == 0) return false;  // undefined here: bound elsewhere
      *target = value + addend;
      return true;
    }
  }
  return false;
}

bool ElfFile::VaddrToOffset(uint64_t vaddr, uint64_t len, uint64_t* offset) const {
  for (const ElfSection& s : sections_) {
    if (s.type == kShtNobits || s.addr == 0 || vaddr < s.addr) continue;
    if (vaddr - s.addr > s.size || len > s.size - (vaddr - s.addr)) continue;
    *offset = s.offset + (vaddr - s.addr);
    return true;
  }
  return false;
}

}  // namespace simcommon
