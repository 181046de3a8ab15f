/*
 * Fills and reads one logical-to-physical table per socket, where kNoBlock stands both for a block
 * without a physical place and for a map that could not be allocated.
 */
#include "bbm/SocketMaps.h"

namespace socket_maps {

bool Allocate(Maps& maps, FlashProgAPI* host, u32 blocks, const char* file) {
  bool all = true;
  for (auto& map : maps) {
    // A map that is already there keeps its entries, so a repeated call only retries the missing
    // ones.
    if (map) continue;
    if (!map.Alloc(host, blocks)) {
      bbm_err::Raise(file, bbm_err::kParameter, __LINE__, "No Enough memory allocated");
      all = false;
      continue;
    }
    for (u32 b = 0; b < blocks; ++b) map[b] = BadBlockMgr::kNoBlock;
  }
  return all;
}

int Translate(const Maps& maps, u32 blocks, u32 blk, u32* phys) {
  int result = 0;
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    phys[d] = (maps[d] && blk < blocks) ? maps[d][blk] : BadBlockMgr::kNoBlock;
    if (phys[d] == BadBlockMgr::kNoBlock) result = 1;
  }
  return result;
}

void NullUnmapped(const Maps& maps, u32 blocks, u32 blk, BadBlockMgr::DATA_MODE_E& mode, unsigned char* data[4]) {
  for (int d = 0; d < MAX_SOCKET_NUM; ++d) {
    if (!Unmapped(maps, blocks, blk, d)) continue;
    mode = BadBlockMgr::DATA_MODE_PER_DUT;
    data[d] = nullptr;
  }
}

}  // namespace socket_maps
