// Minimal reader of ELF64 files: section headers, dynamic symbols and the
// dynamic relocations that fill pointers in data. Every access is bounds-checked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace simcommon {

struct ElfSection {
  std::string name;
  uint32_t type = 0;
  uint64_t flags = 0;
  uint64_t addr = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t link = 0;
  uint64_t entsize = 0;
};

class ElfFile {
 public:
  static constexpr uint32_t kShtNobits = 8;
  static constexpr uint64_t kShfAlloc = 2;
  static constexpr size_t kHeaderBytes = 64;

  // Takes the whole file. False (with a reason) when it is no ELF64 file, or
  // its program header table, section table, a section with file bytes or the
  // section-name table does not fit the file.
  bool Parse(std::vector<uint8_t> bytes, std::string* error);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t>& MutableBytes() { return bytes_; }
  const std::vector<ElfSection>& Sections() const { return sections_; }
  // The program header table's bytes (empty when the file has none).
  const std::vector<uint8_t>& ProgramHeaders() const { return program_headers_; }
  const ElfSection* FindSection(const std::string& name) const;
  // Contents of a section that occupies file space (never null for a parsed file).
  const uint8_t* SectionData(const ElfSection& s) const { return bytes_.data() + s.offset; }

  // Value and size of a symbol of the dynamic symbol table.
  bool FindDynSymbol(const std::string& name, uint64_t* value, uint64_t* size) const;
  // Target address that the loader stores into the pointer at `vaddr` (a
  // relative or absolute 64-bit relocation); false when no relocation fills it.
  bool RelocatedPointer(uint64_t vaddr, uint64_t* target) const;
  // File offset of `len` bytes at virtual address `vaddr` inside one section.
  bool VaddrToOffset(uint64_t vaddr, uint64_t len, uint64_t* offset) const;

  // Integers in the file's own byte order at a file offset.
  bool U16(uint64_t off, uint16_t* v) const;
  bool U32(uint64_t off, uint32_t* v) const;
  bool U64(uint64_t off, uint64_t* v) const;

 private:
  bool Fits(uint64_t off, uint64_t len) const { return off <= bytes_.size() && len <= bytes_.size() - off; }
  uint64_t Get(uint64_t off, int width) const;

  std::vector<uint8_t> bytes_;
  std::vector<ElfSection> sections_;
  std::vector<uint8_t> program_headers_;
  bool big_endian_ = false;
  uint16_t machine_ = 0;
};

}  // namespace simcommon
