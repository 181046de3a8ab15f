// The board answers the driver's access loops (polls, gang data writes,
// gang compares) in one call each. Every script here runs twice on a fresh
// board, once through those calls and once as the single accesses they stand
// for: answers, clock, access count and device contents must be the same.
#include <cstring>

#include "HwTestKit.h"

namespace hwtest {
namespace {

constexpr u32 kSeqCtl = simhw::kFpgaBase + 0x80;
constexpr u32 kMsBusy = 0x400;

struct Outcome {
  std::vector<u64> answers;
  u64 now = 0;
  u64 accesses = 0;
  std::vector<std::vector<u8>> pages;  // the script's pages, present DUTs in order
  u32 breaches = 0;
};

class LoopTest : public HwTest {
 protected:
  bool one_call = true;
  Outcome out;

  u32 Poll32(u32 addr, u32 mask, u32 want, u32 n) {
    u32 v = 0;
    if (one_call) {
      v = hw::Poll32(addr, mask, want, n);
    } else {
      for (u32 k = 0; k < n; ++k)
        if (((v = hw::Read32(addr)) & mask) == want) break;
    }
    out.answers.push_back(v);
    return v;
  }
  void WriteEach16(u32 addr, const u8* src, u32 n) {
    if (one_call) hw::WriteEach16(addr, src, n);
    else
      for (u32 k = 0; k < n; ++k) hw::Write16(addr, src[k]);
  }
  u16 CompareEach16(const u8* src, u32 n) {
    const u32 data = board->CompareDataAddr(), result = board->GangSktAddr();
    u16 fail = 0;
    if (one_call) {
      fail = hw::CompareEach16(data, result, src, n);
    } else {
      for (u32 k = 0; k < n; ++k) {
        hw::Write16(data, src[k]);
        fail |= hw::Read16(result);
      }
    }
    out.answers.push_back(fail);
    return fail;
  }
  u32 ReadWhile16(u16 value, u32 n) {
    const u32 addr = board->GangSktAddr();
    u16 last = 0;
    u32 reads = 0;
    if (one_call) {
      reads = hw::ReadWhile16(addr, value, n, &last);
    } else {
      do last = hw::Read16(addr);
      while (++reads < n && last == value);
    }
    out.answers.push_back(reads);
    out.answers.push_back(last);
    return reads;
  }
  void Note(u64 v) { out.answers.push_back(v); }

  // Runs the script both ways and checks they left the same.
  template <class Script>
  void ExpectSame(const simhw::BoardConfig& cfg, const std::vector<std::pair<u32, u32>>& pages, Script script) {
    Outcome got[2];
    for (int way = 0; way < 2; ++way) {
      one_call = way == 0;
      out = Outcome();
      Build(cfg);
      SetUpSequencer();
      script();
      out.now = board->NowNs();
      out.accesses = board->Stats().accesses;
      out.breaches = NoBreaches();
      for (int d = 0; d < 4; ++d) {
        if (!board->Dut(d)) continue;
        for (const auto& bp : pages) {
          std::vector<u8> raw(simhw::kRawPageBytes);
          board->Dut(d)->ReadRaw(bp.first, bp.second, raw.data());
          out.pages.push_back(raw);
        }
      }
      got[way] = out;
    }
    EXPECT_EQ(got[0].answers, got[1].answers);
    EXPECT_EQ(got[0].now, got[1].now);
    EXPECT_EQ(got[0].accesses, got[1].accesses);
    EXPECT_EQ(got[0].breaches, got[1].breaches);
    EXPECT_TRUE(got[0].pages == got[1].pages);
    out = got[0];
  }
};

// Processor-driven cycles: data writes and compares on the gang register, with
// the cases the board must take access by access (command latch, data pins
// held by the processor, per-socket compare values, a compare mask).
TEST_F(LoopTest, GangWritesAndComparesMatchTheirSingleCycles) {
  simhw::BoardConfig cfg = Config(0xF116, 6);
  cfg.dut[3].present = false;  // sampled, floating high
  const std::vector<u8> page = PageData(5);
  const u32 blocks[4] = {4, 4, 4, 4};
  ExpectSame(cfg, {{4, 0}, {4, 1}}, [&] {
    board->Dut(1)->Preload(4, 0, std::vector<u8>(16, 0x00).data(), 16);
    Cmd(0x80);
    RowAddr(blocks, 0);
    WriteEach16(board->GangSktAddr(), page.data(), simhw::kRawPageBytes);
    Cmd(0x10);
    Note(WaitReady());

    ReadPage(blocks, 0);
    CompareEach16(page.data(), simhw::kRawPageBytes);
    for (u32 id = 13; id <= 16; ++id) Note(hw::Read16(board->HostRegAddr(id)));
    Note(hw::Read16(board->CompareDataAddr()));
    ReadPage(blocks, 0);
    hw::Write16(board->CompareMaskAddr(), 0xFF0F);
    CompareEach16(page.data(), 64);
    hw::Write16(board->CompareMaskAddr(), 0xFF00);

    // Per-socket expected values: each read compares with its DUT's data register.
    const u32 mode = board->HostRegAddr(26);
    const u16 m = hw::Read16(mode);
    hw::Write16(mode, static_cast<u16>(m | 0x08));
    CompareEach16(page.data(), 32);
    hw::Write16(mode, m);

    // Data pins held by the processor: the cycles reach no device.
    const u32 pins = board->HostRegAddr(8);
    const u16 pm = hw::Read16(pins);
    hw::Write16(pins, static_cast<u16>(pm | 0x40));
    WriteEach16(board->GangSktAddr(), page.data(), 8);
    CompareEach16(page.data(), 8);
    hw::Write16(pins, pm);

    // A command through the loop: CLE high makes each byte a command cycle.
    Cmd(0x80);
    RowAddr(blocks, 1);
    WriteEach16(board->GangSktAddr(), page.data(), 100);
    api->SetCLE(true);
    const u8 prog = 0x10;
    WriteEach16(board->GangSktAddr(), &prog, 1);
    api->SetCLE(false);
    Note(WaitReady());
  });
  ASSERT_EQ(out.answers.size(), 11u);
  EXPECT_EQ(out.answers[1], 0xAu);  // DUT 1 kept its zeros, the empty DUT 3 reads 0xFF
  EXPECT_EQ(out.answers[5], 0xFFu);  // the empty socket's read register
  EXPECT_EQ(out.answers[6], page[simhw::kRawPageBytes - 1]);
  EXPECT_EQ(out.pages[1][99], page[99]);  // page 1 of DUT 0 took its 100 bytes
  EXPECT_EQ(out.pages[1][100], 0xFF);
}

// Gang reads of an erased page while every socket passes, as the blank check
// makes them: they end at the first failing socket, at the page register's
// end, or (an expected high half the mask keeps) at once.
TEST_F(LoopTest, PassingReadsMatchTheirSingleCycles) {
  simhw::BoardConfig cfg = Config(0xF116, 6);
  cfg.dut[0].present = false;
  const u32 blocks[4] = {6, 6, 6, 6};
  ExpectSame(cfg, {}, [&] {
    std::vector<u8> late(simhw::kRawPageBytes, 0xFF);
    late[3000] = 0xFE;
    board->Dut(3)->Preload(6, 1, late.data(), simhw::kRawPageBytes);
    hw::Write16(board->CompareDataAddr(), 0xFFFF);

    ReadPage(blocks, 0);
    hw::Write16(board->CompareDataAddr(), 0xFFFF);
    ReadWhile16(0, simhw::kRawPageBytes);  // the empty socket floats high: passes
    ReadPage(blocks, 1);
    hw::Write16(board->CompareDataAddr(), 0xFFFF);
    u32 left = simhw::kRawPageBytes;
    left -= ReadWhile16(0, left);  // DUT 3 fails at byte 3000
    left -= ReadWhile16(0, left);
    ReadWhile16(0, 300);  // past the page register's end
    ReadWhile16(0x8, 5);  // reads while DUT 3 fails

    ReadPage(blocks, 1);
    hw::Write16(board->CompareMaskAddr(), 0x0000);  // the high half compared too
    hw::Write16(board->CompareDataAddr(), 0xFFFF);
    ReadWhile16(0, 50);
    hw::Write16(board->CompareMaskAddr(), 0xFF00);
    hw::Write16(board->CompareDataAddr(), 0x00FE);
    ReadWhile16(0, 50);  // fails on every socket but 3 at once
  });
  ASSERT_EQ(out.answers.size(), 14u);
  EXPECT_EQ(out.answers[0], simhw::kRawPageBytes);
  EXPECT_EQ(out.answers[1], 0u);
  EXPECT_EQ(out.answers[2], 3001u);
  EXPECT_EQ(out.answers[3], 0x8u);
  EXPECT_EQ(out.answers[10], 1u);
}

struct PollCase {
  const char* name;
  u16 version;
  u8 revision;
  int stuck_dut;      // -1: none
  u64 reg_access_ns;  // the time one poll advances
};
void PrintTo(const PollCase& c, std::ostream* os) { *os << c.name; }

class SeqPollTest : public LoopTest, public ::testing::WithParamInterface<PollCase> {};

// Polls of the sequencer's status: ended early by the limit, at the end of a
// page, on an already idle sequencer, and for ever on a DUT time-out.
TEST_P(SeqPollTest, StatusPollsMatchTheirSingleReads) {
  const PollCase& c = GetParam();
  simhw::BoardConfig cfg = Config(c.version, c.revision);
  cfg.timing.reg_access_ns = c.reg_access_ns;
  if (c.stuck_dut >= 0) cfg.dut[c.stuck_dut].faults.stuck_busy = true;
  const u32 blocks[4] = {3, 3, 3, 3};
  const std::vector<u8> page = PageData(9);
  const u32 limit = c.reg_access_ns ? 100001 : 5000;
  ExpectSame(cfg, {{3, 0}, {3, 1}}, [&] {
    api->SM_Clear();
    api->SM_SetSwitchMask(2, 1);
    for (u32 p = 0; p < 2; ++p) {
      u32 addr[5];
      SeqAddr(blocks, p, addr);
      api->SM_SetNandAddr(addr, 0);
      api->CopyData2BRAM(page.data(), 0, simhw::kRawPageBytes);
      api->SM_DataWriteBuff8(simhw::kRawPageBytes, 0);
      Poll32(kSeqCtl, 0xFF, 0, 7);
      Poll32(kSeqCtl, 0xFF, 0, limit);
      Poll32(kSeqCtl, 0xFF, 0, limit);
      Poll32(kSeqCtl, 0xFF, 0x01, 3);  // wants busy
      hw::Write32(kSeqCtl, hw::Read32(kSeqCtl) | 0x10000);  // reset pulse
      hw::Write32(kSeqCtl, hw::Read32(kSeqCtl) & ~0x10000u);
    }
    Poll32(board->HostRegAddr(12), 0xFFFF, c.version, 4);  // a register that holds still
    Poll32(board->HostRegAddr(12), 0xFFFF, 0, 4);
  });
  ASSERT_EQ(out.answers.size(), 10u);
  EXPECT_EQ(out.answers[0] & 0xFF, 0x01u);  // still busy after 7 reads
  if (c.stuck_dut < 0 && c.reg_access_ns) {
    EXPECT_EQ(out.answers[1] & 0xFF, 0u);
  }
  if (c.stuck_dut >= 0) {
    EXPECT_EQ(out.answers[2] & 0xFF, (1u << c.stuck_dut) << 4);  // timed out
  }
}

const PollCase kPollCases[] = {
    {"f116", 0xF116, 6, -1, 100},
    {"f116_stuck_dut2", 0xF116, 6, 2, 100},
    {"f117", 0xF117, 2, -1, 100},
    {"f116_odd_poll_time", 0xF116, 6, -1, 37},
    {"f116_poll_time_divides_the_page", 0xF116, 6, -1, 25},  // the end falls on a read
    {"f116_polls_take_no_time", 0xF116, 6, -1, 0},
};
INSTANTIATE_TEST_SUITE_P(Cases, SeqPollTest, ::testing::ValuesIn(kPollCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Polls of the stream unit while it loads, with its error flags.
TEST_F(LoopTest, StreamPollsMatchTheirSingleReads) {
  std::vector<u8> image(64 * 1024);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<u8>(i * 3);
  ExpectSame(Config(0xF117, 2), {}, [&] {
    host->SetImage(image);
    board->StreamSeek(0);
    Poll32(NANDHardwareAPI::MS_CTRL_REG, kMsBusy, 0, 3);
    Poll32(NANDHardwareAPI::MS_CTRL_REG, kMsBusy, 0, 750002);
    api->SD_MassStorageLoad(4);
    Poll32(NANDHardwareAPI::MS_CTRL_REG, kMsBusy, kMsBusy, 10);
    board->InjectStreamError(0x1000);
    Poll32(NANDHardwareAPI::MS_CTRL_REG, kMsBusy, 0, 750002);
    Poll32(NANDHardwareAPI::MS_CTRL_REG, 0x1000, 0, 20);  // the flag stays: every read
  });
  ASSERT_EQ(out.answers.size(), 5u);
  EXPECT_TRUE(out.answers[0] & kMsBusy);
  EXPECT_FALSE(out.answers[1] & kMsBusy);
  EXPECT_TRUE(out.answers[2] & kMsBusy);
  EXPECT_EQ(out.answers[3] & (kMsBusy | 0x1000), 0x1000u);
}

}  // namespace
}  // namespace hwtest
