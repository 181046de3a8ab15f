// The module frame: host-service wrapper, class chain, device tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakeBus.h"
#include "FlashAlg64.h"
#include "HwAccess.h"
#include "LM_Phapi.h"
#include "ModHeap.h"
#include "host/SimHost.h"
#include "nand/StdNand_MT29FOTP.h"
#include "os/simos.h"

using namespace AlgorithmTypes;

namespace {

constexpr u32 kImmr = 0xFF000000;

// Register addresses as a board would hand them out.
class FixedBoard : public simhost::BoardLink {
 public:
  void* HWRegAddr(u32 id) override { return hw::Ptr<void>(0xF1000000u + id * 0x100u); }
  u32 SktAddr() override { return 0xF2000000u; }
  u32 GangSktAddr() override { return 0xF2000100u; }
  u32 CompareDataAddr() override { return 0xF2000200u; }
  u32 CompareMaskAddr() override { return 0xF2000300u; }
  u32 SingleSktAddr() override { return 0xF2000400u; }
  void SocketStateChanged(int, bool) override {}
  void Delay(u32, bool) override {}
  void PinLevel(PIN_NAME_E, PIN_LEVEL_E) override {}
  void StreamSeek(u64) override {}
};

// Each test starts with no host registered and an empty aligned area.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakebus::Reset();
    fakebus::SetSPR(638, kImmr | 0x1234);
    fakebus::Set32(kImmr + 0x118, 0xFA400000u);  // FPGA on chip select 3
    fakebus::Set32(kImmr + 0x11C, 0x00000050u);  // 5 wait states
    host.SetBoard(&board);
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = false;
    while (LM_Phapi::AlignedLiveBlocks()) LM_Phapi::AlignedBufFree(nullptr);
    simos::ConsoleClear();
  }
  void TearDown() override {
    while (LM_Phapi::AlignedLiveBlocks()) LM_Phapi::AlignedBufFree(nullptr);
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = false;
  }
  void Register() { LM_Phapi::LMRegisterAPI(&host); }

  FixedBoard board;
  simhost::SimHost host;
};

TEST_F(FrameTest, AlignedAreaBlocksAdvanceByRoundedSizes) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(LM_Phapi::AlignedBufGet(0));
  const uintptr_t b = reinterpret_cast<uintptr_t>(LM_Phapi::AlignedBufGet(5));
  const uintptr_t c = reinterpret_cast<uintptr_t>(LM_Phapi::AlignedBufGet(1));
  // Boundaries are kept at pointer alignment on this host (4 on the 32-bit target).
  const uintptr_t align = sizeof(void*) > 4 ? sizeof(void*) : 4;
  EXPECT_EQ(a % align, 0u);
  EXPECT_EQ(b - a, align);
  EXPECT_EQ(c - b, (5 + align - 1) / align * align);
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 3u);
}

TEST_F(FrameTest, AlignedAreaRefusesAFourteenthBlock) {
  Register();
  for (int i = 0; i < 13; ++i) ASSERT_NE(LM_Phapi::AlignedBufGet(16), nullptr);
  EXPECT_EQ(LM_Phapi::AlignedBufGet(16), nullptr);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 31u);
  EXPECT_EQ(host.Errors()[0].text, "too many elements allocated");
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 13u);
}

TEST_F(FrameTest, AlignedAreaRefusesAnOverrunAndKeepsServing) {
  Register();
  ASSERT_NE(LM_Phapi::AlignedBufGet(14000), nullptr);
  EXPECT_EQ(LM_Phapi::AlignedBufGet(400), nullptr);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 31u);
  EXPECT_EQ(host.Errors()[0].text, "unable to alloc 400 bytes");
  EXPECT_NE(LM_Phapi::AlignedBufGet(100), nullptr);  // what is left still serves
  LM_Phapi::AlignedBufFree(nullptr);
  LM_Phapi::AlignedBufFree(nullptr);
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
}

TEST_F(FrameTest, ExceptionThrowGoesToConsoleUntilAHostIsRegistered) {
  LM_Phapi::ExceptionThrow(552, 77, "..\\stdnand", "NandAPI initialize failed");
  LM_Phapi::ExceptionThrow(33, 12, "..\\FlashAlg.h", nullptr);
  EXPECT_NE(simos::ConsoleText().find("Error at ..\\stdnand line 77: NandAPI initialize failed\n"),
            std::string::npos);
  EXPECT_NE(simos::ConsoleText().find("Error at ..\\FlashAlg.h line 12\n"), std::string::npos);
  EXPECT_TRUE(host.Errors().empty());

  Register();
  LM_Phapi::ExceptionThrow(552, 77, "..\\stdnand", "NandAPI initialize failed");
  ASSERT_EQ(host.Errors().size(), 1u);
  const auto& e = host.Errors()[0];
  EXPECT_EQ(e.code, 552u);
  EXPECT_EQ(e.line, 77);
  EXPECT_EQ(e.file, "..\\stdnand");
  EXPECT_EQ(e.text, "NandAPI initialize failed");
}

TEST_F(FrameTest, InitializeLearnsBoardAndDebugFlag) {
  struct Case {
    const char* name;
    u32 br3, or3, br0, or0;
    u32 board_type, wait_states;
    bool error37;
  };
  const Case cases[] = {
      {"chip select 3", 0xFA400000u, 0x00000070u, 0, 0, 1, 7, false},
      {"chip select 0", 0x12300000u, 0, 0xFA4FFFFFu, 0x000000A0u, 2, 10, false},
      {"neither", 0xFA300000u, 0, 0x00000000u, 0, 0, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    host.ClearRecords();
    fakebus::Set32(kImmr + 0x118, c.br3);
    fakebus::Set32(kImmr + 0x11C, c.or3);
    fakebus::Set32(kImmr + 0x100, c.br0);
    fakebus::Set32(kImmr + 0x104, c.or0);
    LM_Phapi phapi;
    LM_Phapi::m_flashapi_p = &host;
    phapi.Initialize();
    EXPECT_EQ(phapi.BoardType(), c.board_type);
    EXPECT_EQ(phapi.BoardWaitStates(), c.wait_states);
    EXPECT_EQ(host.HasError(37), c.error37);
    EXPECT_FALSE(phapi.DebugToEventLog());  // setting absent
    if (c.error37) {
      host.ClearRecords();
      const u32 or3 = fakebus::Get32(kImmr + 0x11C);
      phapi.SetFPGAAccessWS(3);
      ASSERT_EQ(host.Errors().size(), 1u);
      EXPECT_EQ(host.Errors()[0].text, "unknown Controller Board type");
      EXPECT_EQ(fakebus::Get32(kImmr + 0x11C), or3);
    }
  }
}

TEST_F(FrameTest, SetFPGAAccessWSProgramsTheChipSelectOption) {
  fakebus::Set32(kImmr + 0x11C, 0xFFFF8050u);
  host.SetValue("Debug Messages in Eventlog", 1);
  LM_Phapi phapi;
  LM_Phapi::m_flashapi_p = &host;
  phapi.Initialize();
  EXPECT_TRUE(phapi.DebugToEventLog());
  phapi.SetFPGAAccessWS(2);
  EXPECT_EQ(fakebus::Get32(kImmr + 0x11C), 0xFFFF0020u);  // bit 0x8000 patched away
  EXPECT_NE(simos::ConsoleText().find("LM_Phapi::SetFPGAAccessWS: patching mem controller setup\n"),
            std::string::npos);
  phapi.SetFPGAAccessWS(-1);  // back to what the board had
  EXPECT_EQ(fakebus::Get32(kImmr + 0x11C), 0xFFFF0050u);
  phapi.SetFPGAAccessWS(16);
  EXPECT_TRUE(host.HasError(39));
  EXPECT_EQ(fakebus::Get32(kImmr + 0x11C), 0xFFFF0050u);
}

TEST_F(FrameTest, Post2EvtLogSplitsLinesAndLongText) {
  Register();
  const std::string long_line(200, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"one\ntwo\n", {"one", "two"}},
      {"a\r\n\r\n\nb", {"a\r", "b"}},  // a CR before the LF stays in the line
      {"\n\nlead", {"lead"}},
      {"x\ny\rz", {"x", "y", "z"}},  // CR ends a line once no LF is left
      {long_line, {std::string(85, 'x'), std::string(85, 'x'), std::string(30, 'x')}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    host.ClearRecords();
    LM_Phapi::Post2EvtLog(c.text.c_str());
    EXPECT_EQ(host.EventLog(), c.lines);
  }
}

TEST_F(FrameTest, SocketFailRecordsFollowTheDutMask) {
  Register();
  theLM_Phapi.SocketFailStatusClear();
  theLM_Phapi.SocketFailStatusSet(DEV_OP_PROGRAM, 0x5, 0x12345);
  DEV_OP_E op;
  u64 addr;
  for (int d = 0; d < 4; ++d) {
    theLM_Phapi.SocketFailStatusGet(d, op, addr);
    EXPECT_EQ(op, (d == 0 || d == 2) ? DEV_OP_PROGRAM : DEV_OP_NONE) << d;
    EXPECT_EQ(addr, (d == 0 || d == 2) ? 0x12345u : 0u) << d;
  }
  theLM_Phapi.SocketFailStatusGet(4, op, addr);
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 32u);
  EXPECT_EQ(host.Errors()[0].text, "assert failed: nDUT<MAX_SOCKET_NUM");
}

// ---- class chain and device object -----------------------------------------------

class DeviceObjectTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    parms = _parms;
    obj = StdNand_MT29FOTP::CreateObj(&parms, _pins, IntWemSectorGroups, &alg_params, &nandotp_info, nullptr,
                                      nullptr, ALGO_TYPE_FLASH64, 0, 0, 0, 0, 0, false);
    ASSERT_NE(obj, nullptr);
    alg = static_cast<FlashAlg*>(obj);
  }
  void TearDown() override {
    TWAlgorithm::AlgorithmDestruct(alg);
    FrameTest::TearDown();
  }
  void Connect() { alg->ProgApiPtrSet(&host); }

  DEVPARMS parms;
  StdNand_MT29FOTP* obj = nullptr;
  TWAlgorithm* alg = nullptr;
};

TEST_F(DeviceObjectTest, TypeAndSectorAnswers) {
  EXPECT_EQ(alg->AlgoTypeGet(), 5u);
  EXPECT_EQ(alg->TWAlgorithm::AlgoTypeGet(), 0x80000005u);
  EXPECT_EQ(alg->APITypeGet(), 2u);
  EXPECT_EQ(obj->GetNumSectors(), 2078u);
  EXPECT_EQ(obj->GetDevSectors(), nullptr);
  EXPECT_EQ(obj->GetDevSectorGroups(), IntWemSectorGroups);
  EXPECT_EQ(obj->GetDevParms64(), nullptr);
  EXPECT_EQ(static_cast<void*>(FlashAlg64::FromTWAlgorithm(alg)), static_cast<void*>(obj));
}

TEST_F(DeviceObjectTest, SupportQueries) {
  Connect();
  host.ClearRecords();
  void* out = &parms;
  EXPECT_TRUE(obj->IsSupported(ALG_SUPPORT_IMAGE_PAGING, &out));
  EXPECT_EQ(out, nullptr);
  for (ALG_SUPPORT_QUERY_E q : {ALG_SUPPORT_QUERY_1, ALG_SUPPORT_QUERY_3}) {
    out = &parms;
    EXPECT_FALSE(obj->IsSupported(q, &out));
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_TRUE(host.Errors().empty());
  EXPECT_TRUE(host.SettingLookups().empty());
  // Streaming support without a sequencer driver is a configuration error.
  EXPECT_FALSE(obj->IsSupported(ALG_SUPPORT_QUORVANE, nullptr));
  ASSERT_EQ(host.Errors().size(), 1u);
  EXPECT_EQ(host.Errors()[0].code, 552u);
  EXPECT_FALSE(host.Errors()[0].has_text);
}

TEST_F(DeviceObjectTest, StubsAnswerNotSupported) {
  Connect();
  host.ClearRecords();
  ImagePageInfo info{};
  EXPECT_EQ(obj->Program(), ALG_NOT_SUPPORTED);
  EXPECT_EQ(obj->Verify(), ALG_NOT_SUPPORTED);
  EXPECT_EQ(obj->Read(), ALG_NOT_SUPPORTED);
  EXPECT_EQ(obj->Function1(nullptr, 0), 0u);
  EXPECT_EQ(obj->Op3(nullptr, 0), 0u);
  EXPECT_EQ(obj->EraseBlock(1), 0u);
  EXPECT_EQ(obj->ProtectBlock(1), 0u);
  (void)info;
  ASSERT_EQ(host.Errors().size(), 7u);
  for (const auto& e : host.Errors()) {
    EXPECT_EQ(e.code, 33u);
    EXPECT_FALSE(e.has_text);
    EXPECT_EQ(e.file, "..\\FlashAlg.h");
  }
}

TEST_F(DeviceObjectTest, SpecifyOverridesChangeTheDeviceTable) {
  host.SetValue("SFSPCFY: device_id", 0x1DC);         // 16-bit field takes the low bits
  host.SetValue("SFSPCFY: reserved4", 0x12345678);
  host.SetValue("SFSPCFY: voltage_vih_prog", 0x10033);
  Connect();
  obj->FlashAlg::Initialize();  // the frame's part of the engine's initialisation
  EXPECT_EQ(parms.device_id, 0x1DC);
  EXPECT_EQ(parms.reserved4, 0x12345678u);
  EXPECT_EQ(parms.voltage_vih_prog, 0x33);
  EXPECT_EQ(parms.manufacturer_id, 0x2C);  // untouched
  EXPECT_EQ(host.EventLog(), (std::vector<std::string>{"FlashAlg:Initialize()\n",
                                                        "FlashAlg:Initialize(), some SFSPCFY value found\n"}));
}

TEST_F(DeviceObjectTest, InitializeWithoutOverridesLogsOneLine) {
  Connect();
  obj->FlashAlg::Initialize();
  EXPECT_EQ(host.EventLog(), std::vector<std::string>{"FlashAlg:Initialize()\n"});
  EXPECT_EQ(std::memcmp(&parms, &_parms, sizeof parms), 0);
  EXPECT_NE(simos::ConsoleText().find("TWAlgorithm Initialized\n"), std::string::npos);
}

TEST_F(DeviceObjectTest, DestructRunsTheDestructorAndFreesTheBlock) {
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 1u);
  simos::ConsoleClear();
  TWAlgorithm::AlgorithmDestruct(alg);
  alg = nullptr;
  const std::string con = simos::ConsoleText();
  const size_t manual = con.find("TWAlg Destruct: manual delete from LM_Phapi buffer\n");
  ASSERT_NE(manual, std::string::npos);
  EXPECT_GT(con.find("StdNand dtor\n"), manual);
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
  TWAlgorithm::AlgorithmDestruct(nullptr);  // nothing
}

TEST(DeviceTables, SectorGroupsCoverBlocksThenOtpPages) {
  struct Case {
    u32 sector;
    int group;
    u64 offset;
  };
  const Case cases[] = {
      {0, 0, 0},
      {2047, 0, 2047ull * 276480},
      {2048, 1, 566231040ull},
      {2048 + 29, 1, 566231040ull + 29 * 4320},
      {2078, -1, 0},
      {5000, -1, 0},
  };
  for (const Case& c : cases) {
    u64 off = 0;
    EXPECT_EQ(simhost::SectorGroupLookup(IntWemSectorGroups, c.sector, &off, nullptr), c.group) << c.sector;
    if (c.group >= 0) {
      EXPECT_EQ(off, c.offset) << c.sector;
    }
  }
  EXPECT_EQ(IntWemSectorGroups[0].num_sectors + IntWemSectorGroups[1].num_sectors, _parms.sector_count);
  EXPECT_EQ(_parms.device_size, 2048u * 64 * 4320 + 30 * 4320);
  int used = 0;
  for (const DEVPINS& p : _pins) used += p.pin != PIN_UNUSED;
  EXPECT_EQ(used, 18);
  EXPECT_EQ(OTPSectors[29].host_sector, 0x800u + 29);
  EXPECT_EQ(OTPSectors[29].device_page, 31u);
  EXPECT_EQ(OTPSectors[30].host_sector, 0u);
}

TEST(ModuleHeap, ExhaustionIsReportedAndFreedSpaceIsReused) {
  const modheap::Stats before = modheap::GetStats();
  void* big = modheap::Alloc(modheap::kCapacity / 2);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(modheap::Alloc(modheap::kCapacity / 2), nullptr);
  EXPECT_EQ(modheap::Alloc(0xFFFFFFF0u), nullptr);
  EXPECT_EQ(modheap::GetStats().failures, before.failures + 2);
  modheap::Free(big);
  void* again = modheap::Alloc(modheap::kCapacity / 2);
  EXPECT_NE(again, nullptr);
  modheap::Free(again);
  EXPECT_EQ(modheap::GetStats().used, before.used);
}

}  // namespace
