// The FPGA driver's set-up on every FPGA kind, its self-tests and its
// processor-driven cycles, against the simulated board.
#include <cstring>

#include "HwTestKit.h"

namespace hwtest {
namespace {

// One FPGA identity with the log lines, the error and the capabilities the driver must derive from
// its version and revision.
struct KindCase {
  const char* name;
  u16 version;
  u8 revision;
  const char* evtlog;      // the classification line, null for none
  const char* error;       // one error expected (code 32 or 553), null for none
  u32 error_code;
  bool speed_up;
  bool qv;
  bool biterr_block;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// Several rows sit on both sides of a limit: version 7 against 8 for the standard kind, revision 2
// against 3 for 0xF110, and 1 against 2 for 0xF112. An obsolete revision is still classified in
// the event log before its error is reported.
const KindCase kKinds[] = {
    {"standard", 0x0008, 0, "Using standard FPGA (0x8) ", nullptr, 0, false, false, false},
    {"standard_too_old", 0x0007, 0, "I expect to see a standard FPGA version 8 or higher, but this is version 0x7 ",
     "wrong FPGA version", 553, false, false, false},
    {"nandx16", 0xF019, 1, "Using Nandx16 TSOP FPGA (0xF019) ", nullptr, 0, false, false, false},
    {"accel_obsolete", 0xF110, 2, "Using Nand accelerated FPGA (0xF110; revision 2) ", "obsolete FPGA revision 0x2",
     32, false, false, false},
    {"accel_rev3", 0xF110, 3, "Using Nand accelerated FPGA (0xF110; revision 3) ", nullptr, 0, true, false, false},
    {"accel_f111", 0xF111, 6, "Using Nand accelerated FPGA (0xF111; revision 6) ", nullptr, 0, true, false, false},
    {"accel_biterr", 0xF116, 3, "Using Nand accelerated FPGA (0xF116; revision 3) ", nullptr, 0, true, false, true},
    {"qv_obsolete", 0xF112, 1, "Using Nand-QV FPGA (0xF112; revision 1) ", "obsolete FPGA revision 0x1", 32, true,
     false, false},
    {"qv_f112", 0xF112, 2, "Using Nand-QV FPGA (0xF112; revision 2) ", nullptr, 0, true, true, false},
    {"qv_f117", 0xF117, 0, "Using Nand-QV FPGA (0xF117; revision 0) ", nullptr, 0, true, true, true},
    {"other", 0xF0AB, 1, nullptr, nullptr, 0, false, false, false},
};

class KindTest : public HwTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(KindTest, ClassifiesAndSetsUpTheFpga) {
  const KindCase& k = GetParam();
  Build(Config(k.version, k.revision));
  char line[64];
  // The trailing space belongs to the logged text, and the event log is compared exactly.
  std::snprintf(line, sizeof line, "FPGA version (0x%X; revision %d) ", k.version, k.revision);
  ASSERT_GE(host->EventLog().size(), 1u);
  EXPECT_EQ(host->EventLog()[0], line);
  EXPECT_TRUE(Console(line));
  if (k.evtlog) {
    ASSERT_EQ(host->EventLog().size(), 2u);
    EXPECT_EQ(host->EventLog()[1], k.evtlog);
  } else {
    EXPECT_EQ(host->EventLog().size(), 1u);
  }
  if (k.error) {
    ASSERT_EQ(host->Errors().size(), 1u);
    EXPECT_EQ(host->Errors()[0].code, k.error_code);
    EXPECT_EQ(host->Errors()[0].text, k.error);
    EXPECT_EQ(host->Errors()[0].file, "..\\NANDAPI");
  } else {
    // The streamed text is evaluated only when the check fails, so an empty error list is not
    // indexed.
    EXPECT_TRUE(host->Errors().empty()) << host->Errors()[0].text;
  }
  EXPECT_EQ(api->SpeedUpInstalled(), k.speed_up);
  EXPECT_EQ(api->IsQVSupported(), k.qv);
  EXPECT_EQ(api->HasBitErrBlock(), k.biterr_block);
  // This works in both directions: the register test must run on kinds with the speed-up and must
  // not run on the others.
  EXPECT_EQ(Console("FPGARegisterTest "), k.speed_up);

  // Whatever the kind, the set-up the engine runs finds every register it uses.
  SetUpSequencer();
  api->RestoreHWDefaults();
  EXPECT_EQ(board->Stats().unmapped, 0u);
  // The count is the one seen after Build, so neither the set-up nor the restore may add an error.
  EXPECT_EQ(host->Errors().size(), k.error ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(HwTest, QuorvaneStreamRevisionAndRevision) {
  Build(Config(0xF112, 5));
  EXPECT_EQ(api->QVRevision(), 5);
  // On this kind the revision is answered by QVRevision alone, and FpgaRevision stays 0.
  EXPECT_EQ(api->FpgaRevision(), 0);
  EXPECT_FALSE(api->IsDUTSpecificCESupported());
  Build(Config(0xF116, 5));
  EXPECT_TRUE(api->IsDUTSpecificCESupported());
}

TEST_F(HwTest, BoardDetectionAndWaitStates) {
  struct Case { int type; u32 want_type; u32 want_ws; bool error; };
  // Type 0 is the unrecognised board: it draws error 37 but still ends up with 8 wait states.
  const Case cases[] = {{1, 1, 8, false}, {2, 2, 8, false}, {0, 0, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    simhw::BoardConfig cfg = Config(0xF116, 6);
    cfg.board_type = c.type;
    Build(cfg);
    EXPECT_EQ(theLM_Phapi.BoardType(), c.want_type);
    EXPECT_EQ(theLM_Phapi.BoardWaitStates(), c.want_ws);
    EXPECT_EQ(host->HasError(37), c.error);
  }
  simhw::BoardConfig cfg = Config(0xF116, 6);
  cfg.or3_patch_bit = true;
  cfg.wait_states = 3;
  Build(cfg);
  theLM_Phapi.SetFPGAAccessWS(5);
  // The wait states sit in bits 4 to 7, so 5 reads back as 0x50. The mask also takes in bit 15,
  // which must be 0.
  EXPECT_EQ(hw::Read32(simhw::kMemCtlOR3) & 0x80F0, 0x50u);
}

TEST_F(HwTest, ErrorBitsPerSectorNeedABitErrorBlock) {
  Build(Config(0xF110, 6), false, {{"Error bits allowed per sector", 4}});
  EXPECT_EQ(ErrorTexts(553),
            std::vector<std::string>{"!!!!!System or FPGA or 16bits can't support Error Bits for Sector, DISABLED IT!!!!! "});
  // The request for 4 bits is dropped to 0 and not kept, so later compares do not count on a block
  // this FPGA lacks.
  EXPECT_EQ(api->ErrBitsAllowedPerSectorGet(), 0);
  EXPECT_TRUE(Console("Error Bits Checking for Sector Disabled "));

  Build(Config(0xF116, 6), false, {{"Error bits allowed per sector", 4}, {"sector structure for error bits", 3}});
  EXPECT_TRUE(host->Errors().empty());
  EXPECT_EQ(api->ErrBitsAllowedPerSectorGet(), 4);
  EXPECT_TRUE(Console("ErrBitsAllowedPerSector = #4  "));
  EXPECT_TRUE(Console("Sector Structre for Error Bits:  AutoSize (512B of main area + num of spare area) "));

  // Structure 3 was accepted above; 4 is the first value past it and is refused even though this
  // FPGA has the bit error block.
  Build(Config(0xF117, 2), false, {{"Error bits allowed per sector", 4}, {"sector structure for error bits", 4}});
  EXPECT_EQ(ErrorTexts(553), std::vector<std::string>{"!Not supported option of 'sector structure for error bits' ! "});
}

struct StuckCase {
  const char* name;
  u16 version;
  u8 revision;
  u32 offset;   // from the FPGA base
  u32 bits;
  const char* error;  // null: the test passes
};
void PrintTo(const StuckCase& c, std::ostream* os) { *os << c.name; }

// RAM offsets are written as a bank's start plus 4 times the word index, so 0x10000 + 4 * 7 is the
// eighth word. The two pin_mode2 rows show that the register test notices a lost bit 0 but lets
// bit 8 pass.
const StuckCase kStuck[] = {
    {"compare_data", 0xF116, 6, simhw::hostreg::kCompareData, 0x0001, "FPGARegisterTest failed - code 1 "},
    {"dut2_data", 0xF116, 6, simhw::hostreg::kDutData0 + 8, 0x8000, "FPGARegisterTest failed - code 4 "},
    {"select", 0xF116, 6, simhw::hostreg::kSelect, 0x0100, "FPGARegisterTest failed - code 6 "},
    {"pin_mode2_low", 0xF116, 6, simhw::hostreg::kPinMode2, 0x0001, "FPGARegisterTest failed - code 7 "},
    {"pin_mode2_high", 0xF116, 6, simhw::hostreg::kPinMode2, 0x0100, nullptr},
    {"bank0", 0xF116, 6, 0x10000 + 4 * 7, 0x80, "Reset to solve: BRAM failed - code 1"},
    {"bank1", 0xF111, 4, 0x14000 + 4 * 9, 0x01, "Reset to solve: BRAM failed - code 2"},
    {"addr_regs", 0xF116, 6, 0x12000 + 4 * 3, 0x01000000, "Reset to solve: BRAM failed - code 51"},
    {"qv_ram", 0xF117, 2, 0x18000 + 4 * 4001, 0x01, "Reset to solve: BRAM failed - code 2"},
};

class StuckTest : public HwTest, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(StuckTest, SelfTestsSeeARegisterThatDoesNotHoldItsValue) {
  const StuckCase& c = GetParam();
  simhw::BoardConfig cfg = Config(c.version, c.revision);
  // The stuck register is part of the configuration because the self-tests run inside Build; the
  // errors are already there when it returns.
  cfg.stuck_addr = simhw::kFpgaBase + c.offset;
  cfg.stuck_bits = c.bits;
  Build(cfg);
  // The list must match exactly, so one bad register may not set off a second report from another
  // check.
  if (c.error) EXPECT_EQ(ErrorTexts(32), std::vector<std::string>{c.error});
  else EXPECT_TRUE(host->Errors().empty());
  // The RAM test must run even when the register test before it has failed.
  EXPECT_TRUE(Console("FPGATest_BRAM "));
  // The self-tests have to give back their buffers on the failing paths too.
  EXPECT_EQ(host->LiveAllocations(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Registers, StuckTest, ::testing::ValuesIn(kStuck),
                         [](const auto& i) { return std::string(i.param.name); });

// A sequencer that is still busy and does not take the reset draws both reports.
TEST_F(HwTest, ClearReportsBusyAndResetFailureEachOnItsOwn) {
  simhw::BoardConfig cfg = Config(0xF116, 6);
  cfg.stuck_addr = simhw::kFpgaBase + 0x80;  // control/status register: the reset bit is lost
  cfg.stuck_bits = 0x10000;
  Build(cfg);
  SetUpSequencer();
  // Starts a whole-page compare and goes straight on, so the sequencer is still working when
  // SM_Clear is called.
  api->SM_DataCompareBuff8(simhw::kRawPageBytes, 0, true);
  // Drops what the build and the set-up recorded, so that the list below holds SM_Clear's reports
  // alone.
  host->ClearRecords();
  api->SM_Clear();
  EXPECT_EQ(ErrorTexts(32), (std::vector<std::string>{"Clear: SM busy fail", "Clear: SM reset failed"}));
}

TEST_F(HwTest, SequencerParametersAndTheirReadBack) {
  Build(Config(0xF116, 6));
  api->SetFPGADefaults();
  NAND_API_PARMS p = {4320, 5, 8, 3, 1, 20};
  api->SM_InitNandParameters(&p);
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase + 0x84), 0x3315u);
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase + 0x88), 4320u);
  // The delay is given in microseconds and stored in 48 MHz clocks: 20 * 48 = 960, the number the
  // console line shows.
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase + 0xAC), 20u * 48);
  EXPECT_TRUE(Console("NandAPI params: PageSize=4320 NumAddrBytes=5 TwoByteReadCmd=1 WaitStates=3 "));
  EXPECT_TRUE(Console("*m_SM_BUSYWAIT_REG = #960(clks at 48Mhz) "));
  EXPECT_TRUE(host->Errors().empty());

  Build(Config(0xF117, 2));  // no busy-wait register on this kind
  // The other parameters are kept, including the 20 microsecond delay, so this one call draws both
  // the delay warning and the width error.
  p.bus_width = 12;
  api->SM_InitNandParameters(&p);
  EXPECT_TRUE(Console("*WARNNING, Delay before busy poll NOT supportted while uSdelayBusyPoll = #20!!!!! "));
  EXPECT_EQ(ErrorTexts(32), std::vector<std::string>{"unsupported data width"});

  simhw::BoardConfig cfg = Config(0xF116, 6);
  cfg.stuck_addr = simhw::kFpgaBase + 0x84;
  // Bit 4 is set in the 0x3315 this register should hold, so losing it makes the read-back differ.
  cfg.stuck_bits = 0x10;
  Build(cfg);
  // Back to a supported width, or the width error would be recorded as well.
  p.bus_width = 8;
  api->SM_InitNandParameters(&p);
  EXPECT_EQ(ErrorTexts(32), std::vector<std::string>{"SM_COUNT_REG verify fail"});
}

TEST_F(HwTest, PinsRouteStrobesAndLatches) {
  Build(Config(0xF116, 6));
  SetUpSequencer();
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase + 0xA0), 0x400000u | 0x2000000u | 0xC000000u);
  EXPECT_EQ(hw::Read16(simhw::kFpgaBase + simhw::hostreg::kStrobe) & 0xFFF, 0x800u);
  api->SetCLE(true);
  // The whole register is compared, so the other latch must be low at the same time; that is why
  // CLE is dropped before ALE is raised.
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase), 0x20000000u);
  api->SetCLE(false);
  api->SetALE(true);
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase), 0x10000000u);
  api->SetALE(false);
  EXPECT_TRUE(host->Errors().empty());

  struct Bad { PIN_NAME_E we, oe, ale, cle; const char* text; };
  const Bad bad[] = {
      {PIN_WE, PIN_NAME_E(0x99), PIN_ALE, PIN_CLE, "unsupported setting for OE pin"},
      {PIN_NAME_E(0x77), PIN_OE, PIN_ALE, PIN_CLE, "unsupported setting for WE pin"},
      {PIN_WE, PIN_OE, PIN_NAME_E(0xB7), PIN_CLE, "unsupported setting for ALE pin"},
      {PIN_WE, PIN_OE, PIN_ALE, PIN_NAME_E(0xB9), "unsupported setting for CLE pin"},
  };
  // Each row spoils one pin and keeps the other three valid, so exactly one message is expected.
  // The records are cleared first because errors add up across calls.
  for (const Bad& b : bad) {
    host->ClearRecords();
    api->InitPins(PIN_CE, b.we, b.oe, b.ale, b.cle);
    EXPECT_EQ(ErrorTexts(33), std::vector<std::string>{b.text});
  }
}

TEST_F(HwTest, AdapterWithFpgaChipEnables) {
  simhw::BoardConfig cfg = Config(0xF116, 6);
  cfg.fpga_ce_adapter = true;
  // The latch pins given to the board must be the same ones passed to InitPins below, or the
  // simulated adapter and the driver would disagree about the wiring.
  cfg.cle_pin = 0xA4;
  cfg.ale_pin = 0xA5;
  Build(cfg, true);
  api->InitPins(PIN_CE, PIN_NAME_E(0xA6), PIN_NAME_E(0xA7), PIN_NAME_E(0xA5), PIN_NAME_E(0xA4));
  EXPECT_TRUE(host->Errors().empty());
  EXPECT_EQ(hw::Read16(simhw::kFpgaBase + simhw::hostreg::kNandMode) & 0x110, 0x110u);
  host->SetSocketActive(2, false);  // DUT 2
  // CE is raised first so that the low level read back comes from the next call and not from an
  // earlier state.
  api->PinSet(PIN_CE, PIN_HIGH);
  api->PinSet(PIN_CE, PIN_LOW);
  EXPECT_EQ(hw::Read32(simhw::kFpgaBase) & 0xF, 0x4u);  // the inactive DUT keeps CE high
  // A cycle reaches the DUTs whose chip enable is low.
  host->SetSocketActive(2, true);
  hw::Write16(board->CompareMaskAddr(), 0xFF00);
  // No device answers 0x00 as its first ID byte, so this expected value makes each socket that
  // takes part set its bit.
  hw::Write16(board->CompareDataAddr(), 0x00);
  Cmd(0x90);
  Addr(0x00);
  // 0xB is DUTs 0, 1 and 3. DUT 2 is active again, but its chip enable stays high until CE is next
  // driven low.
  EXPECT_EQ(hw::Read16(board->GangSktAddr()), 0xB);
  // Driving CE low again takes in the reactivated DUT 2, and the mask grows to 0xF.
  api->PinSet(PIN_CE, PIN_LOW);
  Cmd(0x90);
  Addr(0x00);
  EXPECT_EQ(hw::Read16(board->GangSktAddr()), 0xF);
  api->PinSet(PIN_CE, PIN_LEVEL_E(2));
  EXPECT_TRUE(host->HasError(553));
}

// Gang writes of a page: the bus carries the buffer in order, whatever its
// alignment or length.
TEST_F(HwTest, DataWriteBuff8DrivesTheBufferInOrder) {
  Build(Config(0xF116, 6));
  SetUpSequencer();
  const std::vector<u8> data = PageData(7);
  // The forced alignment makes each case's offset its true misalignment, and the 8 spare bytes
  // leave room for the shifted copies.
  alignas(4) u8 buf[simhw::kRawPageBytes + 8];
  struct Case { u32 page; u32 offset; u32 count; bool split; };
  // The rows mix odd lengths, misaligned starts and a very short write. Their pages rise within
  // one block, which keeps the page-order rule satisfied for the breach check at the end.
  const Case cases[] = {{0, 0, 4097, false}, {1, 0, 4097, true}, {2, 1, 4320, false}, {3, 0, 4320, false},
                        {4, 3, 7, false}};
  const u32 blocks[4] = {1, 1, 1, 1};
  for (const Case& c : cases) {
    std::memcpy(buf + c.offset, data.data(), c.count);
    Cmd(0x80);
    RowAddr(blocks, c.page);
    if (c.split) {
      // The second call sends no new address: its single byte (4097 - 4096) must land in the
      // column right after the first 4096.
      api->DataWriteBuff8(buf, 4096);
      api->DataWriteBuff8(buf + 4096, c.count - 4096);
    } else {
      api->DataWriteBuff8(buf + c.offset, c.count);
    }
    Cmd(0x10);
    ASSERT_EQ(WaitReady(), 0);
    for (int d = 0; d < 4; ++d) {
      u8 raw[simhw::kRawPageBytes];
      board->Dut(d)->ReadRaw(1, c.page, raw);
      EXPECT_EQ(0, std::memcmp(raw, data.data(), c.count)) << "page " << c.page << " dut " << d;
      // The rest of the page must still be erased, which shows that no extra byte was clocked out.
      // ASSERT stops at the first wrong byte instead of reporting thousands.
      for (u32 i = c.count; i < simhw::kRawPageBytes; ++i) ASSERT_EQ(raw[i], 0xFF);
    }
  }
  EXPECT_EQ(NoBreaches(), 0u);
}

TEST_F(HwTest, CountingCompareRecordsWhereTheLimitIsPassed) {
  Build(Config(0xF116, 6));
  SetUpSequencer();
  const std::vector<u8> data = PageData(3);
  std::vector<u8> bad = data;
  // Byte 10 brings the count to 2, which equals the limit and is not yet past it. Byte 20 makes it
  // 3, so the record holds position 20 in the low bits and the count 3 from bit 24 up.
  bad[10] ^= 0x11;  // 2 bits
  bad[20] ^= 0x02;  // 1 bit
  for (int d = 0; d < 4; ++d) board->Dut(d)->Preload(9, 0, (d == 1 ? bad : data).data(), simhw::kRawPageBytes);
  const u32 blocks[4] = {9, 9, 9, 9};
  ReadPage(blocks, 0);
  u32 rec[4] = {0, 0, 0, 0};
  EXPECT_EQ(api->DataCompareBuff8(data.data(), simhw::kRawPageBytes, 2, rec), 0x2);
  EXPECT_EQ(rec[1], 20u | (3u << 24));
  EXPECT_EQ(rec[0] | rec[2] | rec[3], 0u);

  // The compare has read through the page, so it must be fetched again before each new one.
  ReadPage(blocks, 0);
  u32 rec3[4] = {0, 0, 0, 0};
  // The answer still names DUT 1: the mask tells of any mismatch, while the limit decides only
  // whether a position is recorded.
  EXPECT_EQ(api->DataCompareBuff8(data.data(), simhw::kRawPageBytes, 3, rec3), 0x2);
  EXPECT_EQ(rec3[1], 0u);  // never above the limit

  ReadPage(blocks, 0);
  std::vector<u8> odd(32);
  // The copy starts at an odd address, and 21 bytes is just enough to take in the bad byte at
  // index 20.
  std::memcpy(odd.data() + 1, data.data(), 21);
  EXPECT_EQ(api->DataCompareBuff8(odd.data() + 1, 21), 0x2);  // byte-wise path
  ReadPage(blocks, 0);
  // Eight bytes end before the first bad one at index 10, so DUT 1 passes too.
  EXPECT_EQ(api->DataCompareBuff8(data.data(), 8), 0);
}

TEST_F(HwTest, PerSocketCyclesCarryEachSocketsValue) {
  Build(Config(0xF116, 6));
  SetUpSequencer();
  // A different block for each DUT shows that the row address as well as the data is driven per
  // socket.
  const u32 blocks[4] = {2, 3, 4, 5};
  Cmd(0x80);
  RowAddr(blocks, 0);
  const u16 v[4] = {0x11, 0x22, 0x33, 0x44};
  api->DataWriteSet(v);
  Cmd(0x10);
  ASSERT_EQ(WaitReady(), 0);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(board->Dut(d)->RawByte(blocks[d], 0, 0), v[d]);
  ReadPage(blocks, 0);
  // Only DUT 2's value is wrong (0x30 against the 0x33 it holds), so the mask is bit 2, 0x4.
  const u16 exp[4] = {0x11, 0x22, 0x30, 0x44};
  EXPECT_EQ(api->DataCompareSet(exp), 0x4);
  EXPECT_EQ(hw::Read16(board->HostRegAddr(15)), 0x33);  // DUT 2's read register
  EXPECT_EQ(hw::Read16(board->HostRegAddr(2)), 0);      // data registers zeroed again
}

}  // namespace
}  // namespace hwtest
