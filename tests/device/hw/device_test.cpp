// The device model's physics and each injected fault, seen through the driver.
#include <cstring>
#include <functional>

#include "HwTestKit.h"

namespace hwtest {
namespace {

using simhw::BreachKind;

// One block address per DUT. Block 4 is also the block the injected faults name, so the faulty
// socket and the healthy ones get the same cycles.
const u32 kB[4] = {4, 4, 4, 4};

TEST_F(HwTest, DevicePhysicsBreachesAreRecorded) {
  struct Step { u32 page; u8 value; };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool erase_between;  // an erase after the first step
    std::vector<BreachKind> want;
  };
  // In partial_limit the fills 0xFE, 0xFC, 0xF8, 0xF0 and 0xE0 go to one page and each only clears
  // bits, so the number of programs is the one rule that can be breached.
  const Case cases[] = {
      {"clears_more_bits", {{0, 0xF0}, {0, 0x00}}, false, {}},
      {"needs_bits_set", {{0, 0x0F}, {0, 0xF0}}, false, {BreachKind::ProgramNeedsBitsSet}},
      {"erase_allows_it", {{0, 0x0F}, {0, 0xF0}}, true, {}},
      {"page_order", {{5, 0x00}, {3, 0x00}}, false, {BreachKind::PageOrder}},
      {"partial_limit", {{1, 0xFE}, {1, 0xFC}, {1, 0xF8}, {1, 0xF0}, {1, 0xE0}}, false,
       {BreachKind::PartialProgramLimit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Build(Config(0xF116, 6));
    SetUpSequencer();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const std::vector<u8> page(simhw::kRawPageBytes, c.steps[i].value);
      ProgramPage(kB, c.steps[i].page, page.data(), simhw::kRawPageBytes);
      if (i == 0 && c.erase_between) EraseBlock(kB);
    }
    for (int d = 0; d < 4; ++d) {
      std::vector<BreachKind> got;
      for (const auto& b : board->Dut(d)->Breaches()) got.push_back(b.kind);
      // Comparing whole lists checks order and count as well, so a breach beyond the wanted one
      // also fails the case.
      EXPECT_EQ(got, c.want) << "dut " << d;
    }
    const Step& last = c.steps.back();
    // Programming can only clear bits, so a cell holds the AND of the values written to its page,
    // even after a breach: 0x0F then 0xF0 leaves 0x00.
    u8 expect = 0xFF;
    for (const Step& s : c.steps)
      if (s.page == last.page) expect &= s.value;
    // The erase comes after the first step, so only the second one counts and 0xF0 remains. This
    // shortcut relies on rows with an erase having exactly two steps.
    if (c.erase_between) expect = last.value;
    EXPECT_EQ(board->Dut(0)->RawByte(4, last.page, 17), expect);
  }
}

// Programming a factory-bad block fails either way; only data (not a zero
// fill or a mark) is a breach, since the target would read it from a bad block.
TEST_F(HwTest, DataOnAFactoryBadBlockIsABreach) {
  simhw::BoardConfig cfg = Config(0xF116, 6);
  cfg.dut[1].faults.factory_bad_blocks = {4};
  Build(cfg);
  SetUpSequencer();
  struct Step { u32 page; std::vector<u8> data; };
  std::vector<u8> mark(simhw::kRawPageBytes, 0xFF);
  mark[simhw::kBadBlockMarkByte] = 0x00;
  // Zero fill, a page with just the mark, and real data, on pages 2, 3 and 4. The rising order
  // keeps a PageOrder breach out of the list, so the single entry expected is page 4's.
  const Step steps[] = {{2, std::vector<u8>(64, 0x00)}, {3, mark}, {4, std::vector<u8>(64, 0x5A)}};
  for (const Step& st : steps) ProgramPage(kB, st.page, st.data.data(), static_cast<u32>(st.data.size()));
  const auto& b = board->Dut(1)->Breaches();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].kind, BreachKind::DataOnBadBlock);
  EXPECT_EQ(b[0].block, 4u);
  EXPECT_EQ(b[0].page, 4u);
  for (int d : {0, 2, 3}) EXPECT_TRUE(board->Dut(d)->Breaches().empty()) << "dut " << d;
}

// Declared early because the callback in FaultCase takes a FaultTest&, while FaultTest in turn is
// parameterised on FaultCase.
class FaultTest;

struct FaultCase {
  const char* name;
  std::function<void(simhw::SocketConfig&)> inject;  // on DUT 1
  std::function<u16(FaultTest&)> run;                    // answers the failing-DUT mask
  // Bit d stands for DUT d, so 0x02 is the faulty DUT 1. Cases that check two steps shift one of
  // the masks into the high nibble.
  u16 want;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The using-declarations make the fixture's helpers public, so that the free functions and the
// table's lambdas can call them through a reference.
class FaultTest : public HwTest, public ::testing::WithParamInterface<FaultCase> {
 public:
  using HwTest::Addr;
  using HwTest::Cmd;
  using HwTest::EraseBlock;
  using HwTest::FailMask;
  using HwTest::ProgramPage;
  using HwTest::ReadPage;
  using HwTest::SetFeature;
  using HwTest::StatusMask;
  using HwTest::WaitReady;
  NANDHardwareAPI& Api() { return *api; }
  simhw::Board& B() { return *board; }
};

// Only the last read's mask is kept; the earlier reads just step the devices to the wanted ID
// byte. In wrong_id byte 0 matches 0x2C, but byte 1 is 0xDA and not 0xAC, which gives 0x02 << 4 =
// 0x20.
u16 IdByte(FaultTest& t, int index, u8 want) {
  hw::Write16(t.B().CompareDataAddr(), want);
  t.Cmd(0x90);
  t.Addr(0x00);
  u16 m = 0;
  for (int i = 0; i <= index; ++i) m = hw::Read16(t.B().GangSktAddr());
  return m;
}

// Every DUT is preloaded with the same good page, so a mismatch comes from the read errors
// injected for block 4, page 2. The preload has to precede the read that fetches the page.
u16 ComparePage(FaultTest& t, u32 seed) {
  const std::vector<u8> data = PageData(seed);
  for (int d = 0; d < 4; ++d) t.B().Dut(d)->Preload(4, 2, data.data(), simhw::kRawPageBytes);
  t.ReadPage(kB, 2);
  return t.Api().DataCompareBuff8(data.data(), simhw::kMainBytes);
}

const FaultCase kFaults[] = {
    {"factory_bad_block_mark", [](simhw::SocketConfig& s) { s.faults.factory_bad_blocks = {4}; },
     [](FaultTest& t) {
       t.ReadPage(kB, 0, simhw::kBadBlockMarkByte);
       // A good block reads 0xFF at the mark byte, so with 0xFF expected the gang read sets the
       // bit of each socket that carries a mark.
       hw::Write16(t.B().CompareDataAddr(), 0xFF);
       return hw::Read16(t.B().GangSktAddr());
     },
     0x02},
    // The maker marks the first page only.
    {"factory_bad_block_second_page_erased", [](simhw::SocketConfig& s) { s.faults.factory_bad_blocks = {4}; },
     [](FaultTest& t) {
       t.ReadPage(kB, 1, simhw::kBadBlockMarkByte);
       hw::Write16(t.B().CompareDataAddr(), 0xFF);
       return hw::Read16(t.B().GangSktAddr());
     },
     0x00},
    // A target's own mark beside the maker's, at spare byte 2.
    {"factory_bad_block_extra_mark",
     [](simhw::SocketConfig& s) {
       s.faults.factory_bad_blocks = {4};
       s.faults.extra_mark_bytes = {2};
     },
     [](FaultTest& t) {
       t.ReadPage(kB, 0, simhw::kBadBlockMarkByte + 2);
       hw::Write16(t.B().CompareDataAddr(), 0xFF);
       return hw::Read16(t.B().GangSktAddr());
     },
     0x02},
    {"factory_bad_block_program", [](simhw::SocketConfig& s) { s.faults.factory_bad_blocks = {4}; },
     [](FaultTest& t) {
       const std::vector<u8> d(64, 0x5A);
       t.ProgramPage(kB, 2, d.data(), 64);
       return t.FailMask();
     },
     0x02},
    {"program_fail_page", [](simhw::SocketConfig& s) { s.faults.program_fail = {{4, 3}}; },
     [](FaultTest& t) {
       const std::vector<u8> d(64, 0x5A);
       t.ProgramPage(kB, 2, d.data(), 64);
       // Page 2's status is taken before the next program replaces it. It lands in the low nibble
       // and page 3's in the high one: 0x0 | (0x2 << 4) = 0x20.
       const u16 before = t.FailMask();
       t.ProgramPage(kB, 3, d.data(), 64);
       return static_cast<u16>(before | (t.FailMask() << 4));  // only page 3 fails
     },
     0x20},
    {"erase_fail", [](simhw::SocketConfig& s) { s.faults.erase_fail = {4}; },
     [](FaultTest& t) {
       t.EraseBlock(kB);
       return t.FailMask();
     },
     0x02},
    {"grows_bad", [](simhw::SocketConfig& s) { s.faults.grows_bad = {{4, 2}}; },
     [](FaultTest& t) {
       const std::vector<u8> d(64, 0x5A);
       t.EraseBlock(kB);
       // Failures of the first two operations gather in m, which ends up in the high nibble. A
       // block that went bad one operation early would answer 0x22 instead of 0x02.
       u16 m = t.FailMask();
       t.ProgramPage(kB, 0, d.data(), 64);
       m |= t.FailMask();
       t.ProgramPage(kB, 1, d.data(), 64);  // third operation on the block
       return static_cast<u16>((m << 4) | t.FailMask());
     },
     0x02},
    {"read_errors_raw", [](simhw::SocketConfig& s) { s.faults.read_errors = {{4, 2, 3, true}}; },
     [](FaultTest& t) { return ComparePage(t, 11); }, 0x02},
    {"read_errors_corrected", [](simhw::SocketConfig& s) { s.faults.read_errors = {{4, 2, 3, true}}; },
     [](FaultTest& t) {
       t.SetFeature(simhw::kFeatEcc);
       const u16 cmp = ComparePage(t, 11);
       // The data must match on all sockets, so the high nibble stays 0. The inverted mask leaves
       // only the rewrite bit compared with 0, and the DUT that had to correct its data shows up
       // in the low nibble.
       return static_cast<u16>((cmp << 4) | t.StatusMask(0x00, static_cast<u16>(~simhw::kStatusRewrite)));
     },
     0x02},
    {"read_errors_uncorrectable", [](simhw::SocketConfig& s) { s.faults.read_errors = {{4, 2, 6, false}}; },
     [](FaultTest& t) {
       t.SetFeature(simhw::kFeatEcc);
       const u16 cmp = ComparePage(t, 11);
       // The AND demands both signs from DUT 1: wrong data and a failed status. Either one alone
       // would give 0.
       return static_cast<u16>(cmp & t.FailMask());
     },
     0x02},
    {"stuck_busy", [](simhw::SocketConfig& s) { s.faults.stuck_busy = true; },
     [](FaultTest& t) {
       // A reset makes the devices busy; the one that never becomes ready again is named by the
       // mask WaitReady answers.
       t.Cmd(0xFF);
       return t.WaitReady();
     },
     0x02},
    {"wrong_id", [](simhw::SocketConfig& s) { s.faults.id_bytes = {0x2C, 0xDA, 0x90, 0x95, 0x06}; },
     [](FaultTest& t) { return static_cast<u16>(IdByte(t, 0, 0x2C) | (IdByte(t, 1, 0xAC) << 4)); }, 0x20},
    {"empty_socket", [](simhw::SocketConfig& s) { s.present = false; },
     [](FaultTest& t) { return IdByte(t, 0, 0x2C); }, 0x02},
};

TEST_P(FaultTest, SeenOnTheFaultySocketOnly) {
  simhw::BoardConfig cfg = Config(0xF116, 6);
  // The fault goes into the configuration, so it has to be set before Build makes the devices from
  // it.
  GetParam().inject(cfg.dut[1]);
  Build(cfg);
  SetUpSequencer();
  EXPECT_EQ(GetParam().run(*this), GetParam().want);
  EXPECT_TRUE(host->Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(HwTest, IdAndFeaturesAnswerTheDevice) {
  Build(Config(0xF116, 6));
  SetUpSequencer();
  hw::Write16(board->CompareMaskAddr(), 0xFF00);
  Cmd(0x90);
  Addr(0x00);
  for (u8 want : simhw::NandDevice::kDefaultId) {
    // Each gang read moves the devices on to their next ID byte, so the expected value is written
    // before the read.
    hw::Write16(board->CompareDataAddr(), want);
    EXPECT_EQ(hw::Read16(board->GangSktAddr()), 0);
  }
  SetFeature(simhw::kFeatEcc | simhw::kFeatOtp);
  Cmd(0xEE);
  Addr(0x90);
  WaitReady();
  // In the NAND command set 0x00 returns a device to data output after status reads; without it
  // the next read could return status.
  Cmd(0x00);
  hw::Write16(board->CompareDataAddr(), simhw::kFeatEcc | simhw::kFeatOtp);
  EXPECT_EQ(hw::Read16(board->GangSktAddr()), 0);
}

// The OTP area: program and read in OTP mode, the legacy commands, and the lock.
TEST_F(HwTest, OtpProgramReadAndLock) {
  Build(Config(0xF116, 6));
  SetUpSequencer();
  const std::vector<u8> data = PageData(42);
  const u32 b0[4] = {0, 0, 0, 0};
  SetFeature(simhw::kFeatOtp);
  ProgramPage(b0, 2, data.data(), simhw::kRawPageBytes);
  EXPECT_EQ(FailMask(), 0);
  ReadPage(b0, 2);
  EXPECT_EQ(api->DataCompareBuff8(data.data(), simhw::kRawPageBytes), 0);
  SetFeature(0x00);
  ReadPage(b0, 2);  // the main array's page 2 of block 0 is still erased
  // 0xF means that all four sockets differ, so the OTP program left the main array alone.
  EXPECT_EQ(api->DataCompareBuff8(data.data(), 64), 0xF);
  // Legacy commands reach the same area.
  Cmd(0xAF);
  RowAddr(b0, 2);
  Cmd(0x30);
  WaitReady();
  Cmd(0x00);
  EXPECT_EQ(api->DataCompareBuff8(data.data(), simhw::kRawPageBytes), 0);
  Cmd(0xA0);
  RowAddr(b0, 3);
  api->DataWriteBuff8(data.data(), 16);
  Cmd(0x10);
  WaitReady();
  u8 raw[simhw::kRawPageBytes];
  // Index 1 is the page programmed at row 3: the raw OTP pages count from row 2.
  board->Dut(2)->ReadOtpRaw(1, raw);
  EXPECT_EQ(0, std::memcmp(raw, data.data(), 16));
  // Lock in OTP mode: page 1 of block 0, one data byte 0.
  SetFeature(simhw::kFeatOtp);
  Cmd(0x80);
  RowAddr(b0, 1);
  const u8 zero = 0;
  api->DataWriteBuff8(&zero, 1);
  Cmd(0x10);
  WaitReady();
  for (int d = 0; d < 4; ++d) EXPECT_TRUE(board->Dut(d)->OtpLocked());
  // Page 4 has not been programmed before, so the refusal can only come from the lock and not from
  // earlier programs of the page.
  ProgramPage(b0, 4, data.data(), 16);
  EXPECT_EQ(StatusMask(0xE0, 0xFF1C), 0xF);  // a locked area refuses programming
  SetFeature(0x00);
  EXPECT_EQ(NoBreaches(), 0u);
}

}  // namespace
}  // namespace hwtest
