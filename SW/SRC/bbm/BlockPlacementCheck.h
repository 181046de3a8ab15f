// Last check of a scheme's placement before anything is programmed: on each
// active socket, every logical block selected for programming that receives
// data there must land on a block of the device, not listed bad on that
// socket, and used by no other such block.
#pragma once
#include "lm_types.h"

class BadBlockMgr;

namespace placement_check {

struct Rules {
  // Logical blocks holding a table copy: a socket failing on one of them is
  // reported with address = its bad count and data 0x4444.
  const u32* table_blocks;
  u32 table_count;
  // Whether every page of logical block `blk` is withheld on DUT `dut` (bad
  // blocks kept in place); such blocks are exempt. Null: none is.
  bool (*withheld)(const BadBlockMgr& s, u32 blk, int dut);
};

// Logical blocks 0 .. `blocks` - 1 are checked (translated by the scheme's own
// BlockNumTranslate). A socket that fails gets an event-log line and
// SocketFailReport(6, its bit, 0, 1), or the table form above. 1 when no socket
// is left, else 0.
int Check(BadBlockMgr& s, u32 blocks, const Rules& rules);

}  // namespace placement_check
