// A test-only scheme that keeps host memory from power-up on when the image's
// first byte is kOracleLeakByte, so that the leak checks of the fault matrix
// and the fuzz property are seen to catch it.
#pragma once
#include "lm_types.h"

constexpr u32 kOracleLeakingId = 0x7E4;
constexpr u8 kOracleLeakByte = 0xA5;
