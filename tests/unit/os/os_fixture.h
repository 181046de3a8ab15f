// The test thread acts as process "host"; every test ends with a clean OS.
#pragma once
#include <gtest/gtest.h>

#include "simos.h"

class OsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    simos::ConsoleClear();
    host_ = simos::AttachCurrentThread("host");
  }
  void TearDown() override {
    simos::Shutdown();
    EXPECT_EQ(simos::LiveSignalBuffers(), 0u) << "signal buffers leaked";
  }

  static ose::SIGNAL* Signal(ose::SIGSELECT no) { return simos::Alloc(sizeof(ose::SIGSELECT), no); }
  // Receives within a generous real-time bound, so a fault fails the test instead of hanging it.
  static ose::SIGNAL* Expect(const ose::SIGSELECT* sel) {
    ose::SIGNAL* s = simos::ReceiveFor(sel, 5000);
    EXPECT_NE(s, nullptr) << "no signal arrived";
    return s;
  }

  ose::PROCESS host_ = 0;
};

inline const ose::SIGSELECT kAnySig[] = {0};
