// The socket check of the schemes whose reserved blocks at the device end
// stand in for bad blocks: a socket with more listed blocks than reserved
// ones fails with the family's "Found too many bad blocks" line.
#pragma once
#include "bbm/BadBlockMgr.h"

namespace reserved_count {

// True when the socket is within `allowed`. Otherwise it is failed, and
// `none_left` is set when that left no socket.
bool Check(BadBlockMgr& s, int dut, u32 allowed, int& none_left);

}  // namespace reserved_count
