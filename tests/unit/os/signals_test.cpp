#include <atomic>
#include <thread>
#include <vector>

#include "os_fixture.h"

namespace {

using SignalTest = OsTest;

std::vector<ose::SIGSELECT> Drain() {
  std::vector<ose::SIGSELECT> got;
  while (ose::SIGNAL* s = simos::ReceiveFor(kAnySig, 0)) {
    got.push_back(s->sig_no);
    simos::FreeBuf(&s);
  }
  return got;
}

TEST_F(SignalTest, SelectionTakesFirstAdmittedAndLeavesTheRestInArrivalOrder) {
  struct Case {
    std::vector<ose::SIGSELECT> sent;
    std::vector<ose::SIGSELECT> sel;
    ose::SIGSELECT taken;
    std::vector<ose::SIGSELECT> left;
  };
  const Case cases[] = {
      {{7, 3, 9}, {1, 3}, 3, {7, 9}},
      {{7, 3, 9, 3}, {1, 3}, 3, {7, 9, 3}},
      {{4, 9, 7}, {2, 7, 9}, 9, {4, 7}},
      {{4, 9, 7}, {0}, 4, {9, 7}},
  };
  for (const Case& c : cases) {
    for (ose::SIGSELECT no : c.sent) {
      ose::SIGNAL* s = Signal(no);
      simos::Send(&s, host_);
      EXPECT_EQ(s, nullptr);
    }
    ose::SIGNAL* got = simos::ReceiveFor(c.sel.data(), 0);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->sig_no, c.taken);
    EXPECT_EQ(simos::Sender(&got), host_);
    simos::FreeBuf(&got);
    EXPECT_EQ(Drain(), c.left);
  }
}

TEST_F(SignalTest, ReceiveBlocksUntilAnAdmittedSignalArrives) {
  // The process waits for 3 alone, answers 3 with its own pid as sender, then
  // hands on whatever else it had queued.
  ose::PROCESS peer = simos::CreateProcess("peer", [] {
    static const ose::SIGSELECT kThree[] = {1, 3};
    ose::SIGNAL* req = ose::zzreceive(kThree, "file_info_unavailable", 0);
    ose::PROCESS from = ose::zzsender(&req, "file_info_unavailable", 0);
    ose::zzsend(&req, from, "file_info_unavailable", 0);
    for (;;) {
      ose::SIGNAL* s = ose::zzreceive(kAnySig, "file_info_unavailable", 0);
      ose::zzsend(&s, from, "file_info_unavailable", 0);
    }
  });
  ASSERT_TRUE(simos::StartProcess(peer));
  ose::SIGNAL* s = Signal(5);
  simos::Send(&s, peer);
  s = Signal(4);
  simos::Send(&s, peer);
  EXPECT_EQ(simos::ReceiveFor(kAnySig, 100), nullptr) << "peer took a signal it does not admit";

  s = Signal(3);
  simos::Send(&s, peer);
  for (ose::SIGSELECT want : {3u, 5u, 4u}) {
    ose::SIGNAL* r = Expect(kAnySig);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sig_no, want);
    EXPECT_EQ(simos::Sender(&r), peer);
    simos::FreeBuf(&r);
  }
}

TEST_F(SignalTest, AllocFreeAndLostSignals) {
  ose::SIGNAL* big = simos::Alloc(16, 3);
  EXPECT_EQ(big->sig_no, 3u);
  EXPECT_EQ(simos::SignalSize(big), 16u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 16, 0u);
  ose::SIGNAL* tiny = simos::Alloc(1, 8);
  EXPECT_EQ(simos::SignalSize(tiny), 4u) << "room for the signal number";
  EXPECT_EQ(simos::LiveSignalBuffers(), 2u);
  ose::zzfree_buf(&big, __FILE__, __LINE__);
  EXPECT_EQ(big, nullptr);
  simos::FreeBuf(&tiny);
  EXPECT_EQ(simos::LiveSignalBuffers(), 0u);

  // A signal to a process that has ended is dropped, not leaked.
  ose::PROCESS gone = simos::CreateProcess("gone", [] {});
  simos::StartProcess(gone);
  simos::JoinProcess(gone);
  ose::SIGNAL* s = Signal(9);
  simos::Send(&s, gone);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(simos::LiveSignalBuffers(), 0u);
}

TEST_F(SignalTest, StopOfTheOwnProcessEndsItAndTellsTheAttacher) {
  ose::PROCESS p = simos::CreateProcess("stopper", [] {
    ose::dbgprintf("before stop\n");
    ose::zzstop(ose::current_process(), "..\\main", 143);
    ose::dbgprintf("after stop\n");
  });
  simos::Attach(p);
  simos::StartProcess(p);
  static const ose::SIGSELECT kAttach[] = {1, simos::kAttachSig};
  ose::SIGNAL* end = Expect(kAttach);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(simos::Sender(&end), p);
  simos::FreeBuf(&end);
  simos::JoinProcess(p);
  EXPECT_FALSE(simos::IsAlive(p));
  EXPECT_EQ(simos::ConsoleText(), "before stop\n");
}

TEST_F(SignalTest, KillEndsProcessesBlockedInReceiveOrDelay) {
  std::atomic<int> reached{0};
  ose::PROCESS waits = simos::CreateProcess("waits", [&reached] {
    ++reached;
    ose::zzreceive(kAnySig, "file_info_unavailable", 0);
    ++reached;
  });
  ose::PROCESS sleeps = simos::CreateProcess("sleeps", [&reached] {
    ++reached;
    ose::delay(600000);
    ++reached;
  });
  simos::Attach(waits);
  simos::StartProcess(waits);
  simos::StartProcess(sleeps);
  while (reached < 2) std::this_thread::yield();
  EXPECT_EQ(simos::FindProcess("waits"), waits);
  EXPECT_TRUE(simos::KillProcess(waits));
  EXPECT_TRUE(simos::KillProcess(sleeps));
  simos::JoinProcess(waits);
  simos::JoinProcess(sleeps);
  EXPECT_EQ(reached, 2);
  EXPECT_EQ(simos::FindProcess("waits"), 0u);
  static const ose::SIGSELECT kAttach[] = {1, simos::kAttachSig};
  ose::SIGNAL* end = Expect(kAttach);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(simos::Sender(&end), waits);
  simos::FreeBuf(&end);
  EXPECT_FALSE(simos::KillProcess(host_)) << "the host thread is not ours to end";
}

TEST_F(SignalTest, ShutdownEndsProcessesThatWaitForEver) {
  for (const char* name : {"a", "b"})
    simos::StartProcess(simos::CreateProcess(name, [] {
      for (;;) {
        ose::SIGNAL* s = ose::zzreceive(kAnySig, "file_info_unavailable", 0);
        ose::zzfree_buf(&s, "file_info_unavailable", 0);
      }
    }));
  ose::SIGNAL* s = Signal(1);
  simos::Send(&s, simos::FindProcess("a"));
  simos::Shutdown();
  EXPECT_EQ(simos::FindProcess("a"), 0u);
  EXPECT_EQ(simos::FindProcess("b"), 0u);
}

}  // namespace
