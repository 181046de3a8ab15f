// Start-up handshake of the module's process, with the module code linked in.
#include <gtest/gtest.h>

#include <string>

#include "FakeBus.h"
#include "LM_Phapi.h"
#include "frame/lm_alg.h"
#include "host/ModuleSession.h"
#include "host/SimHost.h"
#include "os/simos.h"

namespace {

constexpr ose::SIGSELECT kAny[] = {0};

class HandshakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakebus::Reset();
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = false;
    simos::ConsoleClear();
    std::string error;
    ASSERT_TRUE(session.StartLinked(lm_alg_main, &error)) << error;
  }
  void TearDown() override {
    session.Stop();
    while (LM_Phapi::AlignedLiveBlocks()) LM_Phapi::AlignedBufFree(nullptr);
    LM_Phapi::m_flashapi_p = nullptr;
    LM_Phapi::m_initialized = false;
  }
  void SendPlain(ose::SIGSELECT no) {
    ose::SIGNAL* s = simos::Alloc(8, no);
    simos::Send(&s, session.ModuleProcess());
  }
  // Waits for the next signal of any number; 0 when none came.
  ose::SIGSELECT NextSignal(u32 ms = 2000) {
    ose::SIGNAL* s = simos::ReceiveFor(kAny, ms);
    if (!s) return 0;
    const ose::SIGSELECT no = s->sig_no;
    simos::FreeBuf(&s);
    return no;
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }

  simhost::SimHost host;
  simhost::ModuleSession session;
};

TEST_F(HandshakeTest, ConnectHandsOverTheHostAndReturnsTheAlgorithm) {
  TWAlgorithm* alg = session.Connect(&host);
  ASSERT_NE(alg, nullptr);
  EXPECT_EQ(alg->AlgoTypeGet(), 5u);
  EXPECT_EQ(LM_Phapi::Api(), &host);
  EXPECT_TRUE(LM_Phapi::IsInitialized());  // the wrapper asked the host at once
  EXPECT_FALSE(host.SettingLookups().empty());
  EXPECT_EQ(host.SettingLookups()[0], "Debug Messages in Eventlog");
  // The module writes its last handshake line after the reply; the destruct
  // answer comes after it.
  EXPECT_TRUE(session.Destruct());
  const std::string con = simos::ConsoleText();
  const size_t rx = con.find("LmAlgInit():  Received ptr to ProgAPI\n");
  const size_t tx = con.find("LmAlgInit():  Sent ptr to TWAlgorithm.\n");
  ASSERT_NE(rx, std::string::npos);
  ASSERT_NE(tx, std::string::npos);
  EXPECT_LT(rx, tx);
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
}

TEST_F(HandshakeTest, EarlySignalStaysQueuedUntilAfterTheHandshake) {
  SendPlain(7);
  ASSERT_NE(session.Connect(&host), nullptr);
  ASSERT_TRUE(session.Destruct());
  const std::string con = simos::ConsoleText();
  const size_t unknown = con.find("LmAlgInit(): Received unknown signal\n");
  ASSERT_NE(unknown, std::string::npos);
  EXPECT_GT(unknown, con.find("LmAlgInit():  Sent ptr to TWAlgorithm.\n"));
  EXPECT_EQ(Count(con, "Received unknown signal"), 1u);
}

TEST_F(HandshakeTest, DestructBeforeConnectWaitsForTheConnect) {
  SendPlain(4);
  EXPECT_EQ(NextSignal(300), 0u);  // not served while waiting for signal 3
  ASSERT_NE(session.Connect(&host), nullptr);
  EXPECT_EQ(NextSignal(), 4u);  // the queued request is served after the handshake
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
}

TEST_F(HandshakeTest, SecondDestructIsAnsweredWithoutASecondDestruction) {
  ASSERT_NE(session.Connect(&host), nullptr);
  SendPlain(4);
  SendPlain(4);
  EXPECT_EQ(NextSignal(), 4u);
  EXPECT_EQ(NextSignal(), 4u);
  EXPECT_EQ(Count(simos::ConsoleText(), "StdNand dtor\n"), 1u);
  EXPECT_EQ(LM_Phapi::AlignedLiveBlocks(), 0u);
}

TEST_F(HandshakeTest, SecondConnectIsLoggedAsUnknownAndNotAnswered) {
  ASSERT_NE(session.Connect(&host), nullptr);
  SendPlain(3);
  SendPlain(4);
  EXPECT_EQ(NextSignal(), 4u);  // no second connect reply before the destruct answer
  EXPECT_EQ(Count(simos::ConsoleText(), "LmAlgInit(): Received unknown signal\n"), 1u);
}

}  // namespace
