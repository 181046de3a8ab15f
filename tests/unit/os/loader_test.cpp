#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/SimHost.h"
#include "elf64.h"
#include "os_fixture.h"

namespace {

struct PtrSignal {
  ose::SIGSELECT sig_no;
  void* ptr;
};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A scratch file of this process: test processes of other builds run at the
// same time and share the temporary directory.
std::string Scratch(const std::string& name) {
  return ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
}

simcommon::ElfFile Parse(const std::string& path) {
  simcommon::ElfFile elf;
  std::string error;
  EXPECT_TRUE(elf.Parse(ReadFile(path), &error)) << error;
  return elf;
}

class LoaderTest : public OsTest {
 protected:
  // Sends a connect request and returns the pointer of the reply (null on none).
  void* Connect(ose::PROCESS to, void* ptr) {
    ose::SIGNAL* req = simos::Alloc(sizeof(PtrSignal), 3);
    reinterpret_cast<PtrSignal*>(req)->ptr = ptr;
    simos::Send(&req, to);
    static const ose::SIGSELECT kThree[] = {1, 3};
    ose::SIGNAL* rep = Expect(kThree);
    if (!rep) return nullptr;
    EXPECT_EQ(simos::Sender(&rep), to);
    EXPECT_EQ(simos::SignalSize(rep), sizeof(PtrSignal));
    void* got = reinterpret_cast<PtrSignal*>(rep)->ptr;
    simos::FreeBuf(&rep);
    return got;
  }
};

TEST_F(LoaderTest, StartUpCreatesInitialisesStartsAndUnloadsCleanly) {
  std::string error;
  ASSERT_TRUE(simos::LoadModule(OS_TEST_MODULE, &error)) << error;
  EXPECT_TRUE(simos::ModuleRunning());
  EXPECT_FALSE(simos::LoadModule(OS_TEST_MODULE, &error));
  EXPECT_NE(error.find("a module is already loaded"), std::string::npos) << error;

  ose::PROCESS alg = simos::FindProcess("lm_alg_main");
  ASSERT_NE(alg, 0u);
  EXPECT_NE(simos::FindProcess("5B47E21A"), 0u) << "the module's main process";
  simos::ProcessStatus st;
  ASSERT_TRUE(simos::GetProcessStatus(alg, &st));
  EXPECT_EQ(st.stack_size, 4000u);
  EXPECT_EQ(st.priority, 13u);

  int marker = 0;
  EXPECT_EQ(Connect(alg, &marker), &marker);
  EXPECT_EQ(simos::ConsoleText(), "init: lm_alg_main created\nrun\n");

  ose::SIGNAL* s = simos::Alloc(4, 4);
  simos::Send(&s, alg);
  static const ose::SIGSELECT kFour[] = {1, 4};
  ose::SIGNAL* ack = Expect(kFour);
  ASSERT_NE(ack, nullptr);
  simos::FreeBuf(&ack);

  // lm_alg_main now waits for ever; unloading must end it.
  simos::UnloadModule();
  EXPECT_FALSE(simos::ModuleRunning());
  EXPECT_EQ(simos::FindProcess("lm_alg_main"), 0u);
  EXPECT_EQ(simos::FindProcess("5B47E21A"), 0u);
}

TEST_F(LoaderTest, EndOfTheProcessEndsTheModule) {
  for (int round = 0; round < 2; ++round) {  // and the module loads again afterwards
    std::string error;
    ASSERT_TRUE(simos::LoadModule(OS_TEST_MODULE, &error)) << error;
    ose::PROCESS alg = simos::FindProcess("lm_alg_main");
    ASSERT_NE(Connect(alg, this), nullptr);
    ose::SIGNAL* s = simos::Alloc(4, 5);
    simos::Send(&s, alg);
    EXPECT_TRUE(simos::WaitModuleEnd(5000));
    EXPECT_FALSE(simos::ModuleRunning());
    EXPECT_EQ(simos::FindProcess("5B47E21A"), 0u);
    EXPECT_EQ(simos::ConsoleText().find("after stop"), std::string::npos);
    simos::UnloadModule();
    simos::ConsoleClear();
  }
}

TEST_F(LoaderTest, BuiltModuleCarriesBothBlocksAndWaitsForTheHost) {
  simcommon::ElfFile elf = Parse(NAND_MODULE);
  const simcommon::ElfSection* lmcon = elf.FindSection(".lmcon");
  const simcommon::ElfSection* sig = elf.FindSection(".algo_sig");
  ASSERT_TRUE(lmcon && sig);
  EXPECT_EQ(lmcon->size, 0x1044u);
  EXPECT_EQ(sig->size, 0x41Cu);
  const uint8_t kHead[] = {0x2B, 0xAD, 0x4A, 0xDA, 0, 0, 0x10, 0, 0, 0, 0x01, 0x0E};
  EXPECT_EQ(std::memcmp(elf.SectionData(*lmcon), kHead, sizeof kHead), 0) << "big-endian words";

  std::string error;
  ASSERT_TRUE(simos::LoadModule(NAND_MODULE, &error)) << error;
  ose::PROCESS alg = simos::FindProcess("lm_alg_main");
  ASSERT_NE(alg, 0u);
  simos::ProcessStatus st;
  ASSERT_TRUE(simos::GetProcessStatus(alg, &st));
  EXPECT_EQ(st.stack_size, 4000u);
  EXPECT_EQ(st.priority, 13u);
  simos::UnloadModule();  // lm_alg_main still waits for the connect request
  EXPECT_EQ(simos::FindProcess("lm_alg_main"), 0u);
}

TEST_F(LoaderTest, HostConnectsToTheBuiltModuleAndDestroysTheAlgorithm) {
  simhost::SimHost host;
  std::string error;
  ASSERT_TRUE(simos::LoadModule(NAND_MODULE, &error)) << error;
  ose::PROCESS alg = simos::FindProcess("lm_alg_main");
  EXPECT_NE(Connect(alg, static_cast<ProgAPI*>(&host)), nullptr);

  ose::SIGNAL* s = simos::Alloc(4, 4);
  simos::Send(&s, alg);
  static const ose::SIGSELECT kFour[] = {1, 4};
  ose::SIGNAL* ack = Expect(kFour);
  ASSERT_NE(ack, nullptr);
  EXPECT_EQ(simos::Sender(&ack), alg);
  EXPECT_EQ(simos::SignalSize(ack), 4u);
  simos::FreeBuf(&ack);
  const std::string console = simos::ConsoleText();
  EXPECT_NE(console.find("LmAlgInit():  Received ptr to ProgAPI\nLmAlgInit():  Sent ptr to TWAlgorithm.\n"),
            std::string::npos)
      << console;
  simos::UnloadModule();
  EXPECT_EQ(simos::LiveSignalBuffers(), 0u);
}

// ---- Refusals ---------------------------------------------------------------------

struct Corruption {
  const char* what;
  const char* section;
  long offset;  // within the section; -1: the first digit of the signature
  const char* error;
};

const Corruption kCorruptions[] = {
    {"code byte", ".text", -2, "signature does not match the module's loaded sections"},
    {"configuration magic", ".lmcon", 0, "configuration block magic is not 0x2BAD4ADA"},
    {"configuration length word", ".lmcon", 11, "length word"},
    {"configuration label", ".lmcon", 36, "label is not \"OSE load module\""},
    {"configuration text", ".lmcon", 68 + 16, "configuration line \"OSE_LM_IDENTITY="},
    {"signature magic", ".algo_sig", 0, "signature block magic text wrong"},
    {"signature OS line", ".algo_sig", 40 + 3, "names the OS"},
    {"signature digits", ".algo_sig", -1, "signature does not match the module's loaded sections"},
};

class RefusalTest : public OsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusalTest, CorruptedCopiesAreRefusedWithTheReason) {
  const std::string original = GetParam();
  for (size_t i = 0; i < std::size(kCorruptions); ++i) {
    const Corruption& c = kCorruptions[i];
    simcommon::ElfFile elf = Parse(original);
    const simcommon::ElfSection* s = elf.FindSection(c.section);
    ASSERT_NE(s, nullptr) << c.section;
    std::vector<uint8_t> bytes = elf.Bytes();
    size_t at = s->offset + (c.offset >= 0 ? c.offset : 0);
    if (c.offset == -2) at = s->offset + s->size / 2;
    if (c.offset == -1) {
      const char kKey[] = "Signature=";
      auto it = std::search(bytes.begin() + s->offset, bytes.begin() + s->offset + s->size, kKey, kKey + 10);
      at = static_cast<size_t>(it - bytes.begin()) + 10;
      bytes[at] = bytes[at] == 'A' ? 'B' : 'A';
    } else {
      bytes[at] ^= c.offset == -2 ? 0xFF : 0x01;
    }
    std::string copy = Scratch("corrupt_" + std::to_string(i) + "_" +
                       std::to_string(std::hash<std::string>()(original)) + ".lm");
    WriteFile(copy, bytes);

    std::string error;
    EXPECT_FALSE(simos::CheckModuleFile(copy, &error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.rfind(copy + ": ", 0), 0u) << error;
    std::string load_error;
    EXPECT_FALSE(simos::LoadModule(copy, &load_error)) << c.what;
    EXPECT_EQ(load_error, error);
    EXPECT_FALSE(simos::ModuleRunning());
    EXPECT_EQ(simos::FindProcess("lm_alg_main"), 0u);
    std::remove(copy.c_str());
  }
}

TEST_P(RefusalTest, UncorruptedFilePassesTheChecks) {
  std::string error;
  EXPECT_TRUE(simos::CheckModuleFile(GetParam(), &error)) << error;
}

INSTANTIATE_TEST_SUITE_P(Modules, RefusalTest, ::testing::Values(OS_TEST_MODULE, NAND_MODULE),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           return std::string(p.index == 0 ? "TestModule" : "NandModule");
                         });

// Writes a little-endian word into a copy of the file (the built modules are
// little-endian ELF files).
void Put(std::vector<uint8_t>& bytes, uint64_t off, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.at(off + i) = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t Get(const std::vector<uint8_t>& bytes, uint64_t off, int width) {
  uint64_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | bytes.at(off + i);
  return v;
}

// Refuses the copy with the reason, through the check and the load, and
// leaves nothing running.
void ExpectRefused(const std::vector<uint8_t>& bytes, const std::string& name, const std::string& reason) {
  const std::string copy = Scratch("refused_" + name + ".lm");
  WriteFile(copy, bytes);
  std::string error;
  EXPECT_FALSE(simos::CheckModuleFile(copy, &error)) << name;
  EXPECT_NE(error.find(reason), std::string::npos) << name << ": " << error;
  std::string load_error;
  EXPECT_FALSE(simos::LoadModule(copy, &load_error)) << name;
  EXPECT_EQ(load_error, error) << name;
  EXPECT_FALSE(simos::ModuleRunning()) << name;
  std::remove(copy.c_str());
}

// A header or table that points outside the file is refused with its reason;
// nothing is read out of bounds (the sanitizer build checks that).
TEST_F(LoaderTest, HeadersAndTablesOutsideTheFileAreRefused) {
  const std::vector<uint8_t> original = ReadFile(NAND_MODULE);
  const uint64_t shoff = Get(original, 40, 8);
  const uint64_t shentsize = Get(original, 58, 2);
  const uint64_t shnum = Get(original, 60, 2);
  const uint64_t shstrndx = Get(original, 62, 2);
  const uint64_t names_header = shoff + shstrndx * shentsize;
  const simcommon::ElfFile elf = Parse(NAND_MODULE);
  uint64_t text_header = 0;
  for (uint64_t i = 0; i < shnum; ++i)
    if (elf.Sections()[i].name == ".text") text_header = shoff + i * shentsize;
  ASSERT_NE(text_header, 0u);
  constexpr uint64_t kFar = 1ull << 40;

  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> corrupt;
    const char* reason;
  };
  const Case cases[] = {
      {"names_nobits_far", [&](std::vector<uint8_t>& b) {
         Put(b, names_header + 4, simcommon::ElfFile::kShtNobits, 4);
         Put(b, names_header + 24, kFar, 8);
       }, "section-name table has no bytes in the file"},
      {"names_far", [&](std::vector<uint8_t>& b) { Put(b, names_header + 24, kFar, 8); },
       "ELF section outside the file"},
      {"name_outside_table", [&](std::vector<uint8_t>& b) { Put(b, text_header, 0xFFFFFFF0u, 4); },
       "section name outside the name table"},
      {"section_table_far", [&](std::vector<uint8_t>& b) { Put(b, 40, kFar, 8); },
       "section table outside the file"},
      {"section_table_at_the_end", [&](std::vector<uint8_t>& b) { Put(b, 40, b.size() - 32, 8); },
       "section table outside the file"},
      {"names_index", [&](std::vector<uint8_t>& b) { Put(b, 62, shnum, 2); }, "without section table"},
      {"code_far", [&](std::vector<uint8_t>& b) { Put(b, text_header + 24, kFar, 8); },
       "ELF section outside the file"},
      {"code_size", [&](std::vector<uint8_t>& b) { Put(b, text_header + 32, ~0ull, 8); },
       "ELF section outside the file"},
      {"program_headers_far", [&](std::vector<uint8_t>& b) { Put(b, 32, kFar, 8); },
       "program header table outside the file"},
      {"program_headers_at_the_end", [&](std::vector<uint8_t>& b) { Put(b, 32, b.size() - 8, 8); },
       "program header table outside the file"},
      {"truncated", [&](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, "outside the file"},
      {"header_only", [&](std::vector<uint8_t>& b) { b.resize(64); }, "outside the file"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = original;
    c.corrupt(bytes);
    ExpectRefused(bytes, c.name, c.reason);
  }
}

// The digest covers every loaded section but the signature block: one changed
// byte of code, read-only data, data or relocations is refused before the
// module is mapped.
TEST_F(LoaderTest, AFlippedByteInAnyLoadedSectionIsRefused) {
  const simcommon::ElfFile elf = Parse(NAND_MODULE);
  for (const char* name : {".text", ".rodata", ".data", ".data.rel.ro", ".rela.dyn", ".dynamic", ".dynsym",
                           ".init_array", ".got"}) {
    const simcommon::ElfSection* s = elf.FindSection(name);
    ASSERT_NE(s, nullptr) << name;
    ASSERT_GT(s->size, 0u) << name;
    for (uint64_t at : {s->offset, s->offset + s->size / 2, s->offset + s->size - 1}) {
      std::vector<uint8_t> bytes = elf.Bytes();
      bytes[at] ^= 0x01;
      ExpectRefused(bytes, std::string(name + 1) + "_" + std::to_string(at), "signature does not match");
    }
  }
}

TEST_F(LoaderTest, BytesTheLoaderDoesNotMapAreNotSigned) {
  const simcommon::ElfFile elf = Parse(NAND_MODULE);
  const simcommon::ElfSection* s = elf.FindSection(".comment");
  ASSERT_NE(s, nullptr);
  std::vector<uint8_t> bytes = elf.Bytes();
  bytes[s->offset] ^= 0x01;
  const std::string copy = Scratch("comment_changed.lm");
  WriteFile(copy, bytes);
  std::string error;
  EXPECT_TRUE(simos::CheckModuleFile(copy, &error)) << error;
  std::remove(copy.c_str());
}

TEST_F(LoaderTest, FilesThatAreNoModuleAreRefused) {
  struct Case {
    std::string content;  // empty: the file does not exist
    const char* error;
  };
  const Case cases[] = {{"", "cannot open"}, {"not an ELF file at all, but long enough to be read as one......", "not an ELF file"}};
  for (const Case& c : cases) {
    std::string path = Scratch("not_a_module.lm");
    std::remove(path.c_str());
    if (!c.content.empty()) WriteFile(path, std::vector<uint8_t>(c.content.begin(), c.content.end()));
    std::string error;
    EXPECT_FALSE(simos::LoadModule(path, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    std::remove(path.c_str());
  }
}

}  // namespace
