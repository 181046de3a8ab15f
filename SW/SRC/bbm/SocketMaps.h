// Per-socket block maps (logical block to physical block, kNoBlock = none) in
// host memory: their allocation, the translation from them, and page data for
// schemes that leave a block without a physical block on some sockets on
// purpose (those sockets get no data for it, so the page goes to the others).
#pragma once
#include "bbm/BadBlockMgr.h"
#include "bbm/HostMem.h"

namespace socket_maps {

using Maps = HostMem<u32>[4];

// Each missing map of `blocks` entries, all none; error 553 (`file`) for one
// the host cannot give, whose socket then translates every block to none.
// False when a socket is left without its map: its caller refuses the job, as
// that socket would get none of the image.
bool Allocate(Maps& maps, FlashProgAPI* host, u32 blocks, const char* file);

// phys[d] = map d's entry (none without a map or past it); 1 when any is none.
int Translate(const Maps& maps, u32 blocks, u32 blk, u32* phys);

// Whether map `dut` has no block for `blk` (or there is no map).
inline bool Unmapped(const Maps& maps, u32 blocks, u32 blk, int dut) {
  return !maps[dut] || blk >= blocks || maps[dut][blk] == BadBlockMgr::kNoBlock;
}

// After the default page lookup: each DUT whose map has no block for `blk`
// (or has no map) gets a null slot, and the mode becomes per-DUT.
void NullUnmapped(const Maps& maps, u32 blocks, u32 blk, BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4]);

}  // namespace socket_maps
