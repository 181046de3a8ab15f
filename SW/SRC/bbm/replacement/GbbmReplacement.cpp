/*
 * Assigns one socket's special blocks and replacement blocks, working inwards from both ends of
 * the reserved area. The special blocks are picked first, and the replacement cursors start just
 * inside the innermost ones, so n_low and n_high must be at least 1. Results go into the caller's
 * special-block arrays and the socket's bad block table.
 */
#include "bbm/replacement/GbbmReplacement.h"

#include <cstdio>

namespace gbbm {

namespace {

u32 UpPastListed(const BadBlockMgr& m, int dut, u32 b) {
  while (m.IsListedBad(dut, b)) ++b;
  return b;
}

u32 DownPastListed(const BadBlockMgr& m, int dut, u32 b) {
  while (m.IsListedBad(dut, b)) --b;
  return b;
}

}  // namespace

int ReplaceOnSocket(BadBlockMgr& m, int dut, const Areas& a, const SpecialBlocks& sb, const char* file, int line,
                    bool* passed, u32 keep_below) {
  if (passed) *passed = false;
  const u32 cnt = m.m_bad_blk_cnt[dut];
  if (cnt > m.m_blk_bad_max) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "Reserved block array too small, need:%d blocks on DUT%d \n",
                  static_cast<int>(cnt), dut + 1);
    return m.FailSocket(dut, msg);
  }
  u32 b = a.dev_blocks - 1;
  for (u32 i = 0; i < sb.n_high; ++i) {
    b = DownPastListed(m, dut, b);
    // With 1024 blocks and 1023 listed, two high blocks become 1022 and 1021.
    sb.high[i][dut] = b--;
  }
  b = a.rba_start;
  for (u32 i = 0; i < sb.n_low; ++i) {
    b = UpPastListed(m, dut, b);
    sb.low[i][dut] = b++;
  }
  // The cursors skip listed blocks only; within the limit they never meet.
  u32 down = sb.high[sb.n_high - 1][dut] - 1;
  u32 up = sb.low[sb.n_low - 1][dut] + 1;
  for (u32 k = 0; k < m.ListedCount(dut); ++k) {
    BadBlockMgr::BadBlkTable& e = m.m_bad_blk_table[dut][k];
    if (e.bad_blk < keep_below) continue;
    if (e.bad_blk < a.unlocked_start) {
      down = DownPastListed(m, dut, down);
      e.replace_blk = down--;
    } else if (e.bad_blk < a.rba_start) {
      up = UpPastListed(m, dut, up);
      e.replace_blk = up++;
    } else {
      e.replace_blk = e.bad_blk;
    }
  }
  // Compares the last blocks taken from each side: 1010 from the top and 1011 from the bottom have
  // crossed.
  if (down + 1 <= up - 1) {
    bbm_err::Raise(file, bbm_err::kFailed, static_cast<u16>(line), "RBA table overflow");
    return m.FailSocket(dut, "RBA table overflow");
  }
  if (passed) *passed = true;
  return 0;
}

}  // namespace gbbm
