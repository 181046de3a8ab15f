// Power-up to power-down on the simulated board: identification, primitives,
// the scan's bad-block maps as the scheme receives them, the second scan.
#include <algorithm>

#include "EngineFixture.h"

namespace enginetest {
namespace {

using AlgorithmTypes::DEV_OP_E;

// Runs the engine on the simulated board from identification through the scan to power-down, and
// checks which sockets drop out and what the bad-block maps hold. Faults go into the board
// configuration before BuildAndInit, whereas marks that are to appear later are written between
// PowerUp and PowerDown. PowerUp identifies the sockets, scans the blocks and fills the map that
// the scheme also receives. PowerDown normally scans again and compares with that map. Other tests
// call IDCheck, BusyWait or BlkAddSet directly, without a power cycle. DUT d is socket 4 - d, and
// bit d in a mask.
struct SchemeCase {
  u32 id;
  const char* name;
};

class PowerCycleTest : public EngineTest, public ::testing::WithParamInterface<SchemeCase> {};

// The map has one byte per block with a bit per DUT. Block 5 is bad on DUTs 0 and 2, so its byte
// is 0x01 | 0x04 = 0x05. The scheme gets the same facts turned round, as one ascending block list
// per DUT.
TEST_P(PowerCycleTest, FactoryBadBlocksReachTheSchemePerSocket) {
  simhw::BoardConfig cfg = Board16();
  cfg.dut[0].faults.factory_bad_blocks = {5, 700};
  cfg.dut[2].faults.factory_bad_blocks = {5, 2047};
  cfg.dut[3].faults.factory_bad_blocks = {100};
  Set("Bad block handling type", GetParam().id);
  BuildAndInit(cfg);
  ASSERT_NE(eng->Scheme(), nullptr);
  eng->PowerUp();

  const u8* map = eng->PrimaryBadBlockInfo();
  EXPECT_EQ(map[5], 0x05);
  EXPECT_EQ(map[700], 0x01);
  EXPECT_EQ(map[2047], 0x04);
  EXPECT_EQ(map[100], 0x08);
  // Five marks on four different blocks: block 5 counts once, and no good block may be flagged.
  EXPECT_EQ(std::count_if(map, map + 2048, [](u8 v) { return v != 0; }), 4);

  const BadBlockMgr& s = *eng->Scheme();
  const std::vector<std::vector<u32>> expect = {{5, 700}, {}, {5, 2047}, {100}};
  for (int d = 0; d < 4; ++d) {
    std::vector<u32> got;
    for (u32 k = 0; k < s.m_bad_blk_cnt[d]; ++k) got.push_back(s.m_bad_blk_table[d][k].bad_blk);
    EXPECT_EQ(got, expect[d]) << "DUT " << d;
  }
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_TRUE(Host().EventLogContains(std::string("Bad blocking scheme = ") + GetParam().name));

  // Nothing changed on the devices since the first scan, so the comparison at power-down must find
  // both maps equal.
  eng->PowerDown();
  EXPECT_TRUE(Host().SocketFails().empty());
  EXPECT_FALSE(Host().EventLogContains("Inconsistent Bad Block Info"));
  EXPECT_EQ(Breaches(), 0u);
  for (u32 code : {552u, 553u, 40u, 32u}) EXPECT_FALSE(Host().HasError(code)) << code;
}

// Test names may not contain spaces, so the scheme name is cut to four characters: "None" and
// "Skip".
INSTANTIATE_TEST_SUITE_P(Schemes, PowerCycleTest,
                         ::testing::Values(SchemeCase{0x0, "None"}, SchemeCase{0x1, "Skip Bad Blocks"}),
                         [](const ::testing::TestParamInfo<SchemeCase>& i) { return std::string(i.param.name).substr(0, 4); });

// DUT 0 steps over its bad block 5 to 6. On DUT 2 the bad blocks 3 and 4 shift logical 3 to 5, so
// logical 5 lands on 7. DUTs 1 and 3 have no bad blocks and stay at 5.
TEST_F(EngineTest, SkipSchemeTranslatesAroundEachSocketsBadBlocks) {
  simhw::BoardConfig cfg = Board16();
  cfg.dut[0].faults.factory_bad_blocks = {5};
  cfg.dut[2].faults.factory_bad_blocks = {3, 4};
  BuildAndInit(cfg);
  eng->PowerUp();
  u32 phys[4], die_blk[4], die_idx[4];
  eng->BlockNumTranslate(5, phys, die_blk, die_idx);
  EXPECT_EQ((std::vector<u32>(phys, phys + 4)), (std::vector<u32>{6, 5, 7, 5}));
  EXPECT_EQ((std::vector<u32>(die_blk, die_blk + 4)), (std::vector<u32>{6, 5, 7, 5}));
}

struct IdCase {
  const char* label;
  int dut;
  // The ID bytes the faulty DUT answers with, maker first.
  std::vector<u8> id;
  const char* log;
  // Index of the wrong ID byte: 0 for the maker, 1 for the device.
  u32 addr;
  // The value expected at that index, not the one read.
  u16 data;
  const char* reason;  // the event-log line just before the report
};

class WrongIdTest : public EngineTest, public ::testing::WithParamInterface<IdCase> {};

// A wrong ID costs just the one socket. It is reported once and switched off, and the scan runs on
// the remaining three.
TEST_P(WrongIdTest, SocketIsReportedAndTheOthersGoOn) {
  const IdCase& c = GetParam();
  simhw::BoardConfig cfg = Board16();
  cfg.dut[c.dut].faults.id_bytes = c.id;
  // A bad block on the next DUT, wrapping from 3 to 0, proves that the scan still reached a
  // healthy socket.
  cfg.dut[(c.dut + 1) % 4].faults.factory_bad_blocks = {9};
  BuildAndInit(cfg);
  eng->PowerUp();
  ASSERT_FALSE(Host().SocketFails().empty());
  const auto& f = Host().SocketFails().front();
  EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_IDCHECK);
  EXPECT_EQ(f.dut_mask, 1u << c.dut);
  EXPECT_EQ(f.address, c.addr);
  EXPECT_EQ(f.data, c.data);
  EXPECT_EQ(f.text, c.reason);
  EXPECT_EQ(Host().SocketFails().size(), 1u);
  EXPECT_TRUE(Logged(c.log));
  // Sockets count down while DUTs count up: DUT 0 is socket 4 and DUT 2 is socket 2.
  EXPECT_EQ(Host().SocketState(4 - c.dut), ProgAPIConst::SOCKET_OFF);
  // The remaining sockets were scanned.
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[9], 1u << ((c.dut + 1) % 4));
  eng->PowerDown();
  EXPECT_EQ(Breaches(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, WrongIdTest,
    ::testing::Values(IdCase{"MakerOnDut0", 0, {0x98, 0xAC}, "StdNand::IDCheckLoop(): failed on socket(s): 4, ", 0, 0x2C,
                             "Wrong maker ID (expected 0x2C) on socket(s): 4, "},
                      IdCase{"DeviceOnDut2", 2, {0x2C, 0xDA}, "StdNand::IDCheckLoop(): failed on socket(s): 2, ", 1, 0xAC,
                             "Wrong device ID (expected 0xAC) on socket(s): 2, "}),
    [](const ::testing::TestParamInfo<IdCase>& i) { return std::string(i.param.label); });

// With no device in the socket there is no valid ID to read, so DUT 1 fails like a wrong part and
// is named as socket 3.
TEST_F(EngineTest, EmptySocketFailsIdentification) {
  simhw::BoardConfig cfg = Board16();
  cfg.dut[1].present = false;
  BuildAndInit(cfg);
  eng->PowerUp();
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0x2);
  EXPECT_TRUE(Logged("StdNand::IDCheckLoop(): failed on socket(s): 3, "));
}

struct ExtraIdCase {
  const char* label;
  u32 second;
  bool pass;
};

class ExtraIdTest : public EngineTest, public ::testing::WithParamInterface<ExtraIdCase> {};

// The two extra values are compared with the ID bytes after maker and device. The four DUTs answer
// alike, so the wrong value 0x27 fails the whole mask 0xF and IDCheck returns false. The record
// carries the expected value from the setting.
TEST_P(ExtraIdTest, IdCheckComparesTheExtraBytes) {
  Set("extra ID: check extra IDs", 2);
  Set("extra ID: 1th ID value", 0x90);
  Set("extra ID: 2th ID value", GetParam().second);
  BuildAndInit();
  ASSERT_EQ(eng->ExtraIDCount(), 2u);
  // Taken after initialisation, whose own log lines would otherwise be counted.
  const size_t log_lines = Host().EventLog().size();
  EXPECT_EQ(eng->IDCheck(), GetParam().pass);
  EXPECT_EQ(Host().EventLog().size(), log_lines);  // the host operation writes no line
  if (GetParam().pass) {
    EXPECT_TRUE(Host().SocketFails().empty());
  } else {
    ASSERT_FALSE(Host().SocketFails().empty());
    EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0xF);
    EXPECT_EQ(Host().SocketFails()[0].address, 0xED01u);
    EXPECT_EQ(Host().SocketFails()[0].data, GetParam().second);
  }
}

INSTANTIATE_TEST_SUITE_P(Ids, ExtraIdTest,
                         ::testing::Values(ExtraIdCase{"Match", 0x26, true}, ExtraIdCase{"FourthByteDiffers", 0x27, false}),
                         [](const ::testing::TestParamInfo<ExtraIdCase>& i) { return std::string(i.param.label); });

struct BusyCase {
  const char* label;
  // Number of status polls before the wait gives up. Zero returns success at once, even on a stuck
  // device.
  int count;
  bool report;
  // 1 only when the time-out was reported and no socket is left to go on with.
  u32 result;
  size_t fails;
};

class BusyWaitTest : public EngineTest, public ::testing::WithParamInterface<BusyCase> {};

// The operation and address are passed through to the fail record unchanged, so a caller can tell
// which access hung. An unreported time-out returns 0 like a success, so the result alone doesn't
// tell the caller that the device is ready.
TEST_P(BusyWaitTest, StuckSocket) {
  simhw::BoardConfig cfg = Board16();
  cfg.dut[1].faults.stuck_busy = true;
  // The sockets are switched off only after initialisation and before the wait, which looks at
  // active sockets.
  BuildAndInit(cfg);
  // Only socket 3 (DUT 1) present and active: its failure leaves no socket.
  for (int s : {1, 2, 4}) Host().SetSocketActive(s, false);
  const BusyCase& c = GetParam();
  EXPECT_EQ(eng->BusyWait(c.count, AlgorithmTypes::DEV_OP_PROGRAM, 0x5003, c.report), c.result);
  ASSERT_EQ(Host().SocketFails().size(), c.fails);
  if (c.fails) {
    EXPECT_EQ(Host().SocketFails()[0].op, AlgorithmTypes::DEV_OP_PROGRAM);
    EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0x2);
    EXPECT_EQ(Host().SocketFails()[0].address, 0x5003u);
    EXPECT_EQ(Host().SocketFails()[0].text, "Busy time-out after 20 status polls on socket(s): 3, ");
  }
}

// A socket stuck busy at power-up fails at the first reset with the time-out
// as its reason; the others identify and scan.
TEST_F(EngineTest, StuckBusyAtPowerUpSaysSo) {
  simhw::BoardConfig cfg = Board16();
  cfg.dut[2].faults.stuck_busy = true;
  BuildAndInit(cfg);
  eng->PowerUp();
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  const auto& f = Host().SocketFails()[0];
  EXPECT_EQ(f.op, AlgorithmTypes::DEV_OP_READ);
  EXPECT_EQ(f.dut_mask, 0x4);
  EXPECT_EQ(f.address, 0u);
  // The text carries the poll limit of the power-up reset, so it changes along with that limit.
  EXPECT_EQ(f.text, "Busy time-out after 10000 status polls on socket(s): 2, ");
  // 0xB is binary 1011: only DUT 2 has dropped out.
  EXPECT_EQ(Host().ActiveDutMask(), 0xBu);
}

INSTANTIATE_TEST_SUITE_P(Counts, BusyWaitTest,
                         ::testing::Values(BusyCase{"ZeroSucceedsAtOnce", 0, true, 0, 0},
                                           BusyCase{"ExhaustedReported", 20, true, 1, 1},
                                           BusyCase{"ExhaustedUnreported", 20, false, 0, 0}),
                         [](const ::testing::TestParamInfo<BusyCase>& i) { return std::string(i.param.label); });

// The argument is a mask of the DUTs to keep on. 0x1 keeps DUT 0, socket 4, and leaves 0xE
// recorded as switched off. The bits above DUT 3 in 0xFF have no effect.
TEST_F(EngineTest, SetDutsStateSwitchesOffAndBackOn) {
  BuildAndInit();
  EXPECT_TRUE(eng->SetDutsState(0x1));
  EXPECT_EQ(eng->SwitchedOffDuts(), 0xEu);
  for (int s : {1, 2, 3}) EXPECT_EQ(Host().SocketState(s), ProgAPIConst::SOCKET_OFF) << s;
  EXPECT_EQ(Host().SocketState(4), ProgAPIConst::SOCKET_ACTIVE);
  // While sockets are switched off, a failure leaves the operation going.
  EXPECT_TRUE(eng->MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, 0, 0, 0));
  EXPECT_TRUE(eng->SetDutsState(0xFF));
  EXPECT_EQ(eng->SwitchedOffDuts(), 0u);
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(Host().SocketState(s), ProgAPIConst::SOCKET_ACTIVE) << s;
  // The same call as before now returns false, so its result depends on whether sockets are
  // recorded as switched off.
  EXPECT_FALSE(eng->MisCompare(AlgorithmTypes::DEV_OP_PROGRAM, 0, 0, 0));
}

// A block erase takes row addresses without a column: command 0x60, the rows, then 0xD0 to start.
// Every DUT gets a different row in the same sequence, so DUT 1 must erase block 10 and nothing
// else.
TEST_F(EngineTest, BlkAddSetWithColumnSkipSendsTheRowsOfEachSocket) {
  BuildAndInit();
  std::vector<u8> raw(simhw::kRawPageBytes, 0x5A);
  // Blocks 9 to 12 are programmed on all four DUTs, so a row sent to the wrong socket would show
  // as a wrongly erased page.
  for (int d = 0; d < 4; ++d)
    for (u32 b = 9; b <= 12; ++b) Dut(d).Preload(b, 3, raw.data(), static_cast<u32>(raw.size()));
  u32 phys[4] = {9, 10, 11, 12};
  ASSERT_EQ(eng->BlkAddSet(0x60, false, 0, phys, 0, 10000, true), 0u);
  eng->CmdCycle(0xD0);
  ASSERT_EQ(eng->BusyWait(100000, AlgorithmTypes::DEV_OP_ERASE, 0, true), 0u);
  for (int d = 0; d < 4; ++d)
    for (u32 b = 9; b <= 12; ++b)
      EXPECT_EQ(Dut(d).PageErased(b, 3), b == phys[d]) << "DUT " << d << " block " << b;
  EXPECT_EQ(Breaches(), 0u);
}

// Both marks are written after PowerUp, so the first scan saw the blocks as good. Only the one on
// an active socket may count as a change: block 60 goes from 0x0 to 0x1, the bit of DUT 0.
TEST_F(EngineTest, SecondScanComparesActiveSocketsOnly) {
  BuildAndInit();
  eng->PowerUp();
  MarkSpare(0, 60, 0, 0, 0x00);  // grows bad on socket 4
  MarkSpare(3, 50, 0, 0, 0x00);  // and on socket 1, which is no longer active
  Host().SetSocketActive(1, false);
  eng->PowerDown();
  EXPECT_TRUE(Logged("Inconsistent Bad Block Info: Block 60 was 0x0, now it's 0x1\n"));
  EXPECT_FALSE(Host().EventLogContains("Block 50"));
  ASSERT_EQ(Host().SocketFails().size(), 1u);
  EXPECT_EQ(Host().SocketFails()[0].op, AlgorithmTypes::DEV_OP_READ);
  EXPECT_EQ(Host().SocketFails()[0].dut_mask, 0x1);
  EXPECT_EQ(eng->PrimaryBadBlockInfo()[60], 0u);  // maps cleared for the next power cycle
}

struct DownCase {
  const char* label;
  bool check_marks;
  // Number of host polls before an abort is raised. -1 means no abort, 0 raises it at the first
  // poll.
  long abort_after;
};

class PowerDownTest : public EngineTest, public ::testing::WithParamInterface<DownCase> {};

// Either the mark check being off or a host abort skips the second scan, but the supplies must
// still be switched off, in a fixed order.
TEST_P(PowerDownTest, SuppliesGoOffWithoutTheSecondScan) {
  if (!GetParam().check_marks) Set("Check BB Marker In DataFile", 0);
  BuildAndInit();
  eng->PowerUp();
  // A second scan would find this new mark and log it as inconsistent, so a silent log shows that
  // the scan didn't run.
  MarkSpare(1, 70, 0, 0, 0x00);
  const u32 reads = Dut(0).Reads();
  // Drops the records of power-up, so the hardware calls collected below come from power-down
  // alone.
  Host().ClearRecords();
  if (GetParam().abort_after >= 0) Host().AbortAfterPolls(GetParam().abort_after);
  eng->PowerDown();
  EXPECT_LE(Dut(0).Reads(), reads + 2);  // resets only: no scan
  EXPECT_FALSE(Host().EventLogContains("Inconsistent"));
  std::vector<std::string> calls;
  // Keeps only the three supply calls. Other hardware calls between them don't disturb the
  // comparison of their order.
  for (const auto& h : Host().HwCalls())
    if (h.call == "VccSet" || h.call == "VppSet" || h.call == "VihSet")
      calls.push_back(h.call + ":" + std::to_string(h.a));
  EXPECT_EQ(calls, (std::vector<std::string>{"VccSet:0", "VppSet:0", "VihSet:0"}));
}

INSTANTIATE_TEST_SUITE_P(Skips, PowerDownTest,
                         ::testing::Values(DownCase{"MarkCheckOff", false, -1}, DownCase{"HostEvent", true, 0}),
                         [](const ::testing::TestParamInfo<DownCase>& i) { return std::string(i.param.label); });

// Without a scheme power-up makes no map, so power-down has nothing to hold a
// factory bad block against: the initialisation error stays the only report.
TEST_F(EngineTest, NoSchemeMeansNoPowerDownComparison) {
  // An id that no scheme answers to, so initialisation fails and Scheme() is null through the
  // whole power cycle.
  Set("Bad block handling type", 0x200);
  simhw::BoardConfig cfg = Board16();
  cfg.dut[2].faults.factory_bad_blocks = {5};
  BuildAndInit(cfg);
  EXPECT_EQ(ErrorsWith(553, "Initialization failed"), 1u);
  eng->PowerUp();
  const u32 reads = Dut(0).Reads();
  eng->PowerDown();
  EXPECT_LE(Dut(0).Reads(), reads + 2);  // resets only: no scan
  EXPECT_FALSE(Host().EventLogContains("Inconsistent"));
  EXPECT_TRUE(Host().SocketFails().empty());
  // The four sockets stay active: a missing scheme is an engine error and isn't charged to a
  // socket.
  EXPECT_EQ(Host().ActiveDutMask(), 0xF);
}

}  // namespace
}  // namespace enginetest
