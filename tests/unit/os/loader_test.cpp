#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    {"code byte", ".text", -2, "signature does not match the module's code"},
    {"configuration magic", ".lmcon", 0, "configuration block magic is not 0x2BAD4ADA"},
    {"configuration length word", ".lmcon", 11, "length word"},
    {"configuration label", ".lmcon", 36, "label is not \"OSE load module\""},
    {"configuration text", ".lmcon", 68 + 16, "configuration line \"OSE_LM_IDENTITY="},
    {"signature magic", ".algo_sig", 0, "signature block magic text wrong"},
    {"signature OS line", ".algo_sig", 40 + 3, "names the OS"},
    {"signature digits", ".algo_sig", -1, "signature does not match the module's code"},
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
    std::string copy = ::testing::TempDir() + "corrupt_" + std::to_string(i) + "_" +
                       std::to_string(std::hash<std::string>()(original)) + ".lm";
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

TEST_F(LoaderTest, FilesThatAreNoModuleAreRefused) {
  struct Case {
    std::string content;  // empty: the file does not exist
    const char* error;
  };
  const Case cases[] = {{"", "cannot open"}, {"not an ELF file at all, but long enough to be read as one......", "not an ELF file"}};
  for (const Case& c : cases) {
    std::string path = ::testing::TempDir() + "not_a_module.lm";
    std::remove(path.c_str());
    if (!c.content.empty()) WriteFile(path, std::vector<uint8_t>(c.content.begin(), c.content.end()));
    std::string error;
    EXPECT_FALSE(simos::LoadModule(path, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    std::remove(path.c_str());
  }
}

}  // namespace
