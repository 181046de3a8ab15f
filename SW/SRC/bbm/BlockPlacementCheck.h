// Last check of a scheme's placement before anything is programmed: on each
// active socket, every logical block selected for programming that receives
// data there must land on a block of the device, not listed bad on that
// socket, and used by no other such block. Where the scheme places a withheld
// block's image data nowhere else (no block there, left on a bad block, or
// dropped), that image block must hold no data, unless an equal copy of it
// reaches that socket.
#pragma once
#include "lm_types.h"

class BadBlockMgr;

namespace placement_check {

struct Rules {
  // Logical blocks holding a table copy: a socket failing on one of them is
  // reported with address = its bad count and data 0x4444.
  const u32* table_blocks = nullptr;
  u32 table_count = 0;
  // Whether logical block `blk` is withheld on DUT `dut`: none of its pages
  // is programmed there. Null: none is.
  bool (*withheld)(const BadBlockMgr& s, u32 blk, int dut) = nullptr;
  // Whether the image data of a withheld block is lost on that socket (the
  // scheme places it nowhere else); false: the rule names blocks whose pages
  // the scheme leaves out or replaces by design.
  bool data_lost = false;
  // The logical blocks [*first, *end) holding copies of `blk`'s kind (boot
  // structures a boot ROM takes from any good copy); false when `blk` has
  // none. Null: no block has copies.
  bool (*copies)(const BadBlockMgr& s, u32 blk, u32* first, u32* end) = nullptr;
};

// Logical blocks 0 .. `blocks` - 1 are checked (translated by the scheme's own
// BlockNumTranslate). A socket that fails gets an event-log line and
// SocketFailReport(6, its bit, 0, 1), or the table form above. 1 when no socket
// is left, else 0.
int Check(BadBlockMgr& s, u32 blocks, const Rules& rules);
// The withheld blocks' part of Check alone, for a scheme whose placement is
// otherwise its own (table blocks are not looked at).
int WithheldData(BadBlockMgr& s, u32 blocks, const Rules& rules);

// Whether image block `blk` holds no data: every raw page erased (pages past
// the host's image read erased). False when a page cannot be read.
bool ImageBlockBlank(BadBlockMgr& s, u32 blk);

}  // namespace placement_check
