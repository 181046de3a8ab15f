#include <string>

#include "os_fixture.h"

namespace {

using TimeTest = OsTest;
using ConsoleTest = OsTest;

TEST_F(TimeTest, ClockIsTheLow32BitsOfTheMicrosecondSource) {
  struct Case {
    u64 now_us;
    u32 clock;
  };
  const Case cases[] = {
      {0, 0}, {0xFFFFFFFFull, 0xFFFFFFFFu}, {1ull << 32, 0}, {(1ull << 32) + 7, 7}, {(5ull << 32) + 0x1234, 0x1234}};
  for (const Case& c : cases) {
    simos::SetClockSource([&c] { return c.now_us; });
    EXPECT_EQ(ose::clock(), c.clock) << c.now_us;
  }
}

TEST_F(TimeTest, DelayFollowsTheSimulatedClock) {
  u64 now = 0xFFFFF000ull;  // just below the wrap
  simos::SetClockSource([&now] { return now; });
  simos::SetDelayHook([&now](u32 ms) { now += u64(ms) * 1000; });
  u32 before = ose::clock();
  ose::delay(10);
  EXPECT_EQ(static_cast<u32>(ose::clock() - before), 10000u);
  EXPECT_LT(ose::clock(), before) << "the counter wrapped";
}

TEST_F(TimeTest, RealClockAdvancesAcrossARealDelay) {
  u32 before = ose::clock();
  ose::delay(5);
  EXPECT_GE(static_cast<u32>(ose::clock() - before), 5000u);
}

TEST_F(ConsoleTest, CapturesFormattedAndRawText) {
  ose::dbgprintf("LmAlgInit():  Received ptr to ProgAPI\n");
  ose::dbgprintf("%s=%u 0x%08X\n", "value", 42u, 0x2BAD4ADAu);
  ose::dbgwrite("abcdef", 3);
  std::string big(2000, 'x');
  ose::dbgprintf("[%s]", big.c_str());
  EXPECT_EQ(simos::ConsoleText(),
            "LmAlgInit():  Received ptr to ProgAPI\nvalue=42 0x2BAD4ADA\nabc[" + big + "]");
  simos::ConsoleClear();
  EXPECT_EQ(simos::ConsoleText(), "");
}

TEST_F(ConsoleTest, ALongRunKeepsTheNewestOutputOnly) {
  // Millions of jobs in one process (a fuzzer) must not grow the console without end.
  const std::string chunk(1 << 16, 'y');
  for (int i = 0; i < 600; ++i) ose::dbgwrite(chunk.data(), static_cast<u32>(chunk.size()));
  ose::dbgprintf("last line\n");
  const std::string text = simos::ConsoleText();
  EXPECT_LE(text.size(), size_t{32} << 20);
  EXPECT_GE(text.size(), size_t{16} << 20);
  EXPECT_EQ(text.substr(text.size() - 10), "last line\n");
  simos::ConsoleClear();
}

TEST_F(ConsoleTest, StopOfTheHostThreadIsReportedNotObeyed) {
  ose::zzstop(ose::current_process(), "..\\main", 143);
  EXPECT_EQ(simos::ConsoleText(), "simos: stop of host thread \"host\" ignored (..\\main:143)\n");
}

}  // namespace
